/*
 * Keeps the pop-up hooks in one function-local static, empty until a set is moved in.
 */
#include "shell/TrayPopupHooks.h"

namespace {

KxShell::TrayPopupHooks &store()
{
    static KxShell::TrayPopupHooks hooks;
    return hooks;
}

} // namespace

void KxShell::setTrayPopupHooks(TrayPopupHooks hooks)
{
    store() = std::move(hooks);
}

const KxShell::TrayPopupHooks &KxShell::trayPopupHooks()
{
    return store();
}
