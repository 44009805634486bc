/*
 * Shows the print dialog with pages 1 to 999 offered, then a modeless, always-on-top window with
 * two progress bars and a cancel button. The printing loop calls showProgress once, then
 * updateProgress for each record, and stops when that returns false. The cancel button, Escape and
 * the close button only set the cancel flag, and showProgress clears it again for the next print.
 */
#include "grid/PrintProgress.h"

#include "grid/ToolWindows.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The highest page the print dialog allows and the end of the range it opens with.
constexpr int DialogLastPage = 999;
// Repainting after each of many thousand records would cost more than printing them; a few times
// a second keeps the window current and the cancel button responsive.
constexpr qint64 RepaintIntervalMs = 40;
} // namespace

PrintProgressDialog::PrintProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fPrintMsg"));
    setWindowTitle(QStringLiteral("Tiskanje"));
    setFixedSize(218, 115);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    gauge = new QProgressBar(panel);
    gauge->setObjectName(QStringLiteral("gauge"));
    gauge2 = new QProgressBar(panel);
    gauge2->setObjectName(QStringLiteral("gauge2"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });

    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(gauge);
    inner->addWidget(gauge2);
    inner->addStretch();
    inner->addWidget(btnCancel, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panel);
}

bool PrintProgressDialog::runPrintDialog(QPrinter& printer, int& firstPage, int& lastPage) {
    // Set before the dialog runs so it opens with the whole document chosen and 1 to 999 filled in
    // as the range.
    printer.setFromTo(1, DialogLastPage);
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, DialogLastPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (printer.printRange() == QPrinter::PageRange) {
        firstPage = printer.fromPage();
        lastPage = printer.toPage();
    } else {
        // Any range other than a page range (the whole document, for instance) is reported as 0
        // and 0.
        firstPage = lastPage = 0;
    }
    return true;
}

void PrintProgressDialog::showProgress(int maximum, int position, int maximum2, int position2) {
    // A negative maximum is taken as 0.
    gauge->setRange(0, std::max(maximum, 0));
    gauge->setValue(position);
    gauge2->setRange(0, std::max(maximum2, 0));
    gauge2->setValue(position2);
    gauge2->setVisible(maximum2 != 0);
    // Cleared here so that a cancel pressed during an earlier print does not stop this one.
    cancelled_ = false;
    keepUsableOver(this);
    show();
    // Lets the window paint before the first record is printed.
    QCoreApplication::processEvents();
    // An invalid timer makes the first updateProgress repaint at once.
    sinceRepaint_.invalidate();
}

bool PrintProgressDialog::updateProgress(int position, int position2) {
    gauge->setValue(position);
    gauge2->setValue(position2);
    // The bars take every position, but repainting and event processing happen at most once per 40
    // ms.
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= RepaintIntervalMs) {
        repaint();
        QCoreApplication::processEvents();
        sinceRepaint_.start();
    }
    // A cancel click handled by processEvents above is reported by this same call.
    return !cancelled_;
}

// The base reject is not called, so the window stays open and the printing loop decides when to
// stop.
void PrintProgressDialog::reject() {
    cancelled_ = true;
}
