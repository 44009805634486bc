/*
 * A drill-down browser over the report register, kept as a stack of steps: reports, a report's
 * rows, a comparison with the previous report, detail rows, then trades or holdings. Each step
 * holds the view to query, its title, its period and the row to return to. push() saves the
 * current row on the top step and opens the new one. openStep() rebuilds the dataset from the top
 * step and refreshes field titles, the path bar, the print heading, the findings list and the
 * buttons. goBack() truncates the stack and restores the saved row. The findings of checkReport
 * are matched to row keys, so a list entry can jump to its row. Status actions on the chosen
 * report go through afterChange(), which reports the outcome and reloads in place.
 */
#include "ui/ReportBrowserWindow.h"

#include "engine/TextLimits.h"
#include "grid/GridDataset.h"
#include "grid/LocalTable.h"
#include "grid/ToolGrid.h"
#include "rules/CheckCatalogue.h"
#include "rules/ColumnTitles.h"
#include "store/RunRegister.h"
#include "ui/FormStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QFileDialog>
#include <QMessageBox>
#include <QSet>
#include <QVBoxLayout>

namespace {

// White text, readable on the window's dark form style.
QLabel* whiteLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    QPalette lp = l->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(lp);
    return l;
}

// Only the first ten characters are parsed, so a date-time text in ISO form also yields its day.
// Anything else yields an invalid QDate, which callers test with isValid().
QDate day(const QVariant& v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); }

/// The first day of a report period "YYYYMM" (field 1.1.).
QDate periodStart(const QString& code) { return QDate::fromString(code + QStringLiteral("01"), QStringLiteral("yyyyMMdd")); }

// Copies the six key parts in the order RowKeyText is built from, so they can be compared with
// matches().
browse::RowKeyText keyText(const ReportKey& key) {
    return {key.form, key.clientCountry, key.client, key.clientRegNo, key.isin, key.marketCountry};
}

/// The comparison's column of amount field `label` ("3.10.") for side `side` (N, M or R: the difference).
QString amountColumn(const QString& label, char side) {
    // Dots are removed: "3.10." with side 'N' becomes "A310N". labelFields() uses the same
    // function to find these columns again.
    QString code = label;
    code.remove(u'.');
    return QStringLiteral("A") + code + QLatin1Char(side);
}

} // namespace

ReportBrowserWindow::ReportBrowserWindow(Engine& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("ReportBrowser"));
    setWindowTitle(QStringLiteral("Poročila"));
    resize(960, 600);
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
    grid->setAccessibleName(QStringLiteral("Vrstice"));
    grid->setFillsParent(true);
    grid->setShowHorzScrollBar(true);
    grid->setTitleWordwrap(true); // the long titles (3.7. Končno stanje) in lines, the columns as wide as their values
    grid->setKeepsToolBarOnLeave(true); // the findings beside it take the focus without taking the tools
    // Key presses reach the grid itself, but mouse double-clicks reach its viewport, so both are
    // filtered (see eventFilter).
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    lstFindings = new QListWidget(this);
    lstFindings->setObjectName(QStringLiteral("lstFindings"));
    lstFindings->setMaximumWidth(280);
    lstFindings->setAccessibleName(QStringLiteral("Ugotovitve"));
    // itemActivated covers both Enter and double-click. The list row equals the index into the
    // step's findings.
    connect(lstFindings, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { goToFinding(lstFindings->row(item)); });
    btnComparison = new QPushButton(QStringLiteral("&Primerjava"), this);
    btnComparison->setObjectName(QStringLiteral("btnComparison"));
    btnComparison->setToolTip(QStringLiteral("Primerjava s poročilom prejšnjega obdobja"));
    connect(btnComparison, &QPushButton::clicked, this, [this] { showComparison(); });
    btnTrades = new QPushButton(QStringLiteral("Po&sli"), this);
    btnTrades->setObjectName(QStringLiteral("btnTrades"));
    btnTrades->setToolTip(QStringLiteral("Posli podrobne vrstice v obdobju (Enter)"));
    connect(btnTrades, &QPushButton::clicked, this, [this] { drillDown(false); });
    btnHoldings = new QPushButton(QStringLiteral("S&tanja"), this);
    btnHoldings->setObjectName(QStringLiteral("btnHoldings"));
    btnHoldings->setToolTip(QStringLiteral("Dnevna stanja podrobne vrstice v obdobju (Shift+Enter)"));
    connect(btnHoldings, &QPushButton::clicked, this, [this] { drillDown(true); });
    btnLegend = new QPushButton(QStringLiteral("&Legenda"), this);
    btnLegend->setObjectName(QStringLiteral("btnLegend"));
    btnLegend->setToolTip(QStringLiteral("Kaj pomeni vsak stolpec (polja poročila 1.1. do 3.14.)"));
    connect(btnLegend, &QPushButton::clicked, this, &ReportBrowserWindow::showLegend);
    // Built once and owned by this window. showLegend() refills it, and openStep() refills it
    // again while it is visible.
    legendWindow = new QDialog(this);
    legendWindow->setObjectName(QStringLiteral("legendWindow"));
    legendWindow->setWindowTitle(QStringLiteral("Legenda stolpcev"));
    legendWindow->resize(560, 520);
    legendTable = new QTableWidget(0, 2, legendWindow);
    legendTable->setObjectName(QStringLiteral("legendTable"));
    legendTable->setAccessibleName(QStringLiteral("Legenda stolpcev"));
    legendTable->setHorizontalHeaderLabels({QStringLiteral("Stolpec"), QStringLiteral("Pomen")});
    legendTable->horizontalHeader()->setStretchLastSection(true);
    legendTable->verticalHeader()->hide();
    legendTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    legendTable->setWordWrap(true);
    (new QVBoxLayout(legendWindow))->addWidget(legendTable);
    btnConfirm = new QPushButton(QStringLiteral("P&otrdi"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnConfirm->setToolTip(
        QStringLiteral("Potrdi izbrano opozorilo s komentarjem (preslednica v seznamu ugotovitev)"));
    connect(btnConfirm, &QPushButton::clicked, this, [this] { confirmFinding(); });
    btnApprove = new QPushButton(QStringLiteral("O&dobri"), this);
    btnApprove->setObjectName(QStringLiteral("btnApprove"));
    btnApprove->setToolTip(QStringLiteral("Odobri izbrano poročilo: brez napak, vsa opozorila potrjena"));
    connect(btnApprove, &QPushButton::clicked, this, [this] { approveReport(); });
    btnSent = new QPushButton(QStringLiteral("Posla&no"), this);
    btnSent->setObjectName(QStringLiteral("btnSent"));
    btnSent->setToolTip(QStringLiteral("Izbrano odobreno poročilo je poslano"));
    connect(btnSent, &QPushButton::clicked, this, [this] { markSent(); });
    btnVoid = new QPushButton(QStringLiteral("&Razveljavi"), this);
    btnVoid->setObjectName(QStringLiteral("btnVoid"));
    btnVoid->setToolTip(QStringLiteral("Razveljavi izbrano poročilo z razlogom"));
    connect(btnVoid, &QPushButton::clicked, this, [this] { voidReport(); });
    btnSaveFiles = new QPushButton(QStringLiteral("S&hrani datoteke poročila"), this);
    btnSaveFiles->setObjectName(QStringLiteral("btnSaveFiles"));
    btnSaveFiles->setToolTip(QStringLiteral(
        "Zapiše delovni zvezek, TEVRA.TXT in zvezek ugotovitev izbranega poročila, kot jih je izdelava oddala, v mapo"));
    connect(btnSaveFiles, &QPushButton::clicked, this, [this] { saveReportFiles(); });
    btnZapri = new QPushButton(QStringLiteral("&Zapri"), this);
    btnZapri->setFixedSize(75, 25);
    connect(btnZapri, &QPushButton::clicked, this, &QDialog::accept);
    // Filtered so that Space on the findings list confirms the chosen warning.
    lstFindings->installEventFilter(this);
    // Enter belongs to the grid and the findings: no button of the window is pressed by it.
    for (QPushButton* b :
         {btnComparison, btnTrades, btnHoldings, btnLegend, btnConfirm, btnApprove, btnSent, btnVoid,
          btnSaveFiles, btnZapri})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(pathBar);
    top->addStretch();
    top->addWidget(lblStatus);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnComparison);
    bottom->addWidget(btnTrades);
    bottom->addWidget(btnHoldings);
    bottom->addWidget(btnLegend);
    bottom->addWidget(btnConfirm);
    bottom->addWidget(btnApprove);
    bottom->addWidget(btnSent);
    bottom->addWidget(btnVoid);
    bottom->addWidget(btnSaveFiles);
    bottom->addStretch();
    bottom->addWidget(btnZapri);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->addLayout(top);
    auto* middle = new QHBoxLayout;
    middle->addWidget(panel, 1);
    middle->addWidget(lstFindings);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
}

ReportBrowserWindow::~ReportBrowserWindow() {
    // The grid is detached first, so it never holds a pointer to the dataset being destroyed.
    grid->setDataset(nullptr);
    dataset_.reset();
}

void ReportBrowserWindow::showReports() {
    // The stack is cleared, so the reports list is always the root step.
    steps_.clear();
    Step first;
    first.title = QStringLiteral("Poročila");
    first.view = engine_.browseReports();
    push(std::move(first));
}

void ReportBrowserWindow::showReportFindings(qint64 report, const QDate& from, const QDate& to) {
    // Starts again from the reports root, so the path reads Reports › Report n. Then it focuses
    // the first finding, if there is one.
    showReports();
    pushReportRows(report, from, to, nullptr);
    if (lstFindings->count() > 0) {
        lstFindings->setCurrentRow(0);
        lstFindings->setFocus();
    }
}

void ReportBrowserWindow::push(Step step) {
    // Remembers where the cursor was on the step being left; goBack() restores it.
    if (!steps_.empty() && dataset_) steps_.back().currentRow = dataset_->recNo();
    steps_.push_back(std::move(step));
    openStep();
}

void ReportBrowserWindow::openStep() {
    const Step& step = steps_.back();
    auto dataset = std::make_unique<GridDataset>(step.view.connection, step.view.statement.sql, step.view.statement.params);
    // The new dataset is opened before it replaces the old one, so dataset_ is never left holding
    // an unopened dataset.
    dataset->open();
    dataset_ = std::move(dataset);
    labelFields(); // before the grid fits its columns to the titles
    grid->setDataset(dataset_.get());
    grid->loaded();
    grid->setFocus();
    lblStatus->setText(QStringLiteral("Vrstic: ") + QString::number(dataset_->recordCount()));
    // The print's heading: where the rows come from, with the report's period.
    QStringList path;
    for (const Step& s : steps_) path.append(s.title);
    QString heading = path.join(QStringLiteral(" › "));
    if (step.from.isValid())
        heading += QStringLiteral(", obdobje ") + step.from.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ") +
                   step.to.toString(QStringLiteral("dd.MM.yyyy"));
    grid->setPrintHeading(heading);
    rebuildPath();
    showFindings();
    // Only refreshed while it is visible, so its rows follow the new step's columns.
    if (legendWindow->isVisible()) showLegend();
}

void ReportBrowserWindow::showLegend() {
    legendTable->setRowCount(0);
    // With no dataset the legend stays empty. A field with no hint shows its raw name as its
    // meaning.
    for (const GridField* f : dataset_ ? dataset_->visibleFields() : QList<GridField*>()) {
        const int row = legendTable->rowCount();
        legendTable->insertRow(row);
        legendTable->setItem(row, 0, new QTableWidgetItem(f->displayLabel()));
        legendTable->setItem(row, 1, new QTableWidgetItem(f->hint().isEmpty() ? f->name() : f->hint()));
    }
    legendTable->resizeColumnToContents(0);
    legendTable->resizeRowsToContents();
    legendWindow->show();
    legendWindow->raise();
}

void ReportBrowserWindow::showFindings() {
    const Step& step = steps_.back();
    // The findings list exists only on a report's rows, and only when the check produced a result.
    const bool rows = step.level == Level::ReportRows && step.checks;
    lstFindings->clear();
    lstFindings->setVisible(rows);
    bool comparing = false;
    for (const Step& s : steps_) comparing = comparing || s.level == Level::Comparison;
    // Disabled once any step in the stack is a comparison, so comparisons never nest. This also
    // lets showComparison() rebuild comparison_ knowing no open step reads from it.
    btnComparison->setEnabled(rows && step.checks->comparison && !comparing);
    btnTrades->setEnabled(step.level == Level::DetailRows);
    btnHoldings->setEnabled(step.level == Level::DetailRows);
    btnConfirm->setEnabled(rows);
    for (QPushButton* b : {btnApprove, btnSent, btnVoid, btnSaveFiles})
        b->setEnabled(step.level == Level::Reports);
    if (!rows) return;
    for (const Finding& f : step.checks->findings) {
        QString text = f.ruleId + u' ' + f.field + u' ' + f.key.isin + QStringLiteral(": ") + f.message;
        if (f.confirmation) text += QStringLiteral(" [potrdil %1]").arg(f.confirmation->by);
        auto* item = new QListWidgetItem(text, lstFindings);
        // A finding with an empty key concerns the whole report, so its text carries no key to
        // add.
        QString tip = f.key == ReportKey{}
                          ? text
                          : text + u'\n' + f.key.text(); // the whole text where the list cuts it
        tip += QStringLiteral("\nOznaka: ") + findingId(f);
        if (f.confirmation)
            tip += QStringLiteral("\nPotrdil %1, %2: %3")
                       .arg(f.confirmation->by, f.confirmation->at.toString(QStringLiteral("d.M.yyyy HH:mm")),
                            f.confirmation->comment);
        item->setToolTip(tip);
        // A warning shows whether it is confirmed in a box of its own (ticked by confirming, not by a click).
        if (f.severity == Severity::Warning) {
            // The check box only reflects confirmation. Clearing the user-checkable flag stops a
            // click from toggling it; confirming goes through confirmFinding().
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setCheckState(f.confirmation ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// Fills step.shownRows with the control numbers of the rows the view will show, in order, after
// the key filter. It also fills step.findingRows with one list per finding, at the finding's
// index. It returns, per control number, the rule ids of the findings on that row, separated by
// spaces and without repeats. Example: rules X, X and Y on row 7 give "X Y".
QHash<int, QString> ReportBrowserWindow::findingMarks(Step& step, const browse::RowKeyText* key) {
    QHash<int, QString> marks;
    step.findingRows.clear();
    step.shownRows.clear();
    // One statement for all the findings: the rows' keys, matched here (an empty field matches NULL).
    std::vector<browse::KeyedRow> rows = engine_.reportRowKeys(step.report);
    // A null key keeps every row. Otherwise only rows matching the drill-down key stay, so
    // positions in shownRows follow the filtered view.
    std::erase_if(rows, [key](const browse::KeyedRow& r) { return key && !key->matches(r.key); });
    for (const browse::KeyedRow& r : rows) step.shownRows.append(r.ctrl);
    // Without check results, shownRows is still filled, but no rows are marked.
    if (!step.checks) return marks;
    for (const Finding& f : step.checks->findings) {
        QList<int> ctrls;
        // Whole-report findings match no row. They still append an empty list below, so
        // findingRows stays index-aligned with the findings and the list.
        if (!(f.key == ReportKey{}))
            for (const browse::KeyedRow& r : rows)
                if (r.key.matches(keyText(f.key))) ctrls.append(r.ctrl);
        for (int ctrl : ctrls) {
            QString& mark = marks[ctrl];
            if (!mark.split(u' ').contains(f.ruleId)) mark += (mark.isEmpty() ? QString() : QStringLiteral(" ")) + f.ruleId;
        }
        step.findingRows.append(ctrls);
    }
    return marks;
}

void ReportBrowserWindow::pushReportRows(qint64 report, const QDate& from, const QDate& to, const browse::RowKeyText* key) {
    Step next;
    next.level = Level::ReportRows;
    next.report = report;
    next.from = from;
    next.to = to;
    // A step filtered to one key adds that key's K25 to its title.
    next.title = QStringLiteral("Poročilo ") + QString::number(report) + (key ? u' ' + key->k25 : QString());
    // The report is checked again on each entry, so findings reflect the register's current state.
    // When there is no result, checks stays empty and the findings list is hidden.
    const ChecksOutcome checks = engine_.checkReport(report, std::nullopt, QString());
    if (checks.result) next.checks = std::make_shared<const ReportCheckResult>(*checks.result);
    // Marks are worked out before the view, because browseReportRows takes them as input.
    const QHash<int, QString> marks = findingMarks(next, key);
    next.view = engine_.browseReportRows(report, key, marks);
    push(std::move(next));
}

bool ReportBrowserWindow::goToFinding(int index) {
    const Step& step = steps_.back();
    if (step.level != Level::ReportRows || !step.checks || index < 0 || index >= step.findingRows.size()) return false;
    const Finding& finding = step.checks->findings[size_t(index)];
    if (!step.findingRows[index].isEmpty()) {
        // The record number is the row's position in shownRows, which relies on the view returning
        // rows in the order reportRowKeys gave them. Only the first matching row is selected.
        const int position = int(step.shownRows.indexOf(step.findingRows[index].first()));
        if (position < 0 || position >= dataset_->recordCount()) return false;
        dataset_->setRecNo(position);
        grid->setFocus();
        return true;
    }
    if (finding.key == ReportKey{}) {
        lblStatus->setText(QStringLiteral("Ugotovitev velja za celo poročilo in nima svoje vrstice."));
        return false;
    }
    const browse::RowKeyText key = keyText(finding.key);
    // A holding that disappeared has no row here. When its key is in the previous report, that
    // report's rows open, filtered to the key.
    if (finding.ruleId == QLatin1String(rule::Disappeared) && step.checks->previous) {
        // The holding left this report: its row is in the report before.
        const qint64 previous = *step.checks->previous;
        const std::vector<browse::KeyedRow> rows = engine_.reportRowKeys(previous);
        if (std::any_of(rows.begin(), rows.end(), [&](const browse::KeyedRow& r) { return r.key.matches(key); })) {
            const QString period = step.checks->comparison ? step.checks->comparison->otherPeriod : QString();
            const QDate from = periodStart(period);
            // The period runs from the first day of the comparison's other period; adding one
            // month and taking off one day gives its last day. If the period does not parse, both
            // ends are invalid and the heading shows no period.
            pushReportRows(previous, from, from.isValid() ? from.addMonths(1).addDays(-1) : QDate(), &key);
            return true;
        }
        lblStatus->setText(QStringLiteral("Vrstice s tem ključem ni ne v tem ne v prejšnjem poročilu (%1).").arg(previous));
        return false;
    }
    lblStatus->setText(QStringLiteral("Vrstice s tem ključem v tem pogledu ni."));
    return false;
}

bool ReportBrowserWindow::showComparison() {
    const Step& here = steps_.back();
    // The enabled check repeats the rule of showFindings(), so the shortcut path cannot open a
    // second comparison.
    if (here.level != Level::ReportRows || !here.checks || !here.checks->comparison || !btnComparison->isEnabled())
        return false;
    const ReportComparison& c = *here.checks->comparison;
    // Saved by hand, because this step is pushed directly rather than through push().
    steps_.back().currentRow = dataset_ ? dataset_->recNo() : -1;
    // The grid and the dataset are released before comparison_ is replaced, so neither points into
    // the table being freed.
    grid->setDataset(nullptr);
    dataset_.reset();
    comparison_ = std::make_unique<LocalTable>();
    // SEQ keeps the order of c.rows; the view sorts on it below.
    comparison_->addFieldDef(QStringLiteral("SEQ"), FieldKind::Integer);
    comparison_->addFieldDef(QStringLiteral("KLJUC"), FieldKind::String, 200);
    for (const char* k : {"K14", "K15", "K16", "K17", "K25", "K313"}) comparison_->addFieldDef(QLatin1String(k), FieldKind::String, 100);
    comparison_->addFieldDef(QStringLiteral("PRISOTNOST"), FieldKind::String, 10);
    comparison_->addFieldDef(QStringLiteral("SPREMEMBA"), FieldKind::Float);
    for (const QString& label : amountLabels())
        for (char side : {'N', 'M', 'R'}) comparison_->addFieldDef(amountColumn(label, side), FieldKind::Float);
    comparison_->open();
    int seq = 0;
    for (const ComparisonRow& r : c.rows) {
        QVariantList values{++seq, r.key.text(), r.key.form, r.key.clientCountry, r.key.client, r.key.clientRegNo,
                            r.key.isin, r.key.marketCountry};
        // Presence reads "oba" when both reports hold the key. Otherwise it shows the number of
        // the one report that holds it.
        values.append(r.presence == Presence::Both ? QStringLiteral("oba")
                      : r.presence == Presence::OnlyCurrent ? QString::number(c.current)
                                                            : QString::number(c.other));
        values.append(r.largestChange());
        // Three values per amount field, current, other and difference, in the N, M, R order the
        // columns were defined in. The values list must follow the addFieldDef order exactly.
        for (int i = 0; i < kAmountFields; ++i) values << r.current[size_t(i)] << r.other[size_t(i)] << r.difference(i);
        comparison_->appendRecord(values);
    }
    // Copied from the report-rows step, so report, period and checks carry over. drillDown() reads
    // here.checks->comparison from them.
    Step next = here;
    next.level = Level::Comparison;
    next.title = QStringLiteral("Primerjava z ") + QString::number(c.other);
    next.otherReport = c.other;
    // Comparison rows are not the report's rows, so the finding positions do not apply.
    next.findingRows.clear();
    next.view = {comparison_->database(),
                 {QStringLiteral("SELECT * FROM ") + comparison_->quotedTableName() + QStringLiteral(" ORDER BY SEQ"), {}}};
    steps_.push_back(std::move(next));
    openStep();
    return true;
}

void ReportBrowserWindow::labelFields() {
    // Readable titles from the one list of column titles; what a title stands for (the report
    // field's name, the back office's own column) is its tooltip.
    static const QSet<QString> days = {QStringLiteral("PERIOD_FROM"), QStringLiteral("PERIOD_TO"), QStringLiteral("ZPD"),
                                       QStringLiteral("DAN")};
    static const QSet<QString> times = {QStringLiteral("STARTED"), QStringLiteral("ENDED")};
    for (GridField* f : dataset_->fields()) {
        // These columns hold dates or date-times as text; the kind makes the grid show them as
        // such.
        if (days.contains(f->name())) f->setKind(FieldKind::Date);
        else if (times.contains(f->name())) f->setKind(FieldKind::DateTime);
    }
    // The register keeps a run's state in English for programs that read it; the operator reads Slovenian.
    if (GridField* state = dataset_->findField(QStringLiteral("RUN_STATE")))
        state->setOnGetText(
            [](const GridField&, const QVariant& value) { return store::runStateCaption(value.toString()); });
    const bool reportRows = level() == Level::ReportRows;
    const bool comparison = level() == Level::Comparison;
    for (GridField* f : dataset_->fields()) {
        const QString name = f->name();
        if (comparison) {
            // Example: amount "3.10." in report 57 shows as "3.10. 57" for N, as "3.10. " plus the
            // other report's number for M, and as "3.10. razlika" for R.
            for (const QString& l : amountLabels())
                for (char side : {'N', 'M', 'R'})
                    if (name.compare(amountColumn(l, side), Qt::CaseInsensitive) == 0)
                        f->setDisplayLabel(l + (side == 'N'   ? QStringLiteral(" ") + QString::number(steps_.back().report)
                                                : side == 'M' ? QStringLiteral(" ") + QString::number(steps_.back().otherReport)
                                                              : QStringLiteral(" razlika")));
            // The separate key parts only serve drill-down. KLJUC, the joined key, stays visible.
            if (name == QLatin1String("SEQ") || (name.startsWith(u'K') && name != QLatin1String("KLJUC"))) f->setVisible(false);
            // Skipping the column-title lookup keeps the amount labels just set from being
            // overwritten.
            if (name.startsWith(u'A')) continue; // the amounts' titles above
        }
        // Detail rows use their own title list; every other level uses the report's.
        const ColumnTitle title = columnTitle(name, level() == Level::DetailRows ? ShownRows::Detail : ShownRows::Report);
        if (!title.title.isEmpty()) {
            f->setDisplayLabel(title.title);
            f->setHint(title.hint);
        }
        // The report rows as the workbook shows them: its fields only.
        if (reportRows && !reportFieldOfColumn(name) && name != QLatin1String("UGOTOVITVE")) f->setVisible(false);
    }
    dataset_->fitWidthsToValues(); // not to the back office's names: the grid fits the titles in
}

void ReportBrowserWindow::rebuildPath() {
    for (QPushButton* b : pathButtons_) { // the clicked one may still be in its handler
        b->hide();
        // The name is cleared so a lookup by object name ("path0" and so on) finds only the new
        // buttons, while the old ones wait for deleteLater.
        b->setObjectName(QString());
        b->deleteLater();
    }
    pathButtons_.clear();
    for (int i = 0; i < static_cast<int>(steps_.size()); ++i) {
        auto* b = new QPushButton((i ? QStringLiteral("› ") : QString()) + steps_[i].title, pathBar);
        b->setObjectName(QStringLiteral("path%1").arg(i));
        b->setFlat(true);
        b->setAutoDefault(false);
        QPalette bp = b->palette(); // readable on the navy form
        bp.setColor(QPalette::ButtonText, Qt::white);
        bp.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(170, 170, 220));
        b->setPalette(bp);
        // The last button is the current step, so it is disabled. Clicking button i returns to
        // step i.
        b->setEnabled(i + 1 < static_cast<int>(steps_.size()));
        connect(b, &QPushButton::clicked, this, [this, i] { goBack(i); });
        pathLayout_->addWidget(b);
        pathButtons_.append(b);
    }
}

bool ReportBrowserWindow::goBack(int target) {
    if (target < 0 || target >= depth()) return false;
    // Truncating drops every step above target, and openStep() then queries the kept step again.
    steps_.resize(static_cast<size_t>(target) + 1);
    openStep();
    const int row = steps_.back().currentRow;
    // The saved row is restored only if it is still in range after the reload, because rows may
    // have changed.
    if (row >= 0 && row < dataset_->recordCount()) dataset_->setRecNo(row);
    return true;
}

bool ReportBrowserWindow::drillDown(bool otherSide) {
    // Needs a current record, because every branch reads values from it.
    if (!dataset_ || dataset_->recordCount() == 0 || dataset_->recNo() < 0) return false;
    const Step& here = steps_.back();
    auto text = [&](const char* column) { return dataset_->value(QLatin1String(column)).toString(); };
    switch (here.level) {
    case Level::Reports: {
        const qint64 report = dataset_->value(QStringLiteral("IDPOR")).toLongLong();
        QDate from = day(dataset_->value(QStringLiteral("PERIOD_FROM")));
        QDate to = day(dataset_->value(QStringLiteral("PERIOD_TO")));
        // When PERIOD_FROM is not a day, its text is taken as a "YYYYMM" period code, and the
        // period is that whole month.
        if (!from.isValid()) { // an earlier report: the period from its rows' 1.1.
            from = periodStart(text("PERIOD_FROM"));
            to = from.isValid() ? from.addMonths(1).addDays(-1) : QDate();
        }
        pushReportRows(report, from, to, nullptr);
        return true;
    }
    case Level::Comparison: {
        const browse::RowKeyText key{text("K14"), text("K15"), text("K16"), text("K17"), text("K25"), text("K313")};
        const ReportComparison& c = *here.checks->comparison;
        // otherSide (Shift+Enter or the Stanja button) opens the previous report's rows for the
        // key; otherwise the current report's rows open.
        const qint64 report = otherSide ? c.other : c.current;
        const QDate from = otherSide ? periodStart(c.otherPeriod) : here.from;
        const QDate to = otherSide ? (from.isValid() ? from.addMonths(1).addDays(-1) : QDate()) : here.to;
        pushReportRows(report, from, to, &key);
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
        const std::optional<BrowseView> details = engine_.browseDetailRows(here.report, ref);
        // An empty result means the row no longer has detail rows behind it, so nothing is pushed.
        if (!details) {
            QMessageBox::information(this, windowTitle(), QStringLiteral("Podrobnih vrstic te vrstice ni več."));
            return false;
        }
        Step next = here;
        next.level = Level::DetailRows;
        next.title = ref.k25 + u' ' + ref.k16.left(20);
        next.view = *details;
        push(std::move(next));
        return true;
    }
    case Level::DetailRows: {
        const browse::DetailRowRef ref{dataset_->value(QStringLiteral("SFOSB")).toInt(),
                                       dataset_->value(QStringLiteral("SFVP")).toInt(), {}};
        Step next = here;
        next.level = otherSide ? Level::Holdings : Level::Trades;
        next.title = otherSide ? QStringLiteral("Stanja") : QStringLiteral("Posli");
        // Trades or holdings of the detail row, over the period carried down from the report step.
        next.view = otherSide ? engine_.browseHoldings(ref, here.from, here.to) : engine_.browseTrades(ref, here.from, here.to);
        push(std::move(next));
        return true;
    }
    case Level::Trades:
    case Level::Holdings:
        // Trades and holdings are the last level; there is nothing below them.
        return false;
    }
    return false;
}

bool ReportBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstFindings && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        confirmFinding();
        return true;
    }
    if (watched == grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift picks the other side, as documented in drillDown().
            drillDown(key->modifiers().testFlag(Qt::ShiftModifier));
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
            // The clicked cell becomes current first, so drillDown() reads the row that was
            // clicked.
            grid->setCurrentIndex(index);
            drillDown();
        }
        // Double-clicks are consumed even off any cell, so the grid never acts on them itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

qint64 ReportBrowserWindow::chosenReport() const {
    // 0 means nothing is chosen. The callers treat any value at or below 0 as no report.
    if (steps_.empty() || level() != Level::Reports || !dataset_ || dataset_->recordCount() == 0 ||
        dataset_->recNo() < 0)
        return 0;
    return dataset_->value(QStringLiteral("IDPOR")).toLongLong();
}

std::optional<QString> ReportBrowserWindow::askText(const QString& title, const QString& label, int maxLength) {
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("textDialog"));
    dialog.setWindowTitle(title);
    // The limit is shown in the label, with the noun worded for the count by countedText.
    dialog.setLabelText(label + QStringLiteral(" (največ %1):").arg(countedText(maxLength, kCharacterForms)));
    dialog.setInputMode(QInputDialog::TextInput);
    // The field takes no more than the database keeps: a longer text would be refused.
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(maxLength);
    dialog.setOkButtonText(QStringLiteral("V redu"));
    dialog.setCancelButtonText(QStringLiteral("Prekliči"));
    // nullopt tells cancelling apart from accepting an empty text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

bool ReportBrowserWindow::afterChange(const ReportChange& change) {
    // A change that is done and complete gets an information box. Anything else gets a warning,
    // and a change not done stops here with no reload.
    if (change.done && !change.incomplete) {
        QMessageBox::information(this, windowTitle(), change.message);
    } else {
        QMessageBox::warning(this, windowTitle(), change.message);
        if (!change.done) return false;
    }
    // The list (or the findings) again, on the same row.
    const int row = dataset_ ? dataset_->recNo() : -1;
    // On report rows only the findings are read again. The grid and its row stay, and the chosen
    // list row is restored after the list is rebuilt.
    if (level() == Level::ReportRows) {
        Step& step = steps_.back();
        const ReportFindings findings = engine_.reportFindings(step.report);
        if (findings.result) step.checks = findings.result;
        const int finding = lstFindings->currentRow();
        showFindings();
        lstFindings->setCurrentRow(finding);
        return !change.incomplete;
    }
    // At other levels the whole step is queried again, and the cursor goes back to the same row if
    // it still exists.
    openStep();
    if (row >= 0 && row < dataset_->recordCount()) dataset_->setRecNo(row);
    return !change.incomplete;
}

bool ReportBrowserWindow::confirmFinding() {
    if (steps_.empty() || level() != Level::ReportRows || !steps_.back().checks) return false;
    const Step& step = steps_.back();
    const int index = lstFindings->currentRow();
    // The list row is the index into the findings, as filled by showFindings().
    if (index < 0 || index >= int(step.checks->findings.size())) {
        lblStatus->setText(QStringLiteral("Izberite opozorilo v seznamu ugotovitev."));
        return false;
    }
    const Finding& f = step.checks->findings[size_t(index)];
    // Only warnings can be confirmed; errors are refused here, before any dialog.
    if (f.severity != Severity::Warning) {
        lblStatus->setText(QStringLiteral("Potrdijo se le opozorila; napake je treba popraviti."));
        return false;
    }
    const auto comment =
        askText(QStringLiteral("Potrditev opozorila"),
                QStringLiteral("%1 %2 %3\nKomentar potrditve").arg(f.ruleId, f.field, f.key.text()),
                kConfirmationCommentLimit);
    if (!comment) return false;
    // findingId(f) names the warning to the engine. afterChange() then refreshes the list, so the
    // check box shows the confirmation.
    return afterChange(engine_.confirmFinding(step.report, findingId(f), *comment));
}

bool ReportBrowserWindow::approveReport() {
    const qint64 report = chosenReport();
    // Short-circuits, so the engine is called only when a report is chosen.
    return report > 0 && afterChange(engine_.approveReport(report));
}

bool ReportBrowserWindow::markSent() {
    const qint64 report = chosenReport();
    return report > 0 && afterChange(engine_.markSent(report));
}

bool ReportBrowserWindow::voidReport() {
    const qint64 report = chosenReport();
    if (report <= 0) return false;
    const auto reason = askText(QStringLiteral("Razveljavitev poročila"),
                                QStringLiteral("Razlog razveljavitve poročila št. %1").arg(report),
                                kVoidReasonLimit);
    return reason && afterChange(engine_.voidReport(report, *reason));
}

bool ReportBrowserWindow::saveReportFiles() {
    const qint64 report = chosenReport();
    if (report <= 0) return false;
    const QString title = QStringLiteral("Mapa za datoteke poročila št. %1").arg(report);
    // folderChooser_, when set, replaces the folder dialog. An empty folder means the choice was
    // cancelled, and nothing is written.
    const QString folder = folderChooser_ ? folderChooser_(title)
                                          : QFileDialog::getExistingDirectory(this, title);
    if (folder.isEmpty()) return false;
    const ReportChange change = engine_.writeReportFiles(report, folder);
    // The status line keeps the outcome visible after the message box is closed.
    lblStatus->setText(change.done ? QStringLiteral("Datoteke poročila št. %1 so zapisane v %2.").arg(report).arg(folder)
                                   : QStringLiteral("Datoteke poročila št. %1 niso zapisane.").arg(report));
    if (change.done)
        QMessageBox::information(this, windowTitle(), change.message);
    else
        QMessageBox::warning(this, windowTitle(), change.message);
    return change.done;
}
