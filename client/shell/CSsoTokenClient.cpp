/*
 * Produces a JSON description of the logged-in user, including a single sign-on token that is
 * cached between calls. getLoginJson() gathers the account data and refreshes the token through
 * fetchToken() when it is missing or stale. fetchToken() checks the endpoint and the request
 * values before callLoggedIn() sends anything. Token, fetch time, address lookup and timeouts live
 * in the implementation object.
 */
#include "shell/CSsoTokenClient.h"

#include "directory/org/CIMVCardModel.h"
#include "models/hub/CIMModels.h"
#include "runtime/CKxClock.h"
#include "runtime/CSystemSettings.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "servicenumbers/CZevService.h"
#include "shell/ShellLog.h"
#include "shell/SsoLoggedInCall.h"
#include "store/CUserAccount.h"

#include <QDateTime>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <memory>

// The cache and the call behind the front object.
class CSsoTokenClientImpl
{
public:
    // An empty token means nothing is cached, and the next getLoginJson() asks the service again.
    QString sessionToken;
    QString oamId;
    // Set only after a fetch that brought a token; invalid until then.
    QDateTime fetchedAt;
    CSsoTokenClient::AddressLookup lookup;
    int connectMs = 10000;
    int sendMs = 10000;
    int receiveMs = 30000;
};

namespace {

// The portal token is asked for with a validity of 12 hours.
constexpr int kPortalTokenHours = 12;
const char *const kDefaultHeadPhoto = "defaultheadphoto4a.png";

// Resolves the machine's own host name. QHostInfo::fromName() blocks until the lookup ends, and a
// failed lookup gives an empty list.
QList<QHostAddress> hostAddresses()
{
    return QHostInfo::fromName(QHostInfo::localHostName()).addresses();
}

// "file:///" and the path with forward slashes; the root slash of an absolute path is the
// third slash of the prefix.
QString headPhotoUrl(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return QStringLiteral("file:///") + path;
}

QString userHeadPhoto(CIMModels *models, const QString &userId)
{
    QString photo;
    if (CIMVCardModel *cards = models->getVCardModel()) {
        // The unique_ptr takes over the returned object and deletes it. A null card, like a card
        // without a photo, leads to the default picture below.
        std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(userId, false));
        if (card)
            photo = card->photo();
    }
    if (photo.isEmpty()) {
        // The vCard folder ends with its separator.
        QString folder = models->getVCardPath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        photo = folder + QLatin1String(kDefaultHeadPhoto);
    }
    return headPhotoUrl(photo);
}

} // namespace

CSsoTokenClient::CSsoTokenClient()
    : m_impl(std::make_unique<CSsoTokenClientImpl>())
{
    m_impl->lookup = hostAddresses;
}

CSsoTokenClient::~CSsoTokenClient() = default;

QString CSsoTokenClient::getLoginJson()
{
    QJsonObject answer;
    CIMModels *models = CIMModels::GetInstance();
    CUserAccount *account = models->getUserAccount();
    // Without a login the answer holds nothing but result 100; no user data and no token request
    // follow.
    if (!account || !account->getLogin()) {
        answer.insert(QStringLiteral("result"), 100);
        return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    }
    const QString userId = account->getUserId();
    answer.insert(QStringLiteral("result"), 0);
    answer.insert(QStringLiteral("errormessage"), QStringLiteral("sucess!"));
    answer.insert(QStringLiteral("language"), QStringLiteral("zh"));
    answer.insert(QStringLiteral("userjid"), userId);
    answer.insert(QStringLiteral("username"), account->getDisplayName());
    answer.insert(QStringLiteral("userheadphoto"), userHeadPhoto(models, userId));
    if (CZevService *portal = models->getZevService()) {
        const QString portalToken = portal->getVelkaTokenCookie(kPortalTokenHours);
        // This member is left out when there is no portal token, whereas oamtoken and oamid are
        // always present, if need be as empty strings.
        if (!portalToken.isEmpty())
            answer.insert(QStringLiteral("zevtoken"), portalToken);
    }
    // The cached strings are passed as the output arguments, and fetchToken() empties them first.
    // A failed refresh therefore drops the stale token too, and the next call tries again. The
    // time is stamped only on success; result stays 0 either way, so an empty oamtoken is the sign
    // of failure.
    if (m_impl->sessionToken.isEmpty() || isTokenStale()) {
        fetchToken(m_impl->sessionToken, m_impl->oamId);
        if (!m_impl->sessionToken.isEmpty())
            m_impl->fetchedAt = CKxClock::now();
    }
    answer.insert(QStringLiteral("oamtoken"), m_impl->sessionToken);
    answer.insert(QStringLiteral("oamid"), m_impl->oamId);
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

// The fetch time may stay, because an empty token alone already forces a new fetch.
void CSsoTokenClient::clearToken()
{
    m_impl->sessionToken.clear();
    m_impl->oamId.clear();
}

bool CSsoTokenClient::hasCachedToken() const
{
    return !m_impl->sessionToken.isEmpty();
}

// Returns 0 with both outputs filled from the reply, -1 when the service was not asked or the call
// failed, and otherwise the code with which the service refused. On every path but 0 the outputs
// are empty.
int CSsoTokenClient::fetchToken(QString &sessionToken, QString &oamId)
{
    sessionToken.clear();
    oamId.clear();
    CIMModels *models = CIMModels::GetInstance();
    CSystemSettings *settings = models->getSystemSettings();
    CUserAccount *account = models->getUserAccount();
    if (!settings || !account) {
        qCWarning(lcKxShell, "single sign-on: no settings or account; the service is not asked");
        return -1;
    }
    SsoLoggedInRequest request;
    request.endpoint = settings->get4AToken();
    qCDebug(lcKxShell).noquote() << "4AToken Server:" << request.endpoint;
    // The endpoint must be shorter than kMaxValueLength, while the request values further down may
    // be exactly that long.
    if (request.endpoint.size() >= kMaxValueLength) {
        qCWarning(lcKxShell,
            "single sign-on: the endpoint is %d characters long (at most %d); "
            "the service is not asked",
            int(request.endpoint.size()), kMaxValueLength - 1);
        return -1;
    }
    // The password travels to this address: nothing but a verified TLS connection takes it.
    const QUrl endpoint(request.endpoint, QUrl::StrictMode);
    // compare() returns nonzero when the scheme differs, so that operand is true for anything but
    // https in either letter case.
    if (!endpoint.isValid()
        || endpoint.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive)
        || endpoint.host().isEmpty()) {
        qCWarning(lcKxShell,
            "single sign-on: the endpoint is no https address; the service is "
            "not asked");
        return -1;
    }
    request.targetNamespace = settings->get4ATokenNamespace();
    request.caFile = settings->getCaCertificatesFile();
    request.connectMs = m_impl->connectMs;
    request.sendMs = m_impl->sendMs;
    request.receiveMs = m_impl->receiveMs;
    request.userName = account->getUserId();
    request.password = account->getPassword();
    request.userIp = GetLocalIp();
    qCDebug(lcKxShell).noquote() << "GetLocalIp Return:" << request.userIp;
    // A value the service's fields cannot hold is refused whole: a cut password or name would
    // only be refused by the service.
    if (request.userName.size() > kMaxValueLength || request.password.size() > kMaxValueLength
        || request.userIp.size() > kMaxValueLength) {
        qCWarning(lcKxShell,
            "single sign-on: a request value is longer than %d characters; "
            "the service is not asked",
            kMaxValueLength);
        return -1;
    }

    const SsoLoggedInReply reply = callLoggedIn(request);
    // Tested before soapError, so that a TLS context that could not be set up gets its own log
    // entry instead of passing for a failed call.
    if (reply.contextFailed) {
        CKxLogUtil::Log("soap_init failed!");
        qCWarning(lcKxShell, "single sign-on: no TLS context (gSOAP error %d): %s", reply.soapError,
            qPrintable(reply.failure));
        return -1;
    }
    if (reply.soapError != 0) {
        CKxLogUtil::Log("soap_call___ns1__LoggedIn failed:%d!", reply.soapError);
        qCWarning(lcKxShell, "single sign-on: LoggedIn failed (gSOAP error %d): %s",
            reply.soapError, qPrintable(reply.failure));
        return -1;
    }
    // The call itself has succeeded here; result is the service's own verdict, and only 0 hands
    // over the token.
    if (reply.result == 0) {
        sessionToken = reply.sessionToken;
        oamId = reply.oamId;
    } else {
        qCWarning(lcKxShell, "single sign-on: LoggedIn refused with code %d", reply.result);
    }
    CKxLogUtil::Log("soap_call___ns1__LoggedIn ok:%d!", reply.soapError);
    return reply.result;
}

bool CSsoTokenClient::isTokenStale() const
{
    // No fetch time counts as stale. The comparison is strict: a token aged exactly
    // kTokenLifetimeSecs is still used.
    if (!m_impl->fetchedAt.isValid())
        return true;
    return m_impl->fetchedAt.secsTo(CKxClock::now()) > kTokenLifetimeSecs;
}

QString CSsoTokenClient::GetLocalIp() const
{
    return pickLocalIp(m_impl->lookup ? m_impl->lookup() : QList<QHostAddress>());
}

// Picks the second IPv4 address if there are at least two, otherwise the only one, and an empty
// string if there is none. For the list IPv6 a, IPv4 b, IPv4 c the answer is c.
QString CSsoTokenClient::pickLocalIp(const QList<QHostAddress> &addresses)
{
    QList<QHostAddress> ipv4;
    for (const QHostAddress &address : addresses) {
        bool isV4 = false;
        address.toIPv4Address(&isV4);
        // toIPv4Address() can also succeed for an IPv4-mapped IPv6 address; the protocol test
        // keeps those out.
        if (isV4 && address.protocol() == QAbstractSocket::IPv4Protocol)
            ipv4.append(address);
    }
    if (ipv4.isEmpty())
        return QString();
    return ipv4.value(ipv4.size() >= 2 ? 1 : 0).toString();
}

// An empty function restores the default host lookup.
void CSsoTokenClient::setAddressLookup(AddressLookup lookup)
{
    m_impl->lookup = lookup ? std::move(lookup) : AddressLookup(hostAddresses);
}

// The values are in milliseconds and are copied into each request, so a change takes effect with
// the next fetchToken().
void CSsoTokenClient::setTimeouts(int connectMs, int sendMs, int receiveMs)
{
    m_impl->connectMs = connectMs;
    m_impl->sendMs = sendMs;
    m_impl->receiveMs = receiveMs;
}

int CSsoTokenClient::connectTimeoutMs() const
{
    return m_impl->connectMs;
}

int CSsoTokenClient::sendTimeoutMs() const
{
    return m_impl->sendMs;
}

int CSsoTokenClient::receiveTimeoutMs() const
{
    return m_impl->receiveMs;
}
