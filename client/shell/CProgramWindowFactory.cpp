#include "CProgramWindowFactory.h"

#include "mainwindow/CMainDialog.h"
#include "shell/CSystemTray.h"
#include "shell/IMainDialog.h"
#include "shell/settings/CSimpleSettingDialog.h"

#include <memory>

bool CProgramWindowFactory::showSettings()
{
    ActivateWindow(CSimpleSettingDialog::GetInstance());
    return true;
}

void CProgramWindowFactory::closeSettings()
{
    if (CSimpleSettingDialog *settings = CSimpleSettingDialog::instanceIfCreated())
        settings->close();
}

void CProgramWindowFactory::exitProgram()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->doExit();
}

void CProgramWindowFactory::checkForUpdate()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->SLOT_Update();
}

void CProgramWindowFactory::showAbout()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->showAbout();
}

void CProgramWindowFactory::logout()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->doLogout();
}

QRect CProgramWindowFactory::trayGeometry()
{
    CSystemTray *tray = CSystemTray::instance();
    return tray ? tray->getTrayGeometry() : QRect();
}

void CProgramWindowFactory::setTrayMainWindow(QWidget *window)
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->setMainDialog(window);
}

void CProgramWindowFactory::refreshTrayIcon()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->updateNewMessageIcon();
}

void CProgramWindowFactory::refreshTrayToolTip()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->updateToolTip(true);
}

void installProgramMainDialog()
{
    KxShell::setMainDialogFactory([](QWidget *parent) -> IMainDialog * {
        auto *dialog = new CMainDialog(parent, std::make_shared<CProgramWindowFactory>());
        if (CSystemTray *tray = CSystemTray::instance())
            QObject::connect(tray, &CSystemTray::firstNewMessageRead, dialog,
                &CMainDialog::onReadFirstNewMessage);
        return dialog;
    });
}
