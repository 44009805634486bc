#pragma once

// Ordering a dataset by one of its columns, for grids that define no sort choices of their own.
// The dataset's statement is read again inside "SELECT * FROM (...) ORDER BY column"; the fields
// keep their settings, and a later order replaces the earlier one rather than nesting it.

#include <QString>

class GridDataset;
class GridField;

/// The statement `base` ordered by the (already quoted) column name.
QString columnOrderStatement(const QString& base, const QString& quotedColumn, bool descending);

/// Orders the dataset by `field` and opens it again on its first record. Throws GridDatasetError.
void sortDatasetByColumn(GridDataset& dataset, const GridField& field, bool descending);

/// The column order last applied to the dataset: "A:" or "D:" and the field's name; empty when none.
QString currentColumnOrder(const GridDataset& dataset);
