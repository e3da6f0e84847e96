#pragma once

#include "updater/skin/CxCriticalSection.h"
#include "updater/skin/CxSkinItemList.h"

#include <map>
#include <memory>
#include <vector>

class CDrawImage;
class CxSkinListCtrlItem;
class CxSkinRepeatButton;
class CxSkinScrollbar;

// A scrolling container of entries arranged in groups (list-item panels at stored places) and
// a run of title entries drawn with them; without groups it shows its empty-content prompt. A
// vertical scroll bar with two repeat buttons scrolls it; Return reports the current entry.
// Its entries come from its owner through the fill operations, under the lock the drawing
// holds. UI thread; the fill operations may run on any thread.
class CxSkinGroupListCtrl : public CxSkinItemList, public IxSkinGroupListCtrlListener
{
public:
    struct Entry
    {
        CxSkinListCtrlItem *layer = nullptr;
        int x = 0;
        int y = 0;
        int reserved1 = 0;
        int reserved2 = 0;
    };

    CxSkinGroupListCtrl();
    ~CxSkinGroupListCtrl() override;

    void SetBackgroundImage(const QString &path);
    void SetListBackground(Draw::Argb argb);
    void SetItemWidth(int value) { m_entryWidth = value; }
    void SetItemHeight(int value) { m_entryHeight = value; }
    int SetCtrlAttribute(const QString &name, const QString &value) override;

    // The fill operations: the control takes an entry's layer as its child.
    void AddEntry(const QString &group, CxSkinListCtrlItem *layer, int x, int y);
    void AddTitle(CxSkinListCtrlItem *layer, int x, int y);
    void SetListArea(const SkinRect &area);
    // The content's height, the scroll bar's range and whether it and the buttons show.
    void SetContentHeight(int height);
    void SetCurrentIndex(int index) { m_current = index; }

    int GetContentHeight() const { return m_contentHeight; }
    int GetEntryCount() const;
    CxSkinListCtrlItem *GetEntry(int index) const;
    void SetScrollPos(int position);
    int ScrollByItem(bool down);
    void DrawEntry(const Entry &entry, CDrawDC *dc, const SkinRect *clip);

    int OnItemClick(const QString &name, int index) override;
    int OnScroll(const QString &name, float position) override;
    int OnClick(const QString &name) override;

    int CreateObject() override;
    void DestroyChildren() override;
    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    std::vector<CxSkinListCtrlItem *> entriesInOrder() const;

    IxSkinGroupListCtrlListener *m_listener = nullptr;
    int m_fillSet = 0;
    Draw::Argb m_fill = 0xFFFFFFFF;
    SkinRect m_listArea;
    int m_entryWidth = 0;
    int m_entryHeight = 0;
    int m_current = -1;
    std::map<QString, std::vector<Entry>> m_groups;
    std::vector<Entry> m_titles;
    int m_offsetX = 10;
    int m_offsetY = 10;
    int m_groupOffsetX = 40;
    int m_groupOffsetY = 40;
    QString m_itemStyle;
    QString m_titleStyle;
    std::unique_ptr<CxCriticalSection> m_lock;
    int m_maxPerGroup = 8;
    int m_contentHeight = 0;
};
