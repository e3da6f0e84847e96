/*
 * Keeps, draws and scrolls a column of text rows with optional icons and reports the picked one.
 * UpdateLayout derives the row area, row width and scroll limit, and makes the slider and buttons
 * when the rows first overflow. Wheel, keys, buttons and slider all change m_scroll, the pixels of
 * content above the view, and placeRows turns it into row places for painting and hit tests. In
 * mode 1 the highlight is the hover and a row is picked on release; otherwise it is the selection,
 * picked on press. Rows copy fonts, colours and backgrounds when added, so those are set first.
 */
#include "updater/skin/CxSkinListBox.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawPen.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinRepeatButton.h"
#include "updater/skin/CxSkinSlider.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinListBackground.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>

namespace {

// Stored in front of a child row's text. SetItemText and SetItemParentIndex put it there; GetText
// takes it off again in mode 1.
const QString kIndent = QStringLiteral("   ");

} // namespace

CxSkinListBox::CxSkinListBox(int mode)
    : m_topButton(new CxSkinRepeatButton())
    , m_bottomButton(new CxSkinRepeatButton())
    , m_slider(new CxSkinSlider())
    , m_mode(mode)
{
    // Only the family is set here. The fonts themselves wait for the first AddString, so the owner
    // can still change family, size and style.
    for (Style &style : m_styles)
        style.family = DefaultFontFamily();
    m_styles[1].colour = 0xFF87CEFA;
}

CxSkinListBox::~CxSkinListBox()
{
    for (CxSkinCtrl *owned : { static_cast<CxSkinCtrl *>(m_slider),
             static_cast<CxSkinCtrl *>(m_topButton), static_cast<CxSkinCtrl *>(m_bottomButton) }) {
        // Each part drops its own children while it is still a whole object; only then is it
        // deleted.
        owned->DestroyChildren();
        delete owned;
    }
    m_rows.clear();
    ReleaseSkinImage(m_scrollBackground, false);
    ReleaseSkinImage(m_background, false);
}

void CxSkinListBox::DestroyChildren()
{
    // The slider and the buttons are the list's own: its destructor deletes them.
    for (CLayerWnd *owned : { static_cast<CLayerWnd *>(m_slider),
             static_cast<CLayerWnd *>(m_topButton), static_cast<CLayerWnd *>(m_bottomButton) })
        RemoveChild(owned);
    // Runs last, so the teardown no longer finds the three parts among the children and the
    // destructor can still delete them.
    CxSkinCtrl::DestroyChildren();
}

// Each row is a separate heap object, so the pointer stays good while other rows are added or
// removed, and ends with its own row or ResetContent.
const SkinListItem *CxSkinListBox::GetRow(int index) const
{
    return validIndex(index) ? m_rows[size_t(index)].get() : nullptr;
}

// Any index without a row clears the selection. The listener is not told and nothing is repainted
// here; both are left to the caller.
int CxSkinListBox::SetCurSel(int index, bool)
{
    const int result = validIndex(index) ? index : -1;
    m_selection = result;
    m_current = result;
    return result;
}

void CxSkinListBox::ResetContent()
{
    m_rows.clear();
    m_selection = -1;
    m_scroll = 0;
    m_hover = -1;
    // Comes after the selection and scroll are cleared, because the layout scrolls to keep a
    // selected row in view.
    UpdateLayout();
}

// Makes a font only where there is none yet and shares it with every row added later, so rows do
// not each hold a font of their own.
void CxSkinListBox::ensureFonts()
{
    for (Style &style : m_styles) {
        if (!style.font)
            style.font = std::make_shared<CDrawFont>(
                style.family, double(style.size), style.style, Draw::Unit(m_fontUnit));
    }
}

int CxSkinListBox::AddString(const QString &text)
{
    auto row = std::make_unique<SkinListItem>();
    row->text = text;
    // The row takes a copy of the present look. A colour or background set on the list afterwards
    // reaches only rows added after it.
    for (size_t i = 0; i < 2; ++i) {
        row->styles[i].background = m_styles[i].background;
        row->styles[i].textColour = m_styles[i].textColour;
        row->styles[i].textColourSet = true;
    }
    row->styles[1].colour = m_styles[1].colour;
    ensureFonts();
    row->fonts = { m_styles[0].font, m_styles[1].font };
    // The height in this box counts as the row's real height in every sum, while its place is
    // worked out again by placeRows.
    row->rect = SkinRect { 0, 0, m_rowWidth, m_rowHeight };
    m_rows.push_back(std::move(row));
    // The new row may be the one that overflows the area, and then the layout brings in the scroll
    // column and narrows the rows.
    UpdateLayout();
    return int(m_rows.size()) - 1;
}

int CxSkinListBox::DeleteString(int index)
{
    if (!validIndex(index))
        return -1;
    m_rows.erase(m_rows.begin() + index);
    // The selection stays on the same row, not the same number: with row 5 selected, deleting row
    // 2 makes it 4, and deleting row 5 leaves none.
    if (index == m_selection)
        m_selection = -1;
    else if (index < m_selection)
        --m_selection;
    // Unlike the selection, the hover keeps its number and is dropped only when no row has that
    // number any more.
    if (m_hover >= int(m_rows.size()))
        m_hover = -1;
    UpdateLayout();
    return int(m_rows.size());
}

// Two names change how a row behaves. "Static" makes it a row that cannot be hit or reached by
// keys; "Separator" does the same and also draws it as a rule or picture.
int CxSkinListBox::SetItemName(int index, const QString &name)
{
    if (!validIndex(index))
        return -1;
    SkinListItem &row = *m_rows[size_t(index)];
    row.name = name;
    if (name == QLatin1String("Static")) {
        row.disabled = true;
    } else if (name == QLatin1String("Separator")) {
        row.disabled = true;
        row.separator = true;
        CDrawImage *icon = row.styles[0].icon;
        // A separator is as high as its normal icon, or 6 pixels without one. The total height
        // changes with it, hence the new layout. An icon that comes later is handled by
        // SetItemIcon, so either order works.
        const int height = icon ? icon->GetHeight() : 6;
        row.rect.bottom = row.rect.top + height;
        UpdateLayout();
    }
    return index;
}

QString CxSkinListBox::GetItemName(int index)
{
    return validIndex(index) ? m_rows[size_t(index)]->name : QString();
}

int CxSkinListBox::GetItemData(int index)
{
    return validIndex(index) ? m_rows[size_t(index)]->data : -1;
}

int CxSkinListBox::SetItemData(int index, int value)
{
    if (!validIndex(index))
        return -1;
    m_rows[size_t(index)]->data = value;
    return index;
}

void CxSkinListBox::GetText(int index, QString &text)
{
    if (!validIndex(index)) {
        text.clear();
        return;
    }
    const SkinListItem &row = *m_rows[size_t(index)];
    text = row.text;
    if (m_mode == 1 && row.parentIndex >= 0)
        TrimLeadingBlanks(text);
}

int CxSkinListBox::SetItemText(int index, const QString &text)
{
    if (!validIndex(index))
        return -1;
    SkinListItem &row = *m_rows[size_t(index)];
    // Callers pass the bare text; a row that has a parent gets its indent back here.
    row.text = row.parentIndex >= 0 ? kIndent + text : text;
    return index;
}

int CxSkinListBox::SetItemParentIndex(int index, int parent)
{
    if (!validIndex(index))
        return -1;
    SkinListItem &row = *m_rows[size_t(index)];
    // The parent index is stored as given and is not checked against the rows; a negative one
    // means no parent and adds no indent.
    row.parentIndex = parent;
    if (parent >= 0)
        row.text = kIndent + row.text;
    return index;
}

int CxSkinListBox::SetItemIcon(int index, const QString &normal, const QString &selected)
{
    if (!validIndex(index))
        return -1;
    SkinListItem &row = *m_rows[size_t(index)];
    row.styles[0].iconPath = normal;
    row.styles[0].icon = normal.isEmpty() ? nullptr : LoadSkinImage(normal, true);
    row.styles[1].iconPath = selected;
    row.styles[1].icon = selected.isEmpty() ? nullptr : LoadSkinImage(selected, true);
    if (row.separator && row.styles[0].icon) {
        row.rect.bottom = row.rect.top + row.styles[0].icon->GetHeight();
        UpdateLayout();
    }
    // The result speaks for the normal icon only: with an empty normal path it is -1 even if the
    // selected icon was loaded.
    return row.styles[0].icon ? index : -1;
}

CDrawImage *CxSkinListBox::GetItemIcon(int index) const
{
    return validIndex(index) ? m_rows[size_t(index)]->styles[0].icon : nullptr;
}

CDrawImage *CxSkinListBox::GetItemSelectedIcon(int index) const
{
    return validIndex(index) ? m_rows[size_t(index)]->styles[1].icon : nullptr;
}

// The selected state's colour comes first when it is set, which AddString does for every row. An
// index without a row gives opaque black.
Draw::Argb CxSkinListBox::GetItemTextColor(int index) const
{
    if (!validIndex(index))
        return 0xFF000000;
    const SkinListItem &row = *m_rows[size_t(index)];
    return row.styles[1].textColourSet ? row.styles[1].textColour : row.styles[0].textColour;
}

void CxSkinListBox::SetBackgroundImage(const QString &path)
{
    CDrawImage *check = LoadListPicture(path, "List background: failed to load %s");
    Q_UNUSED(check);
    m_backgroundPath = path;
    ReleaseSkinImage(m_background, false);
    m_background = LoadListPicture(path, "ListBox background: failed to load %s");
}

void CxSkinListBox::SetItemBackgroundImage(int state, const QString &path)
{
    if (path.isEmpty() || state < 0 || state > 1)
        return;
    Style &style = m_styles[size_t(state)];
    // Rows added earlier hold their own pointer to the former picture, and go on drawing it.
    style.background = nullptr;
    style.background = LoadListPicture(path, "ListBox ItemNormal: failed to load %s");
}

// Only stored here; the row area follows at the next UpdateLayout.
void CxSkinListBox::SetListMargin(int left, int top, int right, int bottom)
{
    m_margin = SkinRect { left, top, right, bottom };
}

// The colour of state 0 also fills the whole list when there is no background picture.
void CxSkinListBox::SetColor(int state, Draw::Argb argb)
{
    if (state >= 0 && state <= 1)
        m_styles[size_t(state)].colour = argb;
}

void CxSkinListBox::SetTextColor(int state, Draw::Argb argb)
{
    if (state >= 0 && state <= 1)
        m_styles[size_t(state)].textColour = argb;
}

// The family also goes to the control's own font setting, whatever the state is. A state other
// than 0 or 1 changes only that one.
void CxSkinListBox::SetFontName(int state, const QString &family)
{
    if (state >= 0 && state <= 1)
        m_styles[size_t(state)].family = family;
    SetFontFamily(family);
}

void CxSkinListBox::SetFontWeight(int state, int style)
{
    if (state >= 0 && state <= 1)
        m_styles[size_t(state)].style = style;
    SetFontStyle(style);
}

void CxSkinListBox::SetFontHeight(int state, int size)
{
    if (state >= 0 && state <= 1)
        m_styles[size_t(state)].size = size;
    SetFontSize(size);
}

void CxSkinListBox::SetScrollBackgroundImage(const QString &path)
{
    // The same picture serves twice: as the slider's bar, and through GetScrollBarWidth as the
    // width of the scroll column from the next layout on.
    m_slider->SetBarImage(path);
    m_scrollBackgroundPath = path;
    ReleaseSkinImage(m_scrollBackground, false);
    m_scrollBackground = LoadListPicture(path, "Scroll background: failed to load %s");
}

void CxSkinListBox::SetScrollThumbImage(const QString &path, int state)
{
    SetListThumbPicture(m_slider, path, state);
}

void CxSkinListBox::SetScrollButtonImage(const QString &path, bool top, int state)
{
    SetListButtonPicture(top ? m_topButton : m_bottomButton, path, state);
}

int CxSkinListBox::GetScrollBarWidth() const
{
    return m_scrollBackground ? m_scrollBackground->GetWidth() : 0;
}

bool CxSkinListBox::IsScrollBarShown() const
{
    return m_slider->IsCreated() && m_slider->IsVisible();
}

// The content offset of a row's top edge. Passing index + 1 gives its bottom edge, and an index
// past the end gives the full height; a negative one gives 0.
int CxSkinListBox::heightsBefore(int index) const
{
    int sum = 0;
    for (int i = 0; i < index && i < int(m_rows.size()); ++i)
        sum += m_rows[size_t(i)]->rect.Height();
    return sum;
}

int CxSkinListBox::totalHeight() const
{
    return heightsBefore(int(m_rows.size()));
}

// Brings everything that depends on the row heights, margins or client box up to date. It has to
// run after any such change, as drawing, hit tests and scrolling use its results.
void CxSkinListBox::UpdateLayout()
{
    const SkinRect client = GetClientRect();
    // Without a client box there is nothing to divide up; CreateObject calls this again once the
    // layer is made.
    if (client.IsEmpty())
        return;
    m_listArea = SkinRect { client.left + m_margin.left, client.top + m_margin.top,
        client.right - m_margin.right, client.bottom - m_margin.bottom };
    // This is also the largest scroll position: rows of 300 pixels in an area of 200 can move up
    // by 100.
    const int overflow = totalHeight() - m_listArea.Height();
    const int column = GetScrollBarWidth();
    if (overflow > 0) {
        const SkinRect columnRect { m_listArea.right - column, m_listArea.top, m_listArea.right,
            m_listArea.bottom };
        m_listArea.right -= column;
        const int topHeight = m_topButton->GetNormalImageSize().height();
        const int bottomHeight = m_bottomButton->GetNormalImageSize().height();
        // One pixel stays free between the slider and each button. In a column from 0 to 200 with
        // buttons 16 high, the slider runs from 17 to 183.
        const SkinRect sliderRect { columnRect.left, columnRect.top + topHeight + 1,
            columnRect.right, columnRect.bottom - bottomHeight - 1 };
        try {
            // The slider is made at the first overflow and afterwards only moved, so later layouts
            // reuse the same layer and listener.
            if (m_slider->IsCreated()) {
                m_slider->MoveWindow(sliderRect, false);
                m_slider->SetMap();
            } else {
                m_slider->SetOrientation(0);
                m_slider->ShowTooltip(false);
                m_slider->SetParentObject(this);
                m_slider->SetLeft(sliderRect.left);
                m_slider->SetTop(sliderRect.top);
                m_slider->SetWidth(sliderRect.Width());
                m_slider->SetHeight(sliderRect.Height());
                m_slider->CreateObject();
                m_slider->SetListener(this);
            }
            m_slider->SetRange(0, overflow);
            m_slider->SetVisible(true, false);
        } catch (const CxSkinControlsException &e) {
            // A slider without its pictures cannot be laid out: the rows scroll by keys only.
            qWarning("list box %s: %s", qPrintable(m_ctrlName), e.what());
            if (m_slider->IsCreated())
                m_slider->SetVisible(false, false);
        }
        // The least scroll that shows the selected row's bottom edge. With rows of 20, row 11
        // selected and an area 200 high it is 240 - 200 = 40. A selected row above the view is not
        // scrolled to.
        const int keep = m_listArea.top + heightsBefore(m_selection + 1) - m_listArea.bottom;
        if (m_selection >= 0 && m_scroll < keep)
            m_scroll = keep;
        // The content may have shrunk since the last layout, so the old position is cut to the new
        // limit.
        m_scroll = std::min(m_scroll, overflow);
        // The slider counts the other way round: its maximum is the top of the list and 0 the end.
        // With an overflow of 100, a scroll of 30 is slider value 70.
        if (IsScrollBarShown())
            m_slider->SetPos(float(overflow - m_scroll), false);
        // Makes a button on first use or moves the present one. The names given here are the ones
        // OnClick compares with.
        const auto place = [this](CxSkinRepeatButton *button, const QString &name, int id,
                               const SkinRect &rect) {
            if (!button->IsCreated()) {
                button->SetName(name);
                button->SetId(id);
                button->SetParentObject(this);
                button->SetLeft(rect.left);
                button->SetTop(rect.top);
                button->SetWidth(rect.Width());
                button->SetHeight(rect.Height());
                button->CreateObject();
                button->SetListener(this);
            } else {
                button->MoveWindow(rect, false);
            }
            button->SetVisible(true, false);
        };
        // A button without a picture has height 0 and is left out; the slider then takes its room.
        if (topHeight > 0)
            place(m_topButton, QStringLiteral("Button_Scroll_Up"), 1000,
                SkinRect { columnRect.left, columnRect.top, columnRect.right,
                    columnRect.top + topHeight });
        if (bottomHeight > 0)
            place(m_bottomButton, QStringLiteral("Button_Scroll_Down"), 1001,
                SkinRect { columnRect.left, columnRect.bottom - bottomHeight, columnRect.right,
                    columnRect.bottom });
    } else {
        if (m_slider->IsCreated())
            m_slider->SetVisible(false, false);
        for (CxSkinRepeatButton *button : { m_topButton, m_bottomButton }) {
            if (button->IsCreated())
                button->SetVisible(false, false);
        }
        // The column stays free even without a scroll bar, so the area's right edge does not jump
        // when rows begin to overflow.
        m_listArea.right -= column;
        m_scroll = 0;
    }
    // Beside a visible scroll bar the rows end 2 pixels short of the area's edge.
    m_rowWidth = m_listArea.Width() - (IsScrollBarShown() ? 2 : 0);
    for (auto &row : m_rows)
        row->rect.right = row->rect.left + m_rowWidth;
}

void CxSkinListBox::ResetForDropDown()
{
    // In mode 1 the hover is what gets highlighted, so the list opens on the entry picked last.
    // With the selection cleared, a release over no usable row reports nothing, since OnSelChanged
    // drops negative indexes.
    m_hover = m_current;
    m_selection = -1;
    UpdateLayout();
}

QSize CxSkinListBox::GetPreferredSize()
{
    // An empty list asks for the height of three rows, so it does not collapse to its margins.
    const int rows = m_rows.empty() ? 3 * m_rowHeight : totalHeight();
    const int height = m_margin.top + m_margin.bottom + rows;
    // The fonts come with the first AddString; until then there is no text to measure and the
    // width is 0.
    if (!m_styles[0].font)
        return QSize(0, height);
    CDrawImage probe(1, 1);
    CDrawGraphics graphics(&probe);
    CDrawStringFormat format(0x1000);
    const QRectF box(0, 0, 65535, 65535);
    int widest = 0;
    for (const auto &row : m_rows) {
        const double normal
            = graphics.MeasureString(row->text, m_styles[0].font.get(), box, &format).width();
        const double selected
            = graphics.MeasureString(row->text, m_styles[1].font.get(), box, &format).width();
        // A row is measured in both fonts, so selecting it does not outgrow the width. The cut to
        // a whole number is made good by adding 1: 80.4 becomes 81.
        widest = std::max(widest, int(std::max(normal, selected)) + 1);
    }
    return QSize(widest + m_margin.left + m_margin.right, height);
}

// Moves by one row height and returns what is left to scroll, which is just the slider value for
// the new place. With range 100 and rows of 20, going down from 90 stops at 100 and returns 0.
int CxSkinListBox::ScrollByItem(bool down)
{
    const int range = totalHeight() - m_listArea.Height();
    const int before = m_scroll;
    if (down)
        m_scroll = std::min(m_scroll + m_rowHeight, range);
    else
        m_scroll = std::max(m_scroll - m_rowHeight, 0);
    // When the rows fit, the range is negative and the downward limit would be too; this brings
    // the position back to 0.
    m_scroll = std::max(m_scroll, 0);
    if (m_scroll != before)
        Redraw(false);
    return range - m_scroll;
}

void CxSkinListBox::followSlider()
{
    if (IsScrollBarShown())
        m_slider->SetPos(float(m_slider->GetMaximum() - m_scroll), true);
}

int CxSkinListBox::OnSelChanged(const QString &, int index)
{
    // Negative indexes stand for no row and never reach the listener or m_current.
    if (index < 0)
        return 0;
    m_current = index;
    if (m_listener)
        m_listener->OnSelChanged(m_ctrlName, index);
    return 1;
}

int CxSkinListBox::OnSliderPosChanged(const QString &, float value, int)
{
    if (!IsVisible())
        return 1;
    // Turns the slider value back into a scroll position, the reverse of what UpdateLayout sets:
    // maximum 100 and value 70 give 30.
    const int position = m_slider->GetMaximum() - int(value);
    // A report that only echoes a move the list made itself finds m_scroll already there and
    // causes no second repaint.
    if (position != m_scroll) {
        m_scroll = position;
        Redraw(false);
    }
    return 1;
}

int CxSkinListBox::OnClick(const QString &name)
{
    if (name == QLatin1String("Button_Scroll_Up") || name == QLatin1String("Button_Scroll_Down")) {
        // m_scroll is changed before the slider is moved, so a report from that move finds nothing
        // left to do.
        const int rest = ScrollByItem(name == QLatin1String("Button_Scroll_Down"));
        if (IsScrollBarShown())
            m_slider->SetPos(float(rest), true);
    }
    return 1;
}

int CxSkinListBox::CreateObject()
{
    if (!Create(GetDesignBox(), m_parent, m_ctrlId))
        return 0;
    // The listener is optional, and is looked up only after the layer has been made.
    if (IHandler *handler = FindHandler(this))
        m_listener = static_cast<IxSkinListBoxListener *>(handler);
    UpdateLayout();
    return 1;
}

void CxSkinListBox::placeRows()
{
    // Rows above the view get places above the area: with top 10, scroll 30 and rows of 20, they
    // start at -20, 0 and 20. Widths and heights are kept, only the places change.
    int y = m_listArea.top - m_scroll;
    for (auto &row : m_rows) {
        const int height = row->rect.Height();
        row->rect
            = SkinRect { m_listArea.left, y, m_listArea.left + row->rect.Width(), y + height };
        y += height;
    }
}

// Finds the usable row under a point, or -1. The area is tested first, so the hidden part of a
// half-scrolled row cannot be hit in the margins.
int CxSkinListBox::rowAt(int x, int y)
{
    if (!RectContains(m_listArea, x, y))
        return -1;
    // The rows stand where the last scroll put them, drawn or not.
    placeRows();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const SkinListItem &row = *m_rows[i];
        if (!row.disabled && row.rect.Height() > 0 && RectContains(row.rect, x, y))
            return int(i);
    }
    return -1;
}

void CxSkinListBox::drawRow(CDrawGraphics *graphics, SkinListItem &row, bool selected)
{
    const size_t state = selected ? 1 : 0;
    const SkinRect &r = row.rect;
    if (CDrawImage *background = row.styles[state].background)
        graphics->DrawImage(background, QRect(r.left, r.top, r.Width(), r.Height()),
            QRect(0, 0, background->GetWidth(), background->GetHeight()));
    if (row.separator) {
        if (CDrawImage *icon = row.styles[0].icon) {
            // Reaches 2 pixels past the row, over the strip left free beside the scroll bar.
            // Without a scroll bar the excess falls outside the area and is not copied to the
            // screen.
            graphics->DrawImage(icon, QRect(r.left, r.top, r.right + 2 - r.left, r.Height()),
                QRect(0, 0, icon->GetWidth(), icon->GetHeight()));
        } else {
            const int mid = (r.top + r.bottom) / 2;
            const CDrawPen pen(row.styles[0].textColour, 1.0);
            graphics->DrawLine(&pen, QPointF(r.left + 2, mid), QPointF(r.right - 2, mid));
        }
        return;
    }
    // A row without a selected icon keeps its normal one when selected.
    CDrawImage *icon = selected && row.styles[1].icon ? row.styles[1].icon : row.styles[0].icon;
    int textX = r.left;
    if (icon) {
        graphics->DrawImage(icon, QPointF(r.left, r.bottom - 3 - icon->GetHeight()));
        textX = r.left + icon->GetWidth() + 1;
    }
    const CDrawFont *font = row.fonts[state].get();
    if (!font || row.text.isEmpty())
        return;
    CDrawStringFormat format(0x1000);
    format.SetAlignment(Draw::AlignNear);
    format.SetLineAlignment(Draw::AlignCenter);
    format.SetTrimming(Draw::StringTrimming(row.trimming));
    const CDrawBrush brush(row.styles[state].textColour);
    const QRectF box(textX, r.top, r.right - textX, r.Height());
    graphics->DrawString(row.text, font, box, &format, &brush);
    // The text is measured again in a box too large to limit it; if that width exceeds the room
    // after the icon, the row is marked as cut short.
    CDrawStringFormat measuring(0x1000);
    const QRectF needed
        = graphics->MeasureString(row.text, font, QRectF(0, 0, 65535, 65535), &measuring);
    row.truncated = box.width() < needed.width();
}

// Paints in two passes through one buffer. The background goes out first; then the rows are drawn
// over it and only the row area is copied, so a half-scrolled row never spills into the margins.
void CxSkinListBox::Draw(CDrawDC *dc, const SkinRect *clip)
{
    const SkinRect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    if (!dc || w <= 0 || h <= 0)
        return;
    CDrawImage buffer(w, h);
    CDrawDC memory(&buffer);
    {
        CDrawGraphics graphics(&memory);
        if (m_background)
            DrawListBackground(&graphics, m_background, w, h, w - m_listArea.right + 15,
                m_bottomHeight, m_background->GetHeight() - m_bottomHeight);
        else {
            const CDrawBrush fill(m_styles[0].colour);
            graphics.FillRectangle(&fill, QRectF(0, 0, w, h));
        }
    }
    if (clip)
        dc->BitBlt(
            clip->left, clip->top, clip->Width(), clip->Height(), &memory, clip->left, clip->top);
    else
        dc->BitBlt(0, 0, w, h, &memory, 0, 0);
    {
        CDrawGraphics graphics(&memory);
        PrepareGraphics(&graphics);
        placeRows();
        for (size_t i = 0; i < m_rows.size(); ++i) {
            SkinListItem &row = *m_rows[i];
            const int height = row.rect.Height();
            const int y = row.rect.top;
            // Lets through rows that are at least partly in view. With the area's top at 10 and a
            // height of 20, a row at -9 still shows one pixel, and one at -10 is skipped.
            if (y > m_listArea.top - height && y < m_listArea.bottom) {
                const bool selected = int(i) == (m_mode == 1 ? m_hover : m_selection);
                row.selected = selected;
                drawRow(&graphics, row, selected);
            }
        }
    }
    dc->BitBlt(m_listArea.left, m_listArea.top, m_listArea.Width(), m_listArea.Height(), &memory,
        m_listArea.left, m_listArea.top);
    CLayerWnd::Draw(dc, clip);
}

void CxSkinListBox::OnLButtonDown(UINT flags, int x, int y)
{
    // Mode 1 picks on release, so a press here changes nothing in the list itself.
    if (m_mode == 1) {
        CxSkinCtrl::OnLButtonDown(flags, x, y);
        return;
    }
    const int before = m_selection;
    const int hit = rowAt(x, y);
    if (hit >= 0)
        m_selection = hit;
    CxSkinCtrl::OnLButtonDown(flags, x, y);
    // Pressing the row that is already selected, or no usable row, neither repaints nor reports.
    if (m_selection != before) {
        Redraw(false);
        OnSelChanged(m_ctrlName, m_selection);
    }
}

void CxSkinListBox::OnLButtonUp(UINT flags, int x, int y)
{
    if (m_mode == 1 && RectContains(m_listArea, x, y)) {
        const int hit = rowAt(x, y);
        if (hit >= 0)
            m_selection = hit;
        // Reported even when the row is the same as before, unlike a press in the other mode.
        OnSelChanged(m_ctrlName, m_selection);
    }
    CxSkinCtrl::OnLButtonUp(flags, x, y);
}

void CxSkinListBox::OnMouseMove(UINT flags, int x, int y)
{
    if (m_mode == 1 && RectContains(m_listArea, x, y)) {
        placeRows();
        const int previous = m_hover;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            SkinListItem &row = *m_rows[i];
            const bool over
                = !row.disabled && row.rect.Height() > 0 && RectContains(row.rect, x, y);
            // The hover only moves to usable rows. Over a disabled row or the space below the last
            // one it stays where it was.
            if (over && m_hover != int(i)) {
                m_hover = int(i);
                InvalidateRect(row.rect, false, false);
            }
        }
        if (previous >= 0 && previous != m_hover) {
            if (validIndex(previous))
                InvalidateRect(m_rows[size_t(previous)]->rect, false, false);
            if (m_listener)
                m_listener->OnHoverChanged(QString(), m_hover);
        }
    }
    CxSkinCtrl::OnMouseMove(flags, x, y);
}

bool CxSkinListBox::OnMouseWheel(UINT flags, short delta, int x, int y)
{
    if (!IsScrollBarShown())
        return CxSkinCtrl::OnMouseWheel(flags, delta, x, y);
    const int maximum = m_slider->GetMaximum();
    const int before = m_scroll;
    // Only the sign of the turn counts: each event moves one row height, however large the delta
    // is.
    if (delta < 0)
        m_scroll = std::min(m_scroll + m_rowHeight, maximum);
    else
        m_scroll = std::max(m_scroll - m_rowHeight, 0);
    if (m_scroll != before) {
        m_slider->SetPos(float(maximum - m_scroll), false);
        Redraw(false);
    }
    return true;
}

void CxSkinListBox::OnKeyDown(UINT key, UINT, UINT)
{
    // The keys move whichever index is highlighted, the hover in mode 1 and the selection
    // otherwise; writing through the reference changes that member directly.
    int &reference = m_mode == 1 ? m_hover : m_selection;
    if (key == VK_UP || key == VK_DOWN) {
        int next = -1;
        if (key == VK_UP) {
            // The start is cut to the row count in case the index is beyond the last row. With no
            // row highlighted the loop does not run, and the key has no effect.
            for (int i = std::min(reference, int(m_rows.size())) - 1; i >= 0; --i) {
                if (!m_rows[size_t(i)]->disabled) {
                    next = i;
                    break;
                }
            }
        } else {
            // From -1 the search starts at row 0, so the first press of Down takes the first
            // usable row. Disabled rows, separators among them, are stepped over.
            for (int i = reference + 1; i < int(m_rows.size()); ++i) {
                if (!m_rows[size_t(i)]->disabled) {
                    next = i;
                    break;
                }
            }
        }
        if (next < 0)
            return;
        reference = next;
        if (key == VK_UP) {
            const int top = heightsBefore(next);
            // Going up, the view moves only when the new row starts above it, and then just far
            // enough to show its top.
            if (top < m_scroll) {
                m_scroll = top;
                followSlider();
            }
        } else {
            // The scroll at which the new row's bottom meets the area's: row 6 with rows of 20 in
            // an area of 100 needs 140 - 100 = 40.
            const int bottom = m_listArea.top + heightsBefore(next + 1) - m_listArea.bottom;
            if (m_scroll < bottom) {
                m_scroll = bottom;
                followSlider();
            }
        }
        InvalidateRect(m_listArea, false, false);
        // In mode 1 the arrow keys move only the highlight; nothing is reported as picked.
        if (m_mode == 0)
            OnSelChanged(m_ctrlName, m_selection);
        return;
    }
    if (m_mode != 1)
        return;
    if (key == VK_RETURN) {
        m_current = m_hover;
        OnSelChanged(m_ctrlName, m_selection);
        return;
    }
    m_hover = -1;
    m_selection = -2;
    OnSelChanged(m_ctrlName, -2);
}
