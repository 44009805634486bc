#include "grid/GridDatasetModel.h"

#include "grid/AmountText.h"
#include "grid/GridDataset.h"

GridDatasetModel::GridDatasetModel(GridDataset* dataset) : QAbstractTableModel(dataset), dataset_(dataset) {
    connect(dataset, &GridDataset::dataReset, this, &GridDatasetModel::resetAll);
    connect(dataset, &GridDataset::fieldsChanged, this, &GridDatasetModel::reloadColumns);
    connect(dataset, &GridDataset::rowsLoaded, this, [this](int first, int last) {
        if (!columns_.isEmpty()) Q_EMIT dataChanged(index(first, 0), index(last, int(columns_.size()) - 1));
    });
}

void GridDatasetModel::resetAll() {
    beginResetModel();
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
        if (!row || field->sourceColumn() >= row->size()) return {};
        const QVariant& value = row->at(field->sourceColumn());
        // Amounts without a format of their own are shown grouped in thousands.
        const bool amount = field->kind() == FieldKind::Float || field->kind() == FieldKind::Currency;
        if (amount && !field->onGetText() && field->displayFormat().isEmpty() && !value.isNull()) {
            bool number = false;
            const double v = value.toDouble(&number);
            if (number) return groupedAmountText(v);
        }
        return field->displayText(value);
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
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(field->alignment() | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::DisplayRole) return QString();
    return {};
}
