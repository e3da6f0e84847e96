/*
 * Shows the items of a data source as rows under a column header, or as tiles, with its own scroll
 * bars, selection, column resizing and dragging. Setters mostly raise a flag; Relayout then asks
 * the source for the items, builds m_layouts in content coordinates and calls UpdateScrollBars,
 * which works out m_view and the scroll ranges. Mouse handlers go through HitTest, which subtracts
 * the scroll position from those layouts, and report to the listener. The scroll position is
 * shared by the sliders, buttons and wheel, and must stay in step with the sliders. The pressed,
 * dragging and resizing flags link a button press to the moves and the release that follow it.
 */
#include "updater/skin/CxSkinListCtrl.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawStringFormat.h"
#include "platform/window/CWnd.h"
#include "platform/window/KxWindowLayer.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinRepeatButton.h"
#include "updater/skin/CxSkinSlider.h"
#include "updater/skin/CxSkinStatic2.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>

namespace {

// These names tell the axes apart: placeScrollBar gives them to the sliders, and
// OnSliderPosChanged compares them with the name it is handed.
const QString kHScroll = QStringLiteral("ListCtrl_HScroll");
const QString kVScroll = QStringLiteral("ListCtrl_VScroll");

QSize imageSize(CxSkinRepeatButton *button)
{
    return button ? button->GetNormalImageSize() : QSize();
}

// An empty path gives null, which lets the setters take a picture away as well as set one.
CDrawImage *loadImage(const QString &path)
{
    return path.isEmpty() ? nullptr : LoadSkinImage(path, true);
}

} // namespace

// The bars and buttons exist as objects from here on, so skins can be set on them early. Their
// windows are created later, by placeScrollBar, when content first overflows.
CxSkinListCtrl::CxSkinListCtrl()
    : m_hUp(new CxSkinRepeatButton())
    , m_vUp(new CxSkinRepeatButton())
    , m_hDown(new CxSkinRepeatButton())
    , m_vDown(new CxSkinRepeatButton())
    , m_hSlider(new CxSkinSlider())
    , m_vSlider(new CxSkinSlider())
    , m_groupFamily(DefaultFontFamily())
    , m_headerFamily(DefaultFontFamily())
{
    m_ctrlId = 8193;
}

// The scroll parts and the marker belong to this object. The marker is null until a drag first
// shows it, hence the test.
CxSkinListCtrl::~CxSkinListCtrl()
{
    for (CxSkinCtrl *owned : { static_cast<CxSkinCtrl *>(m_hUp), static_cast<CxSkinCtrl *>(m_vUp),
             static_cast<CxSkinCtrl *>(m_hDown), static_cast<CxSkinCtrl *>(m_vDown),
             static_cast<CxSkinCtrl *>(m_hSlider), static_cast<CxSkinCtrl *>(m_vSlider),
             static_cast<CxSkinCtrl *>(m_marker) }) {
        if (owned) {
            owned->DestroyChildren();
            delete owned;
        }
    }
    ReleaseSkinImage(m_listImage, false);
}

// Takes the owned parts out of the child list before the base class clears it, so that the base
// does not deal with objects the destructor deletes. The pointers remain valid afterwards.
void CxSkinListCtrl::DestroyChildren()
{
    for (CLayerWnd *owned : { static_cast<CLayerWnd *>(m_hUp), static_cast<CLayerWnd *>(m_vUp),
             static_cast<CLayerWnd *>(m_hDown), static_cast<CLayerWnd *>(m_vDown),
             static_cast<CLayerWnd *>(m_hSlider), static_cast<CLayerWnd *>(m_vSlider),
             static_cast<CLayerWnd *>(m_marker) })
        if (owned)
            RemoveChild(owned);
    CxSkinCtrl::DestroyChildren();
}

void CxSkinListCtrl::SetListBackgroundImage(const QString &path)
{
    // Loaded before the old picture is released: if loading fails, the exception leaves the list
    // with the background it had.
    CDrawImage *image = LoadSkinImage(path, true);
    if (!image)
        throw CxSkinControlsException(
            FormatString(QStringLiteral("SetListCtrlBgImgfailed to load %s"), path));
    ReleaseSkinImage(m_listImage, false);
    m_listImage = image;
    m_contentDirty = 1;
}

void CxSkinListCtrl::SetDataSource(IxSkinListCtrlDataSource *source, void *context)
{
    // The context is not looked at here; it is handed back to the source with its item queries. A
    // null source is allowed and lays out as zero items.
    m_source = source;
    m_context = context;
    m_relayout = 1;
}

void CxSkinListCtrl::SetColumnCount(int count)
{
    // The limit keeps loops over m_columnCount inside m_columns. Columns beyond a smaller count
    // keep their settings and reappear when the count grows again.
    m_columnCount = std::min(std::max(count, 0), kMaxColumns);
    m_relayout = 1;
}

void CxSkinListCtrl::SetColumn(int index, bool visible, int width, const QString &title)
{
    // Checked against the capacity, not the current count, so columns may be described before
    // SetColumnCount is called.
    if (index < 0 || index >= kMaxColumns)
        return;
    Column &column = m_columns[size_t(index)];
    column.visible = visible ? 1 : 0;
    column.width = width;
    column.title = title;
    m_relayout = 1;
}

void CxSkinListCtrl::SetColumnImages(
    int index, const QString &normal, const QString &pressed, const QString &hover)
{
    if (index < 0 || index >= kMaxColumns)
        return;
    Column &column = m_columns[size_t(index)];
    // The order matches the column's state values: 0 at rest, 1 pressed by OnLButtonDown, 2 under
    // the mouse.
    column.images[0] = loadImage(normal);
    column.images[1] = loadImage(pressed);
    column.images[2] = loadImage(hover);
}

void CxSkinListCtrl::SetViewMode(int mode)
{
    // 0 means rows with a header; other values are laid out as tiles.
    m_viewMode = mode;
    m_relayout = 1;
}

void CxSkinListCtrl::SetGrouping(bool on)
{
    m_grouping = on ? 1 : 0;
    m_relayout = 1;
}

void CxSkinListCtrl::SetRowImages(const QString &selectedRow, const QString &hoverRow,
    const QString &selectedTile, const QString &hoverTile)
{
    m_selectedRow = loadImage(selectedRow);
    m_hoverRow = loadImage(hoverRow);
    m_selectedTile = loadImage(selectedTile);
    m_hoverTile = loadImage(hoverTile);
    m_contentDirty = 1;
}

void CxSkinListCtrl::SetScrollBarSkin(int axis, const QString &track, const QString &thumb,
    const QString &upButton, const QString &downButton)
{
    // Axis 0 is horizontal; other values count as vertical.
    CxSkinSlider *slider = axis == 0 ? m_hSlider : m_vSlider;
    slider->SetBarImage(track);
    slider->SetThumbImage(thumb);
    (axis == 0 ? m_hUp : m_vUp)->SetNormalSkin(upButton);
    (axis == 0 ? m_hDown : m_vDown)->SetNormalSkin(downButton);
}

int CxSkinListCtrl::CreateObject()
{
    if (!Create(GetDesignBox(), m_parent, m_ctrlId))
        return 0;
    // Until Relayout measures the items, the content is taken to be as large as the design box, so
    // that bars do not appear for an unknown size.
    m_contentWidth = m_designWidth;
    m_contentHeight = m_designHeight;
    UpdateScrollBars(false, false);
    acceptDroppedFiles();
    return 1;
}

void CxSkinListCtrl::SetListener(IxSkinListCtrlListener *listener)
{
    m_listener = listener;
    acceptDroppedFiles();
}

// Needs both a listener and a host window, and either may come first. So SetListener and
// CreateObject both call this, and the later of the two takes effect.
void CxSkinListCtrl::acceptDroppedFiles()
{
    if (!m_listener)
        return;
    if (CWnd *host = GetHostWnd())
        host->DragAcceptFiles(true);
}

void CxSkinListCtrl::MoveWindow(const SkinRect &rect, bool redraw)
{
    // The base move does not repaint; one Invalidate follows once the bars have their new places,
    // so a half-updated state is not drawn.
    CxSkinCtrl::MoveWindow(rect, false);
    UpdateScrollBars(false, false);
    if (redraw)
        Invalidate(false);
}

void CxSkinListCtrl::Redraw(bool erase)
{
    // Anything but a scroll may change what the rows show.
    if (!m_scrollRedraw)
        m_contentDirty = 1;
    // With painting off, the dirty mark above is still kept, so the change is not lost for a later
    // paint.
    if (m_paintEnabled)
        CxSkinCtrl::Redraw(erase);
}

// Repaints without marking the content dirty. The flag is up just for this one call, so other
// redraws still count as changes.
void CxSkinListCtrl::scrollRedraw()
{
    m_scrollRedraw = 1;
    Redraw(false);
    m_scrollRedraw = 0;
}

// Decides which bars are needed, cuts their room off m_view and places or hides them. A reset
// argument returns that axis to the start; otherwise the position is carried over.
void CxSkinListCtrl::UpdateScrollBars(bool resetX, bool resetY)
{
    const SkinRect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    m_view = SkinRect { 0, 0, w, h };
    if (resetX)
        m_scrollX = 0;
    if (resetY)
        m_scrollY = 0;
    int yOver = m_contentHeight - h;
    int xOver = m_contentWidth - w;
    // A vertical bar takes width, which may in turn call for a horizontal bar, which takes height.
    // With a 200 by 100 client, content of 190 by 150 and a button 17 wide, xOver becomes 190 + 17
    // - 200 = 7: both bars appear, although 190 alone would fit.
    if (yOver > 0) {
        xOver = m_contentWidth + imageSize(m_vUp).width() - w;
        if (xOver > 0)
            yOver = m_contentHeight + imageSize(m_hUp).height() - h;
    }
    const int hDown = imageSize(m_hDown).height();
    if (yOver > 0) {
        const int trackWidth = m_vSlider->GetBarWidth();
        // The track is what lies between the two buttons, less the corner that the horizontal bar
        // uses. With h = 100, buttons 17 high and both bars shown, it runs from 17 to 66 and the
        // view ends at 83, which leaves 66 to 83 for the lower button.
        SkinRect track { w - trackWidth, imageSize(m_vUp).height(), w,
            h - imageSize(m_vDown).height() - (xOver > 0 ? hDown : 0) };
        m_view.right -= trackWidth;
        if (xOver > 0)
            m_view.bottom -= hDown;
        // m_view must be cut down first, as placeScrollBar computes the range and the button
        // places from it.
        placeScrollBar(1, resetY, track, imageSize(m_vUp).height(), imageSize(m_vDown).height());
    } else {
        // Hidden parts are kept for reuse. Parts without a window yet are skipped.
        for (CxSkinCtrl *part : { static_cast<CxSkinCtrl *>(m_vSlider),
                 static_cast<CxSkinCtrl *>(m_vUp), static_cast<CxSkinCtrl *>(m_vDown) })
            if (part->IsCreated())
                part->SetVisible(false, false);
        // Everything fits in height, so an old offset would push the content out of sight with no
        // bar to bring it back.
        m_scrollY = 0;
    }
    if (xOver > 0) {
        const int upHeight = imageSize(m_hUp).height();
        // Button heights are used as widths here too, which relies on square button pictures.
        SkinRect track { upHeight, h - upHeight, m_view.right - hDown, h };
        // With a vertical bar present, the bottom was already raised above; doing it again would
        // lose the height twice.
        if (yOver <= 0)
            m_view.bottom = track.top;
        placeScrollBar(0, resetX, track, upHeight, hDown);
    } else {
        for (CxSkinCtrl *part : { static_cast<CxSkinCtrl *>(m_hSlider),
                 static_cast<CxSkinCtrl *>(m_hUp), static_cast<CxSkinCtrl *>(m_hDown) })
            if (part->IsCreated())
                part->SetVisible(false, false);
        m_scrollX = 0;
    }
}

// Creates or moves one slider with its buttons, and turns the list's scroll position into a slider
// position. Expects m_view to be final for this axis.
void CxSkinListCtrl::placeScrollBar(
    int axis, bool reset, const SkinRect &track, int upSize, int downSize)
{
    CxSkinSlider *slider = axis == 0 ? m_hSlider : m_vSlider;
    int &position = axis == 0 ? m_scrollX : m_scrollY;
    try {
        if (slider->IsCreated()) {
            // The qualified call runs the base class's move, whatever the slider itself overrides;
            // SetMap follows because the track has a new size.
            slider->CxSkinCtrl::MoveWindow(track, false);
            slider->SetMap();
        } else {
            slider->SetName(axis == 0 ? kHScroll : kVScroll);
            slider->SetOrientation(axis == 0 ? 1 : 0);
            slider->ShowTooltip(false);
            slider->SetParentObject(this);
            slider->SetLeft(track.left);
            slider->SetTop(track.top);
            slider->SetWidth(track.Width());
            slider->SetHeight(track.Height());
            slider->CreateObject();
            // Set after creation, so that nothing the slider reports while it is being created
            // reaches the list.
            slider->SetListener(this);
        }
        // The furthest scroll position is the content size less the visible size. Content 300 high
        // in a view from 0 to 83 gives 217.
        const int maximum = axis == 0 ? m_contentWidth + m_view.left - m_view.right
                                      : m_view.top + m_contentHeight - m_view.bottom;
        // Leaves the whole function, so the buttons are not placed either.
        if (maximum <= 0)
            return;
        if (!reset) {
            const int span = slider->GetMaximum() - slider->GetMinimum();
            // Keeps the relative place when the range changes: position 50 in a range of 200
            // becomes 75 in a range of 300. The old span must be read before SetRange below
            // replaces it, and the division needs it to be above 0.
            if (span > 0)
                position = position * maximum / span;
            position = std::min(std::max(position, 0), maximum);
        }
        slider->SetRange(0, maximum);
        // The vertical slider counts from the bottom up, so its value is the maximum less the
        // scroll position: at the top of the list it stands at the maximum. OnSliderPosChanged and
        // ScrollBy use the same reversal.
        slider->SetPos(float(axis == 0 ? position : maximum - position), false);
        slider->SetVisible(true, false);
    } catch (const CxSkinControlsException &e) {
        // A slider without its pictures cannot be laid out: the list scrolls by the wheel.
        qWarning("list %s: %s", qPrintable(m_ctrlName), e.what());
        if (slider->IsCreated())
            slider->SetVisible(false, false);
    }
    // The names passed in must match those OnClick compares. The four buttons also get different
    // control ids and timer ids, so their repeat timers can be told apart.
    const auto button = [this](CxSkinRepeatButton *b, const char *name, int id, UINT timer,
                            const SkinRect &rect) {
        if (!b->IsCreated()) {
            b->SetName(QString::fromLatin1(name));
            b->SetId(id);
            b->SetTimerId(timer);
            b->SetParentObject(this);
            b->SetLeft(rect.left);
            b->SetTop(rect.top);
            b->SetWidth(rect.Width());
            b->SetHeight(rect.Height());
            b->CreateObject();
            b->SetListener(this);
        } else {
            b->CxSkinCtrl::MoveWindow(rect, false);
        }
        b->SetVisible(true, false);
    };
    // The buttons fill the gaps between the track and the edges of the view. A button whose
    // picture has no height gets no place.
    if (axis == 1) {
        if (upSize > 0)
            button(m_vUp, "ListCtrl_Button_VScroll_Up", 1000, 180,
                SkinRect { track.left, m_view.top, track.right, track.top });
        if (downSize > 0)
            button(m_vDown, "ListCtrl_Button_VScroll_Down", 1001, 181,
                SkinRect { track.left, track.bottom, track.right, m_view.bottom });
    } else {
        if (upSize > 0)
            button(m_hUp, "ListCtrl_Button_HScroll_Up", 1002, 182,
                SkinRect { m_view.left, track.top, track.left, track.bottom });
        if (downSize > 0)
            button(m_hDown, "ListCtrl_Button_HScroll_Down", 1003, 183,
                SkinRect { track.right, track.top, m_view.right, track.bottom });
    }
}

// A positive delta goes towards the start, a negative one towards the end, as with the wheel.
// Returns false when there is no visible bar or the end in that direction is already reached, so
// the caller can tell that nothing was scrolled.
bool CxSkinListCtrl::ScrollBy(int delta, int axis, bool redraw)
{
    if (axis != 0 && axis != 1)
        return false;
    CxSkinSlider *slider = axis == 0 ? m_hSlider : m_vSlider;
    if (!slider->IsCreated() || !slider->IsVisible())
        return false;
    const int maximum = slider->GetMaximum();
    int &p = axis == 0 ? m_scrollX : m_scrollY;
    int next = p;
    if (delta < 0) {
        if (p >= maximum)
            return false;
        // The step is cut at the end of the range: from 200 with delta -40 and maximum 217 the
        // result is 217, not 240.
        next = std::min(p - delta, maximum);
    } else {
        if (p < 1)
            return false;
        next = std::max(p - delta, 0);
    }
    if (next == p)
        return true;
    // Stored before the slider moves: should the slider report the move back, SetScrollPosition
    // finds the same value and stops there.
    p = next;
    slider->SetPos(float(axis == 0 ? next : maximum - next), false);
    (axis == 0 ? m_scrolledX : m_scrolledY) = 1;
    if (redraw)
        scrollRedraw();
    return true;
}

// Takes the value as the slider gives it, without limiting it, and does not move the slider. Code
// that scrolls on its own should use ScrollBy, which does both.
void CxSkinListCtrl::SetScrollPosition(int value, int axis)
{
    int &p = axis == 0 ? m_scrollX : m_scrollY;
    if (value == p)
        return;
    (axis == 0 ? m_scrolledX : m_scrolledY) = 1;
    p = value;
    scrollRedraw();
}

int CxSkinListCtrl::OnSliderPosChanged(const QString &name, float value, int)
{
    if (!IsVisible())
        return 1;
    if (name == kHScroll)
        SetScrollPosition(int(value), 0);
    else if (name == kVScroll)
        SetScrollPosition(int(float(m_vSlider->GetMaximum()) - value), 1);
    // Names that belong to neither slider fall through and change nothing.
    return 1;
}

int CxSkinListCtrl::OnClick(const QString &name)
{
    if (name == QLatin1String("ListCtrl_Button_VScroll_Up"))
        ScrollBy(m_scrollStep, 1, true);
    else if (name == QLatin1String("ListCtrl_Button_VScroll_Down"))
        ScrollBy(-m_scrollStep, 1, true);
    else if (name == QLatin1String("ListCtrl_Button_HScroll_Up"))
        ScrollBy(m_scrollStep, 0, true);
    else if (name == QLatin1String("ListCtrl_Button_HScroll_Down"))
        ScrollBy(-m_scrollStep, 0, true);
    return 1;
}

// Rebuilds the layouts from the source in content coordinates, so scrolling does not need a new
// layout. The remembered hover is dropped because its indexes may now mean other items.
void CxSkinListCtrl::Relayout(int, int)
{
    m_layouts.clear();
    m_hoverItem = -1;
    m_hoverColumn = -1;
    const int count = m_source ? m_source->GetItemCount(m_context) : 0;
    // A grouped row is as tall as a group title, two row heights. firstVisibleLayout depends on
    // the two being equal.
    const int rowH = m_rowHeight * (m_grouping ? 2 : 1);
    QString previous;
    // Makes the first item open a group even if its name equals the starting value of previous.
    bool first = true;
    if (m_viewMode == 0) {
        int width = 0;
        for (int c = 0; c < m_columnCount; ++c)
            width += m_columns[size_t(c)].visible ? m_columns[size_t(c)].width : 0;
        m_contentWidth = width;
        // The first row height is left for the header. With a row height of 20 and two grouped
        // items of one group, the title covers 20 to 60 and the rows 60 to 100 and 100 to 140.
        int y = m_rowHeight;
        for (int i = 0; i < count; ++i) {
            if (m_grouping) {
                QString group;
                m_source->GetGroupName(&group, m_context, i);
                // Compares with the preceding item only, so the source has to deliver a group's
                // items together: the groups A, A, B, A would give three titles.
                if (first || group != previous) {
                    // A title gets its text but no item index. HitTest and insertionAt pass over
                    // entries with a negative index, so titles can be neither selected nor dropped
                    // on.
                    SkinListCtrlLayout title;
                    title.text = group;
                    title.rect = SkinRect { 0, y, width, y + 2 * m_rowHeight };
                    m_layouts.push_back(title);
                    y += 2 * m_rowHeight;
                }
                previous = group;
                first = false;
            }
            SkinListCtrlLayout row;
            row.index = i;
            row.rect = SkinRect { 0, y, width, y + rowH };
            int x = 0;
            for (int c = 0; c < m_columnCount; ++c) {
                const Column &column = m_columns[size_t(c)];
                if (!column.visible) {
                    // An empty cell keeps the place, so that a cell's position in the vector
                    // remains its column number.
                    row.cells.push_back(SkinRect { x, y, x, y });
                    continue;
                }
                int alignment = 0;
                CDrawImage *image
                    = m_source->GetItemImage(m_context, m_viewMode, i, c, 0, &alignment);
                const int limit = rowH;
                // Width and height are limited separately to the row height, so a large picture is
                // fitted into a square.
                const int iw = image ? std::min(image->GetWidth(), limit) : 0;
                const int ih = image ? std::min(image->GetHeight(), limit) : 0;
                // Alignment 0 is left, 1 centred, 2 right. For a column 100 wide at x = 50 and a
                // picture 16 wide, left becomes 50, 92 or 134.
                int left = x;
                if (alignment == 1)
                    left = x + (column.width - iw) / 2;
                else if (alignment == 2)
                    left = x + column.width - iw;
                const int top = y + (rowH - ih) / 2;
                row.cells.push_back(SkinRect { left, top, left + iw, top + ih });
                x += column.width;
            }
            m_layouts.push_back(std::move(row));
            y += rowH;
        }
        m_contentHeight = y;
    } else {
        const int available = std::max(m_designWidth, m_minLayoutWidth);
        int x = 0;
        int y = 0;
        int widest = 0;
        int bottom = 0;
        for (int i = 0; i < count; ++i) {
            if (m_grouping) {
                QString group;
                m_source->GetGroupName(&group, m_context, i);
                if (first || group != previous) {
                    // A new group starts on a fresh line, below the tallest extent so far, even if
                    // the last line still has room.
                    if (x > 0) {
                        x = 0;
                        y = bottom;
                    }
                    SkinListCtrlLayout title;
                    title.text = group;
                    title.rect = SkinRect { 0, y, available, y + 2 * m_rowHeight };
                    m_layouts.push_back(title);
                    y += 2 * m_rowHeight;
                    // Moved along with y, or the next line break could go back above the title.
                    bottom = y;
                }
                previous = group;
                first = false;
            }
            // The test for x > 0 lets a tile wider than the space still be placed, one to a line.
            // With 200 available and tiles 90 wide, two fit; the third would end at 270 and wraps.
            if (x > 0 && x + m_tileWidth > available) {
                x = 0;
                y = bottom;
            }
            SkinListCtrlLayout tile;
            tile.index = i;
            tile.rect = SkinRect { x, y, x + m_tileWidth, y + m_tileHeight };
            m_layouts.push_back(tile);
            x += m_tileWidth;
            widest = std::max(widest, x);
            bottom = std::max(bottom, y + m_tileHeight);
        }
        m_contentWidth = widest;
        m_contentHeight = bottom;
    }
    m_relayout = 0;
    m_contentDirty = 1;
    // Comes last, since it reads the content size set above. The scroll position is kept as far as
    // the new range permits.
    UpdateScrollBars(false, false);
}

// Lets the loops skip rows above the view. Header aside, entries are equally tall, so a division
// finds the place, and one entry less makes up for the header. Scroll 100 with rows of 20 gives 4,
// the row just hidden under the header. Tiles are searched from the start.
int CxSkinListCtrl::firstVisibleLayout() const
{
    if (m_viewMode != 0 || m_rowHeight <= 0)
        return 0;
    const int rowH = m_rowHeight * (m_grouping ? 2 : 1);
    return std::max(m_scrollY / rowH - 1, 0);
}

// The index counts layouts, including group titles, and is not an item number; the item number is
// in the copied layout's index. With relative set, the copy is moved to view coordinates while the
// stored one stays as it is.
bool CxSkinListCtrl::GetItemLayout(int index, bool relative, SkinListCtrlLayout *out) const
{
    if (index < 0 || index >= int(m_layouts.size()) || !out)
        return false;
    *out = m_layouts[size_t(index)];
    if (relative) {
        out->rect = RectOffset(out->rect, -m_scrollX, -m_scrollY);
        for (size_t c = 0; c < out->cells.size() && int(c) < m_columnCount; ++c)
            out->cells[c] = RectOffset(out->cells[c], -m_scrollX, -m_scrollY);
    }
    return true;
}

// Gives the first shown or hidden column within the count that has this state, or -1.
int CxSkinListCtrl::FindColumnByState(int state) const
{
    for (int c = 0; c < m_columnCount; ++c)
        if (m_columns[size_t(c)].state == state)
            return c;
    return -1;
}

// Finds what lies at a view point. The header gives a column with item -1, a row gives an item and
// perhaps a column, a tile just an item; inCell means the point is on the cell's picture. rect may
// be null and is left alone on a miss.
void CxSkinListCtrl::HitTest(int x, int y, SkinRect *rect, int *item, int *column, bool *inCell)
{
    // The mouse may come before the first paint laid the items out.
    if (m_source && m_relayout)
        Relayout(m_scrollX, m_scrollY);
    *item = -1;
    *column = -1;
    *inCell = false;
    if (m_viewMode == 0 && y >= 0 && y < m_rowHeight) {
        // The header moves sideways with the content but not up or down, so only the horizontal
        // scroll is subtracted.
        int left = -m_scrollX;
        for (int c = 0; c < m_columnCount; ++c) {
            const Column &col = m_columns[size_t(c)];
            if (!col.visible)
                continue;
            const SkinRect cell { left, 0, left + col.width, m_rowHeight };
            if (RectContains(cell, x, y)) {
                *column = c;
                if (rect)
                    *rect = cell;
                return;
            }
            left += col.width;
        }
    }
    for (int i = firstVisibleLayout(); i < int(m_layouts.size()); ++i) {
        SkinListCtrlLayout layout;
        GetItemLayout(i, true, &layout);
        if (layout.index < 0)
            continue;
        SkinRect r = layout.rect;
        // Rows narrower than the view are stretched to its edge, so a click to the right of the
        // last column still hits the row.
        if (m_viewMode == 0 && m_contentWidth < m_view.Width())
            r.right = r.left + m_view.Width();
        r = RectIntersection(r, m_view);
        if (r.top >= m_view.bottom)
            break;
        if (!RectContains(r, x, y))
            continue;
        *item = layout.index;
        if (rect)
            *rect = r;
        if (m_viewMode != 0)
            return;
        int left = -m_scrollX;
        for (int c = 0; c < m_columnCount; ++c) {
            const Column &col = m_columns[size_t(c)];
            if (!col.visible)
                continue;
            if (x > left && x < left + col.width) {
                *column = c;
                *inCell
                    = c < int(layout.cells.size()) && RectContains(layout.cells[size_t(c)], x, y);
                break;
            }
            left += col.width;
        }
        return;
    }
}

// Hover changes leave the header as it was, so in row mode only the part below it is repainted.
void CxSkinListCtrl::invalidateHover()
{
    m_contentDirty = 1;
    SkinRect below = m_view;
    if (m_viewMode == 0)
        below.top = std::max(below.top, m_rowHeight);
    InvalidateRect(below, false, false);
}

// Sorts a copy: the order of m_selection itself matters, as its last entry is the anchor for a
// range.
std::vector<int> CxSkinListCtrl::sortedSelection() const
{
    std::vector<int> sorted = m_selection;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// A negative item leaves the selection empty, which is how a click on free space clears it.
void CxSkinListCtrl::selectAlone(int item)
{
    m_contentDirty = 1;
    m_selection.clear();
    if (item >= 0)
        m_selection.push_back(item);
}

// Modifier 0, set by Ctrl, toggles the item; 1, set by Shift, selects a range; otherwise the item
// is selected alone, unless it already belongs to the selection.
void CxSkinListCtrl::selectOnPress(int item, bool)
{
    m_contentDirty = 1;
    const auto found = std::find(m_selection.begin(), m_selection.end(), item);
    if (m_modifier == 0) {
        if (found == m_selection.end())
            m_selection.push_back(item);
        else
            m_selection.erase(found);
    } else if (m_modifier == 1) {
        if (m_selection.empty()) {
            m_selection.push_back(item);
        } else {
            // The anchor goes back in last, so a further Shift press measures from the same row.
            // Anchor 5 and item 2 give 4, 3, 2, 5; pressing the anchor itself gives just the
            // anchor.
            const int anchor = m_selection.back();
            m_selection.clear();
            const int step = item >= anchor ? 1 : -1;
            for (int i = anchor + step; i != item + step; i += step)
                m_selection.push_back(i);
            m_selection.push_back(anchor);
        }
    } else if (found == m_selection.end()) {
        selectAlone(item);
    } else {
        // Moved to the end, the others stay: a multiple selection can be dragged.
        m_selection.erase(found);
        m_selection.push_back(item);
    }
}

void CxSkinListCtrl::OnLButtonDown(UINT flags, int x, int y)
{
    m_mouseActivity = 1;
    if (inView(x, y)) {
        // Armed by OnMouseMove when the mouse stands at a column edge. From here on, moves change
        // the width, and the header is not shown as pressed.
        if (m_resizeArmed) {
            m_resizing = 1;
            m_resizeX = x;
        }
        SkinRect rect;
        int item = -1;
        int column = -1;
        bool inCell = false;
        HitTest(x, y, &rect, &item, &column, &inCell);
        if (item < 0 && column >= 0 && !m_resizing) {
            m_columns[size_t(column)].state = 1;
            Redraw(false);
        } else if (item >= 0) {
            // The start point is what OnMouseMove measures the drag distance from.
            m_pressX = x;
            m_pressY = y;
            m_pressedOnItem = 1;
            if (inCell)
                m_clickedColumn = column;
            selectOnPress(item, inCell);
            invalidateHover();
        }
    } else {
        m_pressX = x;
        m_pressY = y;
        // A press outside the items, in a list of fewer than 100, switches the cache on. The next
        // move inside the view or the mouse leaving switches it off again.
        if (m_source && m_source->GetItemCount(m_context) < 100) {
            m_cacheOn = 1;
            m_cacheDirty = 1;
        }
    }
    CxSkinCtrl::OnLButtonDown(flags, x, y);
}

void CxSkinListCtrl::OnLButtonUp(UINT flags, int x, int y)
{
    // Done before the other tests, so the header comes up again wherever the button is released.
    const int pressed = FindColumnByState(1);
    if (pressed >= 0) {
        m_columns[size_t(pressed)].state = 0;
        Redraw(false);
    }
    if (!m_resizing && inView(x, y)) {
        SkinRect rect;
        int item = -1;
        int column = -1;
        bool inCell = false;
        HitTest(x, y, &rect, &item, &column, &inCell);
        if (m_dragging) {
            // Read before the marker is hidden below, as a drop outside a shown marker must not
            // move items.
            const bool markerShown = m_marker && m_marker->IsVisible();
            if (m_marker) {
                m_marker->SetVisible(false, false);
                if (m_source)
                    m_source->OnDragEnd();
            }
            if (!m_droppedFiles.empty()) {
                if (m_listener)
                    m_listener->OnFilesDropped(m_droppedFiles, m_insertion);
            } else if (markerShown && m_listener) {
                // Sorted, so the listener gets the rows in list order whatever order they were
                // selected in. The insertion index counts the rows as they stand before the move.
                m_listener->OnItemsMoved(sortedSelection(), m_insertion);
            }
        } else if (m_grouping && !m_droppedFiles.empty()) {
            if (m_listener)
                m_listener->OnFilesDropped(m_droppedFiles, m_insertion);
        } else if (item >= 0) {
            // The press kept a multiple selection in case a drag followed. No drag came, so it now
            // shrinks to the clicked row; with Ctrl or Shift it stays, unless the picture in a
            // cell was hit.
            if (inCell || m_modifier == 2) {
                selectAlone(item);
                invalidateHover();
            }
            if (m_listener)
                m_listener->OnItemClick(m_selection, item, column, inCell);
        }
    }
    // Reset on every path, so that the next press starts fresh.
    ShowHoverCursor(false);
    restoreDragCursor();
    m_droppedFiles.clear();
    m_pressedOnItem = 0;
    m_dragging = 0;
    m_resizing = 0;
    CxSkinCtrl::OnLButtonUp(flags, x, y);
}

// Called for both press and release; the second call finds the item already selected and changes
// nothing. Free space gives -1, which clears the selection. The output pointers may be null.
int CxSkinListCtrl::rightClickTarget(int x, int y, int *column, bool *inCell)
{
    SkinRect rect;
    int item = -1;
    int hitColumn = -1;
    bool hitInCell = false;
    HitTest(x, y, &rect, &item, &hitColumn, &hitInCell);
    // A right click on an unselected row makes it the selection; on a selected one it keeps it.
    if (std::find(m_selection.begin(), m_selection.end(), item) == m_selection.end())
        selectAlone(item);
    if (column)
        *column = hitColumn;
    if (inCell)
        *inCell = hitInCell;
    return item;
}

void CxSkinListCtrl::OnRButtonDown(UINT flags, int x, int y)
{
    if (inView(x, y)) {
        rightClickTarget(x, y, nullptr, nullptr);
        invalidateHover();
    }
    CxSkinCtrl::OnRButtonDown(flags, x, y);
}

void CxSkinListCtrl::OnRButtonUp(UINT flags, int x, int y)
{
    if (inView(x, y)) {
        int column = -1;
        bool inCell = false;
        const int item = rightClickTarget(x, y, &column, &inCell);
        if (m_listener)
            m_listener->OnItemRightClick(sortedSelection(), item, column, inCell);
    }
    m_dragging = 0;
    CxSkinCtrl::OnRButtonUp(flags, x, y);
}

void CxSkinListCtrl::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (inView(x, y)) {
        const int pressed = FindColumnByState(1);
        if (pressed >= 0)
            m_columns[size_t(pressed)].state = 0;
        SkinRect rect;
        int item = -1;
        int column = -1;
        bool inCell = false;
        HitTest(x, y, &rect, &item, &column, &inCell);
        // On free space the item is -1: the selection is cleared and the listener is still told.
        selectAlone(item);
        if (m_listener)
            m_listener->OnItemDoubleClick(m_selection, item, column, inCell);
    }
    CxSkinCtrl::OnLButtonDblClk(flags, x, y);
}

// Handles one situation after another and returns early: outside the view, cache in use, column
// resizing, a press being held, then plain hovering. The order matters, since a resize or drag
// must not change the hover state.
void CxSkinListCtrl::OnMouseMove(UINT flags, int x, int y)
{
    m_mouseActivity = 1;
    m_mouseInside = 1;
    if (!inView(x, y)) {
        if (m_dragging && m_marker)
            m_marker->SetVisible(false, false);
        if (m_dragging)
            showDragCursor(false);
        if (m_dragging && m_source)
            m_source->OnDragOver();
        CxSkinCtrl::OnMouseMove(flags, x, y);
        return;
    }
    if (m_dragging && m_marker)
        m_marker->SetVisible(true, false);
    // The first move back in the view is used up to leave the cache; forgetting the hover item
    // makes the next move set it anew.
    if (m_cacheOn) {
        m_cacheOn = 0;
        m_hoverItem = -1;
        m_contentDirty = 1;
        return;
    }
    if (m_resizing && m_resizeColumn >= 0) {
        Column &column = m_columns[size_t(m_resizeColumn)];
        // Adds the distance since the previous move, so m_resizeX has to advance with the mouse.
        // From 200 to 230, a width of 100 becomes 130, and it does not go below the minimum.
        column.width = std::max(column.width + x - m_resizeX, m_minColumnWidth);
        m_resizeX = x;
        m_widthsChanged = 1;
        m_relayout = 1;
        Redraw(false);
        return;
    }
    if ((flags & MK_LBUTTON) && m_pressedOnItem) {
        const bool canDrag = !m_grouping && m_dragEnabled;
        // A drag starts after more than 2 pixels of vertical movement, so a slightly shaky click
        // remains a click. Grouped lists do not start one.
        if (!m_dragging && canDrag && std::abs(y - m_pressY) > 2)
            m_dragging = 1;
        if (m_dragging)
            updateInsertMarker();
        // Before the threshold is reached the cursor stays as it is, unless dragging is ruled out;
        // then the refusing cursor appears at once.
        if (m_dragging || !canDrag)
            showDragCursor(m_dragging != 0);
        return;
    }
    if (m_viewMode == 0 && y < m_rowHeight) {
        int right = -m_scrollX;
        int armed = -1;
        for (int c = 0; c < m_columnCount; ++c) {
            if (!m_columns[size_t(c)].visible)
                continue;
            right += m_columns[size_t(c)].width;
            // Within 2 pixels of a right edge counts as on it. With visible columns of 100 and 80
            // and no scroll, x from 98 to 102 arms the first one. The next press turns this into a
            // resize.
            if (std::abs(x - right) <= 2) {
                armed = c;
                break;
            }
        }
        m_resizeArmed = armed >= 0 ? 1 : 0;
        m_resizeColumn = armed;
        if (armed >= 0)
            KxWin::SetCursor(KxWin::LoadCursor(true, IDC_SIZEWE));
    } else {
        m_resizeArmed = 0;
    }
    SkinRect rect;
    int item = -1;
    int column = -1;
    bool inCell = false;
    HitTest(x, y, &rect, &item, &column, &inCell);
    if (item < 0 && column >= 0) {
        if (m_hoverHeader != column) {
            // Only the hover state is taken back; a column that is pressed keeps its look until
            // the release.
            if (m_hoverHeader >= 0 && m_columns[size_t(m_hoverHeader)].state == 2)
                m_columns[size_t(m_hoverHeader)].state = 0;
            if (m_columns[size_t(column)].state == 0)
                m_columns[size_t(column)].state = 2;
            m_hoverHeader = column;
            Redraw(false);
        }
    } else if (item >= 0 && (item != m_hoverItem || column != m_hoverColumn)) {
        m_hoverItem = item;
        m_hoverColumn = column;
        invalidateHover();
    } else if (item < 0) {
        if (m_hoverHeader >= 0 && m_columns[size_t(m_hoverHeader)].state == 2) {
            m_columns[size_t(m_hoverHeader)].state = 0;
            Redraw(false);
        }
        m_hoverHeader = -1;
        m_hoverColumn = -1;
    }
    CxSkinCtrl::OnMouseMove(flags, x, y);
}

void CxSkinListCtrl::showDragCursor(bool allowed)
{
    // Falls back to a system cursor when the list has none of its own. The flag set below tells
    // restoreDragCursor that there is something to undo.
    HCURSOR cursor = allowed ? m_dragCursor : m_noDropCursor;
    if (!cursor)
        cursor = KxWin::LoadCursor(true, allowed ? IDC_ARROW : IDC_NO);
    KxWin::SetCursor(cursor);
    m_dragCursorShown = true;
}

void CxSkinListCtrl::restoreDragCursor()
{
    // Without a drag cursor shown, a release must not replace another cursor, such as the one for
    // resizing.
    if (!m_dragCursorShown)
        return;
    m_dragCursorShown = false;
    KxWin::SetCursor(KxWin::LoadCursor(true, IDC_ARROW));
}

// Returns false, changing nothing, for an empty file list or a point outside the view. Otherwise
// it reports the files at once and clears the press and drag state, so a later button release does
// not report them again.
bool CxSkinListCtrl::OnDropFiles(const std::vector<QString> &files, int x, int y)
{
    if (files.empty() || !inView(x, y))
        return false;
    int boundary = 0;
    const int insertion = insertionAt(QPoint(x, y), &boundary);
    // An empty list has no insertion point, so the files go to index 0.
    m_insertion = insertion >= 0 ? insertion : 0;
    m_droppedFiles = files;
    if (m_marker && m_marker->IsVisible()) {
        m_marker->SetVisible(false, false);
        if (m_source)
            m_source->OnDragEnd();
    }
    if (m_listener)
        m_listener->OnFilesDropped(m_droppedFiles, m_insertion);
    restoreDragCursor();
    m_droppedFiles.clear();
    m_pressedOnItem = 0;
    m_dragging = 0;
    return true;
}

// Finds the item index before which something would be inserted, judged by y alone, and the y of
// that boundary. For a row from 40 to 60, y = 45 gives its index and 40, while y = 55 gives the
// next index and 60. Without items it returns -1.
int CxSkinListCtrl::insertionAt(QPoint at, int *boundaryOut)
{
    if (m_source && m_relayout)
        Relayout(m_scrollX, m_scrollY);
    int insertion = -1;
    int boundary = 0;
    int last = -1;
    for (int i = firstVisibleLayout(); i < int(m_layouts.size()); ++i) {
        SkinListCtrlLayout layout;
        GetItemLayout(i, true, &layout);
        if (layout.index < 0)
            continue;
        last = i;
        if (at.y() >= layout.rect.top && at.y() < layout.rect.bottom) {
            const bool upper = at.y() < (layout.rect.top + layout.rect.bottom) / 2;
            insertion = upper ? layout.index : layout.index + 1;
            boundary = upper ? layout.rect.top : layout.rect.bottom;
            break;
        }
    }
    // A y that met no item counts as after the last one.
    if (insertion < 0 && last >= 0) {
        SkinListCtrlLayout layout;
        GetItemLayout(last, true, &layout);
        insertion = layout.index + 1;
        boundary = layout.rect.bottom;
    }
    *boundaryOut = boundary;
    return insertion;
}

// Asks for the cursor position instead of taking one, because the wheel handler calls this as
// well, when rows move under a mouse at rest.
void CxSkinListCtrl::updateInsertMarker()
{
    QPoint at = KxWin::GetCursorPos();
    QPoint origin;
    // The origin of the client area in screen coordinates; subtracting it turns the cursor
    // position into a client position.
    ClientToScreen(&origin);
    at -= origin;
    int boundary = 0;
    const int insertion = insertionAt(at, &boundary);
    if (insertion < 0)
        return;
    m_insertion = insertion;
    ShowInsertMarker(m_view.left, boundary);
    if (m_source && m_source->OnDragOver())
        SetCapture();
}

// Creates the 2 pixel high marker on first use and afterwards moves it. A call with the same place
// ends without a repaint, which matters as it runs on each drag move.
void CxSkinListCtrl::ShowInsertMarker(int x, int y)
{
    if (!m_marker) {
        m_marker = new CxSkinStatic2();
        m_marker->SetParentObject(this);
        m_marker->SetLeft(x);
        m_marker->SetTop(y);
        m_marker->SetWidth(m_view.Width());
        m_marker->SetHeight(2);
        m_marker->SetBackground(0xFF000000);
        m_marker->CreateObject();
        Redraw(false);
        return;
    }
    const SkinRect r = m_marker->GetRect();
    if (r.left == x && r.top == y)
        return;
    m_marker->CxSkinCtrl::MoveWindow(SkinRect { x, y, x + m_view.Width(), y + 2 }, false);
    Redraw(false);
}

int CxSkinListCtrl::OnMouseLeave(int x, int y)
{
    ShowHoverCursor(false);
    m_mouseInside = 0;
    const int hovered = FindColumnByState(2);
    if (hovered >= 0)
        m_columns[size_t(hovered)].state = 0;
    m_hoverHeader = -1;
    m_hoverItem = -1;
    m_hoverColumn = -1;
    // Ends a resize, but a drag is kept, so the marker can come back when the mouse returns.
    m_resizing = 0;
    m_cacheOn = 0;
    invalidateHover();
    return CxSkinCtrl::OnMouseLeave(x, y);
}

bool CxSkinListCtrl::OnMouseWheel(UINT flags, short delta, int x, int y)
{
    bool taken = false;
    if (m_mouseInside) {
        // A wheel notch of 120 becomes 40 pixels, with the sign ScrollBy expects.
        taken = ScrollBy(short(delta / 3), 1, true);
        if (m_dragging)
            updateInsertMarker();
    }
    // The base is called first in the expression, so it gets the message even when the list has
    // already scrolled.
    return CxSkinCtrl::OnMouseWheel(flags, delta, x, y) || taken;
}

void CxSkinListCtrl::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_SHIFT)
        m_modifier = 1;
    else if (key == VK_CONTROL)
        m_modifier = 0;
}

void CxSkinListCtrl::OnKillFocus()
{
    // A key released while another window has the focus is not reported here, so the modifier goes
    // back to none now.
    m_modifier = 2;
    CxSkinCtrl::OnKillFocus();
}
