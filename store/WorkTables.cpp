#include "store/WorkTables.h"

#include "store/Query.h"
#include "store/SqlError.h"

// Old name: KreirajTabelo.
void addLotColumns(store::Database& db) {
    store::Query query(db);
    for (const char* table : {"TEMP_TEVRA ", "TEMP_TEVRA1 "}) {
        try {
            query.setSql(QStringLiteral("ALTER TABLE ") + QLatin1String(table) + QStringLiteral(" ADD (ZACLOT FLOAT )"));
            query.exec();
        } catch (const store::SqlError&) {
            // The column exists already, or the engine has another syntax for it: nothing to do.
        }
    }
    query.close();
}

QString reportNumberCondition(qint32 idPor, const char* alias) {
    QString condition;
    if (alias) condition = QLatin1String(alias) + QLatin1Char('.');
    return condition + QStringLiteral("IDPOR=") + QString::number(idPor);
}
