#pragma once

#include "updater/skin/CxSkinButton2.h"

// The repeat button's timing.
class IxSkinRepeatButton
{
public:
    virtual void StopRepeat() = 0;
    // The pointer lies inside the button on the screen (right and bottom edges outside).
    virtual bool IsCursorInside() = 0;
    virtual int GetRepeatPhase() = 0;
    virtual void SetRepeatPhase(int phase) = 0;
    virtual UINT GetTimerId() = 0;
    virtual void SetTimerId(UINT id) = 0;

protected:
    virtual ~IxSkinRepeatButton() = default;
};

// A push button that, held down, keeps clicking: after the desktop's keyboard delay, at its
// keyboard repeat rate, until it is released or the pointer leaves it. Its ticks run on the UI
// thread (media timers). UI thread.
class CxSkinRepeatButton : public CxSkinButton2, public IxSkinRepeatButton
{
public:
    ~CxSkinRepeatButton() override;

    void StopRepeat() override;
    bool IsCursorInside() override;
    int GetRepeatPhase() override { return m_phase; }
    void SetRepeatPhase(int phase) override { m_phase = phase; }
    UINT GetTimerId() override { return m_timer; }
    void SetTimerId(UINT id) override { m_timer = id; }

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;

private:
    void tick();
    void startTimer(UINT period);

    UINT m_timer = 0;
    int m_phase = 0;
};
