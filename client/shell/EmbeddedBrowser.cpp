/*
 * Keeps the process's one engine object: starting makes it from the client's settings, a second
 * start leaves it alone, and shutting down deletes it, after which instance() gives null.
 */
#include "shell/EmbeddedBrowser.h"

#include "models/hub/CIMModels.h"
#include "platform/IKnownFolders.h"
#include "shell/QCefClientApp.h"
#include "shell/ShellLog.h"

namespace {

QCefClientApp *g_app = nullptr;

} // namespace

QCefClientApp *QCefClientApp::instance()
{
    return g_app;
}

void fillBrowserSettings(BrowserSettings &settings)
{
    settings = BrowserSettings();
    const QString profile = CIMModels::getSpecialFolderPath(IKnownFolders::Profile);
    // Without a profile folder the path stays empty; the suffix alone would name "/.cache" at the
    // file system's root.
    settings.cachePath = profile.isEmpty() ? QString() : profile + QStringLiteral("/.cache");
    settings.locale = QStringLiteral("zh-CN");
    settings.logSeverity = 99;
    settings.ignoreCertificateErrors = false;
}

int initEmbeddedBrowser()
{
    if (g_app)
        return -1;
    BrowserSettings settings;
    fillBrowserSettings(settings);
    g_app = new QCefClientApp(settings);
    g_app->OnContextInitialized();
    return -1;
}

void shutdownEmbeddedBrowser()
{
    delete g_app;
    g_app = nullptr;
}
