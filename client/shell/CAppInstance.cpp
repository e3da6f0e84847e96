/*
 * Holds the process-wide application object, which starts the core, hands many calls on to
 * KxClient, and opens links, shared folders and mails through the platform layer. GetInstance
 * makes it on first use; init must succeed before the core can be relied on, and Release tears
 * everything down in a fixed order. Windows that this code does not know register plain release
 * functions, run either in the destructor or at sign-out. Text to be opened is checked first, and
 * what fails the check is logged in shortened form and not opened.
 */
#include "shell/CAppInstance.h"

#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "lifecycle/KxCore.h"
#include "messageview/transfer/CUrlDownloader.h"
#include "models/hub/CIMModels.h"
#include "platform/IDefaultBrowser.h"
#include "platform/IShellOpen.h"
#include "platform/KxPlatform.h"
#include "resources/KxClientResources.h"
#include "runtime/CKxLog.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CMapDownloader.h"
#include "session/user/CIMUserHandler.h"
#include "shell/CSsoTokenClient.h"
#include "shell/ShellLog.h"
#include "store/CUserAccount.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <vector>

CAppInstance *CAppInstance::m_pInstance = nullptr;

namespace {
// These live outside the object, so they can be set before it exists and remain set after Release;
// a null one is skipped.
void (*s_settingsWindowRelease)() = nullptr;
void (*s_chatInputRelease)() = nullptr;
std::vector<void (*)()> s_signOutReleases;
} // namespace

namespace {

// A mail batch is closed once it has reached this many characters.
constexpr int kMailBatchLength = 1900;
// How much of a refused text a log line shows.
constexpr int kLoggedTextLength = 200;

// A text of 200 characters is shown whole; one of 201 becomes its first 200 and "...".
QString shown(const QString &text)
{
    return text.length() > kLoggedTextLength ? text.left(kLoggedTextLength) + QStringLiteral("...")
                                             : text;
}

} // namespace

// m_pInstance is still null while this runs, so nothing called from here may use GetInstance: it
// would start building a second object.
CAppInstance::CAppInstance()
{
    // The logon name, as the system gives it to the program.
    m_userName = qEnvironmentVariable("USER").left(255);
    KxInitClientResources();
    m_ssoTokenClient = new CSsoTokenClient();
}

CAppInstance::~CAppInstance()
{
    CKxLog::KX_LOG(QStringLiteral("CAppInstance::~CAppInstance"));
    // The chat input's shared picker goes before the models its pages and groups read.
    if (s_chatInputRelease)
        s_chatInputRelease();
    // Like the chat input, the settings window goes while the models and handlers still exist.
    if (s_settingsWindowRelease)
        s_settingsWindowRelease();
    CIMModels::Release();
    CIMBussHandlers::Release();
    delete m_ssoTokenClient;
    m_ssoTokenClient = nullptr;
    CKxLog::KX_LOG(QStringLiteral("CAppInstance::~CAppInstance 2"));
    KxClient::releaseImageCache();
    if (m_updaterProcess) {
        // kill() does not wait for the end of the process; the wait, at most a second, lets it
        // finish before its QProcess is deleted, as Qt warns when one is destroyed while running.
        m_updaterProcess->kill();
        m_updaterProcess->waitForFinished(1000);
        delete m_updaterProcess;
        m_updaterProcess = nullptr;
    }
    CMapDownloader::Release();
    CUrlDownloader::Release();
    KxClient::releaseSkinStyle();
    CKxLog::KX_LOG(QStringLiteral("CAppInstance::~CAppInstance end"));
}

void CAppInstance::setSettingsWindowRelease(void (*release)())
{
    s_settingsWindowRelease = release;
}

void CAppInstance::setChatInputRelease(void (*release)())
{
    s_chatInputRelease = release;
}

// Null and already registered functions are ignored, so a window may register every time it is
// made and is still released once per sign-out.
void CAppInstance::addSignOutRelease(void (*release)())
{
    if (release
        && std::find(s_signOutReleases.begin(), s_signOutReleases.end(), release)
            == s_signOutReleases.end())
        s_signOutReleases.push_back(release);
}

// Runs the functions in the order they were registered and keeps the list for the next sign-out,
// so each must cope with having nothing to release. None may register a new function from here:
// growing the vector would invalidate the loop's iterators.
void CAppInstance::releaseAtSignOut()
{
    for (void (*release)() : s_signOutReleases)
        release();
}

CAppInstance *CAppInstance::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CAppInstance();
    return m_pInstance;
}

void CAppInstance::Release()
{
    // The pointer is cleared only after the destructor, so code that calls GetInstance during the
    // teardown gets this object and does not create a new one.
    delete m_pInstance;
    m_pInstance = nullptr;
}

QString CAppInstance::translate(const QString &key)
{
    return Localizer::GetInstance()->Translate(key);
}

QString CAppInstance::getSkinPath(const QString &base, const QString &file) const
{
    return KxClient::skinPath(base, file);
}

QString CAppInstance::applicationName()
{
    return QStringLiteral("Velka") + QStringLiteral("Connect");
}

QString CAppInstance::productName()
{
    return QStringLiteral("Velka") + QStringLiteral("ConnectProd");
}

// Returns 0 on success and -1 when the core does not start; the login link is then not asked for.
int CAppInstance::init()
{
    KxCoreConfig config;
    config.applicationName = applicationName();
    config.productName = productName();
    config.version = getVersion();
    config.localizer = this;
    if (!KxCore::start(config))
        return -1;
    // The login page link; its answer is event 409.
    if (CIMUserHandler *users = CIMBussHandlers::GetInstance()->GetUserHandler())
        users->fetchLoginHref();
    return 0;
}

double CAppInstance::getUIFactor() const
{
    return KxClient::uiFactor();
}

bool CAppInstance::isHighDpi() const
{
    // True from a factor of 1.5 up: 1.25 gives int(2.5) = 2, which is not enough, and 1.5 gives 3.
    return int(2 * getUIFactor()) > 2;
}

CImageCache *CAppInstance::getImageCache()
{
    return KxClient::imageCache();
}

CSkinStyle *CAppInstance::getSkinStyle()
{
    return KxClient::skinStyle();
}

QWidget *CAppInstance::getMainDialog() const
{
    return KxClient::mainWindow();
}

void CAppInstance::updateLastActiveTime()
{
    KxClient::updateLastActiveTime();
}

void CAppInstance::showNotice(const QString &text)
{
    KxClient::showNotice(text);
}

int CAppInstance::execDialog(CKxGeneralDialog *dialog)
{
    return KxClient::execDialog(dialog);
}

bool CAppInstance::isSignedIn() const
{
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account && account->getLogin();
}

QUrl CAppInstance::sharePlace(const QString &text)
{
    if (!text.startsWith(QLatin1String("\\\\")))
        return QUrl();
    const QStringList parts
        = text.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return QUrl();
    QUrl place;
    place.setScheme(QStringLiteral("smb"));
    place.setHost(parts.first(), QUrl::StrictMode);
    // Decoded mode takes '%', '#' and '?' in folder names as plain characters, not as an escape,
    // fragment or query.
    place.setPath(QLatin1Char('/') + parts.mid(1).join(QLatin1Char('/')), QUrl::DecodedMode);
    if (!place.isValid() || place.host().isEmpty())
        return QUrl();
    return place;
}

// Tries the user's chosen browser if it is an executable file, then the system's default browser,
// and leaves the link to the desktop if neither starts.
void CAppInstance::openWebLink(const QUrl &url)
{
    const QString link = url.toString(QUrl::FullyEncoded);
    QString browser;
    if (CUserAccount *account = CIMModels::GetInstance()->getUserAccount())
        browser = account->getUserSettings()->getWebBrowser();
    if (browser.isEmpty() || !QFileInfo(browser).isExecutable())
        browser = KxPlatform::defaultBrowser()->defaultBrowser();
    // The link is one argument of the browser: it starts with its scheme, never with '-'.
    if (!browser.isEmpty() && KxPlatform::shellOpen()->startDetached(browser, { link }))
        return;
    KxPlatform::shellOpen()->openUrl(url);
}

void CAppInstance::openURL(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Tested before the web check, since a text with backslashes is no strict URL and would be
    // refused there.
    if (trimmed.startsWith(QLatin1String("\\\\"))) {
        const QUrl place = sharePlace(trimmed);
        if (!place.isValid()) {
            qCWarning(lcKxShell).noquote() << "not a shared folder, not opened:" << shown(trimmed);
            return;
        }
        KxPlatform::shellOpen()->showInFileManager(place);
        return;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcKxShell).noquote() << "not a web link, not opened:" << shown(trimmed);
        return;
    }
    // The browser choice belongs to the account, so without a signed-in user the link goes
    // straight to the desktop.
    if (isSignedIn())
        openWebLink(url);
    else
        KxPlatform::shellOpen()->openUrl(url);
}

// "a.b@host" passes, also without a dot in the domain; "a..b@host" fails because each dot needs
// characters after it, and "a@b;c@d" because ';' is in no set.
bool CAppInstance::isPlainMailAddress(const QString &address)
{
    // user@domain: a dot-atom before the '@', host-name labels after it; no quoting, no
    // comments, no second address hidden in the text.
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.length() <= 254 && plain.match(address).hasMatch();
}

QStringList CAppInstance::mailBatches(const QStringList &addresses)
{
    QStringList batches;
    QString batch;
    for (const QString &address : addresses) {
        // The length is tested before adding, so an address is never split and a batch may pass
        // the limit by one address. With 20-character addresses, 21 with the ';', a batch closes
        // at 91 of them, 1911 characters.
        if (batch.length() >= kMailBatchLength) {
            batches.append(batch);
            batch.clear();
        }
        batch += address + QLatin1Char(';');
    }
    if (!batch.isEmpty())
        batches.append(batch);
    return batches;
}

// Each batch opens a mail of its own. With no valid address there is no batch, so nothing opens
// and no notice appears.
void CAppInstance::sendMail(const QStringList &addresses)
{
    QStringList plain;
    for (const QString &address : addresses) {
        const QString trimmed = address.trimmed();
        if (isPlainMailAddress(trimmed))
            plain.append(trimmed);
        else
            qCWarning(lcKxShell).noquote() << "not a mail address, left out:" << shown(trimmed);
    }
    for (const QString &batch : mailBatches(plain)) {
        QUrl mail;
        mail.setScheme(QStringLiteral("mailto"));
        // Decoded: every '?', '#' and '%' of an address is encoded, none starts a query.
        mail.setPath(batch, QUrl::DecodedMode);
        qCDebug(lcKxShell).noquote() << "mailto:" + batch;
        if (!KxPlatform::shellOpen()->openUrl(mail)) {
            showNotice(translate(QStringLiteral("IDS_FAILED_TO_FIND_MAIL_CLIENT")));
            // The remaining batches are dropped, so the user sees the notice once and not for each
            // batch.
            return;
        }
    }
}
