#include "runtime/CKxLog.h"

#include "platform/CPrivateDir.h"
#include "runtime/CKxClock.h"
#include "runtime/CKxSecretMask.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdarg>

namespace {

QMutex g_mutex;             // serialises records of all threads
QString g_file;             // guarded by g_mutex
QFile *g_out = nullptr;     // open only while one record is written
qint64 g_previousNs = 0;    // monotonic time of the previous record

} // namespace

CKxLog::CKxLog() = default;

void CKxLog::SetLogFile(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    g_file = path;
}

QString CKxLog::GetLogFile()
{
    QMutexLocker lock(&g_mutex);
    return g_file;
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
    QMutexLocker lock(&g_mutex);
    if (!BeginLogFile(g_file))
        return;
    WriteLog(text);
    CloseLogFile();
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

bool CKxLog::BeginLogFile(const QString &path)
{
    if (g_out)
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
    g_out = file;
    return true;
}

void CKxLog::WriteLog(const QString &text)
{
    const qint64 nowNs = CKxClock::monotonicNs();
    const double elapsedMs = double(nowNs - g_previousNs) / 1000000.0;
    g_previousNs = nowNs;

    QString record = CKxClock::now().toString(QStringLiteral("yy-MM-dd hh:mm:ss>>"));
    record += QString::number(elapsedMs, 'g', 3);
    record += QStringLiteral(">> ");
    record += CKxSecretMask::mask(text);
    record += QStringLiteral("\r\n\n");
    g_out->write(record.toLocal8Bit());
    g_out->flush();
}

void CKxLog::CloseLogFile()
{
    if (!g_out)
        return;
    g_out->close();
    delete g_out;
    g_out = nullptr;
}
