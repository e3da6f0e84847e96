#pragma once

#include "updater/skin/CxSkinPanel.h"

#include <memory>

// An item of the item grid list: a panel that draws the picture of its state (normal,
// mouse-over, selected) behind its children and can be cloned with its picture and text
// children. Its pictures are its own (not the image cache's); a clone shares them, and the last
// of the two to go frees them. UI thread.
class CxSkinListCtrlItem : public CxSkinPanel
{
public:
    void SetNormalImage(const QString &path) { m_normal = load(path); }
    void SetOverImage(const QString &path) { m_over = load(path); }
    void SetSelectedImage(const QString &path) { m_selectedImage = load(path); }
    void SetSelected(bool selected) { m_selected = selected ? 1 : 0; }
    bool IsSelected() const { return m_selected != 0; }
    void SetItemHover(bool hover) { m_itemHover = hover ? 1 : 0; }
    bool IsItemHover() const { return m_itemHover != 0; }

    // To (x, y) at the design size, without redraw.
    void MoveTo(int x, int y);
    QSize GetSize() const;
    // In the parent's coordinates.
    bool HitTestItem(int x, int y) const;
    // The state's picture in the item's rectangle (parent coordinates), then the item.
    void DrawItem(CDrawDC *dc);
    // The picture the current state draws (selected, then hovered, else normal), or null.
    CDrawImage *CurrentImage() const;

    virtual CxSkinListCtrlItem *Clone();
    void CloneTo(CxSkinCtrl *other) override;

private:
    static std::shared_ptr<CDrawImage> load(const QString &path);

    int m_selected = 0;
    int m_itemHover = 0;
    std::shared_ptr<CDrawImage> m_normal;
    std::shared_ptr<CDrawImage> m_over;
    std::shared_ptr<CDrawImage> m_selectedImage;
};
