#include "checks/ReportHistory.h"

#include "rules/ReportCodes.h"
#include "store/Query.h"

std::optional<QString> reportPeriod(Context& ctx, qint32 idPor) {
    store::Query q(ctx.db);
    q.setSql(QStringLiteral("SELECT MAX(K11) K11, COUNT(*) N FROM TEMP_TEVRA WHERE IDPOR=") + QString::number(idPor));
    q.open();
    if (q.eof() || q.integer(QStringLiteral("N")) == 0) return std::nullopt;
    return q.text(QStringLiteral("K11")).trimmed();
}

std::optional<qint32> previousReport(Context& ctx, qint32 idPor, const QString& periodCode) {
    const QString before = previousPeriodCode(periodCode);
    if (before.isEmpty()) return std::nullopt;
    store::Query q(ctx.db);
    // K11 is compared trimmed: DB2 pads it to its width.
    q.setSql(QStringLiteral("SELECT MAX(IDPOR) IDPOR FROM TEMP_TEVRA WHERE IDPOR<>") + QString::number(idPor) +
             QStringLiteral(" AND TRIM(K11)='") + before + QStringLiteral("'"));
    q.open();
    if (q.eof() || q.isNull(QStringLiteral("IDPOR"))) return std::nullopt;
    return q.integer(QStringLiteral("IDPOR"));
}
