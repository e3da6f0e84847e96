#pragma once

#include "mainwindow/IMainWindowFactory.h"

// The program's window factory: the windows of this build and the tray's operations. Entries
// whose windows are not in this build keep the base's answer (logged, null).
class CProgramWindowFactory : public IMainWindowFactory
{
public:
    bool showSettings() override;
    void closeSettings() override;

    void exitProgram() override;
    void checkForUpdate() override;
    void showAbout() override;
    void logout() override;
    QRect trayGeometry() override;
    void setTrayMainWindow(QWidget *window) override;
    void refreshTrayIcon() override;
    void refreshTrayToolTip() override;
};

// Installs the factory of the main window (KxShell::setMainDialogFactory).
void installProgramMainDialog();
