// The program entry of VelkaConnect.
#include "controls/CKxControls.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "lifecycle/KxCore.h"
#include "mainwindow/CKxTrayMessageDlg.h"
#include "models/hub/CIMModels.h"
#include "platform/CTerminationSignal.h"
#include "runtime/CFirewallController.h"
#include "runtime/CKxLog.h"
#include "runtime/CSystemSettings.h"
#include "shell/CAppInstance.h"
#include "shell/CHiddenWindow.h"
#include "shell/CSsoTokenClient.h"
#include "shell/CSystemTray.h"
#include "shell/CTransparentDialog.h"
#include "shell/EmbeddedBrowserSetup.h"
#include "shell/FormLogin.h"
#include "shell/MainWindowModuleLoader.h"
#include "shell/ShellLog.h"
#include "shell/settings/CSimpleSettingDialog.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmapCache>
#include <QScreen>
#include <QSessionManager>
#include <QStyleFactory>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

QApplication *g_application = nullptr;
CHiddenWindow *g_hiddenWindow = nullptr;

void setUpFirewall(const QString &programPath)
{
    CFirewallProfile *profile = nullptr;
    if (!CFirewallController::succeeded(CFirewallController::WindowsFirewallInitialize(&profile)))
        return;
    if (CFirewallController::succeeded(CFirewallController::WindowsFirewallTurnOn(profile))
        && CFirewallController::succeeded(CFirewallController::WindowsFirewallAddApp(
            profile, programPath, QStringLiteral("VeklaConnect"))))
        CFirewallController::WindowsFirewallPortAdd(
            profile, 256, CFirewallController::NET_FW_IP_PROTOCOL_TCP, QStringLiteral("vnc"));
    CFirewallController::WindowsFirewallCleanup(profile);
}

int languageIndex(int setting)
{
    switch (setting) {
    case 0:
        return Localizer::SimplifiedChinese;
    case 1:
        return Localizer::English;
    case 2:
        return Localizer::Japanese;
    default:
        return Localizer::GetSystemLanguage();
    }
}

void exitThroughTray()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->doExit();
    else
        QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    qRegisterMetaType<std::string>("string");
    for (int i = 0; i < argc; ++i) {
        if (argv[i] && std::strstr(argv[i], "--type")) {
            // The embedded browser's helper processes are its own programs here: nothing of
            // the client runs.
            std::fputs("IsSubprocess\n", stderr);
            return 0;
        }
    }
    if (argc > 1 && argv[1])
        qCDebug(lcKxShell, "argument: %s", argv[1]);

    prepareEmbeddedBrowserModule();
    QApplication application(argc, argv);
    g_application = &application;
    setUpFirewall(QCoreApplication::applicationFilePath());

    CKxLog::SetLogFile(CKxLog::DefaultLogFile());
    CKxLog::KX_LOG(QStringLiteral("// Begin log"));

    QApplication::setQuitOnLastWindowClosed(false);
    // No pixmap cache once the login shows (below); until then Qt's is on, so the start decodes
    // each skin picture once rather than once per widget and state (the login's background four
    // times, its title buttons nine). A file's key holds its time of change: none goes stale.
    QScreen *screen = QGuiApplication::primaryScreen();
    const double factor
        = KxClient::uiFactorForScreenHeight(screen ? screen->geometry().height() : 0);
    KxClient::setUIFactor(factor);
    CKxControls::setUIFactor(factor);
    // Before the first font: the families the client names map to the fonts at hand.
    CSkinStyle::installFontSubstitutes();
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    CAppInstance *app = CAppInstance::GetInstance();
    if (app->init() != 0) {
        QMessageBox::warning(nullptr, QStringLiteral("Warning"),
            QStringLiteral("Failed to init application!"), QMessageBox::Ok);
        KxCore::shutdown();
        return 1;
    }

    Localizer *localizer = Localizer::GetInstance();
    CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    localizer->SetLanguage(languageIndex(settings ? settings->getLanguage() : -1));
    localizer->InitApplication(&application);
    CKxControls::setFontName(CSkinStyle::getFontName());
    CKxControls::setFontSize(app->getSkinStyle()->getFontSize());
    CKxControls::setTreeNameSignMargin(2);

    if (argc > 1 && argv[1] && argv[1][0] != '\0')
        app->setStartArgument(QString::fromLocal8Bit(argv[1]));

    // The end of the session: the session manager asks to save, or the session sends SIGTERM.
    CTerminationSignal termination;
    QObject::connect(&termination, &CTerminationSignal::terminationRequested, &application,
        [](int) { exitThroughTray(); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
        [](QSessionManager &) { exitThroughTray(); });

    CKxTrayMessageDlg::installInTray();
    CSimpleSettingDialog::installInApplication();
    // The main window and the chat side are the module's, loaded at the first login.
    KxShell::setMainDialogFactory(
        KxShell::mainWindowModuleFactory(QCoreApplication::applicationDirPath() + QLatin1Char('/')
            + KxShell::mainWindowModuleName()));
    g_hiddenWindow = new CHiddenWindow();
    application.installNativeEventFilter(g_hiddenWindow);
    // The embedded browser once the login is on the screen: its engine is not among what the
    // login waits for.
    if (CTransparentDialog *dialog = g_hiddenWindow->loginForm()->loginDialog()) {
        QObject::connect(
            dialog, &CTransparentDialog::firstPainted, &application,
            [] {
                QPixmapCache::setCacheLimit(0);
                KxShell::startEmbeddedBrowserModule(QCoreApplication::applicationDirPath()
                    + QLatin1Char('/') + KxShell::embeddedBrowserModuleName());
            },
            Qt::QueuedConnection);
    } else {
        QPixmapCache::setCacheLimit(0);
    }

    const int status = application.exec();

    if (CSsoTokenClient *tokens = app->getSsoTokenClient())
        tokens->clearToken();
    application.removeNativeEventFilter(g_hiddenWindow);
    delete g_hiddenWindow;
    g_hiddenWindow = nullptr;
    KxCore::shutdown();
    CAppInstance::Release();
    Localizer::Release();
    CUIEventInstance::Release();
    KxShell::endEmbeddedBrowserModule();
    g_application = nullptr;
    return status;
}
