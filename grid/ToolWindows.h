#pragma once

// Tool windows that stay usable beside the window they were opened from. A window that is not
// modal itself (the summary window, the progress windows) would ignore every click and key while
// a modal window (the review) is open, unless it belongs to that modal window.

class QWidget;

/// Makes `toolWindow` (a top-level window) take input while `anchor`'s window, or failing that
/// the application's active modal window, is open: it becomes that window's child window,
/// keeping its own window flags and position. Nothing changes when there is no such window.
void keepUsableOver(QWidget* toolWindow, QWidget* anchor = nullptr);
