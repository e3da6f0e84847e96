/*
 * Keeps two process-wide slots for the shell: the installed main window, held as a plain pointer
 * it does not own, and the factory that makes one.
 */
#include "shell/IMainDialog.h"

IMainDialog::~IMainDialog() = default;

namespace {

IMainDialog *g_installed = nullptr;

KxShell::MainDialogFactory &factoryStore()
{
    // Built on first use, so it is ready however early a caller sets it.
    static KxShell::MainDialogFactory factory;
    return factory;
}

} // namespace

IMainDialog *IMainDialog::installed()
{
    return g_installed;
}

void IMainDialog::install(IMainDialog *dialog)
{
    g_installed = dialog;
}

void KxShell::setMainDialogFactory(MainDialogFactory factory)
{
    factoryStore() = std::move(factory);
}

const KxShell::MainDialogFactory &KxShell::mainDialogFactory()
{
    return factoryStore();
}
