/*
 * Unpacks an archive below a folder through minizip and loads an extracted file into memory.
 * unzipFiles takes each entry through checks on its raw name, its cleaned path and the links on
 * disk, and only then writes it. An entry that fails is skipped and the walk goes on, but breaking
 * a size limit undoes the whole package. The limits are shared by the process and can be changed
 * with setLimits. unzipFirst and readFile serve a caller that wants just one file.
 */
#include "directory/package/CZipHelper.h"

#include "directory/package/OrgPackageLog.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <climits>

#include <unzip.h>

namespace {

// Atomic, so the limits can be set while another thread unpacks; each is stored separately.
std::atomic<qint64> g_maxEntryBytes { CSystemSettings::DefaultDirectoryMaxEntryBytes };
std::atomic<qint64> g_maxArchiveBytes { CSystemSettings::DefaultDirectoryMaxArchiveBytes };

// Holds a name of up to 255 bytes and its closing zero.
const int kNameBufferSize = 256;
const int kExtraBufferSize = 256;
const int kCommentBufferSize = 1024;
const int kCopyBlock = 64 * 1024;

// The deepest folder of the path that exists, resolved; inside the base unless a link leads out.
bool staysInside(const QString &path, const QString &canonicalBase)
{
    QString probe = path;
    // The parent of an entry may not exist yet. For base/a/b with only the base on disk, the loop
    // cuts b, then a, and resolves the base, which is equal to canonicalBase.
    while (!QFileInfo::exists(probe)) {
        const int cut = probe.lastIndexOf(QLatin1Char('/'));
        // No slash is left, or only the leading one, so nothing on the path exists below the root.
        if (cut <= 0)
            return false;
        probe.truncate(cut);
    }
    const QString resolved = QFileInfo(probe).canonicalFilePath();
    return resolved == canonicalBase || resolved.startsWith(canonicalBase + QLatin1Char('/'));
}

void removeAll(const QStringList &paths)
{
    for (const QString &path : paths)
        QFile::remove(path);
}

} // namespace

CZipHelper *CZipHelper::GetInstance()
{
    static CZipHelper instance;
    return &instance;
}

qint64 CZipHelper::maxEntryBytes()
{
    return g_maxEntryBytes.load();
}

qint64 CZipHelper::maxArchiveBytes()
{
    return g_maxArchiveBytes.load();
}

void CZipHelper::setLimits(qint64 maxEntryBytes, qint64 maxArchiveBytes)
{
    g_maxEntryBytes.store(maxEntryBytes);
    g_maxArchiveBytes.store(maxArchiveBytes);
}

// An empty result means the name is accepted. The tests work on the stored bytes, before they are
// decoded as UTF-8.
QString CZipHelper::refusalOf(const QByteArray &name)
{
    if (name.isEmpty())
        return QStringLiteral("empty name");
    if (name.size() >= kNameBufferSize)
        return QStringLiteral("name of 256 bytes or more");
    if (name.contains('\0'))
        return QStringLiteral("zero byte in the name");
    if (name.contains('\\'))
        return QStringLiteral("backslash in the name");
    if (name.startsWith('/'))
        return QStringLiteral("absolute name");
    if (name.size() >= 2 && name.at(1) == ':')
        return QStringLiteral("drive letter");
    for (const QByteArray &part : name.split('/')) {
        // Only a whole part counts: a/../b is refused, a..b is not.
        if (part == "..")
            return QStringLiteral("\"..\" in the name");
    }
    return QString();
}

// Returns the paths written, in archive order. The failed flag becomes true only when a size limit
// is exceeded; an archive that cannot be opened gives an empty list and leaves it false.
QStringList CZipHelper::unzipFiles(const QString &zipPath, const QString &folder, bool *failed)
{
    if (failed)
        *failed = false;
    unzFile zip = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!zip) {
        qCWarning(lcKxOrgPackage) << "unzOpen64 error";
        return QStringList();
    }
    QStringList written;
    unz_global_info64 globalInfo;
    if (unzGetGlobalInfo64(zip, &globalInfo) != UNZ_OK) {
        qCWarning(lcKxOrgPackage) << "unzGetGlobalInfo64 error";
        unzClose(zip);
        return written;
    }

    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    QDir().mkpath(base);
    // Must follow mkpath, since a folder that does not exist has no canonical path and staysInside
    // would then compare with an empty one.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    // Read once, so the whole archive is measured against the same limits even if they change
    // meanwhile.
    const qint64 maxEntry = maxEntryBytes();
    const qint64 maxArchive = maxArchiveBytes();
    qint64 archiveBytes = 0;
    QByteArray block(kCopyBlock, Qt::Uninitialized);

    // The walk follows the central directory itself, never the entry count it announces.
    int rc = unzGoToFirstFile(zip);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[kNameBufferSize] = {};
        char extra[kExtraBufferSize] = {};
        char comment[kCommentBufferSize] = {};
        if (unzGetCurrentFileInfo64(
                zip, &info, name, sizeof name, extra, sizeof extra, comment, sizeof comment)
            != UNZ_OK) {
            qCWarning(lcKxOrgPackage) << "unzGetCurrentFileInfo64 error";
            continue;
        }
        // Each field as stored: its announced length, of which the buffer holds what fits.
        // minizip ends a field with a zero byte only when there is room for one.
        const QByteArray rawName(name, int(qMin<quint64>(info.size_filename, sizeof name)));
        const QByteArray rawExtra(extra, int(qMin<quint64>(info.size_file_extra, sizeof extra)));
        const QByteArray rawComment(
            comment, int(qMin<quint64>(info.size_file_comment, sizeof comment)));
        qCDebug(lcKxOrgPackage).noquote() << QString::fromUtf8(rawName) + QLatin1Char(':')
                + QString::fromLatin1(rawExtra.toHex()) + QLatin1Char(':')
                + QString::fromUtf8(rawComment);

        // Folder entries write nothing; the folders that files need are made from their parent
        // paths further down.
        const bool isFolder = (info.external_fa & 0x10) || rawName.endsWith('/');
        if (isFolder)
            continue;
        // The announced length is tested first, because rawName is cut to the buffer and may hold
        // only part of a longer name.
        const QString refusal = info.size_filename >= quint64(kNameBufferSize)
            ? QStringLiteral("name of 256 bytes or more")
            : refusalOf(rawName);
        const QString target
            = QDir::cleanPath(base + QLatin1Char('/') + QString::fromUtf8(rawName));
        const QString parent = target.left(target.lastIndexOf(QLatin1Char('/')));
        QString why = refusal;
        // This compares text only; the next test looks at the disk, where a link could lead a path
        // that reads well elsewhere.
        if (why.isEmpty() && !target.startsWith(base + QLatin1Char('/')))
            why = QStringLiteral("path outside the folder");
        if (why.isEmpty() && (!staysInside(parent, canonicalBase) || QFileInfo(target).isSymLink()))
            why = QStringLiteral("a link leads outside the folder");
        if (!why.isEmpty()) {
            // Percent encoding keeps control bytes of the name out of the log.
            qCWarning(lcKxOrgPackage).noquote()
                << QStringLiteral("zip entry skipped (%1): %2")
                       .arg(why, QString::fromUtf8(rawName.toPercentEncoding("/")));
            continue;
        }

        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            qCWarning(lcKxOrgPackage) << "unzOpenCurrentFile error";
            continue;
        }
        CUtil::makeSureDirExsit(QFile::encodeName(parent).toStdString());
        QFile out(target);
        // An existing file is overwritten. If two entries have the same name, the later content
        // stays and the path is listed twice.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCWarning(lcKxOrgPackage) << "cannot write" << target;
            unzCloseCurrentFile(zip);
            continue;
        }
        qint64 entryBytes = 0;
        bool overBound = false;
        for (;;) {
            const int n = unzReadCurrentFile(zip, block.data(), block.size());
            if (n < 0)
                qCWarning(lcKxOrgPackage) << "unzReadCurrentFile error" << n;
            if (n <= 0)
                break;
            entryBytes += n;
            archiveBytes += n;
            // Counts the bytes really unpacked, not the sizes the archive announces, and tests
            // them before writing. With an entry limit of 100000, the first block of 65536 is
            // written and a second full one, making 131072, is not. Reaching a limit exactly is
            // allowed.
            if (entryBytes > maxEntry || archiveBytes > maxArchive) {
                overBound = true;
                break;
            }
            out.write(block.constData(), n);
        }
        out.close();
        unzCloseCurrentFile(zip);
        if (overBound) {
            // The current file is not in the written list yet, so it is removed separately from
            // the earlier ones.
            out.remove();
            removeAll(written);
            qCWarning(lcKxOrgPackage).noquote()
                << QStringLiteral("package %1 refused: it unpacks to more than %2 bytes per entry "
                                  "or %3 in all")
                       .arg(zipPath)
                       .arg(maxEntry)
                       .arg(maxArchive);
            if (failed)
                *failed = true;
            unzClose(zip);
            return QStringList();
        }
        written << target;
    }
    // The end of the list is the normal way out; on another code the files written so far are
    // still returned.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        qCWarning(lcKxOrgPackage) << "unzGoToNextFile error";
    unzClose(zip);
    return written;
}

QString CZipHelper::unzipFirst(const QString &zipPath, const QString &folder, bool *failed)
{
    const QStringList files = unzipFiles(zipPath, folder, failed);
    // The first file written, which need not be the archive's first entry, as skipped ones are not
    // listed. The other files are unpacked too.
    return files.isEmpty() ? QString() : files.first();
}

int CZipHelper::readFile(char *&buffer, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = file.size();
    // The count is returned as an int, and the buffer needs one byte more than the file.
    if (size >= INT_MAX) {
        qCWarning(lcKxOrgPackage) << "package file too large to read:" << path << size;
        return -1;
    }
    // The extra byte stays zero, so 10 bytes of content end with a zero at index 10.
    char *data = new char[size_t(size) + 1]();
    const qint64 n = file.read(data, size);
    if (n < 0) {
        delete[] data;
        return -1;
    }
    // Set only on success, so after -1 the caller's pointer is unchanged; otherwise the caller
    // frees it with delete[].
    buffer = data;
    return int(n);
}
