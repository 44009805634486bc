/*
 * Prints a GridDataset as a paged table, drawing through one shared QPainter onto a QPrinter. A
 * job runs beginPrinting (dialog, page range, font, first header), then one or more printDataset
 * calls that walk the records, then endPrinting, which finishes the output or drops it.
 * printAllColumns splits a table too wide for one page into bands of columns, printed one after
 * another. The x_ and y_ positions advance as cells are drawn, and newPage resets them to the
 * margins.
 */
#include "grid/GridPrint.h"

#include "grid/GridDataset.h"
#include "grid/GridScopeGuard.h"
#include "grid/PrintProgress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Drawn at the right before a page break inside a dataset, and at the left when a later dataset
// starts past the first page.
const QString ContinuationMark = QStringLiteral("> > >");

/// The date and time the Slovenian way (dd.mm.yyyy hh:mm:ss), whatever the machine's language.
QString headerDateTime() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

double pointSizeOf(const QFont& font) {
    if (font.pointSizeF() > 0) return font.pointSizeF();
    // Pixel sizes convert at 96 pixels per inch, so 16 px gives 12 pt; a font with neither size
    // prints at 8 pt.
    if (font.pixelSize() > 0) return font.pixelSize() * 72.0 / 96.0;
    return 8;
}

} // namespace

// 24 characters: widths measured on this text are divided by 24 to get the average character
// width.
const QString GridPrint::AverageWidthSample = QStringLiteral("ABCDEFGHIJKLMNOPRSTUWZXY");
// Mixes ascenders, descenders and brackets, so the measured height fits any row's text.
const QString GridPrint::LineHeightSample = QStringLiteral("p^{}[]yq$");

// One engine per process: its painter and its state are shared, so one job must end before the
// next begins.
GridPrint& GridPrint::instance() {
    static GridPrint engine;
    return engine;
}

bool GridPrint::beginPrinting(QPrinter& printer, const QString& title, const QFont& font,
                              const GridDataset* fitColumns) {
    if (!progress_) progress_ = std::make_unique<PrintProgressDialog>();
    if (!QPrinterInfo::availablePrinters().isEmpty()) printer.setPageOrientation(QPageLayout::Portrait);
    int first = 0;
    int last = 0;
    // The dialog fills first and last; when it is cancelled, the progress window is dropped and
    // nothing starts.
    if (!progress_->runPrintDialog(printer, first, last)) {
        progress_.reset();
        return false;
    }
    // A PDF file would otherwise be laid out at 1200 dpi, where the margins shrink to nothing.
    if (printer.outputFormat() == QPrinter::PdfFormat) printer.setResolution(300);
    // A first page of 0 means no range was chosen, so printing starts at page 1; fitColumns, when
    // given, may first turn the page and shrink the font.
    return beginPrinting(printer, title, fitColumns ? fitToPage(printer, font, *fitColumns) : font, first > 0 ? first : 1,
                         last);
}

QFont GridPrint::fitToPage(QPrinter& printer, const QFont& font, const GridDataset& dataset) const {
    // The page turns to landscape only when the table is wider than portrait; the width is
    // measured again after the turn because printer.width() has changed.
    if (printer.pageLayout().orientation() == QPageLayout::Portrait && printedWidth(printer, font, dataset) > printer.width())
        printer.setPageOrientation(QPageLayout::Landscape);
    const int margins = settings.leftMargin + settings.rightMargin;
    const int needed = printedWidth(printer, font, dataset) - margins;
    const int room = printer.width() - margins;
    QFont fitted = font;
    const double size = pointSizeOf(font);
    fitted.setPointSizeF(size);
    // Scaled by room over needed, never above the given size nor below MinimumPointSize. Example:
    // 10 pt with room 2000 and needed 2500 gives 8 pt.
    if (needed > room && room > 0)
        fitted.setPointSizeF(std::max(MinimumPointSize, std::min(size, size * double(room) / double(needed))));
    return fitted;
}

QList<GridField*> GridPrint::printedFields(const GridDataset& dataset) const {
    // band_ is empty outside printAllColumns, so every visible field prints.
    return band_.isEmpty() ? dataset.visibleFields() : band_;
}

QList<QList<GridField*>> GridPrint::columnBands(const GridDataset& dataset) const {
    QList<QList<GridField*>> bands;
    const int right = pageWidth() - settings.rightMargin;
    int x = settings.leftMargin;
    for (GridField* field : dataset.visibleFields()) {
        // Width in device units: displayWidth average characters plus the gap, with a negative
        // width counted as 0.
        const int w = averageCharWidth_ * std::max(field->displayWidth(), 0) + columnGap();
        // A column wider than the page has a band of its own (and is cut at its edge).
        if (bands.isEmpty() || (x + w + 1 > right && !bands.last().isEmpty())) {
            bands.append(QList<GridField*>());
            x = settings.leftMargin;
        }
        bands.last().append(field);
        // The 3-unit step matches columnWidths, printColumnTitles and printRecord, so bands split
        // where printing would run out of room.
        x += w + 3;
    }
    return bands;
}

bool GridPrint::printAllColumns(const QString& title, GridDataset& dataset) {
    const QList<QList<GridField*>> bands = columnBands(dataset);
    // With at most one band the table fits, and the ordinary print is enough.
    if (bands.size() <= 1) return printDataset(title, dataset);
    // The band is cleared on every exit, including a failed band, so later prints show every
    // column again.
    GridScopeGuard everyColumn([this] {
        band_.clear();
        bandLabel_.clear();
    });
    int first = 1;
    for (int b = 0; b < bands.size(); ++b) {
        band_ = bands[b];
        // first and last are 1-based positions among the visible columns, used for the band's
        // label.
        const int last = first + int(band_.size()) - 1;
        // Each band after the first starts on a page of its own.
        if (b > 0) newPage();
        bandLabel_ = QStringLiteral("stran %1/%2 – stolpci %3–%4").arg(b + 1).arg(bands.size()).arg(first).arg(last);
        if (!printDataset(title, dataset)) return false;
        first = last + 1;
    }
    return true;
}

int GridPrint::printedWidth(QPrinter& printer, const QFont& font, const GridDataset& dataset) const {
    QFont bold(font.family());
    bold.setPointSizeF(pointSizeOf(font));
    bold.setBold(true);
    // Measured the way beginPrinting measures, with the printer as the paint device, so fitToPage
    // can decide before painting starts.
    const int average = std::max(1, QFontMetrics(bold, &printer).horizontalAdvance(AverageWidthSample) / 24);
    int width = settings.leftMargin + settings.rightMargin;
    for (const GridField* field : dataset.visibleFields())
        width += average * (std::max(field->displayWidth(), 0) + 1) + 3; // one average character of gap
    return width;
}

bool GridPrint::beginPrinting(QPrinter& printer, const QString& title, const QFont& font, int firstPage,
                              int lastPage) {
    if (!progress_) progress_ = std::make_unique<PrintProgressDialog>();
    // A first page below 1 is taken as 1.
    firstPage_ = std::max(firstPage, 1);
    // Without a range every page is output: a limit here would print all later pages onto the last one.
    lastPage_ = lastPage > 0 ? lastPage : INT_MAX;
    printer.setDocName(QCoreApplication::applicationFilePath() + QStringLiteral(" : "));
    page_ = 1;
    x_ = settings.leftMargin;
    y_ = settings.topMargin;
    fontName_ = font.family();
    fontSize_ = pointSizeOf(font);
    title_ = title;
    headerPrinted_ = false;
    aborted_ = false;
    lastError_.clear();
    printer_ = &printer;
    // When the painter cannot begin on the printer, the job is aborted and the engine reset, so no
    // printer pointer stays behind.
    if (!painter_.begin(&printer)) {
        printer.abort();
        reset();
        return false;
    }
    setFont(fontSize_, Bold);
    // Column widths are based on the bold font that records are printed in.
    averageCharWidth_ = std::max(1, painter_.fontMetrics().horizontalAdvance(AverageWidthSample) / 24);
    setFont(fontSize_, Plain);
    // The first page's header is printed here; printDataset's own call then does nothing, because
    // headerPrinted_ is set.
    printPageHeader();
    return true;
}

void GridPrint::setFont(double pointSize, int style) {
    QFont font(fontName_);
    font.setPointSizeF(pointSize);
    // style is a bit set, so Bold and Italic can combine.
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    painter_.setFont(font);
}

int GridPrint::lineHeight() {
    // Uses the painter's current font, so it has to follow the matching setFont.
    return painter_.fontMetrics().boundingRect(LineHeightSample).height();
}

int GridPrint::pageWidth() const {
    return printer_ ? printer_->width() : 0;
}

int GridPrint::pageHeight() const {
    return printer_ ? printer_->height() : 0;
}

// firstPage_ and lastPage_ are left as they were; the next beginPrinting sets them again.
void GridPrint::reset() {
    progress_.reset();
    if (painter_.isActive()) painter_.end();
    printer_ = nullptr;
    x_ = settings.leftMargin;
    y_ = settings.topMargin;
    title_.clear();
    page_ = 1;
}

void GridPrint::abortJob() {
    if (aborted_ || !printer_) return;
    aborted_ = true;
    // abort() returns true when the printer dropped the job; otherwise the painter is ended and
    // the output file, if any, is removed.
    if (printer_->abort()) return;
    // Printing to a file cannot be aborted by the printer: drop what was written.
    const QString file = printer_->outputFileName();
    if (painter_.isActive()) painter_.end();
    if (!file.isEmpty()) QFile::remove(file);
}

void GridPrint::endPrinting() {
    progress_.reset();
    // A painter that fails to end counts as a failed job, and its output is dropped.
    if (printer_ && painter_.isActive() && !aborted_ && !painter_.end()) abortJob();
    reset();
}

int GridPrint::drawTextCell(const QString& text, int x, int y, int width, int height, int flags) {
    // An empty text draws a single space, and a long text is cut to MaxCellText characters.
    QString shown = text.isEmpty() ? QStringLiteral(" ") : text.left(MaxCellText);
    int used = height;
    if (flags & Qt::TextWordWrap) {
        // Wrapped text is measured in an almost unbounded box, so the returned height covers every
        // line; unwrapped text keeps the given height.
        used = painter_.boundingRect(QRect(x, y, std::max(width, 1), INT_MAX / 4), flags, shown).height();
    } else {
        // Line breaks become spaces, so a value holding newlines stays on one row.
        flags |= Qt::TextSingleLine;
        shown.replace(u'\n', u' ');
    }
    if (drawing()) painter_.drawText(QRect(x, y, width, used), flags, shown);
    return used;
}

void GridPrint::drawLine(int x1, int y1, int x2, int y2) {
    if (drawing()) painter_.drawLine(x1, y1, x2, y2);
}

void GridPrint::printPageHeader() {
    // Printed once per page: newPage clears headerPrinted_.
    if (headerPrinted_ || !printer_) return;
    setFont(fontSize_, Italic);
    const int h = lineHeight();
    const QString text = u' ' + headerDateTime() + QStringLiteral(", Stran ") + QString::number(page_);
    // The box is sized from the average character width and placed flush against the right margin.
    const int width = averageCharWidth_ * int(text.size());
    const int right = pageWidth() - settings.rightMargin;
    y_ +=
        drawTextCell(text, right - width, y_, width, h, Qt::AlignRight | Qt::AlignVCenter) + settings.lineGap;

    // The title is bold at one and a half times the body size and wraps over the whole printable
    // width.
    setFont(int(fontSize_ * 1.5), Bold);
    const int wide = pageWidth() - settings.leftMargin - settings.rightMargin;
    y_ +=
        drawTextCell(title_, settings.leftMargin, y_, wide, lineHeight(), Qt::AlignLeft | Qt::TextWordWrap) +
        settings.lineGap;
    x_ = settings.leftMargin;
    headerPrinted_ = true;
    setFont(fontSize_, Plain);
}

int GridPrint::cellInset(int columnWidth) const {
    // Half the gap on either side of the text: the texts of neighbouring columns stay apart.
    return std::clamp(columnGap() / 2, 0, std::max(columnWidth / 4, 0));
}

QList<int> GridPrint::columnWidths(const GridDataset& dataset) const {
    QList<int> widths;
    const int right = pageWidth() - settings.rightMargin;
    int x = settings.leftMargin;
    for (const GridField* field : printedFields(dataset)) {
        // A column that starts past the right margin is left out, and the last one that starts
        // inside is narrowed to end at the margin.
        if (x >= right) break;
        int w = averageCharWidth_ * std::max(field->displayWidth(), 0) + columnGap();
        if (x + w + 1 > right) w = right - x - 1;
        widths.append(w);
        x += w + 3;
    }
    return widths;
}

bool GridPrint::printColumnTitles(const GridDataset& dataset) {
    setFont(fontSize_, Italic);
    x_ = settings.leftMargin;
    const int h = lineHeight();
    if (!bandLabel_.isEmpty()) // which columns this page holds, above their titles
        y_ += drawTextCell(bandLabel_, settings.leftMargin, y_, pageWidth() - settings.leftMargin - settings.rightMargin, h,
                           Qt::AlignLeft | Qt::AlignVCenter) +
              settings.lineGap;
    // The title band is at least one line plus its rule and gap, and it grows to the tallest
    // wrapped title.
    int band = h + 1 + settings.lineGap;
    // There must be room for the titles and one record of the same height below them.
    if (pageHeight() - settings.bottomMargin < y_ + 2 * band) return false;
    const QList<int> widths = columnWidths(dataset);
    const QList<GridField*> fields = printedFields(dataset);
    QList<int> rules;
    // Only as many fields are walked as columnWidths kept, so fields past the margin are not
    // printed.
    for (int i = 0; i < widths.size(); ++i) {
        const GridField* field = fields[i];
        const int w = widths[i];
        const int used = drawTextCell(field->displayLabel(), x_ + 1 + cellInset(w), y_ + 1 + settings.lineGap / 2,
                                      w - 2 * cellInset(w), h,
                                      int(field->alignment() & Qt::AlignHorizontal_Mask) | Qt::TextWordWrap);
        band = std::max(band, used);
        // Each vertical rule sits just right of its column, inside the 3-unit step.
        rules.append(x_ + w + 2);
        x_ += w + 3;
    }
    if (settings.rulingLines) {
        for (int rule : rules)
            drawLine(rule, y_, rule, y_ + band);
        drawLine(settings.leftMargin, y_, x_, y_);
        drawLine(settings.leftMargin, y_ + band, x_, y_ + band);
        drawLine(settings.leftMargin, y_, settings.leftMargin, y_ + band);
    }
    y_ += band + 1;
    x_ = settings.leftMargin;
    return true;
}

bool GridPrint::printRecord(const GridDataset& dataset, int rowNumber, bool cut) {
    setFont(fontSize_, Bold);
    x_ = settings.leftMargin;
    const int h = lineHeight();
    // bottom is where the row's lower rule goes; the next row starts one unit below it.
    const int bottom = y_ + h + settings.lineGap + 1;
    const bool fits = pageHeight() - settings.bottomMargin >= bottom;
    // A row that does not fit is refused unless cut is set, and the caller then starts a new page.
    if (!fits && !cut) return false;
    // A row forced onto a full page is clipped to the page's rectangle while it is drawn.
    if (!fits && drawing()) painter_.setClipRect(QRect(0, 0, pageWidth(), pageHeight()));
    const QList<int> widths = columnWidths(dataset);
    const QList<GridField*> fields = printedFields(dataset);
    for (int i = 0; i < widths.size(); ++i) {
        const GridField* field = fields[i];
        const int w = widths[i];
        // The texts the grid shows (amounts grouped in thousands).
        const QString text =
            field->name() == QLatin1String("#") ? QString::number(rowNumber) : field->screenText(dataset.value(*field));
        drawTextCell(text, x_ + 1 + cellInset(w), y_ + settings.lineGap / 2 + 1, w - 2 * cellInset(w), h,
                     int(field->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        if (settings.rulingLines) drawLine(x_ + w + 2, y_, x_ + w + 2, bottom);
        x_ += w + 3;
    }
    if (settings.rulingLines) {
        drawLine(settings.leftMargin, y_, settings.leftMargin, bottom);
        drawLine(settings.leftMargin, bottom, x_, bottom);
    }
    if (!fits && painter_.isActive()) painter_.setClipping(false);
    x_ = settings.leftMargin;
    y_ = bottom + 1;
    return true;
}

void GridPrint::newPage() {
    // A new sheet is asked for only inside the chosen range, so page firstPage_ lands on the first
    // sheet and nothing follows lastPage_; a failed newPage aborts the job.
    if (page_ >= firstPage_ && page_ < lastPage_ && printer_ && !aborted_ && !printer_->newPage()) abortJob();
    ++page_;
    headerPrinted_ = false;
    x_ = settings.leftMargin;
    y_ = settings.topMargin;
}

void GridPrint::continuationRight() {
    const int h = lineHeight();
    // Five average characters wide, for the five-character mark.
    const int width = 5 * averageCharWidth_;
    const int right = pageWidth() - settings.rightMargin;
    drawTextCell(ContinuationMark, right - width, y_, width, h, Qt::AlignRight | Qt::AlignVCenter);
    y_ += h + settings.lineGap;
}

void GridPrint::continuationLeft() {
    const int h = lineHeight();
    drawTextCell(ContinuationMark, settings.leftMargin, y_, 5 * averageCharWidth_, h,
                 Qt::AlignLeft | Qt::AlignVCenter);
    y_ += h + settings.lineGap;
}

bool GridPrint::printDataset(const QString& title, GridDataset& dataset) {
    if (!printer_ || aborted_) return false;
    title_ = title;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Remembered so the guard can make the same record current again after the walk.
    const int remembered = dataset.recNo();
    // Grids stop following while the print moves the current record; the guard enables them again
    // on every exit.
    dataset.disableControls();
    GridScopeGuard restore([this, &dataset, remembered] {
        try {
            // Restored only while that row still exists; a read failure is swallowed, so the guard
            // itself never throws.
            if (remembered >= 0 && remembered < dataset.recordCount()) dataset.setRecNo(remembered);
        } catch (const std::exception&) {
            // the dataset could not be read again; it stays where the print left it
        }
        dataset.enableControls();
        if (progress_) progress_->hide();
        QApplication::restoreOverrideCursor();
    });
    try {
        dataset.first();
        if (!progress_) progress_ = std::make_unique<PrintProgressDialog>();
        progress_->showProgress(dataset.recordCount(), 0);

        printPageHeader();
        printColumnTitles(dataset);
        // A later dataset in the same job that begins past page 1 is marked as continued; bands
        // skip this, since each starts on its own page.
        if (page_ > 1 && band_.isEmpty()) continuationLeft(); // a band starts on a page of its own

        int row = 1;
        // A record that does not fit right below the titles of a fresh page would not fit on any
        // later page either: it is printed cut off at the page's edge instead of starting pages forever.
        bool freshPage = true;
        while (!dataset.eof()) {
            if (printRecord(dataset, row, freshPage)) {
                dataset.next();
                ++row;
                freshPage = false;
            } else {
                // The record did not fit: the page is marked as continued, a new one begins with
                // its header and titles, and the same record is tried again.
                continuationRight();
                newPage();
                printPageHeader();
                printColumnTitles(dataset);
                freshPage = true;
            }
            // updateProgress returning false is taken as a cancel: the job is aborted and the walk
            // ends.
            if (!progress_->updateProgress(row)) abortJob();
            if (aborted_) return false;
        }
        return true;
    } catch (const std::exception& error) {
        // A failure while reading ends the job: its message is kept in lastError_ and the output
        // is dropped.
        lastError_ = QString::fromUtf8(error.what());
        abortJob();
        return false;
    }
}
