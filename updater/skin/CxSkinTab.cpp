/*
 * Builds a row of tab items from one shared look and, in the overlapped kind, restacks them when
 * the selection changes. AddItem records each item's home index, and SelectItem relies on it to
 * put the previous selection back before raising the new one. A click is only passed to the
 * listener; the selection changes when SelectItem is called.
 */
#include "updater/skin/CxSkinTab.h"

#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

CxSkinTab::~CxSkinTab()
{
    ReleaseSkinImage(m_bkImage, false);
}

// The old picture is released first, so after a failed load the tab holds none when the exception
// leaves.
void CxSkinTab::SetBkImage(const QString &path)
{
    ReleaseSkinImage(m_bkImage, false);
    m_bkImage = LoadSkinImage(path, true);
    if (!m_bkImage)
        throw CxSkinControlsException(
            FormatString(QStringLiteral("SetBkImage: failed to load %s"), path));
}

int CxSkinTab::CreateObject()
{
    const int created = Create(GetDesignBox(), m_parent, m_ctrlId);
    if (created) {
        IHandler *handler = FindHandler(this);
        m_listener = handler ? static_cast<IxSkinTabListener *>(handler) : nullptr;
    }
    return created;
}

CxSkinTabItem *CxSkinTab::GetItem(int index) const
{
    return dynamic_cast<CxSkinTabItem *>(GetChildAt(index));
}

void CxSkinTab::AddItem(
    const QString &name, const QString &text, const QString &tooltip, int left, int top)
{
    auto *item = new CxSkinTabItem();
    item->SetLeft(left);
    item->SetTop(top);
    // The box starts empty because AutoSize sets the size later. The id is the count before this
    // item plus one, so ids start at 1.
    item->Create(SkinRect { left, top, left, top }, this, GetItemCount() + 1);
    item->SetParentObject(this);
    item->SetListener(this);
    item->SetName(name);
    // An overlapped item keeps its label untranslated and unseen until SelectItem shows it.
    if (m_overlapped)
        item->SetLabelSource(text);
    else
        item->SetText(TranslateText(text));
    item->SetUncheckNormalSkin(m_template[0]);
    item->SetUncheckDownSkin(m_template[1]);
    item->SetUncheckOverSkin(m_template[2]);
    item->SetUncheckDisableSkin(m_template[3]);
    item->SetCheckNormalSkin(m_template[4]);
    item->SetCheckDownSkin(m_template[5]);
    item->SetCheckOverSkin(m_template[6]);
    item->SetCheckDisableSkin(m_template[7]);
    item->SetSelectedForeground(m_selectedColour);
    item->SetDownForeground(m_downColour);
    item->SetOverForeground(m_overColour);
    item->SetTextPosition(m_textPosition);
    item->SetTextHAlign(m_hAlign);
    item->SetFontSize(m_fontSize);
    item->SetFontStyle(m_fontStyle);
    item->SetFontFamily(m_fontFamily);
    item->SetForeground(m_foreColor);
    item->SetCursor(IDC_HAND, true);
    item->SetToolTip(tooltip);
    item->SetGroupName(m_ctrlName);
    item->AutoSize();
    // The layer takes the size the item gave itself, at its markup place.
    item->CxSkinCtrl::MoveWindow(item->GetDesignBox(), false);
    item->Refresh();
    item->SetHomeIndex(GetItemCount() - 1);
}

// Reverses the children behind index by moving each, from the last but one down, to the end: with
// index 0, A B C D becomes A B D C, then A D C B. A second call with the same index restores the
// order.
void CxSkinTab::reverseAfter(int index)
{
    const int m = GetItemCount() - index - 1;
    if (m <= 1)
        return;
    for (int k = m - 1; k >= 1; --k) {
        CLayerWnd *child = GetChildAt(index + k);
        RemoveChild(child);
        m_children.push_back(child);
    }
}

int CxSkinTab::SelectItem(const QString &name)
{
    if (name == m_selectedName)
        return -1;
    int index = -1;
    CxSkinTabItem *found = nullptr;
    for (int i = 0; i < GetItemCount(); ++i) {
        CxSkinTabItem *item = GetItem(i);
        if (item && item->GetName() == name) {
            item->SetCheck(true, false);
            index = i;
            found = item;
            break;
        }
    }
    if (found && m_overlapped && GetItemCount() > 1) {
        SkinRect invalid;
        // The previous selection is the last child. Putting it back at its home index and
        // reversing what follows restores the home order, which the next steps need because they
        // use home indexes as positions.
        if (!m_selectedName.isEmpty()) {
            if (CxSkinTabItem *previous = GetItem(GetItemCount() - 1)) {
                RemoveChild(previous);
                InsertChild(previous, previous->GetHomeIndex());
                previous->SetText(QString());
                invalid = previous->GetRect();
                reverseAfter(previous->GetHomeIndex());
            }
        }
        // With four tabs, raising tab 1 turns 0 1 2 3 into 0 1 3 2 and then 0 3 2 1, so tabs
        // nearer to the selected one lie higher.
        reverseAfter(found->GetHomeIndex());
        RemoveChild(found);
        m_children.push_back(found);
        found->SetText(TranslateText(found->GetLabelSource()));
        const SkinRect rect = found->GetRect();
        if (invalid.IsEmpty())
            invalid = rect;
        else
            invalid = SkinRect { qMin(invalid.left, rect.left), qMin(invalid.top, rect.top),
                qMax(invalid.right, rect.right), qMax(invalid.bottom, rect.bottom) };
        InvalidateRect(invalid, false, false);
    }
    m_selectedName = name;
    return index;
}

int CxSkinTab::OnClick(const QString &itemName)
{
    if (m_listener)
        m_listener->OnTabItemClick(m_ctrlName, itemName);
    return 1;
}
