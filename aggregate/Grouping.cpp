#include "aggregate/GroupingStatements.h"
#include "rules/ReportGroups.h"
#include "aggregate/ReportSteps.h"
#include "rules/Rounding.h"
#include "run/StepErrors.h"
#include "store/Query.h"
#include "store/WorkTableWriter.h"

namespace {

/// Appends one report row made of the current grouped row (both passes write the same columns;
/// their statements differ in what they aggregate).
void appendReportRow(store::WorkTableWriter& target, const store::Query& source, bool euroPeriod, const QString& label) {
    auto scaled = [&](const char* column) { return ScaleToThousands(euroPeriod, source.number(QLatin1String(column))); };
    auto number = [&](const char* column) { return source.number(QLatin1String(column)); };
    auto text = [&](const char* column) { return source.text(QLatin1String(column)); };

    target.append();
    target.set(QStringLiteral("DATUM"), source.dateTime(QStringLiteral("DATUM")));
    target.set(QStringLiteral("CTRL"), source.integer(QStringLiteral("CTRL")));
    target.set(QStringLiteral("IDPOR"), source.bigInteger(QStringLiteral("IDPOR")));
    target.set(QStringLiteral("SFOSB"), source.integer(QStringLiteral("SFOSB")));
    target.set(QStringLiteral("SFVP"), source.integer(QStringLiteral("SFVP")));
    target.set(QStringLiteral("SFSOS"), text("SFSOS"));
    target.set(QStringLiteral("SFDRZ"), text("K15").left(1));
    for (const char* c : {"K11", "K12", "K13", "K14", "K15"}) target.set(QLatin1String(c), text(c));
    target.set(QStringLiteral("K16"), NormaliseSector(text("K16")));
    for (const char* c : {"K17", "K21", "K25"}) target.set(QLatin1String(c), text(c));
    for (const char* c : {"K31", "K32", "K33", "K34", "K35", "K37", "K39"}) target.set(QLatin1String(c), scaled(c));
    for (const char* c : {"K310", "K311", "ZACLOT"}) target.set(QLatin1String(c), number(c));
    for (const char* c : {"K313", "SEKTORIZACIJA", "OBLIKA"}) target.set(QLatin1String(c), text(c));
    target.post(label);
}

/// A report row the database refuses would be missing from the report, so the step stops,
/// naming the row's keys (the label it was posted with) and what the database said.
[[noreturn]] void stopAtRefusedRow(const store::RowWriteError& e) {
    throw store::SqlError(e.statement(), QStringLiteral("napaka pri insertiranju v temp_tevra!") + e.label() +
                                             QStringLiteral(": ") + e.reason());
}

/// Appends the report row of the current group (its number `appended` and keys name it).
void appendOrStop(store::WorkTableWriter& target, const store::Query& source, bool euroPeriod, int appended) {
    const QString label = QString::number(appended) + QStringLiteral(" (SFOSB %1, SFVP %2, K14 %3, K25 %4)")
                                                          .arg(source.text(QStringLiteral("SFOSB")).trimmed(),
                                                               source.text(QStringLiteral("SFVP")).trimmed(),
                                                               source.text(QStringLiteral("K14")).trimmed(),
                                                               source.text(QStringLiteral("K25")).trimmed());
    try {
        appendReportRow(target, source, euroPeriod, label);
    } catch (const store::RowWriteError& e) {
        target.cancel();
        stopAtRefusedRow(e);
    }
}

/// Writes the report rows the target keeps.
void flushOrStop(store::WorkTableWriter& target) {
    try {
        target.flush();
    } catch (const store::RowWriteError& e) {
        stopAtRefusedRow(e);
    }
}

/// Shows a failed pass's statement (message box and memo) and passes the error on; the report rows
/// made before it are written.
[[noreturn]] void failPass(const Context& ctx, store::WorkTableWriter& target, const QString& statement) {
    target.flushAfterError();
    ctx.op.showMessage(statement);
    ctx.op.showFailedStatement(statement);
    throw;
}

} // namespace

// Old name: GrupirajTemp.
int groupReportRows(const ReportRun& run, const Context& ctx) {
    const bool withoutName = run.client().groupsWithoutClientName;
    store::BatchScope batch(ctx.db);

    ctx.op.showProgress(QStringLiteral("Grupiranje 'S.14, S.15' "));

    store::Query query(ctx.db);
    showingStatementOnFailure(ctx.op, [&] {
        query.setSql(grouping::deleteReportRows(run.number));
        query.exec();
    });
    store::WorkTableWriter target(ctx.db, QStringLiteral("TEMP_TEVRA"));
    showingStatementOnFailure(ctx.op, [&] { target.open(grouping::reportRows(run.number)); });
    target.writeTogether(run.rowsWrittenTogether());
    int appended = 0;

    const QString sectorStatement = grouping::sectorGroupRows(run.number, withoutName);
    try {
        ctx.trace.write(QStringLiteral("_grupira1.sql"), sectorStatement);
        query.setSql(sectorStatement);
        for (query.open(); !query.eof(); query.next()) {
            ++appended;
            appendOrStop(target, query, run.euroPeriod, appended);
        }
        query.close();
        // The sector rows are written before the next pass, so that a refused one shows this statement.
        flushOrStop(target);
    } catch (const std::exception&) {
        failPass(ctx, target, sectorStatement);
    }

    ctx.op.showProgress(QStringLiteral("Grupiranje ostalo"));

    const QString clientStatement = grouping::clientGroupRows(run.number, withoutName);
    try {
        ctx.trace.write(QStringLiteral("_grupira1.sql"), clientStatement);
        query.setSql(clientStatement);
        query.open();
    } catch (const std::exception&) {
        failPass(ctx, target, clientStatement);
    }
    while (!query.eof()) {
        ++appended;
        appendOrStop(target, query, run.euroPeriod, appended);
        try {
            query.next();
        } catch (const std::exception&) {
            failPass(ctx, target, clientStatement);
        }
    }
    query.close();
    flushOrStop(target);
    return appended;
}
