#pragma once

#include "run/Context.h"
#include "run/RunState.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

/// The report browser's views as data: each view is a statement with its bound values, which a
/// window opens in a grid and a test reads through a query. No widgets here.
namespace browse {

/// A statement and the values of its placeholders.
struct BoundStatement {
    QString sql;
    QVariantMap params;
};

/// The reports: every run of the run register, and every earlier report of the work tables that
/// has no register row (state empty). Highest report number first.
BoundStatement reportsStatement();

/// The report rows of report `idPor` as they went out (TEMP_TEVRA, in the order they were written),
/// after a column UGOTOVITVE with the text `marks` holds for a row's CTRL (the rule ids of its
/// findings), empty for the others.
BoundStatement reportRowsStatement(qint64 idPor, const QHash<int, QString>& marks = {});

/// The fields that name a report row across reports, as the checks compare them (1.4., 1.5., 1.6.,
/// 1.7., 2.5., 3.13., trimmed). An empty field matches NULL and empty text alike.
struct RowKeyText {
    QString k14, k15, k16, k17, k25, k313;

    /// Equal field by field without surrounding blanks (a null text equals an empty one).
    bool matches(const RowKeyText& other) const;
};

/// The report rows of report `idPor` with key `key` (the same column UGOTOVITVE as above).
BoundStatement reportRowsOfKeyStatement(qint64 idPor, const RowKeyText& key, const QHash<int, QString>& marks = {});

/// A report row's CTRL and key.
struct KeyedRow {
    int ctrl = 0;
    RowKeyText key;
};

/// The keys of the report rows of `idPor` in their order (CTRL), read by one statement: what the
/// window needs to mark the rows of findings and to find a row's place. A failing statement is passed on.
std::vector<KeyedRow> readReportRowKeys(store::Database& db, qint64 idPor);

/// What identifies a report row of TEMP_TEVRA after completion: the values grouping kept as they
/// were (the client SFOSB is the largest of the group in the sector families) and the fields
/// completion rewrote (K15 to the country's abbreviation, K16 to the sector in the families).
struct ReportRowRef {
    qint32 sfosb = 0;
    QString sektorizacija;
    QString oblika;
    QString k15;
    QString k16;
    QString k313;
    QString k25;
};

/// The grouping key of a report row: the values of the report's group columns that its detail
/// rows share.
struct DetailGroup {
    bool sectorGroup = false;
    bool withoutClientName = false;
    qint32 sfosb = 0;
    QString sektorizacija;
    QString oblika;
    QString k15;
    QString k16;
    QString k313;
    QString k25;
};

/// The grouping key of report row `row` of report `idPor`, found from the detail rows of the row's
/// client; none when the detail rows are gone. A failing statement is passed on.
std::optional<DetailGroup> detailGroupOf(const Context& ctx, const ReferenceValues& reference, qint64 idPor,
                                         const ReportRowRef& row);

/// The detail rows of TEMP_TEVRA1 that make the report row of `group`.
BoundStatement detailRowsStatement(qint64 idPor, const DetailGroup& group);

/// What leads from a detail row to the back office: its client, security and contract (collection
/// leaves IDPOG empty in TEMP_TEVRA1: then every contract of the client).
struct DetailRowRef {
    qint32 sfosb = 0;
    qint32 sfvp = 0;
    std::optional<qint32> idpog;
};

/// The back office's trades behind a detail row: those settled in the period (DOG), by settlement
/// day. Days are bound as `db` stores them.
BoundStatement tradesStatement(const store::Database& db, const DetailRowRef& row, const QDate& from, const QDate& to);

/// The daily holdings behind a detail row from the day before the period to its last day (VPSHST), by day.
BoundStatement holdingsStatement(const store::Database& db, const DetailRowRef& row, const QDate& from, const QDate& to);

} // namespace browse
