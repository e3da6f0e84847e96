#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// The core's file log. Every record is
//   "yy-MM-dd hh:mm:ss>>" <ms since the previous record, 3 significant digits> ">> " text CR LF LF
// The file is opened and closed for every record so that a crash loses nothing, and a file
// grown past 10,000,000 bytes is deleted before the next record. Secrets in the text are masked.
// Callable from any thread; records are serialised.
class KXCORE2_EXPORT CKxLog
{
public:
    CKxLog();

    static void SetLogFile(const QString &path);
    static QString GetLogFile();
    // Where the client keeps its log: a per-user private folder under the temporary folder.
    // Empty when no such folder can be made (the records are then dropped, never written to
    // a shared folder).
    static QString DefaultLogFile();

    static void KX_LOG(const QString &text);
    static void KX_LOG1(const char *fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    // The file size above which the file is deleted before a record is written.
    static constexpr qint64 MaxLogFileSize = 10000000;

private:
    static bool BeginLogFile(const QString &path);
    static void WriteLog(const QString &text);
    static void CloseLogFile();
};
