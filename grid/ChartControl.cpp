/*
 * Draws a chart of a series-by-points grid of values with Qt Charts, under a toolbar of chart-kind
 * buttons and hidden buttons that a program can set up. Callers open the data with openData, fill
 * the current series with setValue, and close it. Every setter only schedules a redraw, so many
 * changes in one turn of the event loop lead to one rebuild in redrawNow. redrawNow discards the
 * old series and axes and builds pie, bar, line or area series from the flat value array, then
 * layoutLabels thins or rotates the category labels to fit the plot. Program buttons report their
 * command through userCommand.
 */
#include "grid/ChartControl.h"

#include "grid/GridToolBar.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QAreaSeries>
#include <QEvent>
#include <QFontMetrics>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QTimer>
#include <QToolBar>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Width in pixels of one icon in the strip passed to setTBBitmap.
constexpr int ToolImageWidth = 16;
// The most value-axis ticks redrawNow allows before it widens the step.
constexpr int MaxTicks = 20;

// Anything not below EmptyValue*0.999 counts as empty, NaN included, because a comparison with NaN
// is false.
bool isEmptyValue(double value) { return !(value < ChartControl::EmptyValue * 0.999); }

// A chart-kind button: its toolbar item, caption, icon, the kind it selects, and whether it makes
// bars horizontal.
struct KindTool {
    int item;
    const char* caption;
    ToolBitmap bitmap;
    int kind;
    bool horizontal;
};

// Items 0 to 4. Bar and Horizontal bar share a kind and differ only in the horizontal flag.
const KindTool kindTools[] = {
    {0, "Bar", ToolBitmap::MSB_BAR, ChartControl::Bar, false},
    {1, "Horizontal bar", ToolBitmap::MSB_BARHORIZONTAL, ChartControl::Bar, true},
    {2, "Line", ToolBitmap::MSB_BARJOINED, ChartControl::Line, false},
    {3, "Area", ToolBitmap::MSB_BARSTACKED, ChartControl::Area, false},
    {4, "Pie", ToolBitmap::MSB_CIRCLE, ChartControl::Pie, false},
};

} // namespace

CategoryLabelLayout layoutCategoryLabels(int count, double slotWidth, int textWidth, int lineHeight,
                                         int staggerLines) {
    CategoryLabelLayout layout;
    // With no labels or no room, the default layout is returned unchanged.
    if (count <= 0 || slotWidth <= 0) return layout;
    const int lines = std::max(staggerLines, 1);
    // Staggered labels share `lines` rows, so each may use that many slots side by side.
    if (textWidth <= slotWidth * lines) return layout;
    if (lines == 1) {
        layout.rotated = true;
        layout.step = std::max(1, int(std::ceil(lineHeight * 1.2 / slotWidth)));
    } else {
        // Staggered rows stay upright and are thinned until the widest label fits its share: width
        // 100, slot 30 and 2 rows give ceil(100/60)=2.
        layout.step = std::max(1, int(std::ceil(textWidth / (slotWidth * lines))));
    }
    return layout;
}

ChartControl::ChartControl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(15, 15));
    // The toolbar's Show event is watched so that toolBarShown() can be emitted.
    toolBar_->installEventFilter(this);
    view_ = new QChartView(new QChart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(toolBar_);
    layout->addWidget(view_, 1);

    // Every item has an action, a command and a style. A command of 0 means none.
    toolActions_.resize(ToolItemCount);
    toolCommands_.fill(0, ToolItemCount);
    toolStyles_.fill(0, ToolItemCount);
    for (const KindTool& tool : kindTools) {
        QAction* action = toolBar_->addAction(QIcon(toolBitmap(tool.bitmap)), tr(tool.caption));
        toolActions_[tool.item] = action;
        toolStyles_[tool.item] = StyleButton;
        connect(action, &QAction::triggered, this, [this, tool] {
            // Horizontal bar sets the flag and every other kind clears it, then the kind is
            // applied. The two redraw requests merge into one.
            setType_(tool.horizontal ? (type_ | HorizontalBit) : (type_ & ~HorizontalBit));
            setChartType(tool.kind);
        });
    }
    toolBar_->addSeparator();
    // Program items start hidden and without text; setToolText, setToolStyle and setToolEnabled
    // make them usable.
    for (int item = FirstProgramItem; item < ToolItemCount; ++item) {
        QAction* action = toolBar_->addAction(QString());
        action->setVisible(false);
        toolActions_[item] = action;
        connect(action, &QAction::triggered, this, [this, item] {
            if (toolCommands_[item] != 0) Q_EMIT userCommand(toolCommands_[item]);
        });
    }
}

ChartControl::~ChartControl() = default;

QChart* ChartControl::chart() const { return view_->chart(); }

void ChartControl::openData(short kind, int series, int points) {
    // Only kind 1 is handled; any other kind leaves the data as it was.
    if (kind != 1) return;
    seriesCount_ = std::max(series, 0);
    pointCount_ = std::max(points, 0);
    // Values are stored one series after another: with 3 points, series 1 point 2 sits at index 5.
    // Negative counts become 0, which leaves the array empty.
    values_.fill(EmptyValue, qsizetype(seriesCount_) * pointCount_);
    legends_.clear();
    keyLegends_.clear();
    seriesLegends_.clear();
    // Filling starts again at series 0.
    thisSerie_ = 0;
}

void ChartControl::closeData(short kind) {
    if (kind == 1) scheduleRedraw();
}

void ChartControl::setValue(int point, double value) {
    // Writes out of range are dropped. The series is the current thisSerie_, not an argument.
    if (thisSerie_ < 0 || thisSerie_ >= seriesCount_ || point < 0 || point >= pointCount_) return;
    values_[qsizetype(thisSerie_) * pointCount_ + point] = value;
}

double ChartControl::value(int series, int point) const {
    // A read out of range gives the empty value.
    if (series < 0 || series >= seriesCount_ || point < 0 || point >= pointCount_) return EmptyValue;
    return values_[qsizetype(series) * pointCount_ + point];
}

void ChartControl::setSetting(short index, double value) {
    // Settings are kept by index; redrawNow reads AxisMin, AxisMax and AxisStep from them.
    settings_[index] = value;
    scheduleRedraw();
}

void ChartControl::setCaption(short index, const QString& text) {
    captions_[index] = text;
    scheduleRedraw();
}

void ChartControl::setLegend(int point, const QString& text) {
    legends_[point] = text;
    scheduleRedraw();
}

void ChartControl::setKeyLegend(int point, const QString& text) {
    keyLegends_[point] = text;
    scheduleRedraw();
}

void ChartControl::setSeriesLegend(short series, const QString& text) {
    seriesLegends_[series] = text;
    scheduleRedraw();
}

QStringList ChartControl::categoryLabels() const {
    QStringList labels;
    for (int n = 0; n < pointCount_; ++n) {
        QString text = legends_.value(n);
        if (text.isEmpty()) text = keyLegends_.value(n);
        // Each point takes its legend, or its key legend when the legend is empty. '\r' becomes
        // '\n' so that the pie (spaces) and layoutLabels (line breaks) handle one break character.
        text.replace(u'\r', u'\n');
        labels.append(text);
    }
    return labels;
}

void ChartControl::setToolCommand(short item, int command) {
    if (item < 0 || item >= ToolItemCount) return;
    toolCommands_[item] = command;
}

void ChartControl::setToolText(short item, const QString& text) {
    if (item < FirstProgramItem || item >= ToolItemCount) return;
    toolActions_[item]->setText(text);
    toolActions_[item]->setToolTip(text);
}

void ChartControl::setToolStyle(short item, int style) {
    // Only program items take a style; kind buttons keep StyleButton.
    if (item < 0 || item >= ToolItemCount || item < FirstProgramItem) return;
    toolStyles_[item] = style;
    QAction* action = toolActions_[item];
    action->setSeparator(style & StyleSeparator);
    action->setCheckable(style & StyleToggle);
    applyToolImages();
}

void ChartControl::setToolEnabled(short item, int enabled) {
    if (item < 0 || item >= ToolItemCount || !toolActions_[item]) return;
    toolActions_[item]->setEnabled(enabled != 0);
    // A program item appears only once it has a non-zero style, so enabling an item with style 0
    // keeps it hidden.
    if (item >= FirstProgramItem) toolActions_[item]->setVisible(toolStyles_[item] != 0);
}

int ChartControl::toolCommand(short item) const {
    // 0 for an item out of range.
    return item >= 0 && item < ToolItemCount ? toolCommands_[item] : 0;
}

QAction* ChartControl::toolAction(short item) const {
    // nullptr for an item out of range.
    return item >= 0 && item < ToolItemCount ? toolActions_[item] : nullptr;
}

void ChartControl::setTBBitmap(const QPixmap& strip) {
    toolStrip_ = strip;
    applyToolImages();
}

void ChartControl::applyToolImages() {
    // Without a strip, icons wait until setTBBitmap gives one.
    if (toolStrip_.isNull()) return;
    for (int item = FirstProgramItem; item < ToolItemCount; ++item) {
        // Item n takes the 16-pixel slice that starts at n×16, so item 7 needs a strip at least
        // 128 pixels wide. Separators and items beyond the strip keep their icon.
        const int left = item * ToolImageWidth;
        if (left + ToolImageWidth <= toolStrip_.width() && !(toolStyles_[item] & StyleSeparator))
            toolActions_[item]->setIcon(QIcon(toolStrip_.copy(left, 0, ToolImageWidth, toolStrip_.height())));
    }
}

void ChartControl::refresh() { scheduleRedraw(); }

void ChartControl::setType_(int type) {
    type_ = type;
    scheduleRedraw();
}

void ChartControl::setFixedGap(int gap) {
    fixedGap_ = gap;
    scheduleRedraw();
}

void ChartControl::setChartType(int kind) {
    chartType_ = kind;
    Q_EMIT chartTypeChanged();
    scheduleRedraw();
}

void ChartControl::scheduleRedraw() {
    // A redraw is already queued, and when it runs it sees every change made in the meantime.
    if (redrawQueued_) return;
    redrawQueued_ = true;
    // A zero timer fires once control is back in the event loop.
    QTimer::singleShot(0, this, [this] {
        if (redrawQueued_) redrawNow();
    });
}

void ChartControl::redrawNow() {
    // The flag is cleared first, so a direct call also cancels a queued one, which then finds the
    // flag false.
    redrawQueued_ = false;
    QChart* c = chart();
    c->removeAllSeries();
    // removeAxis only detaches an axis and hands it back, so it is deleted here.
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    c->setTitle(QString());
    c->legend()->setVisible(seriesCount_ > 0);
    // With no series or no points the chart stays empty; the legend is hidden only when there are
    // no series.
    if (seriesCount_ == 0 || pointCount_ == 0) return;

    const QStringList labels = categoryLabels();
    // A pie shows only series 0, and only its positive, non-empty points; line breaks in its
    // labels become spaces.
    if (chartType_ == Pie) {
        auto* pie = new QPieSeries;
        for (int n = 0; n < pointCount_; ++n) {
            const double v = value(0, n);
            if (!isEmptyValue(v) && v > 0) pie->append(QString(labels[n]).replace(u'\n', u' ').trimmed(), v);
        }
        c->addSeries(pie);
        c->setTitle(seriesLegends_.value(0));
        return;
    }

    c->setLocale(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    c->setLocalizeNumbers(true);
    auto* categories = new QBarCategoryAxis;
    auto* values = new QValueAxis;
    // Only bars turn horizontal; HorizontalBit is ignored for line and area charts.
    const bool horizontal = chartType_ == Bar && (type_ & HorizontalBit);
    c->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    categories->setTitleText(captions_.value(CategoryAxisCaption));
    values->setTitleText(captions_.value(ValueAxisCaption));

    if (chartType_ == Bar) {
        QAbstractBarSeries* bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                              : static_cast<QAbstractBarSeries*>(new QBarSeries);
        // A non-zero fixedGap_ narrows the bars, leaving gaps between the categories.
        bars->setBarWidth(fixedGap_ ? 0.8 : 1.0);
        for (int s = 0; s < seriesCount_; ++s) {
            auto* set = new QBarSet(seriesLegends_.value(s));
            for (int n = 0; n < pointCount_; ++n) {
                const double v = value(s, n);
                // Empty values are drawn as zero-height bars, so every category keeps its slot.
                set->append(isEmptyValue(v) ? 0.0 : v);
            }
            bars->append(set);
        }
        c->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(values);
    } else {
        for (int s = 0; s < seriesCount_; ++s) {
            auto* line = new QLineSeries;
            line->setName(seriesLegends_.value(s));
            for (int n = 0; n < pointCount_; ++n) {
                const double v = value(s, n);
                // Empty points are left out of the line; x is the point's index on the category
                // axis.
                if (!isEmptyValue(v)) line->append(n, v);
            }
            QAbstractSeries* series = line;
            if (chartType_ == Area) {
                // The area takes the line series as its upper edge.
                auto* area = new QAreaSeries(line);
                area->setName(line->name());
                series = area;
            }
            c->addSeries(series);
            series->attachAxis(categories);
            series->attachAxis(values);
        }
    }

    // An explicit range is used only when both ends are set and max is above min; otherwise the
    // axis scales itself.
    if (settings_.contains(AxisMin) && settings_.contains(AxisMax) && settings_[AxisMax] > settings_[AxisMin]) {
        const double low = settings_[AxisMin];
        const double high = settings_[AxisMax];
        values->setRange(low, high);
        double step = settings_.value(AxisStep);
        if (step > 0) {
            while ((high - low) / step > MaxTicks) step *= (std::fmod(std::log10(step), 1.0) == 0 ? 2 : 2.5);
            values->setTickType(QValueAxis::TicksDynamic);
            values->setTickAnchor(low);
            values->setTickInterval(step);
        }
        // Labels as the grid shows amounts: thousands separators, decimals only where the step has them.
        const int decimals = step > 0 && step < 1 ? int(std::ceil(-std::log10(step) - 1e-9)) : 0;
        values->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    }
    // Labels are laid out last, from the new axes.
    layoutLabels();
}

void ChartControl::layoutLabels() {
    QChart* c = chart();
    // Both orientations are searched, because horizontal bars put the categories on the left.
    const auto axes = c->axes(Qt::Horizontal) + c->axes(Qt::Vertical);
    QBarCategoryAxis* categories = nullptr;
    for (QAbstractAxis* axis : axes)
        if ((categories = qobject_cast<QBarCategoryAxis*>(axis))) break;
    if (!categories) return;

    const QStringList labels = categoryLabels();
    const QFontMetrics metrics(categories->labelsFont());
    int textWidth = 0;
    // textWidth becomes the widest single line of any label, and lines the most lines in one
    // label.
    int lines = 1;
    for (const QString& label : labels) {
        const QStringList parts = label.split(u'\n');
        lines = std::max(lines, int(parts.size()));
        for (const QString& part : parts) textWidth = std::max(textWidth, metrics.horizontalAdvance(part));
    }
    // Categories run along the bottom; an axis on the left measures its slots by height.
    const bool horizontal = categories->alignment() == Qt::AlignBottom;
    // Before the chart's first layout plotArea is empty, so the plot is estimated from the widget
    // size less 120 by 160 pixels, and never below 100.
    const QRectF plot = c->plotArea().isEmpty() ? QRectF(0, 0, std::max(width() - 120, 100), std::max(height() - 160, 100))
                                                : c->plotArea();
    const double slot = (horizontal ? plot.width() : plot.height()) / std::max<qsizetype>(labels.size(), 1);
    // An axis on the left never rotates its labels; it thins them until one line height fits a
    // slot.
    labelLayout_ = horizontal ? layoutCategoryLabels(int(labels.size()), slot, textWidth, metrics.height(), lines)
                              : CategoryLabelLayout{false, std::max(1, int(std::ceil(metrics.height() / slot)))};

    // Labels must differ from each other; the ones left out are told apart by an empty HTML comment.
    QStringList shown;
    for (int n = 0; n < labels.size(); ++n) {
        // Every step-th label is shown, HTML-escaped and with its line breaks written as <br>.
        if (n % labelLayout_.step == 0)
            shown.append(labels[n].toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        else
            shown.append(QStringLiteral("<!--%1-->").arg(n));
    }
    categories->setCategories(shown);
    categories->setLabelsAngle(labelLayout_.rotated ? -90 : 0);
}

void ChartControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Slot sizes depend on the plot size, so a resize lays out again a chart that has points.
    if (pointCount_ > 0) scheduleRedraw();
}

bool ChartControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == toolBar_ && event->type() == QEvent::Show) Q_EMIT toolBarShown();
    // The event still goes on to the base filter, so the toolbar shows as usual.
    return QWidget::eventFilter(watched, event);
}
