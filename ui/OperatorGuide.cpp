/*
 * Opens the operator's guide (the first docs/vodnik.md found) in one shared, non-modal dialog, and
 * makes F1 open it from any widget of the application. install() puts one application-wide event
 * filter in place. eventFilter() turns each F1 key press on a widget into a call to open(). open()
 * builds the dialog only when none exists; otherwise it just shows and raises the existing one.
 * The dialog deletes itself on close, which clears the guarded pointer, so the next F1 builds a
 * new dialog and reads the file again.
 */
#include "ui/OperatorGuide.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// A function-local static, created on first use. QPointer turns null when the dialog is deleted,
// and that is how open() knows it must build a new one.
QPointer<QDialog>& guideWindow() {
    static QPointer<QDialog> window;
    return window;
}
} // namespace

void OperatorGuide::install() {
    static OperatorGuide* filter = nullptr;
    // The static guard stops a second filter from being installed. With no application object yet,
    // nothing is done, and a later call can still install the filter.
    if (filter || !qApp) return;
    filter = new OperatorGuide;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

QString OperatorGuide::guideFile() {
    QStringList folders;
    // Folders are tried in this order, and the first one holding the file wins: TEVRA_HOME/docs,
    // then docs beside the executable, then the folder fixed at build time.
    if (!qEnvironmentVariableIsEmpty("TEVRA_HOME")) folders.append(qEnvironmentVariable("TEVRA_HOME") + QStringLiteral("/docs"));
    folders.append(QCoreApplication::applicationDirPath() + QStringLiteral("/docs"));
    folders.append(QStringLiteral(TEVRA_DOCS_FOLDER));
    for (const QString& folder : folders) {
        const QFileInfo guide(QDir(folder).filePath(QStringLiteral("vodnik.md")));
        if (guide.isFile()) return guide.absoluteFilePath();
    }
    return {};
}

QDialog* OperatorGuide::open(QWidget* parent) {
    QPointer<QDialog>& window = guideWindow();
    if (!window) {
        // Parented to the widget's top-level window, so the dialog stays over that window rather
        // than over an inner widget.
        window = new QDialog(parent ? parent->window() : nullptr);
        window->setObjectName(QStringLiteral("operatorGuide"));
        window->setWindowTitle(QStringLiteral("Vodnik za operaterja"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(820, 640);
        auto* text = new QTextBrowser(window);
        text->setObjectName(QStringLiteral("guideText"));
        text->setAccessibleName(QStringLiteral("Vodnik za operaterja"));
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(text);
        const QString file = guideFile();
        if (file.isEmpty()) {
            text->setPlainText(QStringLiteral("Vodnika za operaterja (docs/vodnik.md) ni v mapi programa."));
        } else {
            // The guide's own folder is a search path, so relative image links in the Markdown
            // resolve.
            text->setSearchPaths({QFileInfo(file).absolutePath()});
            text->setSource(QUrl::fromLocalFile(file), QTextDocument::MarkdownResource);
        }
    }
    window->show();
    window->raise();
    return window;
}

bool OperatorGuide::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType()) {
        open(static_cast<QWidget*>(watched));
        // Returning true consumes F1, so the widget that had it does not also act on it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
