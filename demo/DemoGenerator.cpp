// Entry points of the demo generator (the generator itself: DemoGenerator.h and the Demo*.cpp files).

#include "demo/DemoGenerator.h"

namespace demo {

using generator::Generator;
using generator::GenerationError;

// Returns the first day of the month six months before the given day's month: a day in month 5
// gives day 1 of month 11 of the year before.
QDate euroChangeoverFor(const QDate& today) {
    const QDate first(today.year(), today.month(), 1);
    return first.addMonths(-6);
}

// Returns false with the message in error, when one is given, for any checked precondition or
// GenerationError; stats is filled only on success.
bool generate(QSqlDatabase& db, const GeneratorOptions& options, GeneratorStats* stats, QString* error) {
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    if (!db.isOpen()) return fail(QStringLiteral("the database is not open"));
    if (options.scale < 1 || options.scale > kMaxScale)
        return fail(QStringLiteral("scale must be from 1 to %1, not %2").arg(kMaxScale).arg(options.scale));
    if (!options.today.isValid())
        return fail(QStringLiteral("the day to build the data around is not a valid date"));

    // If no transaction could be started here, rows go into whatever transaction the connection
    // has, and this function neither commits nor rolls back.
    const bool ownTransaction = db.transaction();
    try {
        GeneratorStats made;
        {
            // The prepared statements end with the generator, before the commit.
            Generator generator(db, options);
            made = generator.run();
        }
        if (ownTransaction && !db.commit())
            throw GenerationError(
                QStringLiteral("cannot commit: %1").arg(db.lastError().text()).toStdString());
        if (stats) *stats = made;
        return true;
    } catch (const GenerationError& e) {
        if (ownTransaction) db.rollback();
        return fail(QString::fromStdString(e.what()));
    }
}

} // namespace demo

