#pragma once

#include "updater/skin/CxCriticalSection.h"
#include "updater/skin/CxSkinItemList.h"

#include <vector>

class CDrawImage;
class CxSkinListCtrlItem;
class CxSkinRepeatButton;
class CxSkinScrollbar;

// The item grid list: item panels laid out row by row in a fixed number of columns over a
// background, scrolled by a vertical scroll bar with two repeat buttons. It tracks the item
// under the mouse, takes every wheel turn, reports Return as a click on the selected item and
// asks for more items when scrolled to the end of a list with a waiting area. Its items come
// from its owner through the fill operations, under the item lock the drawing holds. UI thread;
// the fill operations may run on any thread.
class CxSkinListCtrl2 : public CxSkinItemList, public IxSkinListCtrl2Listener
{
public:
    CxSkinListCtrl2();
    ~CxSkinListCtrl2() override;

    // The element's attributes; each throws CxSkinControlsException when a picture does not
    // load.
    void SetBackgroundImage(const QString &path);
    void SetListBackground(Draw::Argb argb);
    void SetItemWidth(int value) { m_itemWidth = value; }
    void SetItemHeight(int value) { m_itemHeight = value; }
    int SetCtrlAttribute(const QString &name, const QString &value) override;

    // The fill operations. The list takes the item as its child layer; columns at least 1.
    int AddItem(CxSkinListCtrlItem *item);
    void SetColumns(int columns);
    void SetItemArea(const SkinRect &area);
    // The scroll bar's range and whether it and the buttons show.
    void SetMaxScrollPos(int maximum);
    void SetSelectedIndex(int index) { m_selected = index; }
    void SetLoading(bool loading) { m_loading = loading ? 1 : 0; }

    void SetScrollPos(int position);
    void ScrollBy(int delta);
    int PageUp();
    int PageDown();
    void UpdateVisibleRange(bool force);
    void InvalidateItem(CxSkinListCtrlItem *item);
    bool HasWaitingArea() const { return m_waitingHeight > 0; }
    void DrawBackground(CDrawDC *dc);

    int GetFirstVisible() const { return m_first; }
    int GetEndVisible() const { return m_end; }
    int GetItemCount() const { return int(m_items.size()); }
    CxSkinListCtrlItem *GetItem(int index) const;
    int GetItemOffsetX() const { return m_offsetX; }
    int GetItemOffsetY() const { return m_offsetY; }
    QString GetItemTemplatePath() const { return m_templatePath; }

    // Its own listener part, forwarded with the list's name.
    int OnItemClick(const QString &name, int index) override;
    int OnItemAction(const QString &name) override;
    int OnScroll(const QString &name, float position) override;
    int OnClick(const QString &name) override;

    int CreateObject() override;
    void DestroyChildren() override;
    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    // Each shown item at its place in the grid at the current scroll position.
    void placeItems();

    IxSkinListCtrl2Listener *m_listener = nullptr;
    int m_colourOn = 0;
    Draw::Argb m_colour = 0xFFFFFFFF;
    SkinRect m_itemArea;
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    int m_selected = -1;
    int m_maxScroll = 0;
    std::vector<CxSkinListCtrlItem *> m_items;
    QString m_templatePath;
    CxCriticalSection m_itemLock;
    int m_waitingHeight = 0;
    int m_perPage = 0;
    int m_loading = 0;
    int m_columns = 0;
    int m_offsetX = 5;
    int m_offsetY = 5;
    int m_first = 0;
    int m_end = 0;
};
