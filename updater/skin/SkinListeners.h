#pragma once

#include <QString>

// What the skin's controls report to the handler of their window, one interface per control
// kind. A control passes its own markup name unless said otherwise, and never owns the
// listener it holds. Every operation is called on the UI thread except
// IxSkinTextBoxListener::FocusControl (the caret timer's thread) and
// IPanelVirtualSpeakerListener::OnSpeakersAnimated (the speaker panel's animation thread).

// The common root of the handler's bases.
class IEventListener
{
protected:
    ~IEventListener() = default;
};

// A panel reports a wheel scroll through the handler's own OnPanelScroll instead.
class IxSkinPanelListener
{
protected:
    ~IxSkinPanelListener() = default;
};

class IxSkinButtonListener
{
public:
    // Left-button release inside the button.
    virtual int OnClick(const QString &name) = 0;
    virtual int OnRightClick(const QString &name) = 0;
    virtual int OnDoubleClick(const QString &name) = 0;

protected:
    ~IxSkinButtonListener() = default;
};

class IxSkinComboBoxListener
{
public:
    // A row was chosen.
    virtual int OnSelChanged(const QString &name, int index) = 0;
    // The drop list was shown.
    virtual int OnDropDown(const QString &name) = 0;
    // The highlighted row of the open list changed.
    virtual int OnHoverChanged(const QString &name, int index) = 0;
    // After a choice was handled.
    virtual int OnCloseUp(const QString &name) = 0;

protected:
    ~IxSkinComboBoxListener() = default;
};

class IxSkinListBoxListener
{
public:
    // A row was chosen; index >= 0.
    virtual int OnSelChanged(const QString &name, int index) = 0;
    // Drop-list mode: the highlighted row changed; the name is empty.
    virtual int OnHoverChanged(const QString &name, int index) = 0;

protected:
    ~IxSkinListBoxListener() = default;
};

class IxSkinTextBoxListener
{
public:
    // Enter was pressed.
    virtual int OnInputKey(const QString &name, const QString &text) = 0;
    // The context menu was asked for.
    virtual int OnContextMenu(const QString &name) = 0;
    // A caret tick, on the caret timer's thread.
    virtual int FocusControl(const QString &name) = 0;
    // The box lost the focus.
    virtual int OnInputKillFocus(const QString &name, const QString &text) = 0;

protected:
    ~IxSkinTextBoxListener() = default;
};

class IxSkinMenuListener
{
public:
    // Every show (1) and hide (0) of a menu window.
    virtual void OnMenuShow(const QString &name, int shown) = 0;
    // Every hide, after OnMenuShow: the chosen item, or id 0 and an empty name for none.
    virtual void OnMenuItem(const QString &name, int itemId, const QString &itemName) = 0;

protected:
    ~IxSkinMenuListener() = default;
};

class IPanelVirtualSpeakerListener
{
public:
    // One speaker was dragged.
    virtual int OnSpeakerMoved(int index, float angle, float distance, int flag) = 0;
    // The set was turned; angles points to the 9 current angles.
    virtual int OnSpeakersRotated(const float *angles, int flag) = 0;
    // After each turn of the animation thread, on that thread.
    virtual void OnSpeakersAnimated() = 0;

protected:
    ~IPanelVirtualSpeakerListener() = default;
};

class IxSkinSliderListener
{
public:
    // The value changed; final is 1 after a step, a page or the end of a drag.
    virtual int OnSliderPosChanged(const QString &name, float value, int final) = 0;
    // Asked before a move; non-zero allows it.
    virtual int CanSliderMoveTo(const QString &name, float value) = 0;

protected:
    ~IxSkinSliderListener() = default;
};

class IxSkinTabListener
{
public:
    // An item of the tab was clicked.
    virtual int OnTabItemClick(const QString &name, const QString &itemName) = 0;

protected:
    ~IxSkinTabListener() = default;
};

// Nothing in the program calls these two.
class ISoundPlayListener
{
public:
    virtual int OnPlayStarted(const QString &name) = 0;
    virtual int OnPlayStopped(const QString &name) = 0;

protected:
    ~ISoundPlayListener() = default;
};

class IxSkinListCtrl2Listener
{
public:
    // An item was chosen; index >= 0.
    virtual int OnItemClick(const QString &name, int index) = 0;
    // Scrolled to the end with a waiting area: more items are wanted.
    virtual int OnItemAction(const QString &name) = 0;

protected:
    ~IxSkinListCtrl2Listener() = default;
};

class IxSkinScrollbarListener
{
public:
    // The position changed.
    virtual int OnScroll(const QString &name, float position) = 0;
    // Asked before a step or drag move; non-zero allows it.
    virtual int CanScrollTo(const QString &name, float value) = 0;

protected:
    ~IxSkinScrollbarListener() = default;
};

class IxSkinGroupListCtrlListener
{
public:
    // Return with a current entry; index >= 0.
    virtual int OnItemClick(const QString &name, int index) = 0;

protected:
    ~IxSkinGroupListCtrlListener() = default;
};
