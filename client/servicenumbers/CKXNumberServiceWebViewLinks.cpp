// The link actions of the service-number view: a clicked "@KXLINK:" link read back, its
// address built and filled, and opened in the page window or the system's browser. The user's
// tokens are filled only into http and https addresses of a portal host, and only http and
// https addresses are opened at all.
#include "servicenumbers/CKXNumberServiceWebView.h"

#include "foundation/CKxMessageBox.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "servicenumbers/CSNUrlCefViewDialog.h"
#include "servicenumbers/CZevService.h"
#include "servicenumbers/SNWindowsLog.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"

#include <QUrlQuery>

namespace {

// One opener shared by all views, created on first use. It starts empty, and OpenPage takes that
// as the sign to use the dialog.
SNPageOpener &pageOpener()
{
    static SNPageOpener opener;
    return opener;
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// May be null, so callers test it before use.
CSystemSettings *systemSettings()
{
    return CIMModels::GetInstance()->getSystemSettings();
}

// Empty when there is no account; the addresses are then filled with an empty user name.
QString userId()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

// Text that is no number, or is too large for an int, gives 0. List positions count from 1, so
// their range checks treat that as no entry.
int toNumber(const QString &text)
{
    return text.toInt();
}

// The host test matters as well as the scheme: "https:page" parses but names no host and is
// refused.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Takes text rather than a QUrl so that ReplaceUrlParams can judge an address again after changing
// it. Missing settings count as no portal.
bool isPortalAddress(const QString &address)
{
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    CSystemSettings *settings = systemSettings();
    return settings && isWebAddress(url) && settings->isPortalHost(url.host());
}

// The address without its query, for a log line.
QString shownAddress(const QString &address)
{
    // The query may hold tokens, so it is cut off before masking; an address without a question
    // mark is masked whole.
    const int at = address.indexOf(QLatin1Char('?'));
    return CKxSecretMask::mask(at < 0 ? address : address.left(at));
}

void refuse()
{
    const double f = KxClient::uiFactor();
    ShowMessageBox(translated("IDS_SEND_NOFITY_DIALOG_TITLE"), translated("IDS_SN_NOT_SUPPORT"),
        nullptr, 0, 0, int(344 * f), int(178 * f));
}

} // namespace

// Applies to every view. An empty opener brings back the built-in dialog.
void CKXNumberServiceWebView::SetPageOpener(SNPageOpener opener)
{
    pageOpener() = std::move(opener);
}

// Both the article and the jump branch end here, so the scheme test covers them together. article
// may be null; otherwise it points into m_listPushMsg and must not be kept beyond a change to that
// list.
void CKXNumberServiceWebView::OpenPage(const QString &url, const QString &title,
    const CSNListItemInfo &info, const QString &shareUrl, int shareRange,
    const CSNPushMsgListItem *article)
{
    if (!isWebAddress(QUrl::fromEncoded(url.toUtf8(), QUrl::TolerantMode))) {
        qCWarning(lcKxSNWindows).noquote()
            << "service-number link is no web address, not opened:" << shownAddress(url);
        refuse();
        return;
    }
    if (pageOpener())
        pageOpener()(url, title, info, shareUrl, shareRange, article);
    else
        CSNUrlCefViewDialog::getInstance()->openUrl(
            url, title, &info, shareUrl, shareRange, article);
}

// Reads links of the form "@KXLINK:action,fields:target". From "@KXLINK:opensncontent,2,9,3:57" it
// gets the action opensncontent, the fields 2, 9 and 3, and the target 57. Malformed links and
// unknown actions are dropped silently; addresses that may not be opened bring up a message.
void CKXNumberServiceWebView::OnLinkClicked(const QUrl &url, CSNListItemInfo &snInfo)
{
    // A target that is an address keeps its query and fragment.
    QString path = url.path(QUrl::FullyDecoded);
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
    if (url.hasFragment())
        path += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    // The mark is searched for, not expected at the start, so a path in front of it does no harm.
    const int mark = path.indexOf(QLatin1String("@KXLINK:"));
    if (mark < 0)
        return;
    const QString rest = path.mid(mark + int(qstrlen("@KXLINK:")));
    // The first colon ends the fields, so a target such as an https address keeps its own colons.
    // A missing colon or an empty action ends the handling.
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return;
    const QString target = rest.mid(colon + 1);
    const QStringList parts = rest.left(colon).split(QLatin1Char(','));
    const QString action = parts.first();
    const QString title = QString::fromStdString(snInfo.getTitle());
    // Tested before any branch, because the detail lambda below uses settings without a check.
    CSystemSettings *settings = systemSettings();
    if (!settings)
        return;

    if (action == QLatin1String("opensncontent")) {
        // These defaults hold for links with fewer fields; the page then opens without an article.
        int shareRange = 2;
        QString pushId = QStringLiteral("-1");
        const CSNPushMsgListItem *article = nullptr;
        if (parts.size() >= 2)
            shareRange = toNumber(parts.at(1));
        // Converting to a number and back lets only digits and a sign into the address: "9" stays
        // "9", "x" becomes "0".
        if (parts.size() >= 3)
            pushId = QString::number(toNumber(parts.at(2)));
        if (parts.size() >= 4) {
            // Positions count from 1, so 3 means at(2). A value outside the list leaves article
            // null and the page still opens.
            const int n = toNumber(parts.at(3));
            if (n > 0 && n <= m_listPushMsg.size())
                article = &m_listPushMsg.at(n - 1);
        }
        // All values go in with one arg call, so a percent sign inside a value is not taken for
        // another placeholder. The configured address must already end where a parameter may
        // follow, because token= is joined straight to it.
        const QString pattern
            = QStringLiteral("%1token=%2&id=%3&base_appkey=%4&pushId=%5&username=%6&sid=%7");
        const auto detail = [&](const QString &token) {
            return pattern.arg(settings->getSNArticleDetailUrl(), token,
                QString(QUrl::toPercentEncoding(target)), settings->getAppKey(), pushId, userId(),
                QString::number(snInfo.getSid()));
        };
        // The detail page is the installation's own setting, not pushed: it gets the token.
        const QString base = detail(QString());
        // Built twice: base has an empty token and is handed on as the share address, so the
        // user's token is only in the address that is opened.
        const QString address = detail(settings->getMapAccessToken());
        OpenPage(address, title, snInfo, base, shareRange, article);
        return;
    }

    const bool todo = action == QLatin1String("opentodourl");
    if (!todo && action != QLatin1String("opensnurl"))
        return;
    const int shareRange = 2;
    const CSNPushMsgListItem *article = nullptr;
    QString msgId;
    // The third field means an article position for opensnurl but a message id for opentodourl,
    // hence the two separate readings.
    if (!todo && parts.size() >= 3) {
        const int n = toNumber(parts.at(2));
        if (n > 0 && n <= m_listPushMsg.size())
            article = &m_listPushMsg.at(n - 1);
    }
    if (todo && parts.size() >= 3)
        msgId = parts.at(2);
    QString address = target;
    // A number within the list stands for the stored address. Anything else, such as a full
    // address, gives 0 or falls outside and is used as it is.
    const int k = toNumber(target);
    if (k > 0 && k <= m_listJumpUrl.size())
        address = m_listJumpUrl.at(k - 1);
    // filled may now hold tokens. address stays unfilled, and is what goes into the log and on as
    // the share address.
    const QString filled = ReplaceUrlParams(address);
    // The browsertype marks are looked for in decoded text, so one written with a percent-encoded
    // equals sign is found too.
    const QString decoded = QString::fromStdString(CUtil::UrlDecode(filled.toUtf8().toStdString()));
    if (decoded.contains(QLatin1String("browsertype=local"))) {
        qCDebug(lcKxSNWindows).noquote()
            << QStringLiteral("CAppInstance::GetInstance()->openURL:%1").arg(shownAddress(address));
        // This way does not pass through OpenPage, so it needs its own scheme test. The browser
        // gets the address still encoded.
        if (isWebAddress(QUrl::fromEncoded(filled.toUtf8(), QUrl::TolerantMode)))
            CAppInstance::GetInstance()->openURL(filled);
        else
            refuse();
    } else if (decoded.contains(QLatin1String("browsertype=none"))) {
        refuse();
    } else {
        OpenPage(decoded, title, snInfo, address, shareRange, article);
    }
    // Runs after a refusal too, so clicking a to-do marks it read whether or not a page opened.
    // The view is updated first; a failure to store is only logged.
    if (todo && !msgId.isEmpty()) {
        MarkTodoRead(msgId);
        CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        CMessageHistoryManager *history = account ? account->getMessageHistoryManager() : nullptr;
        if (!history || !history->updateMessageReadedState(QStringList { msgId }, 1))
            qCWarning(lcKxSNWindows) << "to-do message not stored as read:" << msgId;
    }
}

// Works in two passes: first the token and username items of the query, then the $ names anywhere
// in the address. Without settings the address comes back unchanged.
QString CKXNumberServiceWebView::ReplaceUrlParams(const QString &strJumpUrl) const
{
    CSystemSettings *settings = systemSettings();
    if (!settings)
        return strJumpUrl;
    QString result = strJumpUrl;
    QUrl url = QUrl::fromEncoded(strJumpUrl.toUtf8(), QUrl::TolerantMode);
    // Tokens go only to the portal's own web pages.
    bool portal = isWebAddress(url) && settings->isPortalHost(url.host());
    // An address without a query skips this pass and gets no username added.
    if (url.hasQuery()) {
        QUrlQuery query(url);
        QList<QPair<QString, QString>> items = query.queryItems(QUrl::PrettyDecoded);
        bool hasUser = false;
        for (auto &item : items) {
            // On a foreign host the token item keeps its pushed value, while username is filled in
            // for any host.
            if (item.first == QLatin1String("token") && portal)
                item.second = settings->getMapAccessToken();
            else if (item.first == QLatin1String("username")) {
                item.second = userId();
                hasUser = true;
            }
        }
        // A missing username is added at the end: "?token=x" on a portal host becomes the access
        // token followed by the user's id.
        if (!hasUser)
            items.append({ QStringLiteral("username"), userId() });
        QUrlQuery filledQuery;
        filledQuery.setQueryItems(items);
        url.setQuery(filledQuery);
        result = url.toString(QUrl::PrettyDecoded);
    }

    QString language = QStringLiteral("zh");
    // -1 means follow the system language. Otherwise 1 is English and any other value Chinese; for
    // the system language it is 0 that means English.
    const int configured = settings->getLanguage();
    if (configured != -1)
        language = configured == 1 ? QStringLiteral("en") : QStringLiteral("zh");
    else
        language
            = Localizer::GetSystemLanguage() == 0 ? QStringLiteral("en") : QStringLiteral("zh");

    CZevService *zev = CIMModels::GetInstance()->getZevService();
    // value is a function so that a token is fetched only when its name occurs in the address.
    // secret limits an entry to portal hosts.
    struct Placeholder
    {
        const char *name;
        bool secret;
        std::function<QString()> value;
    };
    const Placeholder table[] = {
        { "$sso_token", true, [zev] { return zev ? zev->getJumpURLToken() : QString(); } },
        { "$velka_token", true, [zev] { return zev ? zev->getVelkaTokenCookie(2) : QString(); } },
        { "$language", false, [language] { return language; } },
        { "$username", false, [] { return userId(); } },
        { "$mam_token", true, [settings] { return settings->getMapAccessToken(); } },
        { "$browserType", false, [] { return QStringLiteral("corvid"); } },
    };
    // The host is judged again once the plain values are in, so that no value moves a token
    // into another host.
    QString plain = result;
    // This trial copy gets only the plain values. With $username in the host part, for instance,
    // the host to be judged is the one with the user id filled in.
    for (const Placeholder &p : table) {
        const QString name = QLatin1String(p.name);
        if (!p.secret && plain.indexOf(name) > 0)
            plain.replace(name, p.value());
    }
    // The address must be a portal page both before and after filling; the second test can only
    // withdraw the permission, not grant it.
    portal = portal && isPortalAddress(plain);
    // The real replacement. On any other host the secret names stay in the address as literal
    // text. A name at the very start is left alone, as the position must be above 0.
    for (const Placeholder &p : table) {
        const QString name = QLatin1String(p.name);
        if (result.indexOf(name) > 0 && (!p.secret || portal))
            result.replace(name, p.value());
    }
    return result;
}
