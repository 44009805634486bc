/*
 * Finds a report's period and the report the checks take as its predecessor. The run register is
 * asked first; failing that, the search goes through the report numbers TEMP_TEVRA holds for the
 * previous period code.
 */
#include "checks/ReportHistory.h"

#include "rules/ReportCodes.h"
#include "store/Query.h"
#include "store/RunRegister.h"
#include "store/SqlPieces.h"
#include "store/WorkTables.h"

#include <QList>

std::optional<QString> reportPeriod(const Context& ctx, qint64 idPor) {
    store::Query q(ctx.db);
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT MAX(K11) K11, COUNT(*) N FROM TEMP_TEVRA WHERE " << reportNumberCondition(idPor);
    q.setSql(s.text());
    q.open();
    // COUNT(*) is read beside MAX(K11) because the aggregate query returns a row even for a report
    // without rows.
    if (q.eof() || q.integer(QStringLiteral("N")) == 0) return std::nullopt;
    return q.text(QStringLiteral("K11")).trimmed();
}

std::optional<PreviousReport> previousReport(const Context& ctx, qint64 idPor, const QString& periodCode) {
    const bool registered = store::runRegisterExists(ctx.db);
    store::RunRegister runs(ctx.db);
    if (registered) {
        const std::optional<store::RunRecord> self = runs.find(idPor);
        if (self && self->periodFrom.isValid()) {
            const QDate from = self->periodFrom;
            // The month before is counted back from the run's own start: a period starting on the
            // 15th gives the 15th of the previous month through the 14th.
            const QDate monthBefore = from.addMonths(-1), dayBefore = from.addDays(-1);
            // A sent run of that range wins over finished or approved ones. When neither exists,
            // the search falls through to the work tables.
            if (const auto sent = runs.latestOfPeriod(monthBefore, dayBefore, {store::runstate::sent()}))
                return PreviousReport{sent->number, true};
            if (const auto before = runs.latestOfPeriod(
                    monthBefore, dayBefore, {store::runstate::finished(), store::runstate::approved()}))
                return PreviousReport{before->number, false};
        }
    }
    const QString before = previousPeriodCode(periodCode);
    if (before.isEmpty()) return std::nullopt;
    store::Query q(ctx.db);
    // K11 is compared trimmed: DB2 pads it to its width.
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT IDPOR FROM TEMP_TEVRA WHERE IDPOR<>" << QString::number(idPor) << " AND TRIM(K11)='" << before
      << "' GROUP BY IDPOR ORDER BY IDPOR DESC";
    q.setSql(s.text());
    QList<qint64> candidates;
    for (q.open(); !q.eof(); q.next()) candidates.append(q.bigInteger(QStringLiteral("IDPOR")));
    for (const qint64 number : std::as_const(candidates)) {
        if (!registered) return PreviousReport{number, false};
        const std::optional<store::RunRecord> run = runs.find(number);
        // Takes the first number, highest first, that the register does not know or knows in a
        // complete state. It counts as sent only when the register says so.
        if (!run || store::runstate::complete(run->state))
            return PreviousReport{number, run && run->state == store::runstate::sent()};
    }
    return std::nullopt;
}
