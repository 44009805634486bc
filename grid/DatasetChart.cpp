/*
 * Builds a chart from a dataset in two passes over its records. The first pass collects group
 * values and categories in order of first appearance. The second sums each y field per category
 * and series into a table, and the table, legends and a value-axis scale that always includes zero
 * go to the chart. LoadGuard keeps the dataset's controls disabled and a wait cursor up for the
 * whole load and puts the current record back, also when an exception leaves loadData.
 * relabelCategories rewrites category labels after loading or a change of label period.
 */
#include "grid/DatasetChart.h"

#include "grid/GridDataset.h"

#include <QApplication>

#include <cmath>
#include <vector>

namespace {

/// Restores the cursor and the dataset's controls (and position) however the load ends.
class LoadGuard {
public:
    // Saves the current record before disabling controls; the destructor restores it only if it
    // still lies within the record count.
    explicit LoadGuard(GridDataset& dataset) : dataset_(dataset), row_(dataset.recNo()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dataset_.disableControls();
    }
    ~LoadGuard() {
        if (row_ >= 0 && row_ < dataset_.recordCount()) dataset_.setRecNo(row_);
        dataset_.enableControls();
        QApplication::restoreOverrideCursor();
    }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    GridDataset& dataset_;
    int row_;
};

} // namespace

// Example: a = -3.5, b = 12 span 15.5, log10 gives 1.19, so the step is 10^(1 - 1) = 1;
// trunc(-3.5) = -3 lies above a and drops to -4, and 12 rises to 13, giving -4 to 13 by 1. With a
// = 0, b = 29e6 the step is 1e6 and the scale 0 to 30e6.
AxisScale axisScale(double a, double b) {
    if (a == b) {
        // Equal values are widened to reach zero: a positive value becomes the top, any other the
        // bottom.
        if (b > 0) a = 0;
        else b = 0;
    }
    if (b < a) std::swap(a, b);
    // A range of nothing (every value 0, or none) still needs a scale.
    if (b - a <= 0) b = a + 1;
    const double step = std::pow(10.0, std::trunc(std::log10(b - a)) - 1);
    double low = step * std::trunc(a / step);
    if (low > a) low -= step;
    double high = step * std::trunc(b / step);
    // The maximum always ends strictly above b, a whole step above when b is already a multiple of
    // the step.
    if (high <= b) high += step;
    return {low, high, step};
}

ChartSeriesLimitError::ChartSeriesLimitError()
    : std::runtime_error(QStringLiteral("Graf ima lahko največ %1 serij.").arg(DatasetChart::MaxSeries).toStdString()) {}

DatasetChart::DatasetChart(QWidget* parent) : ChartControl(parent) {}

void DatasetChart::setXLegPeriod(int period) {
    xLegPeriod_ = period;
    setLegStyle(75);
    relabelCategories();
}

void DatasetChart::loadData() {
    if (!dataSource_) return;
    GridDataset& dataset = *dataSource_;
    LoadGuard guard(dataset);

    GridField& xField = dataset.fieldByName(xFieldName);
    QList<GridField*> yFields;
    for (const QString& name : yFieldName) yFields.append(&dataset.fieldByName(name));
    QStringList groups;
    GridField* groupField = nullptr;
    bool collectGroups = true;
    // With a group field and listed values only those groups are charted and records of other
    // groups are skipped; with no listed values every group text found is collected. Without a
    // group field there is one group with an empty name.
    if (!gFieldName.isEmpty()) {
        groups = gFieldValue;
        collectGroups = groups.isEmpty();
        groupField = &dataset.fieldByName(gFieldName);
    } else {
        groups.append(QString());
        collectGroups = false;
    }

    // First pass: the group values and the categories, in order of first appearance.
    QStringList categories;
    const auto groupIndex = [&](bool collect) {
        if (!groupField) return 0;
        const QString text = dataset.displayText(*groupField);
        qsizetype index = groups.indexOf(text);
        if (index < 0 && collect) {
            groups.append(text);
            index = groups.size() - 1;
        }
        return int(index);
    };
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        if (groupIndex(collectGroups) < 0) continue;
        const QString category = dataset.displayText(xField);
        if (!categories.contains(category)) categories.append(category);
    }

    const qsizetype yCount = yFields.size();
    const qsizetype seriesCount = groups.size() * yCount;
    // Thrown before the chart is touched; 10 groups with 10 y fields already make 100 series.
    if (seriesCount > MaxSeries) throw ChartSeriesLimitError();

    QStringList legends;
    for (qsizetype g = 0; g < groups.size(); ++g)
        for (const GridField* y : yFields) legends.append(y->displayLabel() + QStringLiteral(": ") + groups[g]);

    // Second pass: sums per category and series, in single precision like the chart's values.
    std::vector<double> cells(size_t(categories.size() * seriesCount), EmptyCell);
    QHash<QString, int> categoryIndex;
    for (int n = 0; n < categories.size(); ++n) categoryIndex.insert(categories[n], n);
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        const int g = groupIndex(false);
        if (g < 0) continue;
        const auto found = categoryIndex.constFind(dataset.displayText(xField));
        if (found == categoryIndex.cend()) continue;
        for (qsizetype y = 0; y < yCount; ++y) {
            const double value = double(float(dataset.value(*yFields[y]).toDouble()));
            double& cell = cells[size_t(*found * seriesCount + g * yCount + y)];
            // EmptyCell marks cells no record reached, so a real sum of 0 stays distinct from no
            // value; later such cells become EmptyValue and are left out of the minimum and
            // maximum.
            if (cell == EmptyCell) cell = value;
            else cell += value;
        }
    }

    double minimum = 1e38;
    double maximum = -1e38;
    for (double& cell : cells) {
        if (cell == EmptyCell) {
            cell = EmptyValue;
            continue;
        }
        minimum = std::min(minimum, cell);
        maximum = std::max(maximum, cell);
    }
    if (minimum > maximum) minimum = maximum = 0; // no values at all

    categories_ = categories;
    legendTexts_ = legends;
    setStyle(-1);
    setTypeEx(36);
    openData(1, int(seriesCount), int(categories.size()));
    for (int s = 0; s < int(seriesCount); ++s) setSeriesLegend(short(s), legends[s]);
    for (int n = 0; n < categories.size(); ++n) {
        for (int s = 0; s < int(seriesCount); ++s) {
            setThisSerie(s);
            setValue(n, cells[size_t(n * seriesCount + s)]);
        }
    }
    closeData(1);
    relabelCategories();

    // Bars start at zero: a bar's length is its value, so 1.3 million beside 29 million looks it.
    const AxisScale scale = axisScale(std::min(minimum, 0.0), std::max(maximum, 0.0));
    setSetting(AxisMin, scale.minimum);
    setSetting(AxisMax, scale.maximum);
    setSetting(AxisStep, scale.step);
    setSetting(FirstPoint, 0);
    setSetting(LastPoint, double(categories.size() - 1));
    setRightGap(1);
}

void DatasetChart::relabelCategories() {
    // Horizontal bars and pies always get one-line labels. With a period each key legend is
    // prefixed by n % period carriage returns, so with period 3 categories 0, 1, 2, 3 get 0, 1, 2,
    // 0 and neighbours fall on different lines; without one the key legend is the index and the
    // label the category text.
    const bool oneLine = (ChartType() == Bar && (Type_() & HorizontalBit)) || ChartType() == Pie;
    const int period = oneLine ? 0 : xLegPeriod_;
    for (int n = 0; n < categories_.size(); ++n) {
        if (period > 0) {
            setLegend(n, QString());
            setKeyLegend(n, QString(n % period, u'\r') + categories_[n]);
        } else {
            setKeyLegend(n, QString::number(n));
            setLegend(n, categories_[n]);
        }
    }
}
