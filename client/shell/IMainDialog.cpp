#include "shell/IMainDialog.h"

namespace {
IMainDialog *g_installed = nullptr;
}

IMainDialog *IMainDialog::installed()
{
    return g_installed;
}

void IMainDialog::install(IMainDialog *dialog)
{
    g_installed = dialog;
}
