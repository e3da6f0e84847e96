/*
 * Holds one opener function and calls it on request; installing another replaces it.
 */
#include "shell/SettingsWindowLink.h"

#include "shell/ShellLog.h"

namespace {

KxShell::SettingsWindowOpener &opener()
{
    // Constructed on first use, so it is ready even for a caller during static initialisation.
    static KxShell::SettingsWindowOpener installed;
    return installed;
}

} // namespace

namespace KxShell {

void setSettingsWindowOpener(SettingsWindowOpener windowOpener)
{
    opener() = std::move(windowOpener);
}

QWidget *openSettingsWindow()
{
    if (!opener()) {
        qCWarning(lcKxShell, "no settings window in this program");
        return nullptr;
    }
    return opener()();
}

} // namespace KxShell
