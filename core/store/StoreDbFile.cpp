#include "store/StoreDbFile.h"

#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "store/StoreLog.h"

#include <QFile>
#include <QFileInfo>

namespace storedb {

namespace {
const char *const kCompanions[] = { "-wal", "-shm" };
} // namespace

QString keepAside(const QString &path)
{
    const QString stamp = CKxClock::now().toLocalTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + QLatin1String("-wal"));
         ++n)
        target = base + QLatin1Char('-') + QString::number(n);

    if (!QFile::rename(path, target)) {
        qCWarning(lcKxStore).noquote() << "cannot move the unusable database" << path << "to"
                                       << target << "; it is left as it is";
        return QString();
    }
    for (const char *suffix : kCompanions) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion)
            && !QFile::rename(companion, target + QLatin1String(suffix)))
            qCWarning(lcKxStore).noquote() << "cannot move" << companion << "beside" << target;
    }
    qCWarning(lcKxStore).noquote() << "the database" << path << "could not be used; kept as"
                                   << target << "and a new one is made";
    return target;
}

bool mayBeDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the open tells
    const QByteArray header = file.read(16);
    return header.isEmpty() || header == QByteArray("SQLite format 3", 16);
}

bool createPrivateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool ok = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.close();
    if (!ok) {
        qCWarning(lcKxStore).noquote() << "cannot make" << path << "private";
        QFile::remove(path);
    }
    return ok;
}

QString toStoredText(const QString &text)
{
    if (!text.contains(QLatin1Char('\'')))
        return text;
    return QString(text).replace(QLatin1Char('\''), QLatin1String("&apos;"));
}

QString fromStoredText(const QString &text)
{
    if (!text.contains(QLatin1String("&apos;")))
        return text;
    return QString(text).replace(QLatin1String("&apos;"), QLatin1String("'"));
}

QString stampAfterDays(int days)
{
    return CUtil::getDateTimeString(CKxClock::now().toLocalTime().addDays(days));
}

} // namespace storedb
