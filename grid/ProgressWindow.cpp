/*
 * Keeps a single process-wide progress window, held by a QPointer and deleted by a post routine
 * when the application ends. A walk calls start, then step once per record, then finish. step
 * throws OperationAborted once the cancel button or Escape has set the cancel flag, and lets
 * window messages run at most every 40 ms so that the click gets through.
 */
#include "grid/ProgressWindow.h"

#include "grid/ToolWindows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Letting window messages run after every one of a million steps would cost more than the walk
// itself; a few times a second keeps the window painted and the cancel button responsive.
constexpr qint64 MessageIntervalMs = 40;

// The QPointer turns null if the window is deleted, and instance() then makes a new one.
QPointer<ProgressWindow>& theProgress() {
    static QPointer<ProgressWindow> window;
    return window;
}

void freeProgress() { delete theProgress().data(); }

} // namespace

ProgressWindow& ProgressWindow::instance() {
    if (!theProgress()) {
        theProgress() = new ProgressWindow();
        qAddPostRoutine(freeProgress);
    }
    return *theProgress();
}

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fProgress"));
    setWindowTitle(QStringLiteral("Napredek"));
    setFixedSize(327, 111);
    QFont font(QStringLiteral("Arial CE"));
    font.setBold(true);
    setFont(font);

    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Not auto-default, so Enter in the window does not press Cancel.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(pb);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
}

void ProgressWindow::reject() { cancelled_ = true; }

void ProgressWindow::letMessagesRun() {
    // The time is taken before processing, so the next interval counts from the start of this
    // pass.
    lastMessages_ = QDateTime::currentMSecsSinceEpoch();
    QCoreApplication::processEvents();
}

// The cancel flag is cleared first, so a cancel left over from an earlier walk does not abort this
// one.
void ProgressWindow::start(const QString& text, int max) {
    cancelled_ = false;
    title->setText(text);
    pb->setRange(0, std::max(max, 0));
    pb->setValue(0);
    keepUsableOver(this);
    show();
    raise();
    letMessagesRun();
}

void ProgressWindow::step() {
    // Catches a cancel that came before this step, including one before the first step.
    if (cancelled_) throw OperationAborted();
    // Clamped at the maximum, so steps beyond the announced count leave the bar full.
    pb->setValue(std::min(pb->value() + 1, pb->maximum()));
    if (QDateTime::currentMSecsSinceEpoch() - lastMessages_ >= MessageIntervalMs) letMessagesRun();
    // Catches a cancel clicked while the messages above were running.
    if (cancelled_) throw OperationAborted();
}

void ProgressWindow::finish() { hide(); }

int ProgressWindow::position() const { return pb->value(); }

int ProgressWindow::maximum() const { return pb->maximum(); }
