#include "runtime/CKxLog.h"

#include "platform/CPrivateDir.h"
#include "runtime/CKxClock.h"
#include "runtime/CKxSecretMask.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// Records arrive until the very end of the process, also while static objects are destroyed:
// the state of the file and of the sinks is never freed.
struct FileState
{
    QMutex mutex;             // serialises records of all threads
    QString file;             // guarded by mutex
    QFile *out = nullptr;     // open only while one record is written
    qint64 previousNs = 0;    // monotonic time of the previous record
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
    if (s.out)
        return true;
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.exists() && info.size() > MaxLogFileSize)
        QFile::remove(path);
    auto *file = new QFile(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        delete file;
        return false;
    }
    // The log names users and servers; only the owner may read it.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    s.out = file;
    return true;
}

void CKxLog::WriteLog(const QString &maskedText)
{
    FileState &s = fileState();
    const qint64 nowNs = CKxClock::monotonicNs();
    const double elapsedMs = double(nowNs - s.previousNs) / 1000000.0;
    s.previousNs = nowNs;

    QString record = CKxClock::now().toString(QStringLiteral("yy-MM-dd hh:mm:ss>>"));
    record += QString::number(elapsedMs, 'g', 3);
    record += QStringLiteral(">> ");
    record += maskedText;
    record += QStringLiteral("\r\n\n");
    s.out->write(record.toLocal8Bit());
    s.out->flush();
}

void CKxLog::CloseLogFile()
{
    FileState &s = fileState();
    if (!s.out)
        return;
    s.out->close();
    delete s.out;
    s.out = nullptr;
}
