/*
 * Hands text committed by an input method to a window as a start, composition and end message, and
 * keeps a context per window for the handlers to read. DeliverImeResult stores the text only
 * around the composition message, so ImmGetCompositionString finds it just then; the point set by
 * a handler stays for ImeCompositionPoint.
 */
#include "platform/window/WindowIme.h"

#include "platform/window/CWnd.h"

#include <map>

struct KxImeContext
{
    HWND hwnd = nullptr;
    QString result;
    QPoint point;
};

namespace {

// One context per window that asked for one; a handle is never reused, so a stale one finds
// nothing. UI thread only.
std::map<HWND, KxImeContext> &contexts()
{
    static std::map<HWND, KxImeContext> all;
    return all;
}

void dropGone()
{
    auto &all = contexts();
    for (auto it = all.begin(); it != all.end();) {
        if (CWnd::IsWindow(it->first))
            ++it;
        else
            it = all.erase(it);
    }
}

} // namespace

namespace KxWin {

HIMC ImmGetContext(HWND hwnd)
{
    if (!CWnd::IsWindow(hwnd))
        return nullptr;
    // Map nodes do not move, so the pointer given out stays valid as other windows are added,
    // until dropGone erases this entry.
    KxImeContext &context = contexts()[hwnd];
    context.hwnd = hwnd;
    return &context;
}

bool ImmReleaseContext(HWND, HIMC context)
{
    return context != nullptr;
}

bool ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM *form)
{
    if (!context || !form || !(form->dwStyle & CFS_POINT))
        return false;
    context->point = form->ptCurrentPos;
    return true;
}

int ImmGetCompositionString(HIMC context, UINT index, QString *out, int maxBytes)
{
    if (!context || index != GCS_RESULTSTR || context->result.isEmpty())
        return 0;
    // A character takes two bytes: maxBytes 7 allows 3, and if the third is the first half of a
    // surrogate pair, 2 are copied and 4 is returned.
    int chars = qMin(context->result.size(), qMax(0, maxBytes) / 2);
    if (chars > 0 && chars < context->result.size()
        && context->result.at(chars - 1).isHighSurrogate())
        --chars;
    if (out)
        *out = context->result.left(chars);
    return chars * 2;
}

void DeliverImeResult(CWnd *window, const QString &committed)
{
    if (!window)
        return;
    // Taken before pumping, because a handler may destroy the window and its object; each later
    // step checks this handle before touching the pointer.
    const HWND hwnd = window->GetSafeHwnd();
    dropGone();
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = WM_IME_STARTCOMPOSITION;
    window->PumpMessage(msg);
    if (HIMC context = ImmGetContext(hwnd))
        context->result = committed;
    msg.message = WM_IME_COMPOSITION;
    msg.lParam = GCS_RESULTSTR;
    if (CWnd::IsWindow(hwnd))
        window->PumpMessage(msg);
    if (HIMC context = ImmGetContext(hwnd))
        context->result.clear();
    msg.message = WM_IME_ENDCOMPOSITION;
    msg.lParam = 0;
    if (CWnd::IsWindow(hwnd))
        window->PumpMessage(msg);
}

QPoint ImeCompositionPoint(HWND hwnd)
{
    const auto found = contexts().find(hwnd);
    // Looked up with find so that asking does not create a context.
    return found == contexts().end() ? QPoint() : found->second.point;
}

} // namespace KxWin
