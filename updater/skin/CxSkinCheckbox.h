#pragma once

#include "updater/skin/CxSkinButton2.h"

// The check box's images: the push button's, named by what they show.
class IxSkinCheckbox
{
public:
    virtual void SetUncheckNormalSkin(const QString &path) = 0;
    virtual void SetUncheckDownSkin(const QString &path) = 0;
    virtual void SetUncheckOverSkin(const QString &path) = 0;
    virtual void SetUncheckDisableSkin(const QString &path) = 0;
    virtual void SetCheckNormalSkin(const QString &path) = 0;
    virtual void SetCheckDownSkin(const QString &path) = 0;
    virtual void SetCheckOverSkin(const QString &path) = 0;
    virtual void SetCheckDisableSkin(const QString &path) = 0;

protected:
    virtual ~IxSkinCheckbox() = default;
};

// A push button whose selected state, its check mark, toggles on each release inside; the
// listener already sees the new state when it is told of the click.
class CxSkinCheckbox : public CxSkinButton2, public IxSkinCheckbox
{
public:
    void SetUncheckNormalSkin(const QString &path) override { SetNormalSkin(path); }
    void SetUncheckDownSkin(const QString &path) override { SetDownSkin(path); }
    void SetUncheckOverSkin(const QString &path) override { SetOverSkin(path); }
    void SetUncheckDisableSkin(const QString &path) override { SetDisableSkin(path); }
    void SetCheckNormalSkin(const QString &path) override { SetPowerNormalSkin(path); }
    void SetCheckDownSkin(const QString &path) override { SetPowerDownSkin(path); }
    void SetCheckOverSkin(const QString &path) override { SetPowerOverSkin(path); }
    void SetCheckDisableSkin(const QString &path) override { SetPowerDisableSkin(path); }

    void OnLButtonUp(UINT flags, int x, int y) override;
    int GetTextGap() override { return 7; }
};

// A check box that, when chosen, becomes the only selected member of its group: the radio
// buttons of the same group name in the scope of the nearest handler above it.
class CxSkinRadioButton : public CxSkinCheckbox
{
public:
    void SetGroupName(const QString &name) { m_groupName = name; }
    QString GetGroupName() const { return m_groupName; }
    void SetRepeatClick(bool on) { m_repeatClick = on ? 1 : 0; }
    bool IsRepeatClick() const { return m_repeatClick != 0; }

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    int GetTextGap() override { return CxSkinButton2::GetTextGap(); }
    void SelectInGroup(bool redraw);

private:
    QString m_groupName;
    int m_repeatClick = 0;
};
