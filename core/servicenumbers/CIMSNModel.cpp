/*
 * Keeps two stores of service number records, a subscription list and a map of cached records by
 * sid, and derives names, icon paths, history items and search results from them. Lookups try the
 * subscriptions first and hand out copies. Saving merges both stores into one JSON array, while
 * loading fills only the map, so a saved subscription comes back as a cached record until the list
 * is set again. The mutex is not recursive, so a method holding it must not call another that
 * locks.
 */
#include "servicenumbers/CIMSNModel.h"

#include "models/CIMJid.h"
#include "runtime/CUtil.h"
#include "servicenumbers/IServiceNumberHost.h"
#include "servicenumbers/SNJson.h"
#include "servicenumbers/ServiceNumbersLog.h"
#include "session/messages/MessageTypes.h"
#include "store/messages/CMessageItem.h"

#include <QFile>
#include <QSaveFile>

namespace {
const QLatin1String kTag("service_no_");
const QLatin1String kCacheFile("sernoinfo.json");
} // namespace

CIMSNModel::CIMSNModel(const IServiceNumberHost *host)
    : m_pHost(host)
{
}

QList<CSNListItemInfo> CIMSNModel::getMySubItems() const
{
    QMutexLocker lock(&m_lock);
    return m_mySubItems;
}

void CIMSNModel::setMySubItems(const QList<CSNListItemInfo> &items)
{
    QMutexLocker lock(&m_lock);
    // Replaces the whole list without looking for duplicates, and leaves the "list got" flag to
    // the caller.
    m_mySubItems = items;
}

void CIMSNModel::addMySubItem(const CSNListItemInfo &item)
{
    QMutexLocker lock(&m_lock);
    for (const CSNListItemInfo &known : qAsConst(m_mySubItems)) {
        // The known record stays as it is, so adding a sid again does not refresh its title or
        // icon.
        if (known.getSid() == item.getSid())
            return;
    }
    m_mySubItems.append(item);
}

void CIMSNModel::removeMySubItem(int sid)
{
    QMutexLocker lock(&m_lock);
    for (int i = 0; i < m_mySubItems.size(); ++i) {
        // Only the first match is removed. A cached record of the same sid stays, so findSNInfo
        // can still find it.
        if (m_mySubItems[i].getSid() == sid) {
            m_mySubItems.removeAt(i);
            return;
        }
    }
}

bool CIMSNModel::findMySubItem(int sid, CSNListItemInfo &out) const
{
    QMutexLocker lock(&m_lock);
    for (const CSNListItemInfo &known : m_mySubItems) {
        if (known.getSid() == sid) {
            out = known;
            return true;
        }
    }
    return false;
}

void CIMSNModel::addCashedSNItem(const CSNListItemInfo &item)
{
    QMutexLocker lock(&m_lock);
    // Unlike addMySubItem, this overwrites the record already stored for the sid.
    m_cachedItems.insert(item.getSid(), item);
}

bool CIMSNModel::hasCashed(int sid) const
{
    QMutexLocker lock(&m_lock);
    return m_cachedItems.contains(sid);
}

bool CIMSNModel::findSNInfo(int sid, CSNListItemInfo &out) const
{
    // Called before the lock is taken here, because findMySubItem takes the same lock and would
    // deadlock.
    if (findMySubItem(sid, out))
        return true;
    QMutexLocker lock(&m_lock);
    const auto it = m_cachedItems.constFind(sid);
    if (it == m_cachedItems.constEnd())
        return false;
    out = *it;
    return true;
}

QString CIMSNModel::getSNName(int sid) const
{
    CSNListItemInfo item;
    if (!findSNInfo(sid, item))
        return getServiceJID(sid);
    return QString::fromStdString(item.getTitle());
}

QString CIMSNModel::iconPathFor(int sid, const QString &iconUrl) const
{
    const QString folder = m_pHost ? m_pHost->snVCardPath() : QString();
    const QString ext = CUtil::plainFileExt(CUtil::getFileExt(iconUrl));
    // The folder is joined without a separator, so it has to end with one. For sid 7 and a "png"
    // icon, the name passed on is "service_no_7.png".
    return folder + CIMJid::fileNameOfId(getServiceJID(sid) + QLatin1Char('.') + ext);
}

QString CIMSNModel::getIconPath(int sid) const
{
    CSNListItemInfo item;
    if (!findSNInfo(sid, item))
        return QString();
    return iconPathFor(sid, QString::fromStdString(item.getIcon()));
}

QString CIMSNModel::getServiceJID(int sid)
{
    return kTag + QString::number(sid);
}

int CIMSNModel::getSidFromJID(const QString &jid)
{
    if (!isServiceJID(jid))
        return 0;
    bool ok = false;
    // Works on a copy because remove changes the string in place. "service_no_42" leaves "42" and
    // gives 42; "service_no_42@host" leaves "42@host", which fails and gives 0.
    const int sid = QString(jid).remove(kTag).toInt(&ok, 10);
    return ok ? sid : 0;
}

bool CIMSNModel::isServiceJID(const QString &jid)
{
    return jid.contains(kTag, Qt::CaseSensitive);
}

bool CIMSNModel::genMessageFromKeyWord(
    const QString &serviceJid, const QString &text, CMessageItem &item) const
{
    // Each call makes a new id and takes the current time, so the same text twice gives two
    // separate items. Fields not set here keep what the caller had in them.
    item.m_strMsgID = CUtil::GenerateGUIDString();
    item.m_nType = MESSAGE_TYPE_SERVICE_NO;
    item.m_nSubType = 0;
    item.m_strBody = text;
    item.m_strStamp = CUtil::getNowDateTimeString();
    item.m_strFromJID = m_pHost ? m_pHost->snUserId() : QString();
    item.m_strToJID = serviceJid;
    return true;
}

bool CIMSNModel::genMessageFromKeyWordReply(
    const QString &serviceJid, const QString &text, CMessageItem &item) const
{
    // Fills the common fields, then the sub-type and both ends are overwritten to turn the
    // direction round.
    genMessageFromKeyWord(serviceJid, text, item);
    item.m_nSubType = 1;
    item.m_strFromJID = serviceJid;
    item.m_strToJID = m_pHost ? m_pHost->snUserId() : QString();
    return true;
}

QString CIMSNModel::cacheFilePath() const
{
    const QString home = m_pHost ? m_pHost->snUserHomePath() : QString();
    // An empty home gives an empty path rather than a bare file name, which would land in the
    // working directory.
    return home.isEmpty() ? QString() : home + kCacheFile;
}

void CIMSNModel::loadCashItems()
{
    {
        // Clearing first means that a failed load leaves no records of an earlier user. The inner
        // scope frees the lock before addCashedSNItem needs it.
        QMutexLocker lock(&m_lock);
        m_cachedItems.clear();
    }
    const QString path = cacheFilePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    // Text after the first zero byte is ignored, so trailing padding does not spoil the parse.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.isEmpty())
        return;
    Json::Value root;
    if (!snjson::parse(bytes.toStdString(), root)) {
        qCWarning(lcKxServiceNumbers) << "service-number cache does not parse; left empty";
        return;
    }
    if (!root.isArray()) {
        // A null root is no error: cacheText writes "null" when both stores are empty.
        if (!root.isNull())
            qCWarning(lcKxServiceNumbers) << "service-number cache holds no array; left empty";
        return;
    }
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        CSNListItemInfo item;
        // A record that does not read is skipped and the rest still load; of two with the same
        // sid, the later one wins.
        if (item.getFromJson(root[i]))
            addCashedSNItem(item);
    }
}

std::string CIMSNModel::cacheText() const
{
    // Starts as null and becomes an array with the first append.
    Json::Value array(Json::nullValue);
    const auto append = [&array](const CSNListItemInfo &item) {
        Json::Value element(Json::objectValue);
        item.toJson(element);
        array.append(element);
    };
    QMutexLocker lock(&m_lock);
    for (const CSNListItemInfo &item : m_cachedItems)
        append(item);
    for (const CSNListItemInfo &item : m_mySubItems) {
        // Asks the map directly, since hasCashed would lock again. With 3 and 5 cached and 5 and 9
        // subscribed, the output is 3, 5, 9, with the cached record for 5.
        if (!m_cachedItems.contains(item.getSid()))
            append(item);
    }
    return CJsonParam::JsonObjToString(array);
}

bool CIMSNModel::saveCashItems() const
{
    const QString path = cacheFilePath();
    if (path.isEmpty())
        return false;
    const std::string text = cacheText();
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failure
    // at any step leaves the old cache intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()
        || !file.commit()) {
        qCWarning(lcKxServiceNumbers) << "service-number cache not written:" << path;
        return false;
    }
    return true;
}

bool CIMSNModel::searchSNList(QString text, QList<CSNListItemInfo> &out) const
{
    const QString key = text.toUpper();
    // Every string contains the empty string, so without this test an empty search would return
    // all subscriptions.
    if (key.isEmpty())
        return true;
    // Loops over a copy, so the lock is not held during the pinyin conversion. Matches are added
    // to what the caller's list already holds.
    for (const CSNListItemInfo &item : getMySubItems()) {
        const QString title = QString::fromStdString(item.getTitle());
        QString pinyin, initials;
        CUtil::genPinYin(title, pinyin, initials, true);
        if (title.toUpper().contains(key) || pinyin.contains(key) || initials.contains(key))
            out.append(item);
    }
    return true;
}
