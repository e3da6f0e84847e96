#pragma once

#include "platform/window/WindowTypes.h"

#include <QCursor>
#include <QPoint>

// Cursors by the ids the calling code names. A handle stands for one of the system's cursors
// (the table in WindowCursors.cpp) and lives as long as the process; the program ships no
// cursors of its own, so every id asked of its resources gives null, the empty cursor, which
// hides the pointer while it is the one shown.
struct KxCursor;
using HCURSOR = const KxCursor *;

namespace KxWin {

// A system cursor by id (null for an id the table does not know), or with system clear one of
// the program's own cursors (always null).
HCURSOR LoadCursor(bool system, UINT id);
// Nothing to free for a system cursor; kept so that callers that own a cursor say so.
void DestroyCursor(HCURSOR cursor);
// What the pointer looks like with the cursor (null: no pointer).
QCursor ToQCursor(HCURSOR cursor);
// The system cursor id of the handle; 0 for null.
UINT CursorId(HCURSOR cursor);

// Makes the cursor the one shown over the window the pointer is over (the window that last had
// a mouse message); returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The pointer's position on the screen.
QPoint GetCursorPos();

} // namespace KxWin
