/*
 * Replaces a file through QSaveFile; open, full write and commit are chained, so a short write
 * skips commit().
 */
#include "platform/CSavedFile.h"

#include <QSaveFile>

bool CSavedFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qWarning("%s cannot be written: %s", qPrintable(path), qPrintable(out.errorString()));
        return false;
    }
    return true;
}
