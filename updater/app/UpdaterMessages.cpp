/*
 * Wraps a window message in a Qt event and posts it to the receiver's event queue, which then owns
 * it.
 */
#include "updater/app/UpdaterMessages.h"

#include <QCoreApplication>
#include <QObject>

CUpdaterMessageEvent::CUpdaterMessageEvent(unsigned int message, quint64 wParam, qint64 lParam)
    : QEvent(EventType())
    , m_message(message)
    , m_wParam(wParam)
    , m_lParam(lParam)
{
}

QEvent::Type CUpdaterMessageEvent::EventType()
{
    // Registered once, on first use: another registration would give a different number, which the
    // relay's comparison would miss.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool CUpdaterMessageEvent::Post(
    QObject *window, unsigned int message, quint64 wParam, qint64 lParam)
{
    if (!window)
        return false;
    QCoreApplication::postEvent(window, new CUpdaterMessageEvent(message, wParam, lParam));
    return true;
}
