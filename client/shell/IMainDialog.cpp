#include "shell/IMainDialog.h"

IMainDialog::~IMainDialog() = default;

namespace {

KxShell::MainDialogFactory &factoryStore()
{
    static KxShell::MainDialogFactory factory;
    return factory;
}

} // namespace

void KxShell::setMainDialogFactory(MainDialogFactory factory)
{
    factoryStore() = std::move(factory);
}

const KxShell::MainDialogFactory &KxShell::mainDialogFactory()
{
    return factoryStore();
}
