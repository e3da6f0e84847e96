/*
 * Keeps one record for each built-in portal service and makes the single-sign-on tokens that open
 * the portal's pages. The records come from a fixed table combined with the settings at the time
 * of LoadService, so a later change of settings shows in them only after another LoadService. The
 * lookups by type or JID all work on these records. Tokens are made afresh on each call: the jump
 * URL and the cookie text each prepare their own identity text and end in the four-argument
 * getVelkaToken. Failures come back as empty strings.
 */
#include "servicenumbers/CZevService.h"

#include "runtime/CKxClock.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "runtime/SsoToken.h"
#include "servicenumbers/IServiceNumberHost.h"
#include "servicenumbers/ServiceNumbersLog.h"

#include <QStringList>
#include <QUrl>

namespace {

// One row per service. The JID is absent because it depends on the settings and on the test
// switch.
struct ServiceRow
{
    int32_t kind;
    JID_TYPE jidType;
    const char *nameKey;
    const char *icon;
    const char *page;
    const char *linkKey;
};

// The row's position is also the index passed to getPortalServiceJid, so reordering rows would
// give services each other's JIDs. A new row needs PortalServiceCount raised with it.
const ServiceRow kServices[CSystemSettings::PortalServiceCount] = {
    { 0, JID_TYPE_ZEV_TODO, "IDS_SERVICE_TOBEDONE", "time.png", "com.velka.zev.todo", "docUrl" },
    { 1, JID_TYPE_ZEV_SCHEDULE, "IDS_SERVICE_SCHEDULE", "schedule.png", "com.velka.zev.schedule",
        "href" },
    { 2, JID_TYPE_ZEV_INFOREPORT, "IDS_SERVICE_INFOREPORT", "inforeport.png",
        "com.velka.zev.inforeport", "href" },
};

// Twelve hours: the validity of the jump page's token.
constexpr uint32_t kJumpTokenSeconds = 43200;

// The form encoding over the text's UTF-8 bytes, whatever the locale.
std::string formEncode(const QString &text)
{
    return CUtil::UrlEncode(text.toUtf8().toStdString());
}

} // namespace

CZevService::CZevService(const IServiceNumberHost *host)
    : m_pHost(host)
{
    // Starts with the production JIDs; LoadService(true) has to be called to switch to the test
    // ones.
    LoadService(false);
}

CZevService::~CZevService()
{
    clearRecords();
}

void CZevService::clearRecords()
{
    // qDeleteAll frees the records but leaves their pointers in the list, so the clear must
    // follow.
    qDeleteAll(m_services);
    m_services.clear();
}

void CZevService::LoadService(bool test)
{
    clearRecords();
    const CSystemSettings *settings = m_pHost ? m_pHost->snSettings() : nullptr;
    const QString base = settings ? settings->getZevServiceUrl() : QString();
    for (int i = 0; i < CSystemSettings::PortalServiceCount; ++i) {
        const ServiceRow &row = kServices[i];
        auto *item = new CServiceItem;
        item->kind = row.kind;
        // Without settings the records are still created, with an empty JID, so a lookup by type
        // finds a record that isValidService then reports as not valid.
        item->jid = settings ? settings->getPortalServiceJid(test, i) : QString();
        item->jidType = row.jidType;
        item->nameKey = QString::fromLatin1(row.nameKey);
        item->icon = QString::fromLatin1(row.icon);
        // Plain joining with no separator added, so the configured base has to bring its own
        // trailing slash.
        item->url = base + QString::fromLatin1(row.page);
        item->linkKey = QString::fromLatin1(row.linkKey);
        m_services.append(item);
    }
}

CServiceItem *CZevService::getServiceItem(JID_TYPE type) const
{
    for (CServiceItem *item : m_services) {
        if (item->jidType == type)
            return item;
    }
    return nullptr;
}

// Empty both for a type with no record and for a record whose JID is not configured.
QString CZevService::getServiceJID(JID_TYPE type) const
{
    const CServiceItem *item = getServiceItem(type);
    return item ? item->jid : QString();
}

bool CZevService::isValidService(JID_TYPE type) const
{
    return !getServiceJID(type).isEmpty();
}

QStringList CZevService::getServiceJIDs() const
{
    QStringList jids;
    // A service without a JID adds an empty string, which keeps the positions equal to the rows of
    // the table.
    for (const CServiceItem *item : m_services)
        jids << item->jid;
    return jids;
}

QString CZevService::getAllServiceJID() const
{
    QStringList conditions;
    for (const CServiceItem *item : m_services) {
        QString literal = item->jid;
        // Doubling the quote keeps it inside the SQL literal: a'b becomes 'a''b'.
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        conditions << QStringLiteral("FromJID='%1'").arg(literal);
    }
    return conditions.join(QLatin1String(" or "));
}

JID_TYPE CZevService::getJIDType(const QString &jid) const
{
    // This prefix is matched case-sensitively, the one below in any case: "ser_no_12" gives
    // JID_TYPE_SERVICE_NO, while "SER_NO_12" gives JID_TYPE_UNKNOWN.
    JID_TYPE type = jid.startsWith(QLatin1String("ser_no_")) ? JID_TYPE_SERVICE_NO
                                                               : JID_TYPE_UNKNOWN;
    if (jid.toLower().startsWith(QLatin1String("service_no"))) {
        type = JID_TYPE_SERVICE_NO;
        // A portal service is recognised by its JID appearing in the display name of the service
        // number, not in the number's own JID; only without a host is the JID itself searched.
        const QString name = m_pHost ? m_pHost->snDisplayName(jid) : jid;
        for (const CServiceItem *item : m_services) {
            // The empty test is needed because contains() is true for an empty string, so a
            // service with no JID would claim every service number. The first matching record
            // wins.
            if (!item->jid.isEmpty() && name.contains(item->jid, Qt::CaseInsensitive))
                return static_cast<JID_TYPE>(item->jidType);
        }
    }
    return type;
}

void CZevService::getVelkaToken(
    const QString &first, const QString &second, uint32_t validSeconds, QString &out) const
{
    // Clearing first means that each early return leaves an empty token. For the same reason out
    // must not be the same string as first or second, which are read later.
    out.clear();
    const CSystemSettings *settings = m_pHost ? m_pHost->snSettings() : nullptr;
    if (!settings) {
        qCWarning(lcKxServiceNumbers) << "portal token: no settings";
        return;
    }
    const uint32_t now = static_cast<uint32_t>(CKxClock::currentSecsSinceEpoch());
    // Computed in 32 bits, so the current time plus the validity has to stay below 4294967296
    // seconds.
    const uint32_t expiry = now + validSeconds;
    // The appended "000" turns seconds into milliseconds without wider arithmetic. With first "u",
    // an empty second, a time of 1700000000 and a validity of 43200, the text is
    // "u,1700000000000,1700043200000,,1,0".
    const std::string text = first.toUtf8().toStdString() + ',' + std::to_string(now) + "000,"
        + std::to_string(expiry) + "000," + second.toUtf8().toStdString() + ",1,0";
    const QByteArray key = settings->getSsoTokenKey();
    const std::string cipher = encryptSsoToken(text, key.toStdString());
    if (cipher.empty())
        return;
    // Twice, so that a "+" of the Base64 text arrives as %252B.
    out = QString::fromLatin1(CUtil::UrlEncode(CUtil::UrlEncode(cipher)).c_str());
}

QString CZevService::getJumpURLToken() const
{
    if (!m_pHost)
        return QString();
    // The two parts are encoded as one text, so a comma in either becomes %2C and cannot split the
    // comma-separated fields of the token.
    const QString identity = QString::fromLatin1(
        formEncode(m_pHost->snUserId() + QLatin1Char('&') + m_pHost->snPassword()).c_str());
    QString token;
    getVelkaToken(identity, QString(), kJumpTokenSeconds, token);
    return token;
}

QString CZevService::getJumpURL(const QString &target) const
{
    const CSystemSettings *settings = m_pHost ? m_pHost->snSettings() : nullptr;
    const QString page = settings ? settings->getSsoToken() : QString();
    // Strict mode rejects a malformed address, where the tolerant default would try to repair it.
    const QUrl url(page, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qCWarning(lcKxServiceNumbers)
            << "portal jump URL: the SsoToken setting is no https address";
        return QString();
    }
    const QString token = getJumpURLToken();
    if (token.isEmpty())
        return QString();
    // The page must not have a query of its own, since "?" is added here. The token is already
    // encoded and goes in as it is; the target is encoded now, so that "a?b=1&c=2" stays one
    // parameter as "a%3Fb%3D1%26c%3D2".
    return page + QStringLiteral("?velka=") + token + QStringLiteral("&connect=")
        + QString::fromLatin1(formEncode(target).c_str());
}

QString CZevService::getVelkaTokenCookie(int hours) const
{
    const QString userId = m_pHost ? m_pHost->snUserId() : QString();
    if (userId.isEmpty())
        return QString();
    QString token;
    // 12 hours give 43200 seconds. Hours must not be negative: -1 wraps around in 32 bits and
    // produces an expiry one hour before now.
    getVelkaToken(userId, QString(), static_cast<uint32_t>(hours) * 3600u, token);
    return token;
}

QString CZevService::getVelkaToken(int hours) const
{
    const CSystemSettings *settings = m_pHost ? m_pHost->snSettings() : nullptr;
    // The name follows the settings' own flag, not the argument last given to LoadService. The
    // prefix is returned even when the token is empty, so a caller cannot test this text for
    // emptiness to detect a missing sign-in.
    const bool test = settings && settings->IsTestServer;
    return (test ? QStringLiteral("velkatest_sso_token=") : QStringLiteral("velka_sso_token="))
        + getVelkaTokenCookie(hours);
}
