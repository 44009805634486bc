/*
 * Presents a GridDataset's visible fields as the columns of a flat table model for grid views. The
 * column list is a snapshot taken in resetAll and rebuilt whenever the dataset sends dataReset or
 * fieldsChanged, while the row count is read live from the dataset. Cells show only rows whose
 * chunk is already cached. An uncached row asks the dataset to load its chunk and stays blank
 * until rowsLoaded arrives, which is passed on as dataChanged for that range of rows.
 */
#include "grid/GridDatasetModel.h"

#include "grid/GridDataset.h"

GridDatasetModel::GridDatasetModel(GridDataset* dataset) : QAbstractTableModel(dataset), dataset_(dataset) {
    connect(dataset, &GridDataset::dataReset, this, &GridDatasetModel::resetAll);
    connect(dataset, &GridDataset::fieldsChanged, this, &GridDatasetModel::reloadColumns);
    connect(dataset, &GridDataset::rowsLoaded, this, [this](int first, int last) {
        // With no columns there is no valid last column index, so the signal is skipped.
        if (!columns_.isEmpty()) Q_EMIT dataChanged(index(first, 0), index(last, int(columns_.size()) - 1));
    });
}

void GridDatasetModel::resetAll() {
    beginResetModel();
    // A closed dataset has no columns; the snapshot is swapped between begin and end of the reset,
    // so views never see it half-changed.
    columns_ = dataset_->isOpen() ? dataset_->visibleFields() : QList<GridField*>{};
    endResetModel();
}

void GridDatasetModel::reloadColumns() { resetAll(); }

int GridDatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !dataset_->isOpen() ? 0 : dataset_->recordCount();
}

int GridDatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

GridField* GridDatasetModel::fieldAt(int column) const {
    return column >= 0 && column < columns_.size() ? columns_[column] : nullptr;
}

int GridDatasetModel::columnOf(const GridField* field) const {
    return int(columns_.indexOf(const_cast<GridField*>(field)));
}

QVariant GridDatasetModel::data(const QModelIndex& index, int role) const {
    const GridField* field = fieldAt(index.column());
    if (!field || !index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QVector<QVariant>* row = dataset_->cachedRow(index.row());
        // Null until the chunk arrives, which leaves the cell blank; a row shorter than the
        // field's source column also stays blank.
        if (!row || field->sourceColumn() >= row->size()) return {};
        return field->screenText(row->at(field->sourceColumn()));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(field->alignment() | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GridDatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const GridField* field = fieldAt(section);
        if (!field) return {};
        if (role == Qt::DisplayRole) return field->displayLabel();
        // The title's hint, else the whole title (a cut title is read on hover).
        if (role == Qt::ToolTipRole) return field->hint().isEmpty() ? field->displayLabel() : field->hint();
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(field->alignment() | Qt::AlignVCenter);
        return {};
    }
    // Vertical headers get an empty text, so views show no row numbers.
    if (role == Qt::DisplayRole) return QString();
    return {};
}
