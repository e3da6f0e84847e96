/*
 * Keeps one process-wide pointer to the share target; installing replaces it and deletes nothing.
 */
#include "dialogs/IMemberShareTarget.h"

namespace {

IMemberShareTarget *g_installed = nullptr;

} // namespace

IMemberShareTarget *IMemberShareTarget::installed()
{
    return g_installed;
}

void IMemberShareTarget::install(IMemberShareTarget *target)
{
    g_installed = target;
}
