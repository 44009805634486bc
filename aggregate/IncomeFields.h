#pragma once

#include "run/Context.h"
#include "run/ReportRun.h"
#include "aggregate/CompletionStatements.h"
#include "store/Query.h"

#include <QHash>
#include <QPair>
#include <QSet>

/// The report row's values the income and direct-investment statements are bound with, as
/// grouping wrote them (read before completion rewrites K15 and K16).
struct IncomeRowKeys {
    qint32 sfvp = 0;
    qint32 sfosb = 0;
    bool sectorGroup = false;
    QString oblika;
    QString sektorizacija;
    QString k15;
    QString k16;
    QString k313;
    QString k25;
};

/// Income (field 3.8.) and direct-investment mark (field 3.12.) of report rows. Keeps its
/// query objects, so the statements of a run are prepared once. Unless the run asks for the
/// per-row statements, `prepare` reads the values of the client-group rows of a chunk with one
/// statement per kind; rows of the sector group keep their own statements, run only for a security
/// with a deal (and for dividends a KPN row) of the period that those statements could sum.
class IncomeFields {
public:
    IncomeFields(const ReportRun& run, const Context& ctx);

    /// Set-based statements only (at most the run's chunk places in each list): reads income,
    /// dividends and marks of every pair of `securities` and `clients` (none without clients); with
    /// the first `sectorSecurities` (those of a chunk's sector-group rows), which securities of the
    /// period can give such a row income or dividends at all.
    void prepare(const QList<qint32>& securities, const QList<qint32>& clients,
                 const QList<qint32>& sectorSecurities);

    /// Whole-unit income of a row: the gross dividends when they are not 0, otherwise the income
    /// of the row's deals. A failing statement is shown ("3.8" or "3.8b") and passed on.
    double income(const IncomeRowKeys& row);
    /// 1 when exactly one qualifying holding record of the row's client exists, otherwise 0;
    /// always 0 in the sector group. A failing statement is shown ("3.12") and passed on.
    double directInvestmentMark(const IncomeRowKeys& row);

    /// The text of the last statement built (empty before the first).
    const QString& lastStatement() const { return last_; }

private:
    void bindRow(store::Query& q, const IncomeRowKeys& row);
    void bindChunk(store::Query& q, const QList<qint32>& securities, const QList<qint32>& clients);
    completion::IncomeFilter filterFor(bool sectorGroup, bool chunk) const;
    /// Runs a set-based statement and reads `column` of every security and client it gives.
    void readChunk(store::Query& q, const QString& traceFile, const QString& statement, const QString& failure,
                   const QList<qint32>& securities, const QList<qint32>& clients, const char* column,
                   QHash<QPair<qint32, qint32>, double>& into);
    /// Runs a statement of the period and gives the securities (KEY_SFVP) it names.
    QSet<qint32> readSecurities(store::Query& q, const QString& traceFile, const QString& statement,
                                const QString& failure);
    double openSingle(store::Query& q, const QString& traceFile, const QString& statement, const QString& failure,
                      const IncomeRowKeys& row, const char* column);

    const ReportRun& run_;
    const Context& ctx_;
    store::Query income_;
    store::Query dividends_;
    store::Query mark_;
    QString last_;
    // What `prepare` read, by security and client.
    QHash<QPair<qint32, qint32>, double> chunkIncome_;
    QHash<QPair<qint32, qint32>, double> chunkDividends_;
    QHash<QPair<qint32, qint32>, double> chunkMarks_;
    // Read once, when the first chunk with sector-group rows comes: the securities with a deal the
    // income statement could sum, and (when there are any) those with a dividend of the period.
    bool securitiesRead_ = false;
    QSet<qint32> securitiesWithDeals_;
    QSet<qint32> securitiesWithDividends_;
};
