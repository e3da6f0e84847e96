#include "runtime/CKxLog.h"

#include "platform/CPrivateDir.h"
#include "runtime/CKxClock.h"
#include "runtime/CKxSecretMask.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records arrive until the very end of the process, also while static objects are destroyed:
// the state of the file and of the sinks is never freed.
struct FileState
{
    QMutex mutex;             // serialises records of all threads
    QString file;             // guarded by mutex
    int out = -1;             // open only while one record is written
    qint64 previousNs = 0;    // monotonic time of the previous record
    // The local time of the last record's second, formatted: the conversion reads the time
    // zone's file at every call.
    qint64 stampSecs = std::numeric_limits<qint64>::min();
    QString stamp;
};

FileState &fileState()
{
    static FileState *const state = new FileState;
    return *state;
}

struct SinkEntry
{
    int id = 0;
    QObject *context = nullptr;
    CKxLog::Sink sink;
};

struct SinkState
{
    QRecursiveMutex mutex;  // a sink called directly may add or remove sinks
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    std::atomic<int> count{0};
};

SinkState &sinkState()
{
    static SinkState *const state = new SinkState;
    return *state;
}

std::atomic<bool> g_debugEnabled{false};
std::atomic<bool> g_fileDebug{false};

bool isCoreCategory(const char *category)
{
    return category && std::strncmp(category, "kx.", 3) == 0;
}

// The filter the debug switch replaced while it is on. Its own filter runs under Qt's registry
// lock, on whatever thread makes a category.
std::atomic<QLoggingCategory::CategoryFilter> g_previousFilter { nullptr };

void debugOnFilter(QLoggingCategory *category)
{
    if (const QLoggingCategory::CategoryFilter previous = g_previousFilter.load())
        previous(category);
    if (isCoreCategory(category->categoryName()))
        category->setEnabled(QtDebugMsg, true);
}

bool isRegistered(const SinkState &state, int id)
{
    for (const SinkEntry &e : state.sinks) {
        if (e.id == id)
            return true;
    }
    return false;
}

} // namespace

CKxLog::CKxLog() = default;

void CKxLog::SetLogFile(const QString &path)
{
    FileState &s = fileState();
    QMutexLocker lock(&s.mutex);
    s.file = path;
}

QString CKxLog::GetLogFile()
{
    FileState &s = fileState();
    QMutexLocker lock(&s.mutex);
    return s.file;
}

QString CKxLog::DefaultLogFile()
{
    const QString dir = CPrivateDir::tempDir();
    if (dir.isEmpty())
        return QString();
    return dir + QStringLiteral("/VelkaConnect.log");
}

void CKxLog::KX_LOG(const QString &text)
{
    AppendRecord(CKxSecretMask::mask(text));
}

void CKxLog::KX_LOG1(const char *fmt, ...)
{
    if (!fmt)
        return;
    va_list ap;
    va_start(ap, fmt);
    const QString text = QString::vasprintf(fmt, ap);
    va_end(ap);
    KX_LOG(text);
}

int CKxLog::AddSink(QObject *context, Sink sink)
{
    if (!sink)
        return 0;
    SinkState &s = sinkState();
    QMutexLocker lock(&s.mutex);
    const int id = s.nextId++;
    s.sinks.push_back(SinkEntry{id, context, std::move(sink)});
    s.count.store(int(s.sinks.size()));
    return id;
}

void CKxLog::RemoveSink(int id)
{
    SinkState &s = sinkState();
    QMutexLocker lock(&s.mutex);
    for (auto it = s.sinks.begin(); it != s.sinks.end(); ++it) {
        if (it->id == id) {
            s.sinks.erase(it);
            break;
        }
    }
    s.count.store(int(s.sinks.size()));
}

void CKxLog::SetDebugEnabled(bool on)
{
    if (g_debugEnabled.exchange(on) == on)
        return;
    if (on) {
        // The filter in place is taken out first: installing ours runs it on every category at
        // once, and it chains to the one it replaces.
        g_previousFilter.store(QLoggingCategory::installFilter(nullptr));
        QLoggingCategory::installFilter(debugOnFilter);
        return;
    }
    QLoggingCategory::installFilter(g_previousFilter.exchange(nullptr));
}

void CKxLog::SetFileDebug(bool on)
{
    g_fileDebug.store(on);
}

void CKxLog::Record(QtMsgType type, const char *category, const QString &maskedText)
{
    if (!isCoreCategory(category))
        return;
    if (type != QtDebugMsg || g_fileDebug.load())
        AppendRecord(maskedText);

    SinkState &s = sinkState();
    if (s.count.load() == 0)
        return;
    CKxLogRecord record;
    record.type = type;
    record.category = QString::fromLatin1(category);
    record.text = maskedText;
    record.time = CKxClock::now();

    // Posting under the lock: once RemoveSink has returned, nothing more is queued to a context.
    QMutexLocker lock(&s.mutex);
    const std::vector<SinkEntry> sinks = s.sinks;  // a sink may remove itself or another one
    QThread *const here = QThread::currentThread();
    for (const SinkEntry &e : sinks) {
        if (!isRegistered(s, e.id))
            continue;
        if (!e.context || e.context->thread() == here) {
            e.sink(record);
        } else {
            QMetaObject::invokeMethod(
                e.context, [sink = e.sink, record] { sink(record); }, Qt::QueuedConnection);
        }
    }
}

void CKxLog::AppendRecord(const QString &maskedText)
{
    FileState &s = fileState();
    QMutexLocker lock(&s.mutex);
    if (!BeginLogFile(s.file))
        return;
    WriteLog(maskedText);
    CloseLogFile();
}

bool CKxLog::BeginLogFile(const QString &path)
{
    FileState &s = fileState();
    if (s.out >= 0)
        return true;
    if (path.isEmpty())
        return false;
    // Every record opens the file: its size and rights are read from the open file, so a
    // record costs four system calls, not nine.
    const QByteArray name = QFile::encodeName(path);
    const auto openLog = [&name] {
        return ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    };
    int fd = openLog();
    struct stat st;
    bool known = fd >= 0 && ::fstat(fd, &st) == 0;
    if (known && st.st_size > MaxLogFileSize) {
        ::close(fd);
        ::unlink(name.constData());
        fd = openLog();
        known = fd >= 0 && ::fstat(fd, &st) == 0;
    }
    if (fd < 0)
        return false;
    // The log names users and servers; only the owner may read it.
    if (!known || (st.st_mode & 0777) != 0600)
        ::fchmod(fd, 0600);
    s.out = fd;
    return true;
}

void CKxLog::WriteLog(const QString &maskedText)
{
    FileState &s = fileState();
    const qint64 nowNs = CKxClock::monotonicNs();
    const double elapsedMs = double(nowNs - s.previousNs) / 1000000.0;
    s.previousNs = nowNs;

    const qint64 secs = CKxClock::currentSecsSinceEpoch();
    if (secs != s.stampSecs) {
        s.stamp
            = QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yy-MM-dd hh:mm:ss>>"));
        s.stampSecs = secs;
    }
    QString record = s.stamp;
    record += QString::number(elapsedMs, 'g', 3);
    record += QStringLiteral(">> ");
    record += maskedText;
    record += QStringLiteral("\r\n\n");
    const QByteArray bytes = record.toLocal8Bit();
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::write(s.out, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
}

void CKxLog::CloseLogFile()
{
    FileState &s = fileState();
    if (s.out < 0)
        return;
    ::close(s.out);
    s.out = -1;
}
