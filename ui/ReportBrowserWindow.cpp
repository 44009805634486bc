#include "ui/ReportBrowserWindow.h"

#include "engine/Engine.h"
#include "grid/GridDataset.h"
#include "grid/ToolGrid.h"
#include "ui/FormStyle.h"
#include "workbook/ReportRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QLabel* whiteLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    QPalette lp = l->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(lp);
    return l;
}

/// The report field of a work-table column: K37 is "3.7.", K310 "3.10."; empty for other columns.
QString fieldLabel(const QString& column) {
    if (column.size() < 3 || column[0] != u'K' || !column[1].isDigit()) return {};
    const QString label = column.mid(1, 1) + u'.' + column.mid(2) + u'.';
    for (const QString& l : columnLabels())
        if (l == label) return label;
    return {};
}

QDate day(const QVariant& v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); }

} // namespace

ReportBrowserWindow::ReportBrowserWindow(Engine& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("ReportBrowser"));
    setWindowTitle(QStringLiteral("Poročila"));
    resize(900, 600);
    applyFormStyle(this);

    pathBar = new QWidget(this);
    pathBar->setObjectName(QStringLiteral("pathBar"));
    pathLayout_ = new QHBoxLayout(pathBar);
    pathLayout_->setContentsMargins(0, 0, 0, 0);
    pathLayout_->setSpacing(4);
    lblStatus = whiteLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The grid fills a panel of its own, where its tool bar appears above it.
    auto* panel = new QWidget(this);
    grid = new ToolGrid(panel);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setFillsParent(true);
    grid->setShowHorzScrollBar(true);
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    btnZapri = new QPushButton(QStringLiteral("&Zapri"), this);
    btnZapri->setFixedSize(75, 25);
    connect(btnZapri, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(pathBar);
    top->addStretch();
    top->addWidget(lblStatus);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnZapri);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->addLayout(top);
    layout->addWidget(panel, 1);
    layout->addLayout(bottom);
}

ReportBrowserWindow::~ReportBrowserWindow() {
    grid->setDataset(nullptr);
}

void ReportBrowserWindow::showReports() {
    steps_.clear();
    Step first;
    first.title = QStringLiteral("Poročila");
    first.statement = browse::reportsStatement();
    push(std::move(first));
}

void ReportBrowserWindow::push(Step step) {
    steps_.push_back(std::move(step));
    openStep();
}

void ReportBrowserWindow::openStep() {
    const Step& step = steps_.back();
    auto dataset = std::make_unique<GridDataset>(engine_.database().connection(), step.statement.sql, step.statement.params);
    dataset->open();
    grid->setDataset(dataset.get());
    dataset_ = std::move(dataset);
    labelFields();
    grid->loaded();
    grid->setFocus();
    lblStatus->setText(QStringLiteral("Vrstic: ") + QString::number(dataset_->recordCount()));
    rebuildPath();
}

void ReportBrowserWindow::labelFields() {
    static const QHash<QString, QString> titles = {
        {QStringLiteral("IDPOR"), QStringLiteral("Poročilo")},   {QStringLiteral("PERIOD_FROM"), QStringLiteral("Od")},
        {QStringLiteral("PERIOD_TO"), QStringLiteral("Do")},      {QStringLiteral("RUN_STATE"), QStringLiteral("Stanje")},
        {QStringLiteral("RUN_USER"), QStringLiteral("Uporabnik")}, {QStringLiteral("STARTED"), QStringLiteral("Začetek")},
        {QStringLiteral("ENDED"), QStringLiteral("Konec")},       {QStringLiteral("DETAIL_ROWS"), QStringLiteral("Podrobnih vrstic")},
        {QStringLiteral("REPORT_ROWS"), QStringLiteral("Vrstic poročila")}};
    const bool reportRows = level() == Level::ReportRows;
    for (GridField* f : dataset_->fields()) {
        const QString name = f->name();
        const QString label = fieldLabel(name);
        if (!label.isEmpty()) f->setDisplayLabel(label);
        else if (titles.contains(name)) f->setDisplayLabel(titles.value(name));
        // The report rows as the workbook shows them: its fields only.
        if (reportRows && label.isEmpty()) f->setVisible(false);
    }
}

void ReportBrowserWindow::rebuildPath() {
    for (QPushButton* b : pathButtons_) { // the clicked one may still be in its handler
        b->hide();
        b->setObjectName(QString());
        b->deleteLater();
    }
    pathButtons_.clear();
    for (int i = 0; i < static_cast<int>(steps_.size()); ++i) {
        auto* b = new QPushButton((i ? QStringLiteral("› ") : QString()) + steps_[i].title, pathBar);
        b->setObjectName(QStringLiteral("path%1").arg(i));
        b->setFlat(true);
        b->setEnabled(i + 1 < static_cast<int>(steps_.size()));
        connect(b, &QPushButton::clicked, this, [this, i] { goBack(i); });
        pathLayout_->addWidget(b);
        pathButtons_.append(b);
    }
}

bool ReportBrowserWindow::goBack(int target) {
    if (target < 0 || target >= depth()) return false;
    steps_.resize(static_cast<size_t>(target) + 1);
    openStep();
    return true;
}

bool ReportBrowserWindow::drillDown() {
    if (!dataset_ || dataset_->recordCount() == 0 || dataset_->recNo() < 0) return false;
    const Step& here = steps_.back();
    auto text = [&](const char* column) { return dataset_->value(QLatin1String(column)).toString(); };
    switch (here.level) {
    case Level::Reports: {
        Step next;
        next.level = Level::ReportRows;
        next.report = dataset_->value(QStringLiteral("IDPOR")).toLongLong();
        next.from = day(dataset_->value(QStringLiteral("PERIOD_FROM")));
        next.to = day(dataset_->value(QStringLiteral("PERIOD_TO")));
        if (!next.from.isValid()) { // an earlier report: the period from its rows' 1.1.
            next.from = QDate::fromString(text("PERIOD_FROM") + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
            next.to = next.from.isValid() ? next.from.addMonths(1).addDays(-1) : QDate();
        }
        next.title = QStringLiteral("Poročilo ") + QString::number(next.report);
        next.statement = browse::reportRowsStatement(next.report);
        push(std::move(next));
        return true;
    }
    case Level::ReportRows: {
        browse::ReportRowRef ref;
        ref.sfosb = dataset_->value(QStringLiteral("SFOSB")).toInt();
        ref.sektorizacija = text("SEKTORIZACIJA");
        ref.oblika = text("OBLIKA");
        ref.k15 = text("K15");
        ref.k16 = text("K16");
        ref.k313 = text("K313");
        ref.k25 = text("K25");
        const std::optional<browse::DetailGroup> group = browse::detailGroupOf(engine_.context(), here.report, ref);
        if (!group) {
            QMessageBox::information(this, windowTitle(), QStringLiteral("Podrobnih vrstic te vrstice ni več."));
            return false;
        }
        Step next = here;
        next.level = Level::DetailRows;
        next.title = ref.k25 + u' ' + ref.k16.left(20);
        next.statement = browse::detailRowsStatement(here.report, *group);
        push(std::move(next));
        return true;
    }
    case Level::DetailRows: {
        const browse::DetailRowRef ref{dataset_->value(QStringLiteral("SFOSB")).toInt(),
                                       dataset_->value(QStringLiteral("SFVP")).toInt(), {}};
        Step next = here;
        next.level = Level::BackOffice;
        next.title = QStringLiteral("Posli in stanja");
        next.statement = browse::backOfficeStatement(engine_.database(), ref, here.from, here.to);
        push(std::move(next));
        return true;
    }
    case Level::BackOffice:
        return false;
    }
    return false;
}

bool ReportBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            drillDown();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            goBack(depth() - 1);
            return true;
        }
    }
    if (watched == grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = grid->indexAt(at);
        if (index.isValid()) {
            grid->setCurrentIndex(index);
            drillDown();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
