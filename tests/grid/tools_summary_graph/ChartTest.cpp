// The chart's data loading, axis scale and labels, the graph window's commands and its settings dialog.

#include "grid/Graph.h"
#include "grid/DatasetChart.h"
#include "grid/GraphSettings.h"

#include "grid/GridDataset.h"
#include "grid/GridToolBar.h"
#include "grid/GridToolsSummaryGraph.h"
#include "grid/ToolGrid.h"

#include "../GridTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

/// SALES(KRAJ text, SKUPINA text, ZNESEK float, KOLICINA float) with the given rows.
class ChartData : public ::testing::Test {
protected:
    // Every test starts here: it creates the SALES table, inserts the given rows only when there
    // are any, opens a dataset on it and points the chart at KRAJ as category and ZNESEK as the
    // one value field. The display labels set here are what the legends show, e.g. "Znesek: a" for
    // ZNESEK in group a; tests change the field names afterwards and call loadData() themselves.
    void load(const QString& rows) {
        db.exec(QStringLiteral("CREATE TABLE SALES (KRAJ VARCHAR(10), SKUPINA VARCHAR(10), ZNESEK FLOAT, KOLICINA FLOAT)"));
        if (!rows.isEmpty()) db.exec(QStringLiteral("INSERT INTO SALES VALUES ") + rows);
        dataset = GridDataset::forTable(db.db(), QStringLiteral("SALES"));
        dataset->open();
        dataset->fieldByName("ZNESEK").setDisplayLabel(QStringLiteral("Znesek"));
        dataset->fieldByName("KOLICINA").setDisplayLabel(QStringLiteral("Količina"));
        chart.setDataSource(dataset.get());
        chart.xFieldName = QStringLiteral("KRAJ");
        chart.yFieldName = QStringList{QStringLiteral("ZNESEK")};
    }
    // Members are destroyed in reverse order, so the chart goes before the dataset it reads
    // through setDataSource() and the dataset before the database it was opened on; keep this
    // order.
    TestDatabase db;
    std::unique_ptr<GridDataset> dataset;
    DatasetChart chart;
};

// One row per group, all in category 'A' with ZNESEK 1 and KOLICINA 2, so with SKUPINA as group
// field each group adds one series per value field; groups = 2 gives "('A', 'g0', 1, 2),('A',
// 'g1', 1, 2)".
QString groupedRows(int groups) {
    QStringList rows;
    for (int g = 0; g < groups; ++g) rows.append(QStringLiteral("('A', 'g%1', 1, 2)").arg(g));
    return rows.join(u',');
}

} // namespace

TEST_F(ChartData, SumsPerCategoryAndLeavesMissingCellsEmpty) {
    // Koper in group a has two rows, 1.5 and 2.25, which the chart adds to 3.75; Kranj in group b
    // has the single 4. No row pairs Koper with b or Kranj with a, so those two cells read back as
    // ChartControl::EmptyValue rather than zero.
    load(QStringLiteral("('Koper', 'a', 1.5, 1), ('Kranj', 'b', 4, 1), ('Koper', 'a', 2.25, 1)"));
    chart.gFieldName = QStringLiteral("SKUPINA");
    chart.loadData();
    EXPECT_EQ(chart.categories(), (QStringList{"Koper", "Kranj"}));
    EXPECT_EQ(chart.seriesLegendTexts(), (QStringList{"Znesek: a", "Znesek: b"}));
    ASSERT_EQ(chart.seriesCount(), 2);
    EXPECT_DOUBLE_EQ(chart.value(0, 0), 3.75);
    EXPECT_DOUBLE_EQ(chart.value(1, 1), 4);
    EXPECT_EQ(chart.value(1, 0), ChartControl::EmptyValue);
    EXPECT_EQ(chart.value(0, 1), ChartControl::EmptyValue);
    EXPECT_EQ(chart.seriesLegend(1), QStringLiteral("Znesek: b"));
    // loadData() must hand the dataset's controls back when it is done.
    EXPECT_FALSE(dataset->controlsDisabled());
}

TEST_F(ChartData, WithoutGroupingOneSeriesPerValueField) {
    load(QStringLiteral("('Koper', 'a', 1, 10), ('Kranj', 'b', 2, 20)"));
    chart.yFieldName = QStringList{QStringLiteral("ZNESEK"), QStringLiteral("KOLICINA")};
    chart.loadData();
    // With no group field the group part of each legend is empty, leaving the field's display
    // label and a trailing ": ".
    EXPECT_EQ(chart.seriesLegendTexts(), (QStringList{"Znesek: ", "Količina: "}));
    // Index 1 on both sides is KOLICINA at Kranj, whose only row has 20.
    EXPECT_DOUBLE_EQ(chart.value(1, 1), 20);
    // Only the given group values are charted.
    chart.gFieldName = QStringLiteral("SKUPINA");
    // Only the row in group b passes, and it lies in Kranj, so Koper drops out of the categories
    // as well.
    chart.gFieldValue = QStringList{QStringLiteral("b")};
    chart.loadData();
    EXPECT_EQ(chart.categories(), QStringList{"Kranj"});
}

TEST_F(ChartData, SeriesLimitIs99) {
    load(groupedRows(34));
    // ZNESEK is listed twice; each listed entry counts as its own value field toward the limit.
    chart.yFieldName = QStringList{QStringLiteral("ZNESEK"), QStringLiteral("KOLICINA"), QStringLiteral("ZNESEK")};
    chart.gFieldName = QStringLiteral("SKUPINA");
    // An empty value list charts every group, which is what brings this to 34 groups.
    chart.gFieldValue = QStringList{};
    chart.xFieldName = QStringLiteral("KRAJ");

    // 34 groups x 3 fields = 102 series: refused, the chart keeps what it had.
    try {
        chart.loadData();
        FAIL() << "no error";
    } catch (const ChartSeriesLimitError& error) {
        EXPECT_STREQ(error.what(), "Graf ima lahko največ 99 serij.");
    }
    // The refused load leaves no series, and its error path has to give back the dataset's
    // controls and remove any override cursor just as a normal load does.
    EXPECT_EQ(chart.seriesCount(), 0);
    EXPECT_FALSE(dataset->controlsDisabled());
    EXPECT_FALSE(QApplication::overrideCursor());

    // 33 groups x 3 fields = 99 series.
    QStringList groups;
    for (int g = 0; g < 33; ++g) groups.append(QStringLiteral("g%1").arg(g));
    // Listing 33 of the 34 groups lands exactly on 99, so the limit itself is still accepted.
    chart.gFieldValue = groups;
    chart.loadData();
    EXPECT_EQ(chart.seriesCount(), 99);
}

TEST_F(ChartData, ScaleAndLabelsAreSent) {
    load(QStringLiteral("('Koper', 'a', 12, 1), ('Kranj', 'a', 87, 1), ('Bled', 'a', 50, 1)"));
    // The values 12, 50 and 87 scale to 12..88 in steps of 1 (see AxisScale below); the chart
    // keeps the maximum 88 but pulls the minimum down to 0. LastPoint is the index of the third
    // and last category.
    chart.loadData();
    EXPECT_EQ(chart.setting(ChartControl::AxisMin), 0) << "bars start at zero";
    EXPECT_EQ(chart.setting(ChartControl::AxisMax), 88);
    EXPECT_EQ(chart.setting(ChartControl::AxisStep), 1);
    EXPECT_EQ(chart.setting(ChartControl::LastPoint), 2);
    EXPECT_EQ(chart.RightGap(), 1);
    EXPECT_EQ(chart.legend(1), QStringLiteral("Kranj"));
    EXPECT_EQ(chart.keyLegend(1), QStringLiteral("1"));

    // With a label period of 2, every second category label goes onto a second line: legend() for
    // it is empty, keyLegend() carries it with a leading "\r", and the label handed to the axis
    // starts with "\n".
    chart.setXLegPeriod(2);
    EXPECT_EQ(chart.legend(1), QString());
    EXPECT_EQ(chart.keyLegend(0), QStringLiteral("Koper"));
    EXPECT_EQ(chart.keyLegend(1), QStringLiteral("\rKranj"));
    EXPECT_EQ(chart.categoryLabels(), (QStringList{"Koper", "\nKranj", "Bled"}));

    // Horizontal bars and pies keep one line.
    chart.setType_(ChartControl::HorizontalBit);
    chart.relabelCategories();
    EXPECT_EQ(chart.legend(1), QStringLiteral("Kranj"));
}

TEST_F(ChartData, BarsStartAtZeroAndLabelsGroupThousands) {
    load(QStringLiteral("('Koper', 'a', 29000000, 1), ('Kranj', 'a', 1300000, 1)"));
    chart.loadData();
    EXPECT_EQ(chart.setting(ChartControl::AxisMin), 0);
    chart.redrawNow();
    // If the drawn chart has more than one value axis, the last one found is the one checked.
    QValueAxis* values = nullptr;
    for (QAbstractAxis* axis : chart.chart()->axes())
        if (auto* v = qobject_cast<QValueAxis*>(axis)) values = v;
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->min(), 0);
    // What a label of 29 million reads: the format without decimals, in the program's locale.
    EXPECT_EQ(values->labelFormat(), QStringLiteral("%.0f"));
    ASSERT_TRUE(chart.chart()->localizeNumbers());
    // The chart's locale groups thousands with dots, so with number localizing on and "%.0f" a
    // label of 29000000 reads as checked here.
    EXPECT_EQ(chart.chart()->locale().toString(29000000.0, 'f', 0), QStringLiteral("29.000.000"));
}

// Per these cases the minimum is the lower value rounded down to a multiple of the step, and in
// all but the last case the maximum is one step past the higher value, or past 0 when equal values
// are pulled to it: -15.5..230 with step 10 gives -20 and 230 + 10 = 240.
TEST(AxisScale, WholeStepsAroundTheValues) {
    const struct {
        double a, b, min, max, step;
    } cases[] = {
        {12, 87, 12, 88, 1},
        {87, 12, 12, 88, 1},         // swapped
        {40, 40, 0, 41, 1},          // equal positive values start at 0
        {-5, -5, -5, 0.1, 0.1},      // equal negative values end at 0
        {-15.5, 230, -20, 240, 10},
        {0, 0, 0, 1.1, 0.1},         // nothing to scale still gives a range
    };
    for (const auto& c : cases) {
        const AxisScale s = axisScale(c.a, c.b);
        EXPECT_DOUBLE_EQ(s.step, c.step) << c.a << ".." << c.b;
        // Decimal steps such as 0.1 are not exact in binary floating point, hence the tolerance on
        // the bounds.
        EXPECT_NEAR(s.minimum, c.min, 1e-9) << c.a << ".." << c.b;
        EXPECT_NEAR(s.maximum, c.max, 1e-9) << c.a << ".." << c.b;
    }
}

// Each case gives the label count, slot width, text width, line height and how many staggered
// lines are allowed; the result says whether labels stand on end and which every nth label is
// drawn. The 50-wide text fits an 80 slot flat, while in a 20 slot it is either turned or, with
// three lines, kept flat.
TEST(CategoryLabels, RotatedAndThinnedWhenCrowded) {
    const struct {
        int count;
        double slot;
        int textWidth, lineHeight, lines;
        bool rotated;
        int step;
    } cases[] = {
        {10, 80, 50, 14, 1, false, 1},  // fits
        {300, 3, 50, 14, 1, true, 6},   // hundreds: vertical, every 6th
        {40, 20, 50, 14, 1, true, 1},   // vertical fits one per slot
        {40, 20, 50, 14, 3, false, 1},  // three staggered lines fit
        {300, 3, 50, 14, 3, false, 6},  // staggered but still crowded: thinned
    };
    for (const auto& c : cases) {
        const CategoryLabelLayout layout = layoutCategoryLabels(c.count, c.slot, c.textWidth, c.lineHeight, c.lines);
        EXPECT_EQ(layout.rotated, c.rotated) << c.count << " " << c.slot;
        EXPECT_EQ(layout.step, c.step) << c.count << " " << c.slot;
    }
}

TEST_F(ChartData, HundredsOfCategoriesDrawReadably) {
    QStringList rows;
    // 400 distinct place names with small values (n % 17) leave about 2.5 pixels of the 1000-pixel
    // width per category.
    for (int n = 0; n < 400; ++n) rows.append(QStringLiteral("('Kraj %1', 'a', %2, 1)").arg(n).arg(n % 17));
    load(rows.join(u','));
    chart.resize(1000, 600);
    chart.loadData();
    chart.redrawNow();
    const auto axes = chart.chart()->axes(Qt::Horizontal);
    ASSERT_FALSE(axes.isEmpty());
    auto* categories = qobject_cast<QBarCategoryAxis*>(axes.first());
    ASSERT_TRUE(categories);
    // Every category stays on the axis; thinning shows in the texts, where the first keeps its
    // name while the one after it begins with an HTML comment opener instead.
    EXPECT_EQ(categories->count(), 400);
    EXPECT_EQ(categories->labelsAngle(), -90);
    EXPECT_GT(chart.labelLayout().step, 1);
    EXPECT_EQ(categories->at(0), QStringLiteral("Kraj 0"));
    EXPECT_TRUE(categories->at(1).startsWith(QStringLiteral("<!--")));
}

TEST_F(ChartData, GraphWindowCommands) {
    load(QStringLiteral("('Koper', 'a', 12, 1), ('Kranj', 'b', 87, 1)"));
    GraphWindow form;
    // The window's chart is pointed at the fixture's dataset before graph() takes the category and
    // value fields.
    form.chart->setDataSource(dataset.get());
    form.graph(dataset->fieldByName("KRAJ"), dataset->fieldByName("ZNESEK"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Graf"));
    // KRAJ has no display label set, so its axis caption is the field name, while ZNESEK shows its
    // label.
    EXPECT_EQ(form.chart->caption(ChartControl::CategoryAxisCaption), QStringLiteral("KRAJ"));
    EXPECT_EQ(form.chart->caption(ChartControl::ValueAxisCaption), QStringLiteral("Znesek"));
    EXPECT_EQ(form.chart->pointCount(), 2);
    // Tool button 25 maps to the settings command, while button 26 flips the fixed gap between 1
    // and 0 on each trigger.
    EXPECT_EQ(form.chart->toolCommand(25), GraphWindow::CommandSettings);

    ASSERT_EQ(form.chart->FixedGap(), 1);
    form.chart->toolAction(26)->trigger();
    EXPECT_EQ(form.chart->FixedGap(), 0);
    form.chart->toolAction(26)->trigger();
    EXPECT_EQ(form.chart->FixedGap(), 1);

    // Picking another chart kind marks the type and relabels.
    form.chart->setXLegPeriod(2);
    // Tool button 4 selects the pie; besides flagging the type as changed and setting legend style
    // 75, it relabels, so the period-2 split made just before is undone for category 1.
    form.chart->toolAction(4)->trigger(); // pie
    EXPECT_TRUE(form.chart->Type_() & GraphWindow::ChartTypeChangedBit);
    EXPECT_EQ(form.chart->LegStyle(), 75);
    EXPECT_EQ(form.chart->legend(1), QStringLiteral("Kranj"));
}

TEST_F(ChartData, SettingsDialogOffersFieldsAndNeedsXAndY) {
    load(QStringLiteral("('Koper', 'a', 12, 1)"));
    GraphSettingsDialog dialog;
    QStringList messages;
    // The handler is static and captures this test's local list, so it is reset to nullptr at the
    // end; meanwhile messages are collected instead of shown.
    GraphSettingsDialog::setMessageHandler([&](const QString& m) { messages.append(m); });
    dialog.setup(*dataset, QStringLiteral("KRAJ"), {QStringLiteral("KOLICINA")}, QStringLiteral("SKUPINA"));
    // Of SALES's four columns, two are offered for X and two for Y.
    EXPECT_EQ(dialog.cbX->count(), 2);
    EXPECT_EQ(dialog.lbY->count(), 2);
    EXPECT_EQ(dialog.xChoice(), QStringLiteral("KRAJ"));
    EXPECT_EQ(dialog.yChoices(), QStringList{"KOLICINA"});
    EXPECT_EQ(dialog.groupChoice(), QStringLiteral("SKUPINA"));
    dialog.btnClear->click();
    EXPECT_EQ(dialog.groupChoice(), QString());

    dialog.lbY->clearSelection();
    // With no Y selected, OK reports the message and leaves the dialog unaccepted; once one Y item
    // is selected the same click accepts it.
    dialog.BitBtn1->click();
    EXPECT_EQ(messages, QStringList{"Izberite os X in vsaj eno os Y."});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.lbY->item(0)->setSelected(true);
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    GraphSettingsDialog::setMessageHandler(nullptr);
}

TEST(GraphTool, OpensOnTheFirstTextColumnAndTheFirstAmountColumn) {
    TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE R (IDPOR INTEGER, DATUM VARCHAR(10), NAZIV VARCHAR(20), ZNESEK FLOAT)"));
    // DATUM is text in the table but marked as a date below, and the tool takes NAZIV for X; its
    // two names give two points.
    db.exec(QStringLiteral("INSERT INTO R VALUES (7, '2024-12-31', 'Adamič', 12.5), (7, '2024-12-31', 'Žiga', 3)"));
    GridDataset ds(db.db(), QStringLiteral("SELECT * FROM R"));
    ds.open();
    ds.fieldByName(QStringLiteral("DATUM")).setKind(FieldKind::Date);
    QWidget form;
    ToolGrid* grid = new ToolGrid(&form);
    grid->setFillsParent(true);
    grid->setDataset(&ds);
    form.resize(500, 300);
    form.show();
    registerSummaryGraphTools();
    grid->setFocus();
    grid->showToolBar();
    QString x;
    QStringList y;
    int points = 0;
    // The graph window runs modally, so this zero-delay timer fires inside its event loop: it
    // reads the chart's fields and point count, then rejects the window so the click below
    // returns. An ASSERT here only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* graph = qobject_cast<GraphWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(graph, nullptr);
        x = graph->chart->xFieldName;
        y = graph->chart->yFieldName;
        points = graph->chart->pointCount();
        graph->reject();
    });
    QTest::mouseClick(GridToolBar::instance().button(GridTool::Graph), Qt::LeftButton);
    EXPECT_EQ(x, QStringLiteral("NAZIV"));
    EXPECT_EQ(y, QStringList{QStringLiteral("ZNESEK")});
    EXPECT_EQ(points, 2);
}
