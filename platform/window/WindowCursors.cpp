/*
 * Translates cursor ids into Qt shapes through a constant table whose entry addresses serve as the
 * handles, so equal handles mean the same cursor. SetCursor records the handle and passes it to
 * the window that last had a mouse message, while GetCursor reads only the record.
 */
#include "platform/window/WindowCursors.h"

#include "platform/window/CWnd.h"

#include <QWidget>

struct KxCursor
{
    UINT id;
    Qt::CursorShape shape;
};

namespace {

const KxCursor kSystemCursors[] = {
    { IDC_ARROW, Qt::ArrowCursor },
    { IDC_IBEAM, Qt::IBeamCursor },
    { IDC_WAIT, Qt::WaitCursor },
    { IDC_CROSS, Qt::CrossCursor },
    { IDC_UPARROW, Qt::UpArrowCursor },
    { IDC_SIZENWSE, Qt::SizeFDiagCursor },
    { IDC_SIZENESW, Qt::SizeBDiagCursor },
    { IDC_SIZEWE, Qt::SizeHorCursor },
    { IDC_SIZENS, Qt::SizeVerCursor },
    { IDC_SIZEALL, Qt::SizeAllCursor },
    { IDC_NO, Qt::ForbiddenCursor },
    { IDC_HAND, Qt::PointingHandCursor },
    { IDC_APPSTARTING, Qt::BusyCursor },
    { IDC_HELP, Qt::WhatsThisCursor },
};

// The arrow has to stay the first entry, since the first SetCursor returns this as the previous
// cursor.
HCURSOR g_current = &kSystemCursors[0];

} // namespace

namespace KxWin {

HCURSOR LoadCursor(bool system, UINT id)
{
    if (!system)
        return nullptr;
    // Bound by reference because the address is handed out; a copy's would dangle.
    for (const KxCursor &cursor : kSystemCursors) {
        if (cursor.id == id)
            return &cursor;
    }
    return nullptr;
}

void DestroyCursor(HCURSOR)
{
}

QCursor ToQCursor(HCURSOR cursor)
{
    return QCursor(cursor ? cursor->shape : Qt::BlankCursor);
}

UINT CursorId(HCURSOR cursor)
{
    return cursor ? cursor->id : 0;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = g_current;
    g_current = cursor;
    // Without such a window the cursor is only recorded.
    if (CWnd *window = CWnd::GetMouseWindow())
        window->ShowCursorShape(cursor);
    return previous;
}

HCURSOR GetCursor()
{
    return g_current;
}

QPoint GetCursorPos()
{
    return QCursor::pos();
}

} // namespace KxWin
