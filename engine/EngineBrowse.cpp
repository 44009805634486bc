/*
 * Hands each read of the report browser to a statement built in browse/ and pairs it with the
 * engine's own connection, so every grid reads through db_. Only the detail rows can come back as
 * no view, when their group is gone; the row keys are read at once rather than handed over as a
 * statement.
 */
#include "engine/Engine.h"

// The report browser's reads: the window asks, the statements come from browse/.

BrowseView Engine::browseReports() { return {db_.connection(), browse::reportsStatement()}; }

// With a key given, only that key's rows are listed; without one, every row of the report. Both
// carry the same marks.
BrowseView Engine::browseReportRows(qint64 report, const browse::RowKeyText* key, const QHash<int, QString>& marks) {
    return {db_.connection(), key ? browse::reportRowsOfKeyStatement(report, *key, marks)
                                  : browse::reportRowsStatement(report, marks)};
}

std::vector<browse::KeyedRow> Engine::reportRowKeys(qint64 report) { return browse::readReportRowKeys(db_, report); }

std::optional<BrowseView> Engine::browseDetailRows(qint64 report, const browse::ReportRowRef& row) {
    // The group is found from the context and the reference that start-up read; when the row has
    // none, the caller gets nullopt instead of an empty grid.
    const std::optional<browse::DetailGroup> group = browse::detailGroupOf(ctx_, state_.reference, report, row);
    if (!group) return std::nullopt;
    return BrowseView{db_.connection(), browse::detailRowsStatement(report, *group)};
}

BrowseView Engine::browseTrades(const browse::DetailRowRef& row, const QDate& from, const QDate& to) {
    // Unlike the report statements, the trades and holdings statements are built with db_ itself
    // beside the period.
    return {db_.connection(), browse::tradesStatement(db_, row, from, to)};
}

BrowseView Engine::browseHoldings(const browse::DetailRowRef& row, const QDate& from, const QDate& to) {
    return {db_.connection(), browse::holdingsStatement(db_, row, from, to)};
}
