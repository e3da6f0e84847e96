#include "shell/MainWindowModuleLoader.h"

#include "shell/CSystemTray.h"
#include "shell/ShellLog.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QTimer>

namespace {

using InstallEntry = int (*)();
using CreateEntry = IMainDialog *(*)(QWidget *parent);

CreateEntry g_create = nullptr;

void endBrokenInstallation(const QString &error)
{
    QMessageBox::critical(nullptr, QStringLiteral("Error"),
        QStringLiteral("The main window cannot be loaded, the installation is incomplete or "
                       "damaged:\n%1\nPlease install VelkaConnect again.")
            .arg(error),
        QMessageBox::Ok);
    if (CSystemTray *tray = CSystemTray::instance())
        tray->doExit();
    QCoreApplication::exit(1);
}

} // namespace

namespace KxShell {

QString mainWindowModuleName()
{
    return QStringLiteral("libVelkaConnectMainWindow.so");
}

bool loadMainWindowModule(const QString &modulePath, QString *error)
{
    if (g_create)
        return true;
    // Loaded once, never unloaded: its windows and their objects live to the end of the process.
    // Every symbol is bound at load, so a module that does not fit the program fails here, with
    // the symbol named, and not at a later call.
    static QLibrary module;
    if (!module.isLoaded()) {
        module.setFileName(modulePath);
        module.setLoadHints(QLibrary::PreventUnloadHint | QLibrary::ResolveAllSymbolsHint);
        if (!module.load()) {
            *error = module.errorString();
            return false;
        }
    }
    const auto install
        = reinterpret_cast<InstallEntry>(module.resolve("kxInstallMainWindowModule"));
    const auto create = reinterpret_cast<CreateEntry>(module.resolve("kxCreateMainDialog"));
    if (!install || !create) {
        *error = QStringLiteral("%1 lacks its entry points").arg(modulePath);
        return false;
    }
    install();
    g_create = create;
    qCInfo(lcKxShell, "the main window module is loaded");
    return true;
}

bool isMainWindowModuleLoaded()
{
    return g_create != nullptr;
}

MainDialogFactory mainWindowModuleFactory(const QString &modulePath)
{
    return [modulePath](QWidget *parent) -> IMainDialog * {
        QString error;
        if (!loadMainWindowModule(modulePath, &error)) {
            qCCritical(lcKxShell, "the main window cannot be loaded: %s", qPrintable(error));
            // Not from inside the login's handling: the box waits for the user.
            QTimer::singleShot(0, qApp, [error] { endBrokenInstallation(error); });
            return nullptr;
        }
        return g_create(parent);
    };
}

} // namespace KxShell
