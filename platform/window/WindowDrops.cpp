/*
 * Reads the files and the point out of a drop while its message runs.
 */
#include "platform/window/WindowDrops.h"

namespace KxWin {

UINT DragQueryFile(HDROP drop, UINT index, QString *file)
{
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFFu)
        return UINT(drop->files.size());
    if (index >= UINT(drop->files.size()))
        return 0;
    if (file)
        *file = drop->files.at(int(index));
    // The length comes back even when file is null, so it can be asked for alone.
    return UINT(drop->files.at(int(index)).size());
}

bool DragQueryPoint(HDROP drop, QPoint *point)
{
    if (!drop)
        return false;
    if (point)
        *point = drop->point;
    return true;
}

} // namespace KxWin
