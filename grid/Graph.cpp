/*
 * Builds the graph tool's maximised modal window, with a DatasetChart filling the whole window.
 * Two of the chart's tool-bar slots are given to the window's own commands: the settings dialog
 * and the bar-gap toggle. The constructor hands the chart an image strip and sets up these
 * tool-bar items, then sets them up again on every toolBarShown signal. Commands arrive through
 * command(), and any exception from one is reported through GridToolBar instead of leaving the
 * signal. graph() and showSettings() both write field names and axis captions onto the chart, then
 * call loadData() to read the data again.
 */
#include "grid/Graph.h"

#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/DatasetChart.h"
#include "grid/GraphSettings.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

/// The tool-bar images of the chart: 16-pixel cells, the window's own commands at items 25 and 26.
QPixmap toolStrip() {
    // The strip is 16 pixels wide per chart tool item, so the image for item n starts at x = 16·n;
    // for item 25 that is x = 400. Cells that are not drawn stay transparent.
    QPixmap strip(16 * ChartControl::ToolItemCount, 15);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.drawPixmap(16 * 25, 0, toolBitmap(ToolBitmap::MSB_VIEW));
    painter.drawPixmap(16 * 26, 0, toolBitmap(ToolBitmap::MSB_SIZEW));
    return strip;
}

} // namespace

GraphWindow::GraphWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Graf"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chart = new DatasetChart(this);
    layout->addWidget(chart);
    imgTool = new QLabel(this);
    imgTool->setPixmap(toolStrip());
    imgTool->hide();

    // The chart takes its tool-bar images from the hidden label's pixmap, so the strip must be on
    // imgTool before this call.
    chart->setTBBitmap(imgTool->pixmap());
    setupToolBar();
    // setupToolBar runs once here and again each time the chart emits toolBarShown.
    connect(chart, &ChartControl::toolBarShown, this, &GraphWindow::setupToolBar);
    // Exceptions thrown by a command are caught and handed to GridToolBar::reportError, so none of
    // them leaves the chart's signal.
    connect(chart, &ChartControl::userCommand, this, [this](int id) {
        try {
            command(id);
        } catch (const std::exception& error) {
            GridToolBar::reportError(error);
        }
    });
    connect(chart, &ChartControl::chartTypeChanged, this, &GraphWindow::chartTypeChanged);
}

void GraphWindow::setupToolBar() {
    chart->setToolCommand(24, 6);
    chart->setToolStyle(24, ChartControl::StyleSeparator);
    chart->setToolCommand(25, CommandSettings);
    chart->setToolStyle(25, ChartControl::StyleButton);
    chart->setToolCommand(26, CommandFixedGap);
    chart->setToolStyle(26, ChartControl::StyleToggle | ChartControl::StyleButton);
    chart->setToolText(25, QStringLiteral("Nastavitve grafa"));
    chart->setToolText(26, QStringLiteral("Stalen razmik med stolpci"));
    // Enables items 24 through 26, which are the separator and both window buttons.
    for (short item = 24; item <= 26; ++item) chart->setToolEnabled(item, 1);
    chart->refresh();
}

void GraphWindow::graph(const GridField& x, const GridField& y) {
    // Without a data source the chart's field names and captions are left untouched.
    if (!chart->dataSource()) return;
    // Only one y field is set, and the grouping field is cleared so that a grouping chosen earlier
    // in showSettings does not carry over.
    chart->yFieldName = QStringList{y.name()};
    chart->xFieldName = x.name();
    chart->gFieldName.clear();
    chart->setCaption(ChartControl::CategoryAxisCaption, x.displayLabel());
    chart->setCaption(ChartControl::ValueAxisCaption, y.displayLabel());
    chart->loadData();
}

int GraphWindow::run() {
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

void GraphWindow::command(int command) {
    // The gap switches between 0 and 1 depending on the chart's current state. Command ids other
    // than these two are ignored.
    if (command == CommandFixedGap) chart->setFixedGap(chart->FixedGap() ? 0 : 1);
    else if (command == CommandSettings) showSettings();
}

void GraphWindow::showSettings() {
    GridDataset* dataset = chart->dataSource();
    if (!dataset) return;
    // The dialog works on copies, so a cancelled dialog leaves the chart's choices as they were.
    QString x = chart->xFieldName;
    QStringList y = chart->yFieldName;
    QString g = chart->gFieldName;
    if (!GraphSettingsDialog::settings(*dataset, x, y, g)) return;
    chart->xFieldName = x;
    chart->yFieldName = y;
    chart->gFieldName = g;
    // fieldByName throws for an unknown name. The names come from the dialog, which lists only
    // this dataset's fields.
    chart->setCaption(ChartControl::CategoryAxisCaption, dataset->fieldByName(x).displayLabel());
    QStringList labels;
    for (const QString& name : y) labels.append(dataset->fieldByName(name).displayLabel());
    // The value-axis caption joins the labels of all chosen y fields; for example, fields labelled
    // A and B give "A, B".
    chart->setCaption(ChartControl::ValueAxisCaption, labels.join(QStringLiteral(", ")));
    chart->loadData();
}

void GraphWindow::chartTypeChanged() {
    // ChartTypeChangedBit is OR-ed into the chart's current type, which is otherwise kept. The
    // legend style and category labels are then set afresh.
    chart->setType_(chart->Type_() | ChartTypeChangedBit);
    chart->setLegStyle(75);
    chart->relabelCategories();
}
