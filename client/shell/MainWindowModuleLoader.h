#pragma once

#include "shell/IMainDialog.h"

#include <QString>

namespace KxShell {

// The main window lives in a module beside the program (the signed-in half: the main window, the
// windows it opens, the message view on QtWebKit), loaded at the first login instead of before the
// login shows.
QString mainWindowModuleName();

// Loads the module once and installs its parts; true when it is in. A module that is missing, does
// not load or lacks its entry points gives false and the loader's text in error.
bool loadMainWindowModule(const QString &modulePath, QString *error);
bool isMainWindowModuleLoaded();

// The main dialog factory the program installs: the module's main window, the module loaded on
// the first call. A module that cannot be loaded is a broken installation: the factory makes no
// window, says so in a message box and ends the client through the tray with exit code 1.
MainDialogFactory mainWindowModuleFactory(const QString &modulePath);

} // namespace KxShell
