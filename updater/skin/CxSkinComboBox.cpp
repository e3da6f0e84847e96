/*
 * Shows the chosen row of a drop-down list, or a text box in its place, and opens the list in a
 * pop-up window below the control. The rows live in the list box inside the drop list; the combo
 * keeps a copy of the chosen row's text, icons and colour, which showRow and clearShown set and
 * Draw paints. A release opens the pop-up through OnClick and ShowDropList, and the answer comes
 * back through OnSelChanged, which renews the copy and then tells the listener. Row and scroll
 * settings pass straight through to the list box.
 */
#include "updater/skin/CxSkinComboBox.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawStringFormat.h"
#include "platform/window/KxWindowLayer.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/CxSkinDropList.h"
#include "updater/skin/CxSkinListBox.h"
#include "updater/skin/CxSkinTextBox.h"
#include "updater/skin/CxSkinToolTip.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinListBackground.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>

CxSkinComboBox::CxSkinComboBox()
    : m_dropList(std::make_unique<CxSkinDropList>())
{
    // The drop list reports choices and closing back to this object, so it must not outlive it.
    m_dropList->SetOwner(this);
    m_backColor = 0xFFFFFFFF;
    m_foreColor = 0xFF000000;
}

CxSkinComboBox::~CxSkinComboBox()
{
    // Deletes the text box when it never joined the layer tree or is still a child. One that
    // joined and is a child no longer is taken as already destroyed, and deleting it here would
    // free it twice.
    if (m_textBox && !(m_textBoxInTree && !isChildLayer(m_textBox)))
        delete m_textBox;
    m_textBox = nullptr;
    // The window has to go while the object behind it still exists.
    if (m_dropList && m_dropList->GetSafeHwnd())
        m_dropList->DestroyWindow();
    m_dropList.reset();
    ReleaseSkinImage(m_background, false);
    ReleaseSkinImage(m_backgroundOver, false);
}

// Compares addresses only, so the destructor may ask about a text box that no longer exists.
bool CxSkinComboBox::isChildLayer(const CLayerWnd *layer)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        if (GetChildAt(i) == layer)
            return true;
    }
    return false;
}

CxSkinListBox *CxSkinComboBox::GetList() const
{
    return m_dropList ? m_dropList->GetList() : nullptr;
}

int CxSkinComboBox::GetCount()
{
    CxSkinListBox *list = GetList();
    return list ? list->GetCount() : 0;
}

int CxSkinComboBox::GetCurSel()
{
    CxSkinListBox *list = GetList();
    return list ? list->GetCurSel() : -1;
}

void CxSkinComboBox::updateToolTipText()
{
    if (CxSkinToolTip *tip = DialogToolTipOf(this)) {
        // The tool is added in CreateObject; until then there is nothing to update.
        if (tip->HasTool(this, 0))
            tip->UpdateTipText(m_text, this);
    }
}

// The list must exist and the index must name one of its rows; neither is checked here. Draw works
// from this copy, so a later change to the row does not show by itself.
void CxSkinComboBox::showRow(int index)
{
    CxSkinListBox *list = GetList();
    list->GetText(index, m_text);
    m_chosenIcon = list->GetItemIcon(index);
    m_chosenSelectedIcon = list->GetItemSelectedIcon(index);
    m_chosenTextColour = list->GetItemTextColor(index);
    if (m_textBox)
        m_textBox->SetText(m_text, true);
}

void CxSkinComboBox::clearShown()
{
    m_text.clear();
    m_chosenIcon = nullptr;
    m_chosenSelectedIcon = nullptr;
    if (m_textBox)
        m_textBox->SetText(QString(), true);
}

QString CxSkinComboBox::GetText()
{
    // In kind 1 the user can edit the text, so the text box holds the current one and m_text may
    // be behind.
    return m_kind == 1 && m_textBox ? m_textBox->GetText() : m_text;
}

void CxSkinComboBox::SetComboType(int kind)
{
    m_kind = kind;
    // The text box is made once; leaving kind 1 and coming back uses the same one. A rectangle and
    // image set earlier are applied now.
    if (m_kind != 1 || m_textBox)
        return;
    m_textBox = new CxSkinTextBox();
    placeTextBox();
    if (!m_textBoxImage.isEmpty())
        m_textBox->SetBackgroundImage(m_textBoxImage);
}

// The rectangle and image may come before or after the kind in the markup.
void CxSkinComboBox::placeTextBox()
{
    if (!m_textBox)
        return;
    m_textBox->SetLeft(m_textBoxRect.left);
    m_textBox->SetTop(m_textBoxRect.top);
    m_textBox->SetWidth(m_textBoxRect.Width());
    m_textBox->SetHeight(m_textBoxRect.Height());
    // The design values serve the creation; a text box that already exists on screen must be moved
    // as well.
    if (m_textBox->IsCreated())
        m_textBox->MoveWindow(m_textBoxRect, true);
}

void CxSkinComboBox::SetTextBoxWidth(int value)
{
    // Changes the right edge only, while SetTextBoxLeft shifts the whole rectangle, so left and
    // width may be set in either order.
    m_textBoxRect.right = m_textBoxRect.left + value;
    placeTextBox();
}

void CxSkinComboBox::SetTextBoxHeight(int value)
{
    m_textBoxRect.bottom = m_textBoxRect.top + value;
    placeTextBox();
}

void CxSkinComboBox::SetTextBoxImage(const QString &path)
{
    m_textBoxImage = path;
    if (m_textBox)
        m_textBox->SetBackgroundImage(path);
}

int CxSkinComboBox::FocusControl(const QString &)
{
    if (m_textBox)
        m_textBox->Redraw(false);
    return 0;
}

int CxSkinComboBox::SetCurSel(int index, bool redraw)
{
    CxSkinListBox *list = GetList();
    if (!list)
        return -1;
    // A row that does not exist leaves the shown row and the list's selection as they are.
    if (index != -1 && (index < 0 || index >= list->GetCount()))
        return -1;
    // An index of -1 is let through to clear the selection. The list's answer, not the requested
    // index, decides what is shown. This method does not itself call the listener; OnSelChanged
    // does that for a choice made in the list.
    const int result = list->SetCurSel(index, false);
    if (result == -1) {
        clearShown();
    } else {
        showRow(result);
    }
    // Without redraw only the painted label is left to the caller; the text box and tooltip are
    // updated anyway.
    if (redraw)
        InvalidateRect(m_labelRect, false, false);
    updateToolTipText();
    return result;
}

void CxSkinComboBox::ResetContent()
{
    if (CxSkinListBox *list = GetList())
        list->ResetContent();
    clearShown();
    InvalidateRect(m_labelRect, false, false);
    updateToolTipText();
}

int CxSkinComboBox::AddString(const QString &text)
{
    CxSkinListBox *list = GetList();
    return list ? list->AddString(text) : -1;
}

int CxSkinComboBox::DeleteString(int index)
{
    CxSkinListBox *list = GetList();
    if (!list)
        return -1;
    const int before = list->GetCurSel();
    const int count = list->DeleteString(index);
    // Clears the shown row only when the deletion took the selection with it; otherwise the copy
    // stays as it is.
    if (before != -1 && list->GetCurSel() == -1) {
        clearShown();
        InvalidateRect(m_labelRect, false, false);
        updateToolTipText();
    }
    return count;
}

int CxSkinComboBox::SetItemName(int index, const QString &name)
{
    CxSkinListBox *list = GetList();
    return list ? list->SetItemName(index, name) : -1;
}

QString CxSkinComboBox::GetItemName(int index)
{
    CxSkinListBox *list = GetList();
    return list ? list->GetItemName(index) : QString();
}

int CxSkinComboBox::GetItemData(int index)
{
    CxSkinListBox *list = GetList();
    // A missing list also gives -1, so a stored -1 cannot be told from it.
    return list ? list->GetItemData(index) : -1;
}

int CxSkinComboBox::SetItemData(int index, int value)
{
    CxSkinListBox *list = GetList();
    return list ? list->SetItemData(index, value) : -1;
}

void CxSkinComboBox::GetText(int index, QString &text)
{
    if (CxSkinListBox *list = GetList())
        list->GetText(index, text);
    else
        text.clear();
}

int CxSkinComboBox::SetItemText(int index, const QString &text)
{
    CxSkinListBox *list = GetList();
    return list ? list->SetItemText(index, text) : -1;
}

int CxSkinComboBox::SetItemParentIndex(int index, int parent)
{
    CxSkinListBox *list = GetList();
    return list ? list->SetItemParentIndex(index, parent) : -1;
}

int CxSkinComboBox::SetItemIcon(int index, const QString &normal, const QString &selected)
{
    CxSkinListBox *list = GetList();
    return list ? list->SetItemIcon(index, normal, selected) : -1;
}

void CxSkinComboBox::SetBackgroundImage(const QString &path)
{
    // The combo gives back the picture it holds before taking another; the destructor gives back
    // the last one.
    ReleaseSkinImage(m_background, false);
    m_background = LoadListPicture(path, "SetLabelBkImage: failed to load %s");
}

void CxSkinComboBox::SetMouseOverBackgroundImage(const QString &path)
{
    ReleaseSkinImage(m_backgroundOver, false);
    m_backgroundOver = LoadListPicture(path, "SetLabelBkMouseOverImage: failed to load %s");
}

void CxSkinComboBox::SetLabelRect(int x, int y, int width, int height)
{
    m_labelRect = SkinRect { x, y, x + width, y + height };
}

void CxSkinComboBox::SetLabelLeft(int value)
{
    // Moves the rectangle and keeps its size: from 10 to 90, a value of 20 gives 20 to 100.
    m_labelRect = RectOffset(m_labelRect, value - m_labelRect.left, 0);
}

void CxSkinComboBox::SetLabelTop(int value)
{
    m_labelRect = RectOffset(m_labelRect, 0, value - m_labelRect.top);
}

void CxSkinComboBox::SetDropButtonLeft(int value)
{
    m_dropButtonRect = RectOffset(m_dropButtonRect, value - m_dropButtonRect.left, 0);
}

void CxSkinComboBox::SetDropButtonTop(int value)
{
    m_dropButtonRect = RectOffset(m_dropButtonRect, 0, value - m_dropButtonRect.top);
}

void CxSkinComboBox::SetTextBoxLeft(int value)
{
    m_textBoxRect = RectOffset(m_textBoxRect, value - m_textBoxRect.left, 0);
    placeTextBox();
}

void CxSkinComboBox::SetTextBoxTop(int value)
{
    m_textBoxRect = RectOffset(m_textBoxRect, 0, value - m_textBoxRect.top);
    placeTextBox();
}

void CxSkinComboBox::SetDropButtonImage(const QString &path)
{
    // Checked before storing, so a refused empty path keeps the earlier one.
    if (path.isEmpty())
        throw CxSkinControlsException(QStringLiteral("Drop Buttom Normal: Empty"));
    m_dropButtonNormal = path;
}

void CxSkinComboBox::SetItemHeight(int pixels)
{
    if (CxSkinListBox *list = GetList())
        list->SetItemHeight(pixels);
}

void CxSkinComboBox::SetDropListBackgroundImage(const QString &path)
{
    CDrawImage *check = LoadListPicture(path, "DropList background: failed to load %s");
    // A height set earlier wins; otherwise the picture's height becomes the height of the pop-up.
    if (m_dropHeight == 0)
        m_dropHeight = check->GetHeight();
    if (CxSkinListBox *list = GetList())
        list->SetBackgroundImage(path);
}

void CxSkinComboBox::SetDropListBottomHeight(int pixels)
{
    if (CxSkinListBox *list = GetList())
        list->SetBottomHeight(pixels);
}

void CxSkinComboBox::SetItemBackgroundImage(int state, const QString &path)
{
    if (CxSkinListBox *list = GetList())
        list->SetItemBackgroundImage(state, path);
}

void CxSkinComboBox::SetDropListMargin(int left, int top, int right, int bottom)
{
    if (CxSkinListBox *list = GetList())
        list->SetListMargin(left, top, right, bottom);
}

void CxSkinComboBox::SetDropListColor(int state, Draw::Argb argb)
{
    if (CxSkinListBox *list = GetList())
        list->SetColor(state, argb);
}

void CxSkinComboBox::SetItemTextColor(int state, Draw::Argb argb)
{
    if (CxSkinListBox *list = GetList())
        list->SetTextColor(state, argb);
}

void CxSkinComboBox::SetItemFontName(int state, const QString &family)
{
    // The combo's own font follows too, so the shown text matches the rows. It has no font for
    // each state, so the last call decides, whatever its state.
    SetFontFamily(family);
    if (CxSkinListBox *list = GetList())
        list->SetFontName(state, family);
}

void CxSkinComboBox::SetItemFontWeight(int state, int style)
{
    SetFontStyle(style);
    if (CxSkinListBox *list = GetList())
        list->SetFontWeight(state, style);
}

void CxSkinComboBox::SetItemFontHeight(int state, int size)
{
    SetFontSize(size);
    if (CxSkinListBox *list = GetList())
        list->SetFontHeight(state, size);
}

void CxSkinComboBox::SetScrollBackgroundImage(const QString &path)
{
    if (CxSkinListBox *list = GetList())
        list->SetScrollBackgroundImage(path);
}

void CxSkinComboBox::SetScrollThumbImage(const QString &path, int state)
{
    if (CxSkinListBox *list = GetList())
        list->SetScrollThumbImage(path, state);
}

void CxSkinComboBox::SetScrollButtonImage(const QString &path, bool top, int state)
{
    if (CxSkinListBox *list = GetList())
        list->SetScrollButtonImage(path, top, state);
}

bool CxSkinComboBox::IsDropListShown() const
{
    return m_dropList && m_dropList->GetSafeHwnd() && m_dropList->IsWindowVisible();
}

void CxSkinComboBox::ShowDropList()
{
    m_reopenGuard = 0;
    CWnd *host = GetHostWnd();
    CxSkinListBox *list = GetList();
    if (!host || !list)
        return;
    SkinRect r = GetClientRect();
    // The pop-up is a window of its own and is placed on the screen, so the combo's rectangle is
    // needed in screen coordinates.
    ClientToScreen(&r);
    // An unset width takes the combo's width at the first opening and keeps it from then on.
    if (m_dropWidth == 0)
        m_dropWidth = r.Width();
    if (!m_dropList->GetSafeHwnd()
        && !m_dropList->CreateWindowUnder(host, m_dropWidth, m_dropHeight))
        return;
    const QSize preferred = list->GetPreferredSize();
    int width = m_dropWidth;
    // Fits the width to the rows, with room for the scroll bar when they are higher than the
    // pop-up, but between one and two times m_dropWidth. With m_dropWidth 100, a need of 142 stays
    // 142, 60 becomes 100 and 250 becomes 200.
    if (m_dynamicWidth) {
        int cx = preferred.width();
        if (preferred.height() > m_dropHeight)
            cx += list->GetScrollBarWidth();
        width = std::min(std::max(cx, m_dropWidth), 2 * m_dropWidth);
    }
    const QRect window(r.left + m_offsetX, r.bottom + m_offsetY, width, m_dropHeight);
    m_dropList->SetWindowWidth(width);
    m_dropList->SetWindowHeight(m_dropHeight);
    m_dropList->CreateObject();
    if (auto *dialog = dynamic_cast<CxSkinDialog *>(FindRoot()))
        m_dropList->CLayerDialog::SetTransparency(dialog->GetTransparency());
    // The list gets its final size before its layout is worked out, and the window is shown last,
    // so no half-placed list appears.
    list->MoveWindow(SkinRect { 0, 0, width, m_dropHeight }, false);
    list->UpdateLayout();
    m_dropList->CWnd::MoveWindow(window, true);
    m_dropList->CWnd::ShowWindow(SW_SHOW);
    // The listener is told after the list was measured, so rows it adds now do not widen the
    // pop-up this time.
    OnDropDown(m_ctrlName);
    // Drops the hover look, which OnMouseMove does not bring back while the list is shown.
    OnMouseLeave(0, 0);
}

int CxSkinComboBox::OnSelChanged(const QString &, int index)
{
    if (index >= 0) {
        // The copy is renewed before the listener is called, so GetText already gives the new text
        // there.
        showRow(index);
        InvalidateRect(m_labelRect, false, false);
        if (m_listener)
            m_listener->OnSelChanged(m_ctrlName, index);
        updateToolTipText();
    } else if (index == -1) {
        // The list closed without a choice. If the mouse is over the combo, the press that closed
        // the list can also end as a click here; the guard makes OnClick drop that click, which
        // would otherwise open the list again at once.
        SkinRect r = GetClientRect();
        ClientToScreen(&r);
        const QPoint at = KxWin::GetCursorPos();
        if (RectContains(r, at.x(), at.y()))
            m_reopenGuard = 1;
    }
    OnCloseUp(m_ctrlName);
    return 1;
}

int CxSkinComboBox::OnDropDown(const QString &)
{
    return m_listener ? m_listener->OnDropDown(m_ctrlName) : 0;
}

int CxSkinComboBox::OnHoverChanged(const QString &, int index)
{
    return m_listener ? m_listener->OnHoverChanged(m_ctrlName, index) : 0;
}

int CxSkinComboBox::OnCloseUp(const QString &)
{
    return m_listener ? m_listener->OnCloseUp(m_ctrlName) : 0;
}

int CxSkinComboBox::OnClick(const QString &)
{
    if (m_reopenGuard)
        m_reopenGuard = 0;
    else
        ShowDropList();
    return 1;
}

int CxSkinComboBox::OnRightClick(const QString &)
{
    // This click does not open the list, so the guard must not stay set and swallow the next one
    // that should.
    m_reopenGuard = 0;
    return 1;
}

int CxSkinComboBox::OnDoubleClick(const QString &)
{
    m_reopenGuard = 0;
    return 1;
}

int CxSkinComboBox::CreateObject()
{
    if (!Create(GetDesignBox(), m_parent, m_ctrlId))
        return 0;
    if (IHandler *handler = FindHandler(this))
        m_listener = static_cast<IxSkinComboBoxListener *>(handler);
    if (m_kind == 1 && m_textBox) {
        // The label takes the text box's place, so repaints aimed at the label cover the text box.
        m_labelRect = m_textBoxRect;
        m_textBox->SetParentObject(this);
        m_textBox->SetId(m_ctrlId);
        m_textBox->SetForeground(m_foreColor);
        m_textBox->SetCaretColor(m_foreColor);
        m_textBox->SetFontSize(m_fontSize);
        m_textBox->SetTextHAlign(0);
        placeTextBox();
        m_textBox->CreateObject();
        // Remembered for the destructor, which has to tell a box that never joined the tree from
        // one that has left it.
        m_textBoxInTree = isChildLayer(m_textBox);
        // After creation, which takes the window's handler.
        m_textBox->SetListener(this);
    }
    if (CxSkinToolTip *tip = DialogToolTipOf(this)) {
        SetToolTip(QStringLiteral("combo"));
        tip->AddTool(this, QString(), 0);
    }
    return 1;
}

void CxSkinComboBox::Draw(CDrawDC *dc, const SkinRect *clip)
{
    CDrawGraphics graphics(dc);
    PrepareGraphics(&graphics);
    const SkinRect client = GetClientRect();
    const bool enabled = CLayerWnd::IsEnabled(true);
    CDrawImage *background = m_hoverFlag && m_backgroundOver ? m_backgroundOver : m_background;
    if (background) {
        // Without a drop button place the right margin is as wide as the left.
        const int last
            = m_dropButtonRect.IsEmpty() ? 15 : client.right - m_dropButtonRect.left + 15;
        // The right margin covers the drop button and 15 pixels before it: with a right edge of
        // 200 and the button at 180, it is 200 - 180 + 15 = 35.
        DrawImageThreePart(&graphics, background, client.left, client.top, client.right,
            client.bottom, 0, !enabled, true, true, 15, last);
    }
    if (m_kind == 0) {
        CDrawImage *icon
            = m_hoverFlag && m_chosenSelectedIcon ? m_chosenSelectedIcon : m_chosenIcon;
        int textLeft = m_labelRect.left;
        if (icon) {
            const int top = m_labelRect.top + (m_labelRect.Height() - icon->GetHeight()) / 2;
            graphics.DrawImage(icon, QPointF(m_labelRect.left, top));
            // The text starts one pixel after the icon: a label at 5 with a 16 wide icon gives 22.
            textLeft = m_labelRect.left + icon->GetWidth() + 1;
        }
        if (!m_text.isEmpty()) {
            Draw::Argb colour = m_foreColor;
            if (!enabled)
                colour = m_disabledColor;
            else if (m_hoverFlag)
                colour = m_chosenTextColour;
            const CDrawFont font(m_fontFamily, m_fontSize, m_fontStyle, Draw::Unit(m_fontUnit));
            CDrawStringFormat format(0x1000);
            format.SetAlignment(Draw::AlignNear);
            format.SetLineAlignment(Draw::AlignCenter);
            format.SetTrimming(Draw::StringTrimming(m_trimming));
            const CDrawBrush brush(colour);
            graphics.DrawString(m_text, &font,
                QRectF(
                    textLeft, m_labelRect.top, m_labelRect.right - textLeft, m_labelRect.Height()),
                &format, &brush);
        }
    }
    graphics.ResetTransform();
    CLayerWnd::Draw(dc, clip);
}

void CxSkinComboBox::OnMouseMove(UINT flags, int x, int y)
{
    // The flag also switches the icon and text colour in Draw, so without a hover background this
    // method changes none of them.
    if (m_backgroundOver && !m_hoverFlag && !IsDropListShown()) {
        m_hoverFlag = 1;
        Redraw(false);
    }
    CxSkinCtrl::OnMouseMove(flags, x, y);
}

int CxSkinComboBox::OnMouseLeave(int x, int y)
{
    if (m_hoverFlag) {
        m_hoverFlag = 0;
        Redraw(false);
    }
    return CxSkinCtrl::OnMouseLeave(x, y);
}

void CxSkinComboBox::OnLButtonUp(UINT flags, int x, int y)
{
    // In kind 0 the whole control opens the list; in kind 1 a release here does not.
    if (m_kind == 0)
        OnClick(m_ctrlName);
    CxSkinCtrl::OnLButtonUp(flags, x, y);
}

void CxSkinComboBox::OnRButtonUp(UINT flags, int x, int y)
{
    m_reopenGuard = 0;
    CxSkinCtrl::OnRButtonUp(flags, x, y);
}

void CxSkinComboBox::RefreshLanguage(bool byKey)
{
    CxSkinCtrl::RefreshLanguage(byKey);
    CxSkinListBox *list = GetList();
    if (!list)
        return;
    for (int i = 0; i < list->GetCount(); ++i) {
        QString text;
        list->GetText(i, text);
        // Each row's current text is what gets looked up; a row for which nothing is found keeps
        // its text.
        const QString looked = LookupLanguageString(text, byKey);
        if (!looked.isEmpty())
            list->SetItemText(i, looked);
    }
    if (byKey && list->GetCurSel() >= 0) {
        // The copy of the chosen row has to follow, as Draw paints m_text and does not read the
        // list.
        list->GetText(list->GetCurSel(), m_text);
        if (m_textBox)
            m_textBox->SetText(m_text, true);
    }
}
