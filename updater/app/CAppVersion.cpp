/*
 * Asks the update service for a newer client version, compares it with the client's as a number
 * and derives the installer's paths from the answer. CheckVersion clears the last result, sends
 * the request and hands the reply to ParseReply, which stores the listed version. That stored
 * version drives the rest: while it is empty, HasNewVersion says no and the file name and paths
 * are empty. The object also listens to the download manager, whose callbacks store a result first
 * and then set the event that announces it.
 */
#include "updater/app/CAppVersion.h"

#include "updater/app/CDownloaderManager.h"
#include "updater/app/CMainApp.h"
#include "updater/app/CUpdateSettings.h"
#include "updater/app/HttpTransfer.h"
#include "updater/app/UpdateReply.h"
#include "updater/app/UpdaterLog.h"

#include "platform/CPrivateDir.h"

#include <QFileInfo>
#include <QProcess>

#include <limits>

namespace {

constexpr qint64 kMaxNumber = std::numeric_limits<qint64>::max();
constexpr qint64 kMinNumber = std::numeric_limits<qint64>::min();

// v * 100 + piece, held at the ends of the range.
qint64 appendPiece(qint64 v, qint64 piece)
{
    // Tested before multiplying, because signed overflow is undefined in C++. A number already at
    // an end is caught here again, so later pieces cannot move it away.
    if (v > kMaxNumber / 100)
        return kMaxNumber;
    if (v < kMinNumber / 100)
        return kMinNumber;
    v *= 100;
    // The piece is taken from the limit instead of added to v, so the test itself cannot overflow.
    if (piece > 0 && v > kMaxNumber - piece)
        return kMaxNumber;
    if (piece < 0 && v < kMinNumber - piece)
        return kMinNumber;
    return v + piece;
}

} // namespace

// A missing or unprotected download folder does not stop the construction: m_downloadDir stays
// empty, InstallerPath() is then empty and InstallerExists() false, while version checks still
// work.
CAppVersion::CAppVersion(CMainApp &app)
    : m_app(app)
    , m_clientVersionNumber(VersionToNumber(app.ClientVersion()))
    , m_starter([](const QString &program, const QStringList &arguments) {
        // Detached, so the installer keeps running after this process ends.
        return QProcess::startDetached(program, arguments);
    })
{
    if (app.DataDir().isEmpty()) {
        qCWarning(lcLiftgate, "there is no data folder, so no installer can be downloaded");
    } else {
        // Joined without a separator, so DataDir() has to end in a slash.
        m_downloadDir = app.DataDir() + QStringLiteral("Version/");
        // Installers lie there until they are started: no one else may enter it.
        if (!CPrivateDir::ensurePrivate(m_downloadDir, CPrivateDir::OpenFolder::Close)) {
            qCWarning(lcLiftgate,
                "the download folder %s cannot be made private; no installer "
                "is downloaded",
                qPrintable(m_downloadDir));
            m_downloadDir.clear();
        }
    }
    CDownloaderManager *manager = CDownloaderManager::GetInstance(app.DataDir(), 20, 3);
    if (const CUpdateSettings *settings = app.Settings())
        manager->SetDownloadSettings(settings->Downloads());
    manager->AddListener(this);
}

CAppVersion::~CAppVersion()
{
    m_downloadDoneEvent.Set();
    // Current() can give null, and then there is nothing to unregister from.
    if (CDownloaderManager *manager = CDownloaderManager::Current())
        manager->RemoveListener(this);
}

void CAppVersion::SetCheckTimeouts(int connectMs, int totalMs)
{
    m_checkConnectMs = connectMs;
    m_checkTotalMs = totalMs;
}

void CAppVersion::SetDownloadTimeouts(int connectMs, int totalMs)
{
    m_downloadConnectMs = connectMs;
    m_downloadTotalMs = totalMs;
}

void CAppVersion::SetPauses(int afterDownloadMs, int afterStartMs)
{
    m_downloadPauseMs = afterDownloadMs;
    m_startPauseMs = afterStartMs;
}

void CAppVersion::fillCheckOptions(TransferOptions &options) const
{
    if (const CUpdateSettings *settings = m_app.Settings())
        options.CaCertificates = settings->CaCertificates();
    options.ConnectTimeoutMs = m_checkConnectMs;
    options.TotalTimeoutMs = m_checkTotalMs;
}

// Returns 1 once a reply has arrived and 0 when the transfer failed. The release note, bundle
// address and force flag are not cleared here, so they count only while m_serverVersion is not
// empty.
int CAppVersion::CheckVersion()
{
    m_checkDoneEvent.Reset();
    m_checked = 0;
    m_serverVersion.clear();
    m_taskName.clear();

    TransferOptions options;
    fillCheckOptions(options);
    if (m_app.LanguageSwitch() == QLatin1String("/en"))
        options.Headers["lang"] = "en";
    else if (m_app.LanguageSwitch() == QLatin1String("/ja"))
        options.Headers["lang"] = "ja";
    const QString url = m_app.BuildCheckUrl();
    qCInfo(lcLiftgate, "asking %s for the latest version", qPrintable(UpdaterLog::masked(url)));
    std::string response;
    // m_checked is still 0 here, so a later HasNewVersion(false, ...) asks again.
    if (HttpGet(response, options, WideToUtf8(url)) != 0)
        return m_checked; // the transfer said why
    ParseReply(response);
    // Set whatever ParseReply returns: an unusable reply counts as a finished check that found
    // nothing newer.
    m_checked = 1;
    if (m_serverVersion.isEmpty())
        qCInfo(lcLiftgate, "the update service lists no newer version");
    else
        qCInfo(lcLiftgate, "the update service lists version %s", qPrintable(m_serverVersion));
    return m_checked;
}

// Members change only for a listed version. The other two outcomes keep an older version in place,
// which is why CheckVersion empties it beforehand.
bool CAppVersion::ParseReply(const std::string &text)
{
    UpdateReply reply;
    QString why;
    switch (UpdateReply::Parse(text, &reply, &why)) {
    case UpdateReply::Unreadable:
        qCWarning(lcLiftgate,
            "the update service's reply is unusable (%s); taken as no newer "
            "version",
            qPrintable(why));
        return false;
    case UpdateReply::NothingListed:
        qCInfo(lcLiftgate, "the update service lists nothing: %s", qPrintable(why));
        return true;
    case UpdateReply::Listed:
        break;
    }
    m_serverVersion = reply.Version;
    m_bundleUrl = reply.Bundle;
    m_releaseNote = reply.ReleaseNote;
    m_forceUpdate = reply.ForceUpdate;
    return true;
}

QString CAppVersion::Check(bool showUi)
{
    CheckVersion();
    if (showUi)
        checkInWaitingDialog();
    return m_serverVersion;
}

// Passing false for useLastResult does not force a new request; one is sent only while no check
// has succeeded. The numbers decide, not the text: 1.0.2 is 1000200 and 1.0.10 is 1001000, so the
// latter is newer.
bool CAppVersion::HasNewVersion(bool useLastResult, bool showUi)
{
    if (!useLastResult && m_checked == 0)
        Check(showUi);
    if (m_serverVersion.isEmpty())
        return false;
    return m_clientVersionNumber < VersionToNumber(m_serverVersion);
}

// Tells only that a regular file has the expected name; the signature is not looked at.
bool CAppVersion::InstallerExists() const
{
    const QString path = InstallerPath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

qint64 CAppVersion::VersionToNumber(const QString &version)
{
    if (version.isEmpty())
        return 0;
    // Empty pieces are dropped, so "1..2" reads like "1.2".
    const QStringList pieces = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    qint64 v = 0;
    for (const QString &piece : pieces)
        v = appendPiece(v, CMainApp::ParseDecimal(piece));
    // Padding to four places makes short and long forms equal: 1.2 goes 1, 102, 10200, 1020000,
    // the same as 1.2.0.0.
    for (int i = int(pieces.size()); i < 4; ++i)
        v = appendPiece(v, 0);
    return v;
}

bool CAppVersion::IsVersionText(const QString &text)
{
    return UpdateReply::IsVersionText(text);
}

QString CAppVersion::InstallerFileName() const
{
    if (m_serverVersion.isEmpty())
        return QString();
    return QLatin1String(kInstallerPrefix) + m_serverVersion + QLatin1String(kInstallerSuffix);
}

QString CAppVersion::InstallerPath() const
{
    if (m_serverVersion.isEmpty() || m_downloadDir.isEmpty())
        return QString();
    return m_downloadDir + InstallerFileName();
}

// The suffix follows the whole installer name, so version 2.1 gives a name ending in
// "2.1.exe.sig".
QString CAppVersion::SignaturePath() const
{
    const QString path = InstallerPath();
    return path.isEmpty() ? QString() : path + QLatin1String(kSignatureSuffix);
}

void CAppVersion::OnTaskFinished(int result, const QString &taskName)
{
    // Reports about tasks other than the remembered one are ignored.
    if (taskName != m_taskName)
        return;
    m_checked = result == 0 ? 1 : 0;
    m_checkDoneEvent.Set();
}

void CAppVersion::OnProgress(qint64 position, qint64 total)
{
    PostProgress(position, total);
}

// Also takes success: result 0 becomes m_downloadResult 1, any other value 0, while m_errorCode
// keeps the raw code. The event is set last, so a woken thread finds both stored.
void CAppVersion::OnError(int result, const QString &, const QString &, const QString &)
{
    m_errorCode = result;
    m_downloadResult = result == 0 ? 1 : 0;
    m_downloadDoneEvent.Set();
}
