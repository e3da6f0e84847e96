#pragma once

#include "runtime/KxCore2Global.h"

#include <atomic>

class CKxLogDialog;
class QWidget;

// The switchable diagnostic channel and the log window. While logging is open, the window shows
// every record of the core's logging categories ("kx.*", see CKxLog) and their debug level is on;
// Log is one more such record (category "kx.logwindow", debug level), so it reaches the window
// and the debug output, masked by the process message handler, and never the log file. While
// logging is closed a call of Log costs one flag test. Records of any thread may arrive: the
// window's text is changed on the GUI thread only, records of other threads are queued to it.
class KXCORE2_EXPORT CKxLogUtil
{
public:
    CKxLogUtil();

    // Read directly by callers to skip formatting while logging is closed. Threads that log read
    // it while the GUI thread switches it, hence atomic.
    static std::atomic<bool> m_bLogOpen;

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
    // Opens or closes logging: the flag, the debug level of the core's categories and the
    // window's feed of records. GUI thread.
    static void SwitchLog(bool open);

    static CKxLogDialog *m_pLogDialog;
};
