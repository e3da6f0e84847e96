#pragma once

#include "shell/EmbeddedBrowser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QWebEngineProfile;

// The engine's application object: the settings it was started with, applied to the profile
// every view's pages belong to, and the top-level pop-up windows still open. One for the
// process, from initEmbeddedBrowser to shutdownEmbeddedBrowser.
class QCefClientApp
{
public:
    // Null before the start and after the end.
    static QCefClientApp *instance();

    explicit QCefClientApp(const BrowserSettings &settings);
    ~QCefClientApp();
    QCefClientApp(const QCefClientApp &) = delete;
    QCefClientApp &operator=(const QCefClientApp &) = delete;

    const BrowserSettings &settings() const { return m_settings; }
    QWebEngineProfile *profile() const;
    // Nothing to do once the engine's context is ready.
    void OnContextInitialized() { }

    // Pop-up windows are top-level windows of their own: they are closed at the end.
    void addPopupWindow(QWidget *window);

private:
    BrowserSettings m_settings;
    QList<QPointer<QWidget>> m_popupWindows;
};
