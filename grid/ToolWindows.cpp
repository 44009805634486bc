#include "grid/ToolWindows.h"

#include <QApplication>
#include <QWidget>

void keepUsableOver(QWidget* toolWindow, QWidget* anchor) {
    if (!toolWindow) return;
    QWidget* owner = anchor ? anchor->window() : QApplication::activeModalWidget();
    if (!owner || owner == toolWindow || toolWindow->parentWidget() == owner) return;
    // A window may not become the child of one of its own child windows.
    for (QWidget* w = owner; w; w = w->parentWidget())
        if (w == toolWindow) return;
    const Qt::WindowFlags flags = toolWindow->windowFlags() | Qt::Window;
    const QPoint position = toolWindow->pos();
    const bool shown = toolWindow->isVisible();
    toolWindow->setParent(owner, flags);
    toolWindow->move(position);
    if (shown) toolWindow->show();
}
