#pragma once

#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

#include <cstdint>

class IServiceNumberHost;

// One of the portal's built-in services; the client reads the fields directly.
class KXCORE2_EXPORT CServiceItem
{
public:
    CServiceItem() = default;
    CServiceItem(const CServiceItem &other) = default;
    CServiceItem &operator=(const CServiceItem &other) = default;
    ~CServiceItem() = default;

    // 0 to-do, 1 schedule, 2 information report: picks the built-in picture.
    int32_t kind = 0;
    QString jid;
    int32_t jidType = JID_TYPE_UNKNOWN;
    // Translation key of the display name.
    QString nameKey;
    QString spare;
    QString icon;
    QString url;
    // The key that names the link in this service's messages.
    QString linkKey;
};

// The portal's to-do, schedule and information-report services, and the single-sign-on token
// that opens the portal's pages for the signed-in user. The jump URL and the token carry the
// user's password enciphered: they are never logged, stored or shown.
class KXCORE2_EXPORT CZevService
{
public:
    // The host is asked at each call; it must outlive the service.
    explicit CZevService(const IServiceNumberHost *host);
    ~CZevService();
    CZevService(const CZevService &) = delete;
    CZevService &operator=(const CZevService &) = delete;

    // Rebuilds the three records with the test system's JIDs or the production ones.
    void LoadService(bool test);
    // Owned by the service; valid until the next LoadService. Null when unknown.
    CServiceItem *getServiceItem(JID_TYPE type) const;
    QString getServiceJID(JID_TYPE type) const;
    bool isValidService(JID_TYPE type) const;
    QStringList getServiceJIDs() const;
    // "FromJID='<jid>'" for each service, joined by " or ": each JID an SQL string literal.
    QString getAllServiceJID() const;
    // JID_TYPE_SERVICE_NO for a service-number JID, the portal service's type for a portal
    // service's JID, JID_TYPE_UNKNOWN otherwise.
    JID_TYPE getJIDType(const QString &jid) const;

    // The portal's jump page (the SsoToken setting) with the user's token and the target;
    // empty, with a log line, while that setting is no https address.
    QString getJumpURL(const QString &target) const;
    // The token of the jump URL alone.
    QString getJumpURLToken() const;
    // A token of the user id valid for the hours; empty while nobody is signed in.
    QString getVelkaTokenCookie(int hours) const;
    // The cookie text: "velkatest_sso_token=<token>" on the test system, else
    // "velka_sso_token=<token>".
    QString getVelkaToken(int hours) const;
    // The token of two texts: "<first>,<now>000,<expiry>000,<second>,1,0" as UTF-8, DES-ECB
    // under the SsoTokenKey setting, Base64, then form-encoded twice.
    void getVelkaToken(
        const QString &first, const QString &second, uint32_t validSeconds, QString &out) const;

private:
    void clearRecords();

    const IServiceNumberHost *m_pHost;
    QList<CServiceItem *> m_services;
};
