/*
 * Joins two ids into one key and splits it again at the same separator.
 */
#include "history/HistoryKeys.h"

#include <QStringList>

namespace {

const QString kSeparator = QStringLiteral("@_@_");

} // namespace

QString JoinHistoryKey(const QString &first, const QString &second)
{
    return first + kSeparator + second;
}

QString HistoryKeyFirstPart(const QString &key)
{
    return key.split(kSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive).value(0);
}

QString HistoryKeySecondPart(const QString &key)
{
    // Parts after the second are ignored: "a@_@_b@_@_c" gives "b".
    const QStringList parts = key.split(kSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    return parts.size() >= 2 ? parts.at(1) : QString();
}
