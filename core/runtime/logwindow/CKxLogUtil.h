#pragma once

#include "runtime/KxCore2Global.h"

class CKxLogDialog;
class QWidget;

// The switchable diagnostic channel: while logging is open, Log shows each message in the log
// window and passes it to the debug output; while it is closed a call costs one flag test.
// Log may be called from any thread: the window's text is changed on the GUI thread only,
// messages of other threads are queued to it. Secrets in messages are masked.
class KXCORE2_EXPORT CKxLogUtil
{
public:
    CKxLogUtil();

    // Read directly by callers to skip formatting while logging is closed.
    static bool m_bLogOpen;

    static void Log(const char *fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    // Creates the window once (hidden, at 50,50 500x500); later calls do nothing.
    static void CreateLogDialog(QWidget *parent);
    static void OpenLogWindow();
    static void CloseLogWindow();
    static void DestroyLogDialog();
    // The window, or null before CreateLogDialog / after DestroyLogDialog.
    static CKxLogDialog *GetLogDialog();

private:
    friend class CKxLogDialog;
    static CKxLogDialog *m_pLogDialog;
};
