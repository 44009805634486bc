#include "store/WorkTables.h"

#include "store/Query.h"
#include "store/SqlError.h"

#include <QSqlRecord>

// Old name: KreirajTabelo.
void addLotColumns(store::Database& db) {
    store::Query query(db);
    for (const char* table : {"TEMP_TEVRA ", "TEMP_TEVRA1 "}) {
        // Where the driver's catalogue shows the column, the statement would only fail (and some
        // drivers print a warning for it): it is not sent.
        if (db.isOpen() && db.connection().record(QLatin1String(table).trimmed()).contains(QStringLiteral("ZACLOT")))
            continue;
        try {
            query.setSql(QStringLiteral("ALTER TABLE ") + QLatin1String(table) + QStringLiteral(" ADD (ZACLOT FLOAT )"));
            query.exec();
        } catch (const store::SqlError&) {
            // The column exists already, or the engine has another syntax for it: nothing to do.
        }
    }
    query.close();
}

QString reportNumberCondition(qint64 idPor, const char* alias) {
    QString condition;
    if (alias) condition = QLatin1String(alias) + QLatin1Char('.');
    return condition + QStringLiteral("IDPOR=") + QString::number(idPor);
}
