#include "grid/ColumnSort.h"

#include "grid/GridDataset.h"

#include <QSqlDriver>

namespace {
/// The dataset's own statement, kept on the dataset before its first reordering.
constexpr char UnorderedStatement[] = "tevraUnorderedStatement";
/// The order applied: "A:" or "D:" and the field's name.
constexpr char ColumnOrder[] = "tevraColumnOrder";
} // namespace

QString columnOrderStatement(const QString& base, const QString& quotedColumn, bool descending) {
    QString inner = base.trimmed();
    while (inner.endsWith(u';')) inner = inner.chopped(1).trimmed();
    return QStringLiteral("SELECT * FROM (") + inner + QStringLiteral(") T_SORT ORDER BY ") + quotedColumn +
           (descending ? QStringLiteral(" DESC") : QString());
}

void sortDatasetByColumn(GridDataset& dataset, const GridField& field, bool descending) {
    QString base = dataset.property(UnorderedStatement).toString();
    if (base.isEmpty()) {
        base = dataset.sql();
        dataset.setProperty(UnorderedStatement, base);
    }
    const QSqlDatabase db = dataset.database();
    const QString column =
        db.driver() ? db.driver()->escapeIdentifier(field.name(), QSqlDriver::FieldName) : field.name();
    const QVariantMap params = dataset.params();
    const GridFilter kept = dataset.filter(); // the rows shown stay the same, only their order changes
    dataset.setSql(columnOrderStatement(base, column, descending), params);
    dataset.setFilter(kept);
    dataset.open();
    dataset.setProperty(ColumnOrder, (descending ? QStringLiteral("D:") : QStringLiteral("A:")) + field.name());
}

QString currentColumnOrder(const GridDataset& dataset) { return dataset.property(ColumnOrder).toString(); }
