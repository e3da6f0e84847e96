/*
 * Applies the cache path and accept language to the default engine profile, where an empty setting
 * leaves the engine's own value, and closes the remaining pop-ups at the end.
 */
#include "shell/QCefClientApp.h"

#include <QWebEngineProfile>

QCefClientApp::QCefClientApp(const BrowserSettings &settings)
    : m_settings(settings)
{
    QWebEngineProfile *engine = profile();
    if (!m_settings.cachePath.isEmpty())
        engine->setCachePath(m_settings.cachePath);
    if (!m_settings.locale.isEmpty())
        engine->setHttpAcceptLanguage(m_settings.locale);
}

QCefClientApp::~QCefClientApp()
{
    for (const QPointer<QWidget> &window : m_popupWindows) {
        if (window)
            window->close();
    }
}

QWebEngineProfile *QCefClientApp::profile() const
{
    return QWebEngineProfile::defaultProfile();
}

void QCefClientApp::addPopupWindow(QWidget *window)
{
    // Entries whose window was destroyed have turned null; they are dropped here.
    m_popupWindows.removeAll(QPointer<QWidget>());
    m_popupWindows.append(window);
}
