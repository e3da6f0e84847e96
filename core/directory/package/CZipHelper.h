#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>
#include <QStringList>

// Unpacks the directory packages (zip archives) below a folder. An archive is outside input: an
// entry whose name could leave the folder is refused, and the bytes written are bounded per
// entry and per archive (installation settings); past a bound the package fails and nothing it
// wrote is kept.
class KXCORE2_EXPORT CZipHelper
{
public:
    static CZipHelper *GetInstance();

    // Uncompressed bytes allowed for one entry and for a whole archive.
    static qint64 maxEntryBytes();
    static qint64 maxArchiveBytes();
    static void setLimits(qint64 maxEntryBytes, qint64 maxArchiveBytes);

    // Extracts every file entry at its own path below the folder; the paths written, in archive
    // order. *failed is set when a bound was passed (the list is then empty).
    QStringList unzipFiles(const QString &zipPath, const QString &folder, bool *failed = nullptr);
    // The first path unzipFiles wrote, or empty.
    QString unzipFirst(const QString &zipPath, const QString &folder, bool *failed = nullptr);
    // Reads the whole file into a new array (freed by the caller with delete[]); the number of
    // bytes read, or -1 with the buffer untouched when the file cannot be read whole.
    int readFile(char *&buffer, const QString &path);

    // Why the entry name may not be extracted (absolute, a drive letter, a ".." part, a
    // backslash, a zero byte, 256 bytes or more, empty); empty when it may.
    static QString refusalOf(const QByteArray &name);

private:
    CZipHelper() = default;
};
