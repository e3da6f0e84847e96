/*
 * Looks after database files on disk and the text forms their rows use. The file helpers set an
 * unusable database aside under a free name, check a header without SQLite, and create an
 * owner-only file. The text helpers turn apostrophes and local-time stamps into their stored form
 * and back, with the current time taken from CKxClock.
 */
#include "store/StoreDbFile.h"

#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "store/StoreLog.h"

#include <QFile>
#include <QFileInfo>

#include <ctime>

namespace storedb {

namespace {
const char *const kCompanions[] = { "-wal", "-shm" };
} // namespace

QString keepAside(const QString &path)
{
    const QString stamp = CKxClock::now().toLocalTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    // The first free name of base, base-2, base-3 and so on; a lone -wal also counts as taken,
    // since SQLite would read it as the log of the file moved there.
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + QLatin1String("-wal"));
         ++n)
        target = base + QLatin1Char('-') + QString::number(n);

    // The main file goes first: if it cannot move, its -wal and -shm stay beside it and the set is
    // still whole.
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
    // The length of 16 takes in the terminating zero. An empty file passes because SQLite treats
    // it as a new database; one of 1 to 15 bytes does not.
    return header.isEmpty() || header == QByteArray("SQLite format 3", 16);
}

bool createPrivateFile(const QString &path)
{
    QFile file(path);
    // NewOnly makes the check for an existing file and the creation one step, so an existing file
    // is never emptied.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool ok = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.close();
    if (!ok) {
        qCWarning(lcKxStore).noquote() << "cannot make" << path << "private";
        // A file whose permissions could not be set must not stay behind with wider ones.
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

// Negative days give a past stamp; the calendar day moves and the time of day stays.
QString stampAfterDays(int days)
{
    return CUtil::getDateTimeString(CKxClock::now().toLocalTime().addDays(days));
}

namespace {

// The digits of text from at, count of them; -1 when one is no digit.
int digitsAt(const QString &text, int at, int count)
{
    // The caller must have checked the length, as at() needs a valid index.
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

QDateTime fromStamp(const QString &stamp)
{
    if (stamp.size() == 19 && stamp.at(4) == QLatin1Char('-') && stamp.at(7) == QLatin1Char('-')
        && stamp.at(10) == QLatin1Char(' ') && stamp.at(13) == QLatin1Char(':')
        && stamp.at(16) == QLatin1Char(':')) {
        const QDate date(digitsAt(stamp, 0, 4), digitsAt(stamp, 5, 2), digitsAt(stamp, 8, 2));
        const QTime time(digitsAt(stamp, 11, 2), digitsAt(stamp, 14, 2), digitsAt(stamp, 17, 2));
        // A -1 from digitsAt fails here: month, day and time parts become invalid, and a year of
        // -1, which QDate accepts, falls to the 1970 bound.
        if (date.isValid() && time.isValid() && date.year() >= 1970) {
            // The moment of the wall time: its UTC reading less the zone's offset, asked of the C
            // library (which keeps the zone it read last), twice for a change of the offset.
            const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
            qint64 moment = wall;
            int offset = 0;
            // Where the offset goes from +1 to +2 at 01:00 UTC, the stamp 01:30 of that day first
            // reads +2 and lands at 23:30 UTC the day before; there the second pass reads +1 and
            // gives the right 00:30 UTC.
            for (int pass = 0; pass < 2; ++pass) {
                const std::time_t t = static_cast<std::time_t>(moment);
                std::tm local {};
                if (!::localtime_r(&t, &local))
                    return CUtil::getDateTimeFromString(stamp);
                offset = int(local.tm_gmtoff);
                moment = wall - offset;
            }
            return QDateTime::fromSecsSinceEpoch(moment, Qt::OffsetFromUTC, offset);
        }
    }
    return CUtil::getDateTimeFromString(stamp);
}

// Works from the seconds since the epoch, so the zone or offset that time carries does not matter
// and milliseconds are dropped.
QString toStamp(const QDateTime &time)
{
    if (!time.isValid())
        return CUtil::getDateTimeString(time);
    return CUtil::getDateTimeStringFromSecs(time.toSecsSinceEpoch());
}

} // namespace storedb
