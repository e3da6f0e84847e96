#pragma once

#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/SkinListeners.h"

#include <vector>

class CDrawImage;
class CxSkinListCtrlItem;
class CxSkinRepeatButton;
class CxSkinScrollbar;

// What the group list and the item grid list share: item panels taken as child layers, the
// hover over them, and a vertical scroll bar with two repeat buttons that the list owns (kept
// out of its layer tree's teardown), drawn over its picture and given every wheel turn.
class CxSkinItemList : public CxSkinCtrl,
                       public IxSkinScrollbarListener,
                       public IxSkinButtonListener
{
public:
    ~CxSkinItemList() override;

    void SetListMargin(const SkinRect &margin) { m_margin = margin; }
    void SetScrollBackgroundImage(const QString &path);
    void SetScrollThumbImage(const QString &path, int state);
    void SetScrollButtonImage(const QString &path, bool top, int state);

    int GetScrollPos() const { return m_scroll; }
    int GetHoverIndex() const { return m_hover; }
    CxSkinScrollbar *GetScrollbar() const { return m_scrollbar; }
    QString GetEmptyContentPrompt() const { return m_emptyPrompt; }

    int CanScrollTo(const QString &, float) override { return 1; }
    int OnRightClick(const QString &) override { return 1; }
    int OnDoubleClick(const QString &) override { return 1; }
    bool OnMouseWheel(UINT flags, short delta, int x, int y) override;
    // Not a container to the dialog, which gives its mouse moves to plain layers only: the list
    // tracks the hover over its items itself and passes the moves on to its children.
    bool IsContainer() override { return false; }

protected:
    CxSkinItemList();

    // Creation with the scroll bar and its buttons; 0 when the layer is not made.
    int createWithScrollParts();
    // Before the layer tree's teardown: the scroll parts are the list's own.
    void keepScrollParts();
    // The scroll bar's range; with none it and the buttons hide.
    void showScrollParts(int range);
    void drawScrollParts(CDrawDC *dc);
    // An item panel becomes a child layer (made with that id when it is not made yet).
    void adopt(CxSkinListCtrlItem *item, int id);
    // The hover moves to the first of the items under the point; old and new are told and
    // repainted.
    void trackHover(const std::vector<CxSkinListCtrlItem *> &items, int x, int y);
    void clearHover(CxSkinListCtrlItem *hovered);

    CxSkinScrollbar *m_scrollbar = nullptr;
    CxSkinRepeatButton *m_up = nullptr;
    CxSkinRepeatButton *m_down = nullptr;
    QString m_backgroundPath;
    QString m_scrollBackgroundPath;
    CDrawImage *m_scrollBackground = nullptr;
    CDrawImage *m_background = nullptr;
    int m_bottomHeight = 0;
    SkinRect m_margin;
    int m_scroll = 0;
    int m_hover = -1;
    QString m_emptyPrompt;
};
