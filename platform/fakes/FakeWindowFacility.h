#pragma once

#include "platform/IWindowFacility.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWindow>

// Records every call with the state the window was in when it came.
class FakeWindowFacility : public IWindowFacility
{
public:
    struct Call
    {
        // "bringToFront", "removeDropShadow", "keepAboveWithoutFocus", "setTopMost", "alert"
        QString what;
        QPointer<QWindow> window;
        bool visible = false;
        Qt::WindowFlags flags;
        // setTopMost: on or off.
        bool on = false;
        // Where the window was when the call came.
        QRect geometry;
    };

    void bringToFront(QWindow *window) override { record(QStringLiteral("bringToFront"), window); }
    void removeDropShadow(QWindow *window) override
    {
        record(QStringLiteral("removeDropShadow"), window);
    }

    void keepAboveWithoutFocus(QWindow *window) override
    {
        record(QStringLiteral("keepAboveWithoutFocus"), window);
    }

    void setTopMost(QWindow *window, bool on) override
    {
        record(QStringLiteral("setTopMost"), window);
        m_calls.last().on = on;
    }

    void alert(QWindow *window) override { record(QStringLiteral("alert"), window); }

    // What isImeKeyboardLayout reports.
    bool imeLayout = false;
    bool isImeKeyboardLayout() override { return imeLayout; }

    // What isCompositingManagerRunning reports.
    bool compositing = false;
    bool isCompositingManagerRunning() override { return compositing; }

    // What taskbarPlace reports: the place of the taskbar edges' table a test sets, else the
    // real screen's.
    bool taskbarSet = false;
    TaskbarPlace taskbar;
    TaskbarPlace taskbarPlace() override
    {
        return taskbarSet ? taskbar : IWindowFacility::taskbarPlace();
    }

    const QList<Call> &calls() const { return m_calls; }
    int count(const QString &what) const
    {
        int n = 0;
        for (const Call &c : m_calls)
            n += c.what == what ? 1 : 0;
        return n;
    }
    void clear() { m_calls.clear(); }

private:
    void record(const QString &what, QWindow *window)
    {
        Call c;
        c.what = what;
        c.window = window;
        if (window) {
            c.visible = window->isVisible();
            c.flags = window->flags();
            c.geometry = window->geometry();
        }
        m_calls.append(c);
    }

    QList<Call> m_calls;
};
