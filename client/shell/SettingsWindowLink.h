#pragma once

#include <functional>

class QWidget;

namespace KxShell {

// The settings window lives in a library above the main window's, so the main window (and
// anything else below it) opens it through here: the opener makes the window on first use,
// brings it to the front and returns it (its buttonSave signal is the main window's to connect).
// Installed by the settings library (CSimpleSettingDialog::installInApplication).
using SettingsWindowOpener = std::function<QWidget *()>;
void setSettingsWindowOpener(SettingsWindowOpener opener);
// The settings window, shown and active; null while no opener is installed.
QWidget *openSettingsWindow();

} // namespace KxShell
