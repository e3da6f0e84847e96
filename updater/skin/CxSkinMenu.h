#pragma once

#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/IxSkinMenu.h"

#include <vector>

class CxSkinMenuItem;
class IxSkinMenuListener;

// The kit's popup menu: a borderless, top-most layered window shaped as a speech bubble whose
// pointer points at the anchor it was opened for, with rows of CxSkinMenuItem. It reports every
// show and hide and the chosen item to the handler of its skin object (or its own listener).
// It closes by a choice, a click outside its rows or deactivation; keys do nothing. UI thread.
class CxSkinMenu : public CxSkinDialog, public IxSkinMenu
{
public:
    // The hover fade's window timer.
    static constexpr UINT_PTR kFadeTimer = 10;

    CxSkinMenu();
    ~CxSkinMenu() override;

    // IxSkinMenu.
    void AddItem(IxSkinMenuItem *item) override;
    IxSkinMenuItem *GetItem(unsigned index) override;
    void RemoveItem(unsigned index) override;
    void EnableItem(const QString &name, bool enable) override;
    void SetBackground(Draw::Argb colour) override { m_backColor = colour; }
    int SetBackgroundImage(const QString &path) override;
    void SetTrackingOffset(int x, int y) override;
    void SetBackgroundMargin(int left, int top, int right, int bottom) override;
    void SetItemMargin(int left, int top, int right, int bottom) override;
    void SetMaxWidth(int width) override { m_maxWidth = width; }
    void SetDynamicWidth(bool dynamic) override { m_dynamicWidth = dynamic ? 1 : 0; }
    void SetName(const QString &name) override { m_menuName = name; }
    void SetTrackingAlign(int align) override;
    int TrackPopup(int x, int y) override;

    // The skin object's part.
    QString GetTypeName() override { return QStringLiteral("SkinMenu"); }
    void SetParentObject(CxSkinObject *parent) override { SetParentMenu(parent); }
    void SetParentMenu(CxSkinObject *parent);

    // The dialog's part.
    void Draw(CDrawDC *dc, const SkinRect *rect) override;
    void BuildBackground(int width, int height, const CDrawPath *clipPath, int borderWidth,
        Draw::Argb borderColor) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetListener(IxSkinMenuListener *listener) { m_listener = listener; }
    QString GetMenuName() const { return m_menuName; }
    int GetItemCount() const { return int(m_items.size()); }
    CxSkinMenuItem *ItemAt(int index) const;
    int GetHoverIndex() const { return m_hoverIndex; }
    int GetMenuWidth() const { return m_menuWidth; }
    int GetMenuHeight() const { return m_menuHeight; }
    SkinRect GetItemArea() const { return m_itemArea; }
    int GetTrackingAlign() const { return m_align; }
    // The outline of the last layout, client coordinates.
    const std::vector<QPoint> &GetOutline() const { return m_outline; }
    CxSkinMenu *GetOpenSubMenu() const { return m_openSubMenu; }
    CxSkinMenu *GetParentMenu() const { return m_parentMenu; }
    int GetFadeStep() const { return m_fadeStep; }
    // Hides the menu (and reports it) as a click outside does.
    void Hide();

private:
    IxSkinMenuListener *listener();
    void onMouseMove(int x, int y);
    bool onLButtonUp(int x, int y);
    void onShown();
    void onHidden();
    void onFadeTick();
    void hideWithParents();

    QString m_menuName;
    IxSkinMenuListener *m_listener = nullptr;
    int m_align = 0;
    Draw::Argb m_backColor = 0xFFFFFFFF;
    int m_offsetX = 0;
    int m_offsetY = 0;
    SkinRect m_itemMargin;
    SkinRect m_savedItemMargin;
    SkinRect m_backgroundMargin;
    int m_maxWidth = 200;
    int m_dynamicWidth = 1;
    int m_tooltipCount = 0;
    SkinRect m_itemArea;
    int m_menuWidth = 0;
    int m_menuHeight = 0;
    int m_itemAreaWidth = 0;
    CxSkinMenu *m_parentMenu = nullptr;
    CxSkinMenu *m_openSubMenu = nullptr;
    int m_hoverIndex = -1;
    int m_fadeStep = 0;
    CxSkinMenuItem *m_chosen = nullptr;
    std::vector<CxSkinMenuItem *> m_items;
    std::vector<QPoint> m_outline;
    bool m_fadeRunning = false;
    bool m_hiding = false;
};
