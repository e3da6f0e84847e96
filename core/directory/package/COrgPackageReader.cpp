/*
 * Reads department and user packages through one pair of templates. readPackage lets CZipHelper
 * unpack the archive and load the first extracted file into memory, readRecords cuts that buffer
 * into messages, and removeFiles then deletes the file. The public methods only choose the message
 * type and log. The return value tells whether a file was found, while the complete flag tells
 * whether its records were read to the end, so a caller needs both.
 */
#include "directory/package/COrgPackageReader.h"

#include "directory/package/CZipHelper.h"
#include "directory/package/OrgPackageLog.h"
#include "directory/pb/IM.OrgDept.pb.h"
#include "directory/pb/IM.OrgUser.pb.h"

#include <QDir>
#include <QFile>

#include <google/protobuf/io/coded_stream.h>

#include <climits>
#include <cstdint>
#include <memory>

namespace {

// Each record is a varint length and that many bytes of one message. Every record is bounded by
// its own length and the bytes left; there is no limit on the whole.
template <class Message> bool readRecords(const char *data, qint64 size, QList<Message *> &list)
{
    qint64 pos = 0;
    while (pos < size) {
        const qint64 left = size - pos;
        // Each record gets a new stream that starts at its prefix, so CurrentPosition below is the
        // size of the prefix alone. The stream takes an int size, hence the cap.
        google::protobuf::io::CodedInputStream in(
            reinterpret_cast<const quint8 *>(data + pos), int(qMin<qint64>(left, INT_MAX)));
        uint64_t length = 0;
        const bool lengthRead = in.ReadVarint64(&length);
        const qint64 head = in.CurrentPosition();
        // The prefix is taken off the bytes left: with 10 left and a one-byte prefix, a length of
        // 12 exceeds 9 and is refused. Passing this test also makes the casts of length to int
        // below lossless.
        if (!lengthRead || length > uint64_t(qMin<qint64>(left - head, INT_MAX))) {
            qCWarning(lcKxOrgPackage) << "package record" << list.size() + 1 << "at byte" << pos
                                      << "has no valid length; the rest is skipped";
            return false;
        }
        // The strict parse, without the runtime's own error line: the merge must end exactly at
        // the record's end and the required fields must be there.
        auto message = std::make_unique<Message>();
        if (!message->ParsePartialFromArray(data + pos + head, int(length))
            || !message->IsInitialized()) {
            qCWarning(lcKxOrgPackage) << "package record" << list.size() + 1 << "at byte" << pos
                                      << "is damaged; the rest is skipped";
            return false;
        }
        // Ownership passes to the list only now; a damaged message is still freed by the
        // unique_ptr.
        list.append(message.release());
        // A record of 300 bytes has a two-byte prefix, so the position moves on by 302.
        pos += head + qint64(length);
    }
    return true;
}

// Unpacks the first file of the package and reads its records; -1 when there is none.
template <class Message>
int readPackage(COrgPackageReader *reader, QList<Message *> &list, const QString &zipPath,
    const QString &folder, bool *complete, int *bytesRead)
{
    // Set before the first return, so a package without a file also reports false.
    if (complete)
        *complete = false;
    const QString file = CZipHelper::GetInstance()->unzipFirst(zipPath, folder);
    // An archive refused for its size ends here too, because unzipFirst then returns an empty
    // path.
    if (file.isEmpty())
        return -1;
    char *buffer = nullptr;
    const int n = CZipHelper::GetInstance()->readFile(buffer, file);
    if (bytesRead)
        *bytesRead = n;
    bool whole = false;
    // When the file cannot be read, n is -1 and buffer stays null, which delete[] accepts; the
    // result is still 0, with complete false. An empty file has no records and counts as complete.
    if (n >= 0)
        whole = readRecords(buffer, n, list);
    delete[] buffer;
    reader->removeFiles(file, folder);
    if (complete)
        *complete = whole;
    return 0;
}

} // namespace

COrgPackageReader *COrgPackageReader::GetInstance()
{
    static COrgPackageReader instance;
    return &instance;
}

bool COrgPackageReader::readDeptRecords(
    const char *data, qint64 size, QList<IM::OrgDept::Dept *> &list)
{
    return readRecords(data, size, list);
}

bool COrgPackageReader::readUserRecords(
    const char *data, qint64 size, QList<IM::OrgUser::User *> &list)
{
    return readRecords(data, size, list);
}

int COrgPackageReader::getDept(
    QList<IM::OrgDept::Dept *> &list, const QString &zipPath, const QString &folder, bool *complete)
{
    // Stays -1 when the file could not be read, which the log line then shows.
    int bytesRead = -1;
    const int result = readPackage(this, list, zipPath, folder, complete, &bytesRead);
    if (result == 0) {
        qCDebug(lcKxOrgPackage, "getDept nRead=%d zipPath=%s savePath=%s", bytesRead,
            QFile::encodeName(zipPath).constData(), QFile::encodeName(folder).constData());
    }
    return result;
}

int COrgPackageReader::getDeptUser(
    QList<IM::OrgUser::User *> &list, const QString &zipPath, const QString &folder, bool *complete)
{
    qCDebug(lcKxOrgPackage) << "getDeptUser begin1";
    const int result = readPackage(this, list, zipPath, folder, complete, nullptr);
    qCDebug(lcKxOrgPackage) << "getDeptUser begin2";
    if (result < 0) {
        qCWarning(lcKxOrgPackage) << "getDeptUser file name length = 0";
        return result;
    }
    qCDebug(lcKxOrgPackage, "getDeptUser user counts:%d", int(list.size()));
    qCDebug(lcKxOrgPackage) << "getDeptUser end";
    return result;
}

bool COrgPackageReader::removeFiles(const QString &path, const QString &folder)
{
    QFile::remove(path);
    QString parent = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    parent = QDir::cleanPath(parent.left(parent.lastIndexOf(QLatin1Char('/'))));
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    // The added slash keeps siblings out: with the base /a/org, a file in /a/org2 does not match.
    // A file directly in the base does not match either, so the base itself is never removed.
    if (parent.isEmpty() || !parent.startsWith(base + QLatin1Char('/')))
        return true;
    // Only the package's own folder below the base, and only while it is empty.
    const QString below = parent.mid(base.size() + 1);
    // rmdir fails on a folder that still holds something, so other extracted files keep theirs.
    if ((below.contains(QLatin1String("EMP_")) || below.contains(QLatin1String("DEPT_")))
        && QDir(parent).exists())
        QDir().rmdir(parent);
    return true;
}
