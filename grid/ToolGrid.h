#pragma once

// ToolGrid: the framework's data grid with a caption label, fonts from the user's settings, a saved
// column layout, sort choices, copying to the clipboard and an on-demand tool bar (GridToolBar.h).

#include "grid/SortComboBox.h"
#include "grid/DataGridView.h"
#include "grid/GridFontSettings.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <functional>

/// Placement of a grid's caption label; laNone keeps it hidden.
enum TLabelAlign { laNone, laLeft, laRight, laTop, laBottom };

/// The grid's tools, in declaration order; bit n of a GridButtons mask is member n.
enum GridButton {
    gbLocate,
    gbZoom,
    gbView,
    gbPrint,
    gbPrintGroup,
    gbRefresh,
    gbSort,
    gbGraph,
    gbTitleWordWrap,
    gbCopyToClip,
    gbExport,
    gbFilter,
};

/// A set of GridButton members stored as a 16-bit mask.
// Old name: TGridButtons.
class GridButtons {
public:
    constexpr GridButtons() = default;
    constexpr GridButtons(std::initializer_list<GridButton> members) {
        for (GridButton m : members) mask_ = quint16(mask_ | (1u << m));
    }
    static constexpr GridButtons fromMask(quint16 mask) {
        GridButtons set;
        set.mask_ = mask;
        return set;
    }
    /// All twelve members (mask 4095).
    static constexpr GridButtons all() { return fromMask(4095); }
    constexpr quint16 mask() const { return mask_; }
    constexpr bool contains(GridButton member) const { return mask_ & (1u << member); }
    constexpr bool isEmpty() const { return mask_ == 0; }
    bool operator==(const GridButtons&) const = default;

private:
    quint16 mask_ = 0;
};

/// The tools of the tool bar, in their order from left to right.
enum class GridTool {
    Zoom,
    View,
    Print,
    PrintGroup,
    Locate,
    Refresh,
    Sort,
    TitleWordWrap,
    Graph,
    CopyToClip,
    Export,
    Filter,
};
constexpr int GridToolCount = 12;

/// The grid member that enables a tool.
GridButton memberOf(GridTool tool);

/// The caption label shown above a grid.
// Old name: TMemLabel.
class GridCaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit GridCaptionLabel(QWidget* parent = nullptr);
};

// Old name: TFwwDBGrid.
class ToolGrid : public DataGrid {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(ToolGrid& sender)>;
    using TCustomSortEvent = std::function<void(ToolGrid& sender, const TSortInfoItem& ASortItem)>;

    explicit ToolGrid(QWidget* parent = nullptr);
    ~ToolGrid() override;

    /// Finishes set-up the way a form's grid is loaded: row height and fonts from the grid font
    /// settings, then the saved layout applied and the sort choices' display texts completed.
    void loaded();

    // Published properties.
    /// Saved column layout: "name TAB width TAB label", one line per visible field.
    QStringList selected;
    TLabelAlign labelAlign() const { return labelAlign_; }
    void setLabelAlign(TLabelAlign align);
    QString labelText() const { return labelText_; }
    void setLabelText(const QString& text);
    /// What the window says about the rows shown (report number, period): printed in the heading
    /// after the window's title.
    const QString& printHeading() const { return printHeading_; }
    void setPrintHeading(const QString& heading) { printHeading_ = heading; }
    int labelSpacing() const { return labelSpacing_; }
    void setLabelSpacing(int pixels);
    bool ShowHorzScrollBar() const;
    void setShowHorzScrollBar(bool show);
    bool ShowVertscrollBar() const { return showVertScrollBar_; }
    void setShowVertscrollBar(bool show);
    GridButtons gridButtons() const { return gridButtons_; }
    void setGridButtons(GridButtons buttons);
    TSortInfo SortInfo;
    /// Replaces the default print tool.
    TNotifyEvent OnPrint;
    /// Replaces the default zoom tool.
    TNotifyEvent OnZoom;
    /// Called with a sort choice the dataset cannot apply itself.
    TCustomSortEvent OnCustomSort;
    /// The grid fills its parent's client area (below the tool bar's band while the bar is shown).
    bool fillsParent() const { return fillParent_; }
    void setFillsParent(bool fill);
    /// The tool bar stays shown when the focus moves to a control beside the grid that is not a grid
    /// (a list of the window); a title click or another grid's bar still hides it.
    bool keepsToolBarOnLeave() const { return keepToolBar_; }
    void setKeepsToolBarOnLeave(bool keep) { keepToolBar_ = keep; }

    /// The caption label (a sibling of the grid in its parent).
    GridCaptionLabel* label() const { return label_; }

    // Operations.
    /// Makes only the fields named by `selected` visible, in its order.
    void applyLayout();
    /// Writes `selected` from the dataset's visible fields.
    void rebuildLayout();
    /// Puts the dataset on the clipboard as text: the first line, the visible fields' labels, then
    /// one line per record. Cancelling the progress window leaves the clipboard unchanged.
    void copyToClipboard(const QString& firstLine);
    /// Clipboard text of one value of a field.
    static QString clipboardCell(const GridField& field, const QVariant& value);
    void showToolBar();
    void hideToolBar();
    bool toolBarShown() const { return toolBarShown_; }
    /// Runs a tool as its button would (nothing when its preconditions are not met).
    void runTool(GridTool tool);
    /// Records the choice's position within SortInfo (-1 when absent) and calls OnCustomSort.
    void sortChoicePicked(const TSortInfoItem* item);
    int sortChoiceIndex() const { return sortChoiceIndex_; }
    /// Sets the caption label's text and hint from labelText.
    void refreshLabelText();
    /// Asks for a filter (FilterDialog) on the current column and shows only the rows passing it.
    /// Cancelling the dialog or the progress window leaves the rows as they were.
    void chooseFilter();
    /// Shows every row again (the band's "Počisti filter").
    void clearFilter();
    /// "Filter: Naziv vsebuje »žagar«" while the dataset is filtered, else empty (also printed).
    QString filterCaption() const;
    /// The band's text while the dataset is filtered ("Filter: ... – 3 od 40 vrstic").
    QLabel* filterLabel() const { return filterLabel_; }
    /// The band's button that clears the filter in one click.
    QAbstractButton* filterClearButton() const { return filterClear_; }

protected:
    void layoutChanged() override;
    void columnWidthChanged(GridField* field) override;
    void titleClicked(int column) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyBounds();
    void adoptParent();
    void defaultZoom();
    void completeSortTexts();
    /// Shows or hides the filter's part of the band and places it at the band's right end.
    void refreshFilterBand();
    bool filtered() const;

    QPointer<GridCaptionLabel> label_;
    TLabelAlign labelAlign_ = laTop;
    QString labelText_;
    QString printHeading_;
    int labelSpacing_ = 5;
    bool showVertScrollBar_ = true;
    GridButtons gridButtons_ = GridButtons::all();
    bool toolBarShown_ = false;
    int sortChoiceIndex_ = -1;
    bool fillParent_ = false;
    bool keepToolBar_ = false;
    QPointer<QWidget> watchedParent_;
    QPointer<QLabel> filterLabel_;
    QPointer<QAbstractButton> filterClear_;
};
