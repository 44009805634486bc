#pragma once

#include "engine/Engine.h"
#include "ui/ReportBrowserWindow.h"
#include "review/ShownReport.h"
#include "run/Operator.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class DateFieldCheck;
class ReviewWindow;

/// The main window: period, activity boxes, output workbook, PREPIS, Pregled and Izhod.
// Old name: TForm1.
class MainWindow : public QWidget, public Operator {
    Q_OBJECT
public:
    MainWindow(QString programFolder, QStringList arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The start-up sequence (on the first activation of the application).
    void AppActivate();
    void btnPrepisClick();
    void btnIzhodClick();
    void btnPregledClick();
    /// Poročila: the report browser over the reports of the database.
    void btnPorocilaClick();
    void Button2Click();

    /// The review window (created with the main window, shown modally by Pregled).
    ReviewWindow* Form2() const { return form2_; }

    Engine& engine() { return *engine_; }
    /// The date the start-up sequence takes as today (tests pin it).
    void setToday(const QDate& today) { today_ = today; }

    // Controls, named as the operators know them.
    QLabel* Label1;
    QLineEdit* eDatumOd;
    QLabel* Label4;
    QLineEdit* eDatumDo;
    std::array<QCheckBox*, 5> cbD;
    QLabel* Label6;
    QLabel* lblidpor;
    QPlainTextEdit* Memo1;
    QLabel* Label2;
    QLineEdit* eIzhod;
    QPushButton* Button2;
    QPushButton* btnPrepis;
    QLabel* pStevilo;
    QPushButton* btnIzhod;
    QPushButton* btnPregled;
    QPushButton* btnPorocila;
    QLabel* lblOpozorilo;
    QLabel* Label7;
    QLabel* lblFirma;
    QLabel* Label5;
    QLabel* lblDB;
    QLabel* lblUser;
    // Beyond the operators' layout: the step of a run with its percentage, and what the last run made.
    QLabel* lblKorak;
    QProgressBar* pbKorak;
    QLabel* lblPovzetek;
    DateFieldCheck* datumOdCheck;
    DateFieldCheck* datumDoCheck;

    // Operator
    void showMessage(const QString& text) override;
    void showNotice(const QString& text) override;
    bool askYesNo(const QString& text) override;
    bool askQuestion(const QString& caption, const QString& text, bool questionIcon) override;
    void setProgressText(const QString& text) override;
    void processEvents() override;
    void requestTermination() override;
    void showFailedStatement(const QString& statement) override;
    void setBusy(bool busy) override;
    void stateChanged() override;
    void showFile(const QString& path) override;

    /// The result of the last report run.
    const RunResult& lastRun() const { return lastRun_; }

    /// The report Pregled shows: the last report finished in this session, else the highest
    /// report number in the work table with the period and boxes on the screen.
    ShownReport reportToReview();
    /// The last notice shown (it does not block), or nullptr.
    QMessageBox* notice() const { return notice_; }
    /// The report browser (created by the first Poročila).
    ReportBrowserWindow* reportBrowser() const { return browser_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// The window manager's close box does what Izhod does.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Engine> engine_;
    QStringList arguments_;
    QDate today_;
    RunResult lastRun_;
    ShownReport lastFinished_;   ///< the last report written in this session
    qint64 lastFailedNumber_ = 0; ///< report number of the last run that failed after fixing it
    QPointer<QMessageBox> notice_;
    ReportBrowserWindow* browser_ = nullptr;
    ReviewWindow* form2_;
};
