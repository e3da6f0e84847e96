#pragma once

#include "runtime/KxCore2Global.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QObject;

// One record of the core log as a sink receives it; the text is already masked.
struct CKxLogRecord
{
    QtMsgType type = QtDebugMsg;
    QString category;
    QString text;
    QDateTime time;
};

// The core's file log. Every record is
//   "yy-MM-dd hh:mm:ss>>" <ms since the previous record, 3 significant digits> ">> " text CR LF LF
// The file is opened and closed for every record so that a crash loses nothing, and a file
// grown past 10,000,000 bytes is deleted before the next record. Secrets in the text are masked.
// Callable from any thread; records are serialised.
//
// The logging categories of the core ("kx.<module>") feed the same log: every message of a
// "kx.*" category that reaches the process message handler (installed with the mask, see
// CKxSecretMask) is masked once, written to the debug output, then
//  - appended to the file when one is set: info, warning, critical and fatal records as far as
//    their category lets them through (info and above are on by default), debug records only
//    while SetFileDebug is on, since a debug line per packet would make this file, opened once
//    per record, the bottleneck;
//  - handed to every sink.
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

    // A receiver of the "kx.*" records. With a context object it is called on that object's
    // thread: directly for a record of that thread, queued for a record of another one. Without
    // a context it is called on the record's thread. A sink must not log itself (its messages
    // go to the debug output only). Remove it before its context is deleted; after RemoveSink
    // returns nothing further is queued to the context. Returns the id for RemoveSink.
    using Sink = std::function<void(const CKxLogRecord &record)>;
    static int AddSink(QObject *context, Sink sink);
    static void RemoveSink(int id);

    // The debug level of every "kx.*" category, off by default; the log window turns it on while
    // it is open. On, a category filter (QLoggingCategory::installFilter) that runs the one it
    // replaces turns the debug level of every "kx.*" category on after it, whatever the filter
    // rules say (those of the application, QT_LOGGING_RULES, QT_LOGGING_CONF). Off puts that
    // filter back, and with it every category as the rules have it; the rules are never touched.
    static void SetDebugEnabled(bool on);
    // Whether debug records reach the file too (off by default).
    static void SetFileDebug(bool on);

private:
    friend class CKxSecretMask;
    // From the process message handler; the text is masked already.
    static void Record(QtMsgType type, const char *category, const QString &maskedText);

    static bool BeginLogFile(const QString &path);
    static void WriteLog(const QString &maskedText);
    static void CloseLogFile();
    static void AppendRecord(const QString &maskedText);
};
