/*
 * Keeps a held button clicking through one media timer that goes through two phases: a press
 * starts it with the long first delay, the first tick replaces it by one at the repeat rate, and
 * the ticks after that click. StopRepeat puts both timer and phase back to 0, so the phase is set
 * after the calls that stop or start the timer.
 */
#include "updater/skin/CxSkinRepeatButton.h"

#include "platform/window/KxWindowLayer.h"
#include "platform/window/WindowCursors.h"

CxSkinRepeatButton::~CxSkinRepeatButton()
{
    // A tick after this would reach freed memory.
    StopRepeat();
}

void CxSkinRepeatButton::StopRepeat()
{
    if (m_timer)
        KxWindowLayer::mediaTimers()->killEvent(m_timer);
    m_timer = 0;
    m_phase = 0;
}

bool CxSkinRepeatButton::IsCursorInside()
{
    SkinRect client = GetClientRect();
    ClientToScreen(&client);
    const QPoint cursor = KxWin::GetCursorPos();
    return RectContains(client, cursor.x(), cursor.y());
}

void CxSkinRepeatButton::startTimer(UINT period)
{
    m_timer = KxWindowLayer::mediaTimers()->setEvent(period, true, [this] { tick(); });
}

void CxSkinRepeatButton::OnLButtonDown(UINT flags, int x, int y)
{
    if (m_timer)
        StopRepeat();
    const int delay = KxWindowLayer::systemValues()->keyboardDelay();
    // The setting counts quarter seconds, starting at one: 0 waits 250 ms, 3 waits 1000 ms.
    startTimer(UINT((delay + 1) * 250));
    m_phase = 1;
    CxSkinButton2::OnLButtonDown(flags, x, y);
}

void CxSkinRepeatButton::tick()
{
    if (!IsCursorInside()) {
        StopRepeat();
        return;
    }
    if (m_phase == 1) {
        StopRepeat();
        const int speed = KxWindowLayer::systemValues()->keyboardSpeed();
        // A higher speed shortens the period: 0 gives 400 ms, 31 gives 28 ms.
        startTimer(UINT(400 - 12 * speed));
        m_phase = 2;
        // The final release must not click once more.
        SetClickArmed(false);
        return;
    }
    if (m_phase > 1)
        click();
}

void CxSkinRepeatButton::OnLButtonUp(UINT flags, int x, int y)
{
    if (m_phase != 0)
        StopRepeat();
    CxSkinButton2::OnLButtonUp(flags, x, y);
}

int CxSkinRepeatButton::OnMouseLeave(int x, int y)
{
    StopRepeat();
    return CxSkinButton2::OnMouseLeave(x, y);
}
