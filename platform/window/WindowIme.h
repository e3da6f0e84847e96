#pragma once

#include "platform/window/WindowTypes.h"

#include <QPoint>
#include <QString>

class CWnd;

// The input-method calls of the calling code. A window's input context holds the string the
// desktop's input method committed (readable while WM_IME_COMPOSITION is handled) and the point
// where the composition window is to stand, which the host tells the input method. UI thread.
struct KxImeContext;
using HIMC = KxImeContext *;

enum : UINT {
    GCS_RESULTSTR = 0x0800,
};
enum : DWORD {
    CFS_POINT = 0x0002,
};

struct COMPOSITIONFORM
{
    DWORD dwStyle = 0;
    QPoint ptCurrentPos;
};

namespace KxWin {

// The window's context; null for no window.
HIMC ImmGetContext(HWND hwnd);
bool ImmReleaseContext(HWND hwnd, HIMC context);
// The point (client coordinates) for the style CFS_POINT; other styles are ignored.
bool ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM *form);
// For GCS_RESULTSTR: the committed string, cut to maxBytes bytes of UTF-16 (whole characters);
// the number of bytes it holds, 0 without one. Other indexes answer 0.
int ImmGetCompositionString(HIMC context, UINT index, QString *out, int maxBytes);

// The host's side: a committed string goes to the window as WM_IME_STARTCOMPOSITION,
// WM_IME_COMPOSITION (GCS_RESULTSTR), WM_IME_ENDCOMPOSITION through its pump.
void DeliverImeResult(CWnd *window, const QString &committed);
QPoint ImeCompositionPoint(HWND hwnd);

} // namespace KxWin
