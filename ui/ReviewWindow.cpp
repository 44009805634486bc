/*
 * Builds the review dialog: white labels above a grid that fills its panel, and a close button
 * centred below. showReport opens a GridDataset over the given statement, hands it to the grid,
 * and then fills the report label, the row count and the grid's print heading. The overload taking
 * a ShownReport calls the plain one first and then overwrites the period label and the print
 * heading with the report's period and state.
 */
#include "ui/ReviewWindow.h"

#include "ui/FormStyle.h"
#include "grid/GridDataset.h"
#include "grid/ToolGrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// The text colour is set through the palette's WindowText role, so only the label's text turns
// white.
QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QPalette lp = l->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(lp);
    return l;
}

// Day, month and year with dots, e.g. 05.03.2024; an invalid date gives an empty string.
QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }
} // namespace

ReviewWindow::ReviewWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("reviewWindow"));
    setWindowTitle(QStringLiteral("Pregled poročila"));
    resize(812, 576);
    applyFormStyle(this);

    // The report label starts with only its prefix; showReport appends the number.
    reportLabel = whiteLabel(QStringLiteral("POROČILO: "), this);
    periodLabel = whiteLabel(QString(), this);
    periodLabel->setObjectName(QStringLiteral("periodLabel"));
    rowCountLabel = whiteLabel(QString(), this);
    rowCountLabel->setObjectName(QStringLiteral("rowCountLabel"));
    gridPanel = new QWidget(this);
    grid = new ToolGrid(gridPanel);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setAccessibleName(QStringLiteral("Podrobne vrstice poročila"));
    grid->setFillsParent(true);
    grid->setShowHorzScrollBar(true);
    closeButton = new QPushButton(QStringLiteral("&Zapri"), this);
    closeButton->setFixedSize(75, 25);
    connect(closeButton, &QPushButton::clicked, this, &ReviewWindow::closeClicked);

    // The grid's panel takes whatever room the window gives it.
    auto* top = new QHBoxLayout;
    // The top row is inset a little more on the left than the grid. The stretch pushes the row
    // count to the right edge.
    top->setContentsMargins(8, 0, 0, 0);
    top->setSpacing(24);
    top->addWidget(reportLabel);
    top->addWidget(periodLabel);
    top->addStretch();
    top->addWidget(rowCountLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(gridPanel, 1);
    layout->addSpacing(10);
    layout->addLayout(bottom);
}

ReviewWindow::~ReviewWindow() = default;

void ReviewWindow::showReport(const QSqlDatabase& db, const QString& statement, qint64 reportNumber) {
    // If opening fails and throws, this happens before setDataset, so the grid and dataset_ keep
    // the previous rows.
    auto dataset = std::make_unique<GridDataset>(db, statement);
    dataset->open();
    grid->setDataset(dataset.get());
    // The grid is pointed at the new dataset before dataset_ takes ownership. The old dataset is
    // destroyed only here, so the grid never points at freed data.
    dataset_ = std::move(dataset);
    grid->loaded();
    reportLabel->setText(QStringLiteral("POROČILO: ") + QString::number(reportNumber));
    // The period is cleared so that a previous report's period is not left on screen; the
    // ShownReport overload fills it again.
    periodLabel->clear();
    rowCountLabel->setText(QStringLiteral("Vrstic: ") + QString::number(dataset_->recordCount()));
    // The plain overload prints only the report label; the other overload replaces this heading.
    grid->setPrintHeading(reportLabel->text());
}

void ReviewWindow::showReport(const QSqlDatabase& db, const QString& statement, const ShownReport& report,
                              bool unfinished) {
    showReport(db, statement, report.number);
    QString which = QStringLiteral("obdobje ") + dateText(report.from) + QStringLiteral(" - ") + dateText(report.to);
    // The time and origin are added only when the report is finished and has a valid finish time.
    // A finished report without a valid time falls through to the other branches. The unfinished
    // text goes in front of the period.
    if (report.finished && report.finishedAt.isValid()) {
        which += QStringLiteral(", narejeno ") + report.finishedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        which += report.origin == ShownReport::Origin::MadeHere
                     ? QStringLiteral(" v tem oknu")
                     : QStringLiteral(" (zadnje končano poročilo v bazi: v tem oknu še ni narejeno nobeno)");
    } else if (unfinished)
        which = QStringLiteral("NEDOKONČANO (prepis ni uspel), ") + which + QStringLiteral(" po datumih v oknu");
    else
        which += QStringLiteral(" po datumih v oknu");
    periodLabel->setText(which);
    // The printed heading repeats the report label followed by the same period text.
    grid->setPrintHeading(reportLabel->text() + QStringLiteral(", ") + which);
}

// Accepted is the dialog's result.
void ReviewWindow::closeClicked() { accept(); }
