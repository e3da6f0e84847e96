#include "shell/EmbeddedBrowserSetup.h"

#include "shell/ShellLog.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <unistd.h>

// Qt's own, exported (its private headers declare it): QGuiApplication sets the context that every
// GL context shares this way when AA_ShareOpenGLContexts comes before it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

using BrowserEntry = int (*)();

bool g_started = false;
BrowserEntry g_end = nullptr;
KxShell::WebViewMaker g_maker = nullptr;

void setChromiumSwitches()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-logging"))
        flags += flags.isEmpty() ? "--disable-logging" : " --disable-logging";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // Chromium refuses to start its sandbox as root; anyone else keeps it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void deleteSharedContext()
{
    QOpenGLContext *context = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

// What QGuiApplication does at its start for AA_ShareOpenGLContexts, done before the engine
// loads: the engine finds the context it shares and does not take itself for a late plugin.
// The attribute itself cannot follow the application object (Qt warns); the engine and its
// views read the context, and the client has no GL widget of its own that reads the attribute.
void shareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(&deleteSharedContext);
}

} // namespace

void prepareEmbeddedBrowser()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    setChromiumSwitches();
}

void prepareEmbeddedBrowserModule()
{
    setChromiumSwitches();
}

namespace KxShell {

QString embeddedBrowserModuleName()
{
    return QStringLiteral("libVelkaConnectBrowser.so");
}

bool startEmbeddedBrowserModule(const QString &modulePath)
{
    if (g_started)
        return true;
    // Loaded once, never unloaded: the engine's threads run to the end of the process.
    static QLibrary module;
    if (!module.isLoaded()) {
        if (QCoreApplication::instance())
            shareOpenGLContexts();
        module.setFileName(modulePath);
        module.setLoadHints(QLibrary::PreventUnloadHint);
        if (!module.load()) {
            qCWarning(lcKxShell, "the embedded browser cannot be loaded: %s",
                qPrintable(module.errorString()));
            return false;
        }
    }
    const auto start = reinterpret_cast<BrowserEntry>(module.resolve("kxStartEmbeddedBrowser"));
    g_end = reinterpret_cast<BrowserEntry>(module.resolve("kxEndEmbeddedBrowser"));
    if (!start || !g_end) {
        qCWarning(lcKxShell, "the embedded browser module %s lacks its entry points",
            qPrintable(modulePath));
        g_end = nullptr;
        return false;
    }
    start();
    g_started = true;
    if (!g_maker)
        g_maker = reinterpret_cast<WebViewMaker>(module.resolve("kxCreateWebView"));
    qCInfo(lcKxShell, "the embedded browser started");
    return true;
}

void setWebViewMaker(WebViewMaker maker)
{
    g_maker = maker;
}

QWidget *createWebView(QWidget *parent)
{
    if (!g_maker) {
        qCWarning(lcKxShell, "no embedded browser: a web page is not shown");
        return nullptr;
    }
    return g_maker(parent);
}

bool isEmbeddedBrowserModuleStarted()
{
    return g_started;
}

void endEmbeddedBrowserModule()
{
    if (!g_started)
        return;
    g_end();
    g_started = false;
}

} // namespace KxShell
