/*
 * Gives handler tests a complete IHandler from which a subclass overrides just what it needs, and
 * counts how many instances live. The count goes up in the constructor and down in the destructor,
 * so creation and release can be checked by comparing it before and after.
 */
#pragma once

#include "updater/skin/CDynamicClass.h"
#include "updater/skin/IHandler.h"

// A handler that answers every call with nothing, for the registry's tests.
class TestHandler : public IHandler, public CDynamicObject
{
public:
    // One counter for this class and its subclasses together. It isn't reset anywhere here, so
    // compare it with a value taken earlier rather than with a fixed number.
    static inline int alive = 0;

    TestHandler() { ++alive; }
    ~TestHandler() override { --alive; }

    int OnClick(const QString &) override { return 0; }
    int OnRightClick(const QString &) override { return 0; }
    int OnDoubleClick(const QString &) override { return 0; }
    int OnSelChanged(const QString &, int) override { return 0; }
    int OnDropDown(const QString &) override { return 0; }
    int OnHoverChanged(const QString &, int) override { return 0; }
    int OnCloseUp(const QString &) override { return 0; }
    // Answers 1 where the plain notifications answer 0, as do OnInputKillFocus, CanSliderMoveTo
    // and CanScrollTo; a subclass that wants to refuse a move has to override the last two.
    int OnInputKey(const QString &, const QString &) override { return 1; }
    int OnContextMenu(const QString &) override { return 0; }
    int FocusControl(const QString &) override { return 0; }
    int OnInputKillFocus(const QString &, const QString &) override { return 1; }
    void OnMenuShow(const QString &, int) override { }
    void OnMenuItem(const QString &, int, const QString &) override { }
    int OnSpeakerMoved(int, float, float, int) override { return 0; }
    int OnSpeakersRotated(const float *, int) override { return 0; }
    void OnSpeakersAnimated() override { }
    int OnSliderPosChanged(const QString &, float, int) override { return 0; }
    int CanSliderMoveTo(const QString &, float) override { return 1; }
    int OnTabItemClick(const QString &, const QString &) override { return 0; }
    int OnPlayStarted(const QString &) override { return 0; }
    int OnPlayStopped(const QString &) override { return 0; }
    int OnItemClick(const QString &, int) override { return 0; }
    int OnItemAction(const QString &) override { return 0; }
    int OnScroll(const QString &, float) override { return 0; }
    int CanScrollTo(const QString &, float) override { return 1; }

    void OnPanelScroll(bool, int) override { }
    QString GetName() override { return QStringLiteral("TestHandler"); }
    void OnInit() override { }
    void Reserved(int, int) override { }
    void SetRootCtrl(CLayerWnd *) override { }
    void OnUnload() override { }
    bool KeepAlive() override { return true; }
    // Needs an object made with new, and the pointer is dead after the call. The destructor is
    // virtual, so a subclass is destroyed whole and alive drops by one.
    void Release() override { delete this; }
    bool OnCreateElement(const QString &, ICmlObject *, const SkinRect &, bool) override
    {
        return false;
    }
    void Update(bool) override { }
    void UpdateUI() override { }
    IHandler *FindChildHandler(const QString &) override { return nullptr; }
    int ShowError(int) override { return 0; }
    void OnReselect() override { }
};
