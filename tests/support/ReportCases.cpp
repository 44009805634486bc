/*
 * Builds the reports the whole-report tests produce: one May 2024 case per client variant with its
 * setting, plus three periods of the standard setting, taken from an empty variant id, around the
 * changeover. label joins setting and period for failure messages.
 */
#include "ReportCases.h"

#include "rules/ClientVariants.h"

std::string ReportCase::label() const { return (setting + u' ' + from + QStringLiteral("..") + to).toStdString(); }

QList<ReportCase> variantPeriodCases() {
    QList<ReportCase> cases;
    for (const ClientVariant& v : clientVariants())
        cases.append({clientSettingFor(v.id), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")});
    const QString standard = clientSettingFor(QString());
    cases.append({standard, QStringLiteral("2023-10-01"), QStringLiteral("2023-10-31")}); // before the changeover: thousands
    cases.append({standard, QStringLiteral("2023-12-01"), QStringLiteral("2023-12-31")}); // starting on the changeover day
    cases.append({standard, QStringLiteral("2024-03-01"), QStringLiteral("2024-04-30")}); // two months
    return cases;
}
