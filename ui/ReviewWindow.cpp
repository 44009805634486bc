#include "ui/ReviewWindow.h"

#include "ui/FormStyle.h"
#include "grid/GridDataset.h"
#include "grid/ToolGrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QPalette lp = l->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(lp);
    return l;
}

QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }
} // namespace

ReviewWindow::ReviewWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Pregled poročila"));
    resize(812, 576);
    applyFormStyle(this);

    lblPorocilo1 = whiteLabel(QStringLiteral("POROČILO: "), this);
    lblObdobje = whiteLabel(QString(), this);
    lblObdobje->setObjectName(QStringLiteral("lblObdobje"));
    lblVrstice = whiteLabel(QString(), this);
    lblVrstice->setObjectName(QStringLiteral("lblVrstice"));
    Panel1 = new QWidget(this);
    FwwDBGrid1 = new ToolGrid(Panel1);
    FwwDBGrid1->setObjectName(QStringLiteral("FwwDBGrid1"));
    FwwDBGrid1->setAccessibleName(QStringLiteral("Podrobne vrstice poročila"));
    FwwDBGrid1->setFillsParent(true);
    FwwDBGrid1->setShowHorzScrollBar(true);
    btnZapri = new QPushButton(QStringLiteral("&Zapri"), this);
    btnZapri->setFixedSize(75, 25);
    connect(btnZapri, &QPushButton::clicked, this, &ReviewWindow::btnZapriClick);

    // The grid's panel takes whatever room the window gives it.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 0, 0, 0);
    top->setSpacing(24);
    top->addWidget(lblPorocilo1);
    top->addWidget(lblObdobje);
    top->addStretch();
    top->addWidget(lblVrstice);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnZapri);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(Panel1, 1);
    layout->addSpacing(10);
    layout->addLayout(bottom);
}

ReviewWindow::~ReviewWindow() = default;

void ReviewWindow::showReport(const QSqlDatabase& db, const QString& statement, qint64 reportNumber) {
    auto dataset = std::make_unique<GridDataset>(db, statement);
    dataset->open();
    FwwDBGrid1->setDataset(dataset.get());
    dataset_ = std::move(dataset);
    FwwDBGrid1->loaded();
    lblPorocilo1->setText(QStringLiteral("POROČILO: ") + QString::number(reportNumber));
    lblObdobje->clear();
    lblVrstice->setText(QStringLiteral("Vrstic: ") + QString::number(dataset_->recordCount()));
    FwwDBGrid1->setPrintHeading(lblPorocilo1->text());
}

void ReviewWindow::showReport(const QSqlDatabase& db, const QString& statement, const ShownReport& report,
                              bool unfinished) {
    showReport(db, statement, report.number);
    QString which = QStringLiteral("obdobje ") + dateText(report.from) + QStringLiteral(" - ") + dateText(report.to);
    if (report.finished && report.finishedAt.isValid())
        which += QStringLiteral(", narejeno ") + report.finishedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    else if (unfinished)
        which = QStringLiteral("NEDOKONČANO (prepis ni uspel), ") + which + QStringLiteral(" po datumih v oknu");
    else
        which += QStringLiteral(" po datumih v oknu");
    lblObdobje->setText(which);
    FwwDBGrid1->setPrintHeading(lblPorocilo1->text() + QStringLiteral(", ") + which);
}

void ReviewWindow::btnZapriClick() { accept(); }
