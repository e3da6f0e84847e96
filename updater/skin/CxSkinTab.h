#pragma once

#include "updater/skin/CxSkinCheckbox.h"
#include "updater/skin/CxSkinPanel.h"
#include "updater/skin/SkinListeners.h"

#include <array>

class IxSkinTabListener;

// The tab control's questions.
class IxSkinTab
{
public:
    virtual int GetItemCount() = 0;
    virtual QString GetSelectedItem() = 0;
    // The index of the item checked, or -1 (also for the selected name again).
    virtual int SelectItem(const QString &name) = 0;

protected:
    ~IxSkinTab() = default;
};

// One tab: a radio button of the group named after its tab, which remembers where the tab
// put it and the label it shows when an overlapped tab selects it.
class CxSkinTabItem : public CxSkinRadioButton
{
public:
    int GetHomeIndex() const { return m_homeIndex; }
    void SetHomeIndex(int index) { m_homeIndex = index; }
    QString GetLabelSource() const { return m_labelSource; }
    void SetLabelSource(const QString &text) { m_labelSource = text; }

private:
    int m_homeIndex = -1;
    QString m_labelSource;
};

// A row of tab items sharing one look the tab keeps as a template. It is a panel to every
// walk of the tree. Clicks on items go to the tab's own listener; the handler decides what to
// select. In the overlapped kind the selected item is drawn last (on top) and alone shows its
// label; the others are stacked towards it. UI thread.
class CxSkinTab : public CxSkinPanel, public IxSkinTab, public IxSkinButtonListener
{
public:
    CxSkinTab() = default;
    ~CxSkinTab() override;

    void SetItemUncheckNormalSkin(const QString &path) { m_template[0] = path; }
    void SetItemUncheckDownSkin(const QString &path) { m_template[1] = path; }
    void SetItemUncheckOverSkin(const QString &path) { m_template[2] = path; }
    void SetItemUncheckDisableSkin(const QString &path) { m_template[3] = path; }
    void SetItemCheckNormalSkin(const QString &path) { m_template[4] = path; }
    void SetItemCheckDownSkin(const QString &path) { m_template[5] = path; }
    void SetItemCheckOverSkin(const QString &path) { m_template[6] = path; }
    void SetItemCheckDisableSkin(const QString &path) { m_template[7] = path; }
    void SetItemTextOffsetX(int value) { m_textOffsetX = value; }
    void SetItemTextOffsetY(int value) { m_textOffsetY = value; }
    void SetItemSelectedForeground(Draw::Argb argb) { m_selectedColour = argb; }
    void SetItemDownForeground(Draw::Argb argb) { m_downColour = argb; }
    void SetItemOverForeground(Draw::Argb argb) { m_overColour = argb; }
    void SetItemTextPosition(int position) { m_textPosition = position; }
    void SetOverlapped(bool on) { m_overlapped = on ? 1 : 0; }
    bool IsOverlapped() const { return m_overlapped != 0; }
    // Throws when the picture does not load.
    void SetBkImage(const QString &path);
    // Adds one item as the last child. An item picture that does not load throws, leaving the
    // item a child with its name and label only.
    void AddItem(
        const QString &name, const QString &text, const QString &tooltip, int left, int top);
    CxSkinTabItem *GetItem(int index) const;

    // IxSkinTab.
    int GetItemCount() override { return GetChildCount(); }
    QString GetSelectedItem() override { return m_selectedName; }
    int SelectItem(const QString &name) override;

    // The items' listener.
    int OnClick(const QString &itemName) override;
    int OnRightClick(const QString &) override { return 1; }
    int OnDoubleClick(const QString &) override { return 1; }

    int CreateObject() override;

private:
    void reverseAfter(int index);

    QString m_selectedName;
    IxSkinTabListener *m_listener = nullptr;
    CDrawImage *m_bkImage = nullptr;
    int m_overlapped = 0;
    std::array<QString, 8> m_template;
    Draw::Argb m_selectedColour = 0xFF000000;
    Draw::Argb m_downColour = 0xFF000000;
    Draw::Argb m_overColour = 0xFF000000;
    int m_textPosition = 1;
    int m_textOffsetX = 0;
    int m_textOffsetY = 0;
};
