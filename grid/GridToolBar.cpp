/*
 * Draws the tool icons as 15-pixel pictures, caches each one, and runs one shared tool bar whose
 * buttons move onto whichever grid is attached. button() makes each tool's button on first use and
 * again after a window destroyed it. attach() records the owning grid and then refreshes,
 * reparents and places every button. A click calls the owner's runTool, and any exception it
 * throws is shown in a message box. Tool handlers and the zoom handler are kept in function-local
 * statics that do not depend on the instance, so they can be set before the bar exists. detach()
 * only acts for the grid that currently owns the bar.
 */
#include "grid/GridToolBar.h"

#include <QCoreApplication>
#include <QHash>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>

namespace {

// Each icon is drawn on a square pixmap of this many pixels, and the buttons show their icons at
// this same size.
constexpr int BitmapSize = 15;
// Numbers the object names StdBtn1, StdBtn2 and so on; it is never reset, so a button made again
// gets a new name.
int buttonCounter = 0;
// The single bar made by instance() and cleared by freeInstance(); existing() returns it without
// making one.
GridToolBar* theToolBar = nullptr;

// Built on first use and indexed by size_t(tool); a handler left empty makes toolAvailable report
// the tool as unavailable, except for the tools it always allows.
std::array<GridToolBar::ToolHandler, GridToolCount>& handlers() {
    static std::array<GridToolBar::ToolHandler, GridToolCount> list;
    return list;
}

GridToolBar::ZoomHandler& zoom() {
    static GridToolBar::ZoomHandler handler;
    return handler;
}

void drawMagnifier(QPainter& p) {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
    p.setPen(QPen(Qt::black, 2.5));
    p.drawLine(QPointF(8.5, 8.5), QPointF(13.5, 13.5));
}

// Fills the rectangle and draws a rule every 2.5 units, inset 2 from each side, stopping more than
// one unit above the bottom. For example, QRectF(0.5, 0.5, 8, 10) gets rules at y 3, 5.5 and 8,
// because 10.5 is not below 9.5.
void drawPage(QPainter& p, QRectF r) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    for (qreal y = r.top() + 2.5; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void drawPrinter(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 0.5, 8, 6));
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(QRectF(0.5, 6.5, 14, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 10.5, 8, 4));
}

// Three bars of different heights stand on a base line at y 14.
void drawBars(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(QColor(40, 90, 200));
    p.drawRect(QRectF(1.5, 7.5, 3, 6));
    p.setBrush(QColor(200, 50, 50));
    p.drawRect(QRectF(5.5, 2.5, 3, 11));
    p.setBrush(QColor(40, 160, 60));
    p.drawRect(QRectF(9.5, 5.5, 3, 8));
    p.drawLine(QPointF(0.5, 14), QPointF(14.5, 14));
}

// Uses a bold 11-pixel font centred in the whole tile; a pixel size keeps the letter the same size
// in the icon whatever the font's point size is.
void drawLetter(QPainter& p, const QString& text) {
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, BitmapSize, BitmapSize), Qt::AlignCenter, text);
}

QPixmap drawBitmap(ToolBitmap bitmap) {
    // The transparent fill lets the button face show around each shape.
    QPixmap pixmap(BitmapSize, BitmapSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (bitmap) {
    case ToolBitmap::MSB_ZOOM:
        drawMagnifier(p);
        break;
    case ToolBitmap::MSB_LOCATE:
        drawMagnifier(p);
        p.setPen(QPen(Qt::darkRed, 1.2));
        p.drawText(QRectF(1.5, 0.5, 8, 10), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case ToolBitmap::MSB_VIEW:
        p.setPen(Qt::black);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(i == 1 ? QColor(255, 230, 120) : QColor(Qt::white));
            p.drawRect(QRectF(0.5 + i * 5, 1.5, 4, 12));
        }
        break;
    case ToolBitmap::MSB_PRINT:
    case ToolBitmap::MSB_PRINT1:
        drawPrinter(p);
        break;
    case ToolBitmap::MSB_PRINTGROUP:
    case ToolBitmap::MSB_SUM:
        drawLetter(p, QStringLiteral("\u03A3"));
        break;
    case ToolBitmap::MSB_REFRESH: {
        p.setPen(QPen(QColor(20, 120, 40), 2));
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree; the arc starts at 60° and sweeps 280°, which
        // leaves the gap where the arrow head is drawn.
        p.drawArc(QRectF(2.5, 2.5, 10, 10), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(9, 0.5);
        head.lineTo(13.5, 3.5);
        head.lineTo(9, 6);
        head.closeSubpath();
        p.setBrush(QColor(20, 120, 40));
        p.setPen(Qt::NoPen);
        p.drawPath(head);
        break;
    }
    case ToolBitmap::MSB_SORT: {
        QFont f = p.font();
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, 8, 7), Qt::AlignCenter, QStringLiteral("A"));
        p.drawText(QRectF(0, 8, 8, 7), Qt::AlignCenter, QStringLiteral("Z"));
        p.setPen(QPen(Qt::blue, 1.5));
        p.drawLine(QPointF(11.5, 1), QPointF(11.5, 13));
        p.drawLine(QPointF(9, 10.5), QPointF(11.5, 13.5));
        p.drawLine(QPointF(14, 10.5), QPointF(11.5, 13.5));
        break;
    }
    case ToolBitmap::MSB_TITLEWORDWRAP:
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(1, 3.5), QPointF(12, 3.5));
        p.drawArc(QRectF(8, 3.5, 5, 5), -90 * 16, 180 * 16);
        p.drawLine(QPointF(10.5, 8.5), QPointF(6, 8.5));
        p.drawLine(QPointF(6, 8.5), QPointF(8, 6.5));
        p.drawLine(QPointF(6, 8.5), QPointF(8, 10.5));
        p.drawLine(QPointF(1, 12.5), QPointF(9, 12.5));
        break;
    case ToolBitmap::MSB_BAR:
    case ToolBitmap::MSB_BARSTACKED:
    case ToolBitmap::MSB_BARSTACKED100:
    case ToolBitmap::MSB_BARJOINED:
    case ToolBitmap::MSB_BARNEGATIVE:
        drawBars(p);
        break;
    case ToolBitmap::MSB_BARHORIZONTAL:
        // After these two calls a point (x, y) lands at (15 − y, x). The base line at y 14 becomes
        // x 1, so the bars grow rightward from the left edge, and the bar spanning x 1.5–4.5 ends
        // up spanning y 1.5–4.5.
        p.translate(BitmapSize, 0);
        p.rotate(90);
        drawBars(p);
        break;
    case ToolBitmap::MSB_COPYTOCLIP:
        drawPage(p, QRectF(0.5, 0.5, 8, 10));
        drawPage(p, QRectF(5.5, 4.5, 8, 10));
        break;
    case ToolBitmap::MSB_EXPORT: {
        drawPage(p, QRectF(0.5, 0.5, 9, 13));
        p.setPen(QPen(QColor(200, 60, 0), 2));
        p.drawLine(QPointF(6, 9), QPointF(13.5, 9));
        p.drawLine(QPointF(11, 6.5), QPointF(13.5, 9));
        p.drawLine(QPointF(11, 11.5), QPointF(13.5, 9));
        break;
    }
    case ToolBitmap::MSB_FILTER: {
        QPainterPath funnel;
        funnel.moveTo(0.5, 1.5);
        funnel.lineTo(14.5, 1.5);
        funnel.lineTo(9, 7.5);
        funnel.lineTo(9, 13.5);
        funnel.lineTo(6, 11.5);
        funnel.lineTo(6, 7.5);
        funnel.closeSubpath();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(90, 150, 220));
        p.drawPath(funnel);
        break;
    }
    case ToolBitmap::MSB_CIRCLE:
        p.setBrush(QColor(200, 50, 50));
        p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
        break;
    case ToolBitmap::MSB_SQUARE:
        p.setBrush(QColor(40, 90, 200));
        p.drawRect(QRectF(2.5, 2.5, 10, 10));
        break;
    case ToolBitmap::MSB_TRIANGLE: {
        QPainterPath path;
        path.moveTo(7.5, 1.5);
        path.lineTo(13.5, 13.5);
        path.lineTo(1.5, 13.5);
        path.closeSubpath();
        p.setBrush(QColor(40, 160, 60));
        p.drawPath(path);
        break;
    }
    default: {
        // The bitmaps the tool bar does not use get a plain lettered tile.
        p.setPen(Qt::gray);
        p.setBrush(QColor(240, 240, 240));
        p.drawRect(QRectF(0.5, 0.5, 14, 14));
        // The tile shows the enum's integer value.
        drawLetter(p, QString::number(int(bitmap)));
        break;
    }
    }
    return pixmap;
}

} // namespace

// Each bitmap is drawn once, on its first request, and is then returned from the cache keyed by
// its integer value.
QPixmap toolBitmap(ToolBitmap bitmap) {
    static QHash<int, QPixmap> cache;
    auto it = cache.find(int(bitmap));
    if (it == cache.end()) it = cache.insert(int(bitmap), drawBitmap(bitmap));
    return *it;
}

// Graph takes the plain bar picture. The return after the switch covers values outside the listed
// tools.
ToolBitmap toolBitmapOf(GridTool tool) {
    switch (tool) {
    case GridTool::Zoom: return ToolBitmap::MSB_ZOOM;
    case GridTool::View: return ToolBitmap::MSB_VIEW;
    case GridTool::Print: return ToolBitmap::MSB_PRINT;
    case GridTool::PrintGroup: return ToolBitmap::MSB_PRINTGROUP;
    case GridTool::Locate: return ToolBitmap::MSB_LOCATE;
    case GridTool::Refresh: return ToolBitmap::MSB_REFRESH;
    case GridTool::Sort: return ToolBitmap::MSB_SORT;
    case GridTool::TitleWordWrap: return ToolBitmap::MSB_TITLEWORDWRAP;
    case GridTool::Graph: return ToolBitmap::MSB_BAR;
    case GridTool::CopyToClip: return ToolBitmap::MSB_COPYTOCLIP;
    case GridTool::Export: return ToolBitmap::MSB_EXPORT;
    case GridTool::Filter: return ToolBitmap::MSB_FILTER;
    }
    return ToolBitmap::MSB_ZOOM;
}

// The button is a fixed square of ButtonSize, and NoFocus leaves keyboard focus where it was when
// the button is clicked.
TStdBtn::TStdBtn(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("StdBtn") + QString::number(++buttonCounter));
    setFixedSize(GridToolBar::ButtonSize, GridToolBar::ButtonSize);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(BitmapSize, BitmapSize));
    // The tool images are dark: a light face keeps them readable on any window colour (navy forms).
    setAutoFillBackground(true);
    // The Window colour is painted only because autoFillBackground is set; Button is set to the
    // same grey.
    QPalette face = palette();
    face.setColor(QPalette::Window, QColor(236, 236, 236));
    face.setColor(QPalette::Button, QColor(236, 236, 236));
    setPalette(face);
}

GridToolBar::GridToolBar() = default;

// A QPointer whose button was already destroyed with its window gives null, and deleting null does
// nothing.
GridToolBar::~GridToolBar() {
    for (auto& b : buttons_) delete b.data();
}

// Made on first call; qAddPostRoutine runs freeInstance when the QCoreApplication is destroyed.
GridToolBar& GridToolBar::instance() {
    if (!theToolBar) {
        theToolBar = new GridToolBar();
        qAddPostRoutine(&GridToolBar::freeInstance);
    }
    return *theToolBar;
}

GridToolBar* GridToolBar::existing() { return theToolBar; }

void GridToolBar::reportError(const std::exception& error) {
    QMessageBox::critical(nullptr, QStringLiteral("Napaka"), QString::fromStdString(error.what()));
}

void GridToolBar::freeInstance() {
    delete theToolBar;
    theToolBar = nullptr;
}

TStdBtn* GridToolBar::button(GridTool tool) {
    // The slot is a QPointer, so it turns null when the button is deleted with a window, and the
    // button is then made again below.
    QPointer<TStdBtn>& slot = buttons_[size_t(tool)];
    if (!slot) {
        // A button is made again when the window that showed it was destroyed with it.
        slot = new TStdBtn();
        slot->setIcon(toolBitmap(toolBitmapOf(tool)));
        slot->setAccessibleName(toolCaption(tool)); // a screen reader reads what the picture shows
        // The tool is captured by value. A click made while no grid is attached does nothing.
        connect(slot, &QToolButton::clicked, this, [this, tool] {
            if (!owner_) return;
            try {
                owner_->runTool(tool);
            } catch (const std::exception& error) {
                reportError(error);
            }
        });
    }
    return slot;
}

// The button is enabled only when the grid lists the tool's member in gridButtons and the tool is
// available. Only the availability check adds ": ni na voljo" to the tooltip, so a listed tool
// with no handler is disabled and marked, while an unlisted tool is disabled with a plain tooltip.
void GridToolBar::refreshButton(GridTool tool, const ToolGrid& grid) {
    TStdBtn* b = button(tool);
    const bool member = grid.gridButtons().contains(memberOf(tool));
    const bool available = toolAvailable(tool, grid);
    b->setEnabled(member && available);
    b->setToolTip(available ? toolCaption(tool) : toolCaption(tool) + QStringLiteral(": ni na voljo"));
}

void GridToolBar::attach(ToolGrid& grid) {
    // owner_ is set first, so the refreshes below and later clicks already refer to this grid.
    owner_ = &grid;
    QWidget* parent = grid.parentWidget();
    const int top = grid.label()->y() - 1;
    button(GridTool::Zoom)->setIcon(toolBitmap(ToolBitmap::MSB_ZOOM));
    for (int i = 0; i < GridToolCount; ++i) {
        const auto tool = GridTool(i);
        refreshButton(tool, grid);
        TStdBtn* b = button(tool);
        if (b->parentWidget() != parent) b->setParent(parent);
        // The buttons form a row one pixel above the grid's label; for example, tool index 3 sits
        // at FirstButtonLeft + 3 × ButtonSize.
        b->move(FirstButtonLeft + i * ButtonSize, top);
        // Without a parent, showing the button would open it as a window of its own, so it is
        // shown and raised only when there is a parent.
        if (parent) {
            b->show();
            b->raise();
        }
    }
}

void GridToolBar::detach(ToolGrid& grid) {
    // A grid that no longer owns the bar leaves the buttons with their current owner.
    if (owner_ != &grid) return;
    owner_ = nullptr;
    for (auto& b : buttons_) {
        if (!b) continue;
        b->hide();
        // Taking the buttons out of the grid's window keeps them from being destroyed along with
        // it.
        b->setParent(nullptr);
    }
}

// The handler is stored even before the bar exists; only an existing bar with an attached grid
// refreshes the button at once.
void GridToolBar::setToolHandler(GridTool tool, ToolHandler handler) {
    handlers()[size_t(tool)] = std::move(handler);
    if (theToolBar && theToolBar->owner_)
        theToolBar->refreshButton(tool, *theToolBar->owner_);
}

const GridToolBar::ToolHandler& GridToolBar::toolHandler(GridTool tool) { return handlers()[size_t(tool)]; }

// Five tools are always available. Print is also available through the grid's OnPrint, and every
// other tool needs a handler set.
bool GridToolBar::toolAvailable(GridTool tool, const ToolGrid& grid) {
    switch (tool) {
    case GridTool::Zoom:
    case GridTool::Refresh:
    case GridTool::TitleWordWrap:
    case GridTool::CopyToClip:
    case GridTool::Filter:
        return true;
    case GridTool::Print:
        return bool(grid.OnPrint) || bool(toolHandler(tool));
    default:
        return bool(toolHandler(tool));
    }
}

// These captions are used for the tooltips and for the accessible names.
QString GridToolBar::toolCaption(GridTool tool) {
    switch (tool) {
    case GridTool::Zoom: return QStringLiteral("Povečava");
    case GridTool::View: return QStringLiteral("Izbira stolpcev");
    case GridTool::Print: return QStringLiteral("Tiskanje");
    case GridTool::PrintGroup: return QStringLiteral("Povzetki");
    case GridTool::Locate: return QStringLiteral("Iskanje");
    case GridTool::Refresh: return QStringLiteral("Osveži");
    case GridTool::Sort: return QStringLiteral("Razvrščanje");
    case GridTool::TitleWordWrap: return QStringLiteral("Prelom naslovov");
    case GridTool::Graph: return QStringLiteral("Graf");
    case GridTool::CopyToClip: return QStringLiteral("Kopiraj v odložišče");
    case GridTool::Export: return QStringLiteral("Izvoz");
    case GridTool::Filter: return QStringLiteral("Filter");
    }
    return {};
}

// Stored in the function-local static; in this code only zoomHandler() reads it.
void GridToolBar::setZoomHandler(ZoomHandler handler) { zoom() = std::move(handler); }

const GridToolBar::ZoomHandler& GridToolBar::zoomHandler() { return zoom(); }
