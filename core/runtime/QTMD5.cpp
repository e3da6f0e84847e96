/*
 * Hashes a file chunk by chunk, so memory use does not grow with its size.
 */
#include "runtime/QTMD5.h"

#include <QCryptographicHash>
#include <QFile>

bool QTMD5::GetFileMd5(const QString &filePath, QString &md5)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 size = file.size();
    qint64 done = 0;
    // 5000 bytes take two reads, 4096 then 904; an empty file takes none.
    while (done < size) {
        const QByteArray chunk = file.read(4096);
        if (chunk.isEmpty())
            break;
        hash.addData(chunk);
        done += chunk.size();
    }
    md5 = QString::fromLatin1(hash.result().toHex());
    return true;
}
