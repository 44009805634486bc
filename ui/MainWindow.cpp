#include "ui/MainWindow.h"

#include "ui/DateFields.h"
#include "ui/FormStyle.h"
#include "ui/ProgressReading.h"
#include "ui/RunForm.h"
#include "run/Dates.h"
#include "run/StepErrors.h"
#include "grid/GridDataset.h"
#include "ui/ReviewWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>

namespace {
QLabel* label(QWidget* parent, const QString& text, int x, int y, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->adjustSize();
    return l;
}

/// The Yes/No buttons of a question say Da and Ne, with or without Qt's own translations.
void answersDaNe(QMessageBox& box) {
    if (QAbstractButton* yes = box.button(QMessageBox::Yes)) yes->setText(QStringLiteral("&Da"));
    if (QAbstractButton* no = box.button(QMessageBox::No)) no->setText(QStringLiteral("&Ne"));
}

/// A message box as wide as its caption, so that the title bar shows the whole caption.
void fitCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const int width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
    // Room for the title bar's own icon and buttons beside the caption.
    grid->addItem(new QSpacerItem(width + 140, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}
} // namespace

MainWindow::MainWindow(QString programFolder, QStringList arguments, QWidget* parent)
    : QWidget(parent), engine_(std::make_unique<Engine>(*this, std::move(programFolder))),
      arguments_(std::move(arguments)), today_(QDate::currentDate()), form2_(new ReviewWindow(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("TEVRA"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(536, 452);
    move(160, 109);
    applyFormStyle(this);

    Label1 = label(this, QStringLiteral("DATUM OD"), 10, 9, true);
    eDatumOd = new QLineEdit(this);
    eDatumOd->setGeometry(10, 26, 99, 21);
    eDatumOd->setPlaceholderText(QStringLiteral("dd.mm.llll"));
    Label4 = label(this, QStringLiteral("DATUM DO"), 147, 8, true);
    eDatumDo = new QLineEdit(this);
    eDatumDo->setGeometry(145, 26, 99, 21);
    eDatumDo->setPlaceholderText(QStringLiteral("dd.mm.llll"));
    const int tops[5] = {8, 30, 53, 74, 96};
    for (int i = 0; i < 5; ++i) {
        cbD[i] = new QCheckBox(i == 1 ? QStringLiteral("W- ") : QStringLiteral("W - "), this);
        cbD[i]->setObjectName(QStringLiteral("cbD%1").arg(i + 1));
        cbD[i]->setGeometry(256, tops[i], 265, 17);
        QPalette p = cbD[i]->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        cbD[i]->setPalette(p);
        cbD[i]->hide();
    }
    Label6 = label(this, QStringLiteral("Nova št.poročila"), 10, 56);
    Label6->setWordWrap(true);
    Label6->setFixedSize(70, 28);
    lblidpor = label(this, QStringLiteral("---------"), 10, 88);
    lblidpor->setAlignment(Qt::AlignRight);
    lblidpor->setFixedWidth(49);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(80, 56, 161, 49);
    Memo1->hide();
    Label2 = label(this, QStringLiteral("IZHODNA DATOTEKA"), 10, 124, true);
    eIzhod = new QLineEdit(this);
    eIzhod->setGeometry(144, 119, 320, 21);
    eIzhod->installEventFilter(this);
    Button2 = new QPushButton(QStringLiteral("..."), this);
    Button2->setGeometry(469, 120, 28, 21);
    btnPrepis = new QPushButton(QStringLiteral("PREPIS"), this);
    btnPrepis->setGeometry(10, 148, 135, 51);
    pStevilo = new QLabel(QStringLiteral("0"), this);
    pStevilo->setGeometry(204, 160, 125, 26);
    pStevilo->setAlignment(Qt::AlignCenter);
    pStevilo->setFrameShape(QFrame::Panel);
    pStevilo->setFrameShadow(QFrame::Raised);
    pStevilo->setAutoFillBackground(true);
    QPalette sp = pStevilo->palette();
    sp.setColor(QPalette::Window, QColor(0, 0, 128));
    sp.setColor(QPalette::WindowText, Qt::yellow);
    pStevilo->setPalette(sp);
    btnIzhod = new QPushButton(QStringLiteral("&Izhod"), this);
    btnIzhod->setGeometry(391, 159, 75, 25);
    btnPregled = new QPushButton(QStringLiteral("Pregled"), this);
    btnPregled->setGeometry(8, 216, 137, 25);
    btnPregled->setToolTip(QStringLiteral("Pregled zadnjega narejenega prepisa"));
    btnPorocila = new QPushButton(QStringLiteral("Poročila"), this);
    btnPorocila->setObjectName(QStringLiteral("btnPorocila"));
    btnPorocila->setGeometry(150, 216, 90, 25);
    btnPorocila->setToolTip(QStringLiteral("Vsa poročila: vrstice, podrobne vrstice in posli za njimi"));
    lblOpozorilo = label(this, QStringLiteral("TRENUTEK, POTEKA BRANJE IZ  BAZE ..."), 155, 219, true);
    {
        QFont f = lblOpozorilo->font();
        f.setPixelSize(16);
        lblOpozorilo->setFont(f);
        QPalette p = lblOpozorilo->palette();
        p.setColor(QPalette::WindowText, Qt::yellow);
        lblOpozorilo->setPalette(p);
        lblOpozorilo->setGeometry(245, 219, 266, 20);
        lblOpozorilo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblOpozorilo->hide();
    }
    Label7 = label(this, QStringLiteral("Verzija 3.10.0.52"), 33, 265);
    lblFirma = label(this, QStringLiteral("------"), 38, 281);
    Label5 = label(this, QStringLiteral("BDE /    "), 396, 249);
    lblDB = label(this, QStringLiteral("..."), 428, 249);
    lblUser = label(this, QStringLiteral("baza/User"), 396, 265);

    lblKorak = label(this, QString(), 10, 304);
    lblKorak->setObjectName(QStringLiteral("lblKorak"));
    lblKorak->setGeometry(10, 304, 516, 16);
    pbKorak = new QProgressBar(this);
    pbKorak->setObjectName(QStringLiteral("pbKorak"));
    pbKorak->setGeometry(10, 322, 516, 18);
    pbKorak->setRange(0, 100);
    pbKorak->setValue(0);
    pbKorak->setFormat(QStringLiteral("%p %"));
    lblPovzetek = label(this, QString(), 10, 346);
    lblPovzetek->setObjectName(QStringLiteral("lblPovzetek"));
    lblPovzetek->setGeometry(10, 346, 516, 100);
    lblPovzetek->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPovzetek->setWordWrap(true);
    lblPovzetek->setTextInteractionFlags(Qt::TextSelectableByMouse);
    datumOdCheck = new DateFieldCheck(eDatumOd);
    datumDoCheck = new DateFieldCheck(eDatumDo);
    for (DateFieldCheck* check : {datumOdCheck, datumDoCheck})
        connect(check, &DateFieldCheck::rejected, this, &MainWindow::showNotice);

    connect(btnPrepis, &QPushButton::clicked, this, &MainWindow::btnPrepisClick);
    connect(btnIzhod, &QPushButton::clicked, this, &MainWindow::btnIzhodClick);
    connect(btnPregled, &QPushButton::clicked, this, &MainWindow::btnPregledClick);
    connect(btnPorocila, &QPushButton::clicked, this, &MainWindow::btnPorocilaClick);
    connect(Button2, &QPushButton::clicked, this, &MainWindow::Button2Click);
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    if (qApp) qApp->removeEventFilter(this);
    // The review's and the browser's grids read through the engine's connection: they go first.
    delete form2_;
    delete browser_;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationActivate && engine_->startUpPending())
        QTimer::singleShot(0, this, &MainWindow::AppActivate);
    if (watched == eIzhod && event->type() == QEvent::MouseButtonDblClick) {
        Button2Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    engine_->exit(eIzhod->text());
    QWidget::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Platforms without activation events (offscreen) start up once the window is shown.
    if (engine_->startUpPending()) QTimer::singleShot(0, this, &MainWindow::AppActivate);
}

void MainWindow::AppActivate() {
    if (!engine_->startUpPending()) return;
    const StartUpResult r = engine_->startUp(arguments_, today_);
    if (r.outputPath) eIzhod->setText(*r.outputPath);
    if (r.dateFrom.isValid()) {
        eDatumOd->setText(shortDateText(r.dateFrom));
        eDatumDo->setText(shortDateText(r.dateTo));
    }
    stateChanged();
}

void MainWindow::btnPrepisClick() {
    if (engine_->busy()) {
        // Refused at once, without a word in the window of the run going on.
        showNotice(busyMessage());
        return;
    }
    RunForm form{eDatumOd->text(), eDatumDo->text(), eIzhod->text(), {}};
    for (QCheckBox* box : cbD) form.ticked.append(box->isChecked());
    lblKorak->clear();
    lblPovzetek->clear();
    pbKorak->setValue(0);
    QElapsedTimer clock;
    clock.start();
    const RunResult result = runReportFromForm(*engine_, *this, form, true);
    lastRun_ = result;
    switch (result.status) {
    case RunStatus::Written: {
        const ReportRun& run = *result.run;
        lastFinished_ = {run.number, run.period.from, run.period.to, run.activities, QDateTime::currentDateTime(), true};
        pbKorak->setValue(100);
        lblKorak->setText(QStringLiteral("Prepis je končan"));
        lblPovzetek->setText(
            QStringLiteral("Poročilo št. %1 je narejeno.\nVrstic: %2, čas: %3 s\nDelovni zvezek: %4\nTEVRA.TXT: %5")
                .arg(run.number)
                .arg(result.reportRows)
                .arg(QLocale(QLocale::Slovenian).toString(clock.elapsed() / 1000.0, 'f', 1))
                .arg(QFileInfo(run.workbook).absoluteFilePath(), QFileInfo(run.traceFile()).absoluteFilePath()));
        break;
    }
    case RunStatus::Failed:
        // A failure comes from the database work, after the run has fixed its report number.
        lastFailedNumber_ = engine_->reportNumber();
        lblKorak->setText(QStringLiteral("Prepis ni uspel"));
        lblPovzetek->setText(QStringLiteral("Poročilo št. %1 ni narejeno.").arg(engine_->reportNumber()));
        // What the steps showed already is not shown again.
        if (!result.unshown.isEmpty()) showMessage(result.unshown);
        break;
    case RunStatus::Refused:
        break;
    default:
        lblKorak->setText(QStringLiteral("Prepis ni narejen"));
        break;
    }
}

void MainWindow::btnIzhodClick() {
    engine_->exit(eIzhod->text());
    qApp->quit();
}

ShownReport MainWindow::reportToReview() {
    // Dates that are not dates stay invalid: a finished run is shown all the same, the newest rows are not
    // (their report's dates stay invalid).
    const QDate from = parseShortDate(eDatumOd->text()).value_or(QDate());
    const QDate to = parseShortDate(eDatumDo->text()).value_or(QDate());
    QList<bool> ticked;
    for (QCheckBox* box : cbD) ticked.append(box->isChecked());
    ShownReport report = engine_->reportToReview(from, to, ticked);
    if (!report.finished && lastFinished_.finished) return lastFinished_;
    return report;
}

void MainWindow::btnPorocilaClick() {
    if (engine_->busy()) {
        showNotice(busyMessage());
        return;
    }
    if (!browser_) browser_ = new ReportBrowserWindow(*engine_, this);
    try {
        browser_->showReports();
    } catch (const std::exception& e) {
        showMessage(QString::fromStdString(e.what()));
        return;
    }
    browser_->show();
    browser_->raise();
}

void MainWindow::btnPregledClick() {
    Engine::BusyGuard busy(*engine_);
    if (!busy.acquired()) {
        showNotice(busyMessage());
        return;
    }
    try {
        const ShownReport report = reportToReview();
        if (!report.from.isValid() || !report.to.isValid()) {
            busy.release();
            showMessage(QStringLiteral("Neveljavni datum!"));
            return;
        }
        const ReviewRows rows = engine_->completeReview(report);
        const bool unfinished =
            !report.finished && ((lastFailedNumber_ > 0 && report.number == lastFailedNumber_) ||
                                 engine_->unfinishedRun(report.number));
        form2_->showReport(engine_->database().connection(), rows.statement, report, unfinished);
    } catch (const store::SqlError& e) {
        busy.release();
        setBusy(false);
        showMessage(e.reason());
        return;
    } catch (const GridDatasetError& e) {
        busy.release();
        setBusy(false);
        showMessage(e.sql());
        showMessage(QString::fromStdString(e.what()));
        return;
    }
    busy.release();
    form2_->exec();
    lblOpozorilo->hide();
}

void MainWindow::Button2Click() {
    QFileDialog dialog(this, QStringLiteral("Izberi izhodno Excel datoteko"));
    dialog.setObjectName(QStringLiteral("OpenDialog2"));
    dialog.setNameFilters({QStringLiteral("Excel datoteke (*.xlsx)"), QStringLiteral("Vse datoteke (*.*)")});
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The question about an existing file comes once the name has its .xlsx ending.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString current = eIzhod->text().trimmed();
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else {
        dialog.setDirectory(engine_->state().programFolder);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString path = dialog.selectedFiles().first();
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    if (QFileInfo::exists(path) &&
        !askYesNo(QStringLiteral("Datoteka ") + QDir::toNativeSeparators(path) +
                  QStringLiteral(" že obstaja.\nJo prepišem?")))
        return;
    eIzhod->setText(path);
}

void MainWindow::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("TEVRA"), text, QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::showNotice(const QString& text) {
    if (!notice_) {
        notice_ = new QMessageBox(QMessageBox::Information, QStringLiteral("TEVRA"), QString(), QMessageBox::Ok, this);
        notice_->setObjectName(QStringLiteral("obvestilo"));
        notice_->setWindowModality(Qt::NonModal);
    }
    notice_->setText(text);
    notice_->show();
    notice_->raise();
}

bool MainWindow::askQuestion(const QString& caption, const QString& text, bool questionIcon) {
    QMessageBox box(questionIcon ? QMessageBox::Question : QMessageBox::NoIcon, caption, text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    answersDaNe(box);
    fitCaption(box);
    return box.exec() == QMessageBox::Yes;
}

bool MainWindow::askYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("TEVRA"), text, QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    answersDaNe(box);
    return box.exec() == QMessageBox::Yes;
}

void MainWindow::setProgressText(const QString& text) {
    pStevilo->setText(text);
    const ProgressReading reading = readProgress(text);
    if (!reading.step.isEmpty()) {
        lblKorak->setText(reading.percent >= 0 ? reading.step + QStringLiteral("  ") +
                                                     QString::number(reading.percent) + QStringLiteral(" %")
                                               : reading.step);
        if (reading.percent >= 0) pbKorak->setValue(reading.percent);
    }
    processEvents();
}

void MainWindow::processEvents() { QCoreApplication::processEvents(); }

void MainWindow::requestTermination() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }

void MainWindow::showFailedStatement(const QString& statement) {
    Memo1->setPlainText(statement);
    Memo1->show();
}

void MainWindow::setBusy(bool busy) {
    lblOpozorilo->setVisible(busy);
    processEvents();
}

void MainWindow::showFile(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void MainWindow::stateChanged() {
    const RunState& s = engine_->state();
    if (engine_->database().isOpen()) {
        // How the database is reached, then which statements it gets: "SQLite / ORACLE".
        Label5->setText(engine_->accessPath() + QStringLiteral(" / "));
        Label5->adjustSize();
        lblDB->setText(s.reference.oracle ? QStringLiteral("ORACLE") : QStringLiteral("DB2"));
        lblDB->adjustSize();
        lblDB->move(Label5->x() + Label5->width(), lblDB->y());
        lblUser->setText(s.dbAlias + u'/' + s.dbUser);
        lblUser->adjustSize();
    }
    for (int i = 0; i < 5; ++i) {
        if (i < s.activityCodes.size() && !cbD[i]->isVisible() && cbD[i]->text().startsWith(u'W')) {
            cbD[i]->setText(s.activityCodes[i] + QStringLiteral(" - ") + s.activityNames.value(i));
            cbD[i]->setChecked(true);
            cbD[i]->show();
        }
    }
    if (!s.reference.institutionName.isNull())
        setWindowTitle(QStringLiteral("TEVRA - ") + s.reference.institutionName);
    lblFirma->setText(s.reference.client.id);
    lblFirma->adjustSize();
    if (engine_->reportNumber() > 0) lblidpor->setText(QString::number(engine_->reportNumber()));
}
