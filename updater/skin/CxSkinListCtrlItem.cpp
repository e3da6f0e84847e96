/*
 * The grid list's item draws one of three state pictures and then its panel contents over it, and
 * copies itself as a template. A state change only sets a flag; the picture is chosen at the next
 * DrawItem. A copy shares the pictures but gets its own label and button children.
 */
#include "updater/skin/CxSkinListCtrlItem.h"

#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "updater/skin/CxSkinButton2.h"
#include "updater/skin/CxSkinStatic2.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinImageCache.h"

#include <vector>

std::shared_ptr<CDrawImage> CxSkinListCtrlItem::load(const QString &path)
{
    return std::shared_ptr<CDrawImage>(LoadSkinImage(path, false));
}

void CxSkinListCtrlItem::MoveTo(int x, int y)
{
    MoveWindow(SkinRect { x, y, x + m_designWidth, y + m_designHeight }, false);
}

QSize CxSkinListCtrlItem::GetSize() const
{
    return QSize(m_rect.Width(), m_rect.Height());
}

bool CxSkinListCtrlItem::HitTestItem(int x, int y) const
{
    return RectContains(m_rect, x, y);
}

// A state without a picture falls through: a selected item with no selected picture shows the
// mouse-over one if hovered, else the normal one.
CDrawImage *CxSkinListCtrlItem::CurrentImage() const
{
    if (m_selected && m_selectedImage)
        return m_selectedImage.get();
    if (m_itemHover && m_over)
        return m_over.get();
    return m_normal.get();
}

void CxSkinListCtrlItem::DrawItem(CDrawDC *dc)
{
    if (CDrawImage *image = CurrentImage()) {
        CDrawGraphics graphics(dc);
        DrawImageStretched(
            &graphics, image, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, 2, 0, false);
    }
    // Draw works from the item's own corner, so the origin moves there and is put back for the
    // next item.
    const QPoint before = dc->OffsetViewportOrg(m_rect.left, m_rect.top);
    Draw(dc, nullptr);
    dc->SetViewportOrg(before);
}

void CxSkinListCtrlItem::CloneTo(CxSkinCtrl *other)
{
    CxSkinCtrl::CloneTo(other);
    auto *item = dynamic_cast<CxSkinListCtrlItem *>(other);
    if (!item)
        return;
    item->m_normal = m_normal;
    item->m_over = m_over;
    item->m_selectedImage = m_selectedImage;
    const std::vector<CLayerWnd *> children = m_children;
    // Only labels and buttons are copied; a child of another kind is left out.
    for (CLayerWnd *child : children) {
        CxSkinCtrl *copy = nullptr;
        if (auto *label = dynamic_cast<CxSkinStatic2 *>(child))
            copy = label->Clone();
        else if (auto *button = dynamic_cast<CxSkinButton2 *>(child))
            copy = button->Clone();
        if (!copy)
            continue;
        // A layer has one parent, so the copy leaves the one it got from Clone first.
        if (CLayerWnd *placed = copy->GetParentLayer())
            placed->RemoveChild(copy);
        item->InsertChild(copy, -1);
    }
}

CxSkinListCtrlItem *CxSkinListCtrlItem::Clone()
{
    auto *copy = new CxSkinListCtrlItem();
    CloneTo(copy);
    return copy;
}
