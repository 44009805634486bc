#pragma once

#include <QList>
#include <QString>
#include <string>

/// One report the whole-report tests produce: the demo back office with a client variant's setting,
/// over one period (demo data built around 2024-06-15, so the euro changeover is 2023-12-01).
struct ReportCase {
    QString setting; ///< INISET 'RW_ClientId' of the demo
    QString from;    ///< YYYY-MM-DD
    QString to;
    std::string label() const;
};

/// Every client variant of the list over May 2024, and the standard report over the periods around
/// the euro changeover: before it (thousands), starting on its day, and two months. The batch
/// report tests and the server tests share it.
QList<ReportCase> variantPeriodCases();
