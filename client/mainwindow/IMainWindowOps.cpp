/*
 * Keeps one unowned, unlocked pointer that install replaces and installed hands back.
 */
#include "mainwindow/IMainWindowOps.h"

namespace {

IMainWindowOps *g_installed = nullptr;

} // namespace

IMainWindowOps *IMainWindowOps::installed()
{
    return g_installed;
}

void IMainWindowOps::install(IMainWindowOps *ops)
{
    g_installed = ops;
}
