#pragma once

#include "platform/window/WindowTypes.h"

#include <QPoint>
#include <QStringList>

// Files dropped on a window, as the desktop's shell drop hands them over: a window that accepts
// files (CWnd::DragAcceptFiles) gets WM_DROPFILES with the drop as wParam, valid while that
// message runs.
struct KxDrop
{
    QStringList files;
    // Where the files were let go, in the window's client coordinates.
    QPoint point;
};
using HDROP = const KxDrop *;

enum : UINT {
    WM_DROPFILES = 0x0233,
};

namespace KxWin {

// The file at the index into *file; with index 0xFFFFFFFF the count of files. 0 for a bad
// index or no drop.
UINT DragQueryFile(HDROP drop, UINT index, QString *file);
// Where the files were let go (client coordinates); false without a drop.
bool DragQueryPoint(HDROP drop, QPoint *point);

} // namespace KxWin
