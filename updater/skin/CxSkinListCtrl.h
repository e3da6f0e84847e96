#pragma once

#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/SkinListeners.h"

#include <array>
#include <memory>
#include <vector>

class CDrawGraphics;
class CDrawImage;
class CxSkinRepeatButton;
class CxSkinSlider;
class CxSkinStatic2;

// Where a list control's items come from. Every call gets the context the source was attached
// with. UI thread.
class IxSkinListCtrlDataSource
{
public:
    // changed: 1 when only scrolling, resizing or mouse activity happened since the last paint.
    virtual void BeginPaint(int *changed) = 0;
    virtual void EndPaint(int reserved) = 0;
    virtual int GetItemCount(void *context) = 0;
    virtual void GetGroupName(QString *text, void *context, int item) = 0;
    virtual void GetItemText(QString *text, void *context, int viewMode, int item, int column,
        int flag, Draw::Argb *colour)
        = 0;
    // state: 0 normal, 1 pressed, 2 hover; alignment: 1 centre, 2 right, else left.
    virtual CDrawImage *GetItemImage(
        void *context, int viewMode, int item, int column, int state, int *alignment)
        = 0;
    virtual bool OnDragOver() = 0;
    virtual void OnDragEnd() = 0;

protected:
    ~IxSkinListCtrlDataSource() = default;
};

// What a list control reports; the selection passed is a copy.
class IxSkinListCtrlListener
{
public:
    virtual void OnItemClick(const std::vector<int> &selection, int item, int column, bool inCell)
        = 0;
    virtual void OnItemRightClick(
        const std::vector<int> &selection, int item, int column, bool inCell)
        = 0;
    virtual void OnItemDoubleClick(
        const std::vector<int> &selection, int item, int column, bool inCell)
        = 0;
    virtual void OnItemsMoved(const std::vector<int> &selection, int insertion) = 0;
    virtual void OnFilesDropped(const std::vector<QString> &files, int insertion) = 0;

protected:
    ~IxSkinListCtrlListener() = default;
};

// One laid-out item (index -1: a group title row), in content coordinates.
struct SkinListCtrlLayout
{
    int index = -1;
    QString text;
    SkinRect rect;
    std::vector<SkinRect> cells;
};

// The list view: items from a data source shown as report rows under a header of up to ten
// columns or as tiles, optionally grouped under title rows; a multiple selection by the Ctrl and
// Shift rules, hover cells, resizable columns, items reordered by dragging, two embedded
// sliders with four repeat buttons, and the wheel. It paints through a back buffer and, for
// short lists, scrolls from a picture of the whole content. UI thread.
class CxSkinListCtrl : public CxSkinCtrl, public IxSkinSliderListener, public IxSkinButtonListener
{
public:
    static constexpr int kMaxColumns = 10;
    struct Column
    {
        int visible = 0;
        int width = 40;
        QString title;
        std::array<CDrawImage *, 4> images {};
        int state = 0;
    };

    CxSkinListCtrl();
    ~CxSkinListCtrl() override;

    // The markup's two names; the picture throws when it does not load.
    void SetListBackgroundImage(const QString &path);
    void SetListBackgroundColor(Draw::Argb argb)
    {
        m_listColour = argb;
        m_contentDirty = 1;
    }

    // Attaching (nothing in the system attaches anything).
    void SetDataSource(IxSkinListCtrlDataSource *source, void *context);
    // With a listener the list's window takes files dropped from other programs.
    void SetListener(IxSkinListCtrlListener *listener);
    void SetColumnCount(int count);
    void SetColumn(int index, bool visible, int width, const QString &title);
    // Header pictures for the normal, pressed and hover states.
    void SetColumnImages(
        int index, const QString &normal, const QString &pressed, const QString &hover);
    void SetViewMode(int mode);
    void SetGrouping(bool on);
    void SetRowHeight(int height) { m_rowHeight = height; }
    void SetRowImages(const QString &selectedRow, const QString &hoverRow,
        const QString &selectedTile, const QString &hoverTile);
    // Margins of the row and header pictures: any non-zero draws them as nine-grids whose
    // corners keep their size.
    void SetRowImageMargins(int left, int top, int right, int bottom)
    {
        m_rowImageMargins = SkinRect { left, top, right, bottom };
    }
    // The slider's track and thumb and the two buttons' pictures of an axis (0 horizontal).
    void SetScrollBarSkin(int axis, const QString &track, const QString &thumb,
        const QString &upButton, const QString &downButton);
    void SetDragEnabled(bool on) { m_dragEnabled = on ? 1 : 0; }
    // The pointer while items are dragged and where they cannot go (null: the arrow and the
    // system's no-drop cursor). Not owned.
    void SetDragCursors(HCURSOR drag, HCURSOR noDrop)
    {
        m_dragCursor = drag;
        m_noDropCursor = noDrop;
    }
    // Files dropped on the list (the window's WM_DROPFILES): in the view they are reported with
    // the insertion index at the point, as a drop of dragged items is; true when taken.
    bool OnDropFiles(const std::vector<QString> &files, int x, int y) override;

    bool ScrollBy(int delta, int axis, bool redraw);
    void SetScrollPosition(int value, int axis);
    void UpdateScrollBars(bool resetX, bool resetY);
    using CxSkinCtrl::HitTest;
    // (rectangle, item, column, in-cell) at a point of the list.
    void HitTest(int x, int y, SkinRect *rect, int *item, int *column, bool *inCell);
    bool GetItemLayout(int index, bool relative, SkinListCtrlLayout *out) const;
    int FindColumnByState(int state) const;
    void Relayout(int scrollX, int scrollY);
    void DrawBackground(CDrawDC *dc, const SkinRect &rect);
    void ShowInsertMarker(int x, int y);

    const std::vector<int> &GetSelection() const { return m_selection; }
    QPoint GetScrollPosition() const { return QPoint(m_scrollX, m_scrollY); }
    QSize GetContentSize() const { return QSize(m_contentWidth, m_contentHeight); }
    SkinRect GetViewRect() const { return m_view; }
    const Column &GetColumn(int index) const { return m_columns[size_t(index)]; }
    int GetHoverItem() const { return m_hoverItem; }
    bool IsContentCacheOn() const { return m_cacheOn != 0; }
    CxSkinSlider *GetSlider(int axis) const { return axis == 0 ? m_hSlider : m_vSlider; }
    int GetModifierState() const { return m_modifier; }
    int GetInsertionIndex() const { return m_insertion; }
    void ResetModifierState() { m_modifier = 2; }

    int OnSliderPosChanged(const QString &name, float value, int final) override;
    int CanSliderMoveTo(const QString &, float) override { return 1; }
    int OnClick(const QString &name) override;
    int OnRightClick(const QString &) override { return 1; }
    int OnDoubleClick(const QString &) override { return 1; }

    int CreateObject() override;
    void DestroyChildren() override;
    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void MoveWindow(const SkinRect &rect, bool redraw) override;
    void Redraw(bool erase) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    bool OnMouseWheel(UINT flags, short delta, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKillFocus() override;

private:
    void placeScrollBar(int axis, bool reset, const SkinRect &track, int upSize, int downSize);
    int firstVisibleLayout() const;
    void selectOnPress(int item, bool inCell);
    void selectAlone(int item);
    // The row under a right click, made the selection unless it is in it already.
    int rightClickTarget(int x, int y, int *column, bool *inCell);
    void updateInsertMarker();
    // The rows meeting rows (view coordinates; null: all) of the view.
    void drawContent(CDrawGraphics *graphics, int offsetX, int offsetY, const SkinRect &view,
        const SkinRect *rows = nullptr);
    void drawHeader(CDrawGraphics *graphics);
    void drawStretched(CDrawGraphics *graphics, CDrawImage *image, const QRect &rect);
    // A row or header picture: a nine-grid with the row margins when any is set, else stretched.
    void drawRowImage(CDrawGraphics *graphics, CDrawImage *image, const QRect &rect);
    // The background and the rows of the view into the shown view picture.
    CDrawImage *paintView();
    void scrollRedraw();
    bool inView(int x, int y) const { return RectContains(m_view, x, y); }
    void invalidateHover();
    std::vector<int> sortedSelection() const;

    IxSkinListCtrlListener *m_listener = nullptr;
    int m_columnCount = 0;
    std::array<Column, kMaxColumns> m_columns;
    Draw::Argb m_textColour = 0xFF000000;
    Draw::Argb m_listColour = 0xFFFFFFFF;
    CDrawImage *m_selectedRow = nullptr;
    SkinRect m_rowImageMargins { 0, 0, 0, 0 };
    CDrawImage *m_selectedTile = nullptr;
    CDrawImage *m_hoverRow = nullptr;
    CDrawImage *m_hoverTile = nullptr;
    int m_rowHeight = 20;
    int m_viewMode = 1;
    int m_grouping = 1;
    std::vector<SkinListCtrlLayout> m_layouts;
    IxSkinListCtrlDataSource *m_source = nullptr;
    void *m_context = nullptr;
    int m_relayout = 1;
    int m_widthsChanged = 0;
    int m_scrolledX = 0;
    int m_scrolledY = 0;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    int m_tileWidth = 165;
    int m_tileHeight = 165;
    int m_tileImageWidth = 125;
    int m_tileImageHeight = 125;
    std::vector<int> m_selection;
    int m_hoverItem = -1;
    int m_hoverColumn = -1;
    int m_hoverHeader = -1;
    int m_clickedColumn = -1;
    Draw::Argb m_selectionColour = 0xE158A4FF;
    Draw::Argb m_hoverColour = 0x80FFFFFF;
    int m_scrollStep = 50;
    CxSkinRepeatButton *m_hUp = nullptr;
    CxSkinRepeatButton *m_vUp = nullptr;
    CxSkinRepeatButton *m_hDown = nullptr;
    CxSkinRepeatButton *m_vDown = nullptr;
    CxSkinSlider *m_hSlider = nullptr;
    CxSkinSlider *m_vSlider = nullptr;
    CDrawImage *m_listImage = nullptr;
    SkinRect m_view;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_minLayoutWidth = 0;
    int m_resizeArmed = 0;
    int m_resizing = 0;
    int m_resizeX = 0;
    int m_resizeColumn = -1;
    int m_minColumnWidth = 18;
    int m_separatorOffset = 8;
    int m_mouseInside = 0;
    int m_dragging = 0;
    int m_pressedOnItem = 0;
    int m_dragEnabled = 1;
    HCURSOR m_dragCursor = nullptr;
    HCURSOR m_noDropCursor = nullptr;
    bool m_dragCursorShown = false;
    void showDragCursor(bool allowed);
    void restoreDragCursor();
    void acceptDroppedFiles();
    int insertionAt(QPoint inList, int *boundary);
    int m_pressX = 0;
    int m_pressY = 0;
    CxSkinStatic2 *m_marker = nullptr;
    int m_modifier = 2;
    int m_insertion = 0;
    std::vector<QString> m_droppedFiles;
    std::unique_ptr<CDrawImage> m_cache;
    // The rows as last painted into the view (two pictures, one shown, one to shift into): a
    // scroll moves the pixels and paints only the rows it uncovers.
    std::unique_ptr<CDrawImage> m_viewPictures[2];
    int m_shownPicture = 0;
    int m_pictureScrollX = 0;
    int m_pictureScrollY = 0;
    int m_contentDirty = 1;
    int m_scrollRedraw = 0;
    int m_cacheOn = 0;
    int m_cacheDirty = 0;
    QString m_groupFamily;
    int m_groupSize = 9;
    int m_groupStyle = 1;
    QString m_headerFamily;
    int m_headerSize = 9;
    int m_headerStyle = 0;
    int m_paintEnabled = 1;
    int m_lastCount = 0;
    int m_mouseActivity = 0;
};
