#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class CSsoTokenClientImpl;

// The signed-in user's identity and single-sign-on tokens for other programs of the desktop, as
// one compact JSON text (the token bridge's answer). The two tokens come from the enterprise's
// single-sign-on service (SOAP operation LoggedIn, over HTTPS only) and are cached until the
// session token is more than 5300 seconds old. One object, owned by the application object;
// GUI thread. The call to the service blocks, within the time limits below.
class CSsoTokenClient
{
public:
    // The cached session token is asked for anew once it is older than this.
    static constexpr qint64 kTokenLifetimeSecs = 5300;
    // Longest endpoint and request value, in characters.
    static constexpr int kMaxValueLength = 255;

    CSsoTokenClient();
    ~CSsoTokenClient();
    CSsoTokenClient(const CSsoTokenClient &) = delete;
    CSsoTokenClient &operator=(const CSsoTokenClient &) = delete;

    // The JSON text: {"result":100} while nobody is signed in; else the identity, the portal
    // token and the two tokens, fetched first when the cache has none or it is stale.
    QString getLoginJson();
    // Forgets both tokens (the next answer fetches them anew); the fetch time stays.
    void clearToken();
    // Whether a session token is cached (stale or not).
    bool hasCachedToken() const;

    // One LoggedIn call: 0 on success (sessionToken and oamId filled from the reply), the
    // service's code when it refused, -1 when the call failed or was not made (no https
    // endpoint, an endpoint or value too long). Both out-texts are emptied first.
    int fetchToken(QString &sessionToken, QString &oamId);
    // True when more than kTokenLifetimeSecs lie between the last successful fetch and now,
    // or when nothing was ever fetched.
    bool isTokenStale() const;
    // The local IPv4 address sent with the request: of the host name's IPv4 addresses, the
    // second when there are two or more, else the only one; empty when there is none.
    QString GetLocalIp() const;

    // The rule of GetLocalIp over a list of addresses (IPv6 ones are passed over).
    static QString pickLocalIp(const QList<QHostAddress> &addresses);
    // Where GetLocalIp takes the host's addresses from (the host name's lookup by default;
    // tests give fixed lists).
    using AddressLookup = std::function<QList<QHostAddress>()>;
    void setAddressLookup(AddressLookup lookup);

    // Time limits of the call: connecting (TLS included), sending the request, waiting for
    // each part of the reply. A silent service does not hold the client longer.
    void setTimeouts(int connectMs, int sendMs, int receiveMs);
    int connectTimeoutMs() const;
    int sendTimeoutMs() const;
    int receiveTimeoutMs() const;

private:
    std::unique_ptr<CSsoTokenClientImpl> m_impl;
};
