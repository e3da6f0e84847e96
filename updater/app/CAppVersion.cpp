#include "updater/app/CAppVersion.h"

#include "updater/app/CDownloaderManager.h"
#include "updater/app/CMainApp.h"
#include "updater/app/CUpdateSettings.h"
#include "updater/app/HttpTransfer.h"
#include "updater/app/UpdaterLog.h"

#include "platform/CPrivateDir.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <json/json.h>

#include <limits>
#include <memory>

namespace {

constexpr qint64 kMaxNumber = std::numeric_limits<qint64>::max();
constexpr qint64 kMinNumber = std::numeric_limits<qint64>::min();

// v * 100 + piece, held at the ends of the range.
qint64 appendPiece(qint64 v, qint64 piece)
{
    if (v > kMaxNumber / 100)
        return kMaxNumber;
    if (v < kMinNumber / 100)
        return kMinNumber;
    v *= 100;
    if (piece > 0 && v > kMaxNumber - piece)
        return kMaxNumber;
    if (piece < 0 && v < kMinNumber - piece)
        return kMinNumber;
    return v + piece;
}

// Members of the reply as the service types them; a member of another type makes the reply
// unreadable. An absent or null member reads as the default.
class ReplyReader
{
public:
    bool integer(const Json::Value &object, const char *name, qint64 *value)
    {
        const Json::Value &member = object[name];
        if (member.isNull())
            return true;
        if (!member.isIntegral())
            return mismatch(name);
        *value = member.asInt64();
        return true;
    }
    bool boolean(const Json::Value &object, const char *name, bool *value)
    {
        const Json::Value &member = object[name];
        if (member.isNull())
            return true;
        if (!member.isBool())
            return mismatch(name);
        *value = member.asBool();
        return true;
    }
    bool text(const Json::Value &object, const char *name, QString *value)
    {
        const Json::Value &member = object[name];
        if (member.isNull())
            return true;
        if (!member.isString())
            return mismatch(name);
        *value = Utf8ToWide(member.asString());
        return true;
    }
    // An object member; an absent one reads as an empty object.
    bool object(const Json::Value &parent, const char *name, Json::Value *value)
    {
        const Json::Value &member = parent[name];
        if (member.isNull()) {
            *value = Json::Value(Json::objectValue);
            return true;
        }
        if (!member.isObject())
            return mismatch(name);
        *value = member;
        return true;
    }
    const char *mismatched() const { return m_mismatched; }

private:
    bool mismatch(const char *name)
    {
        m_mismatched = name;
        return false;
    }
    const char *m_mismatched = "";
};

} // namespace

CAppVersion::CAppVersion(CMainApp &app)
    : m_app(app)
    , m_clientVersionNumber(VersionToNumber(app.ClientVersion()))
    , m_starter([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    })
{
    if (app.DataDir().isEmpty()) {
        qCWarning(lcLiftgate, "there is no data folder, so no installer can be downloaded");
    } else {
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
    CDownloaderManager::GetInstance(app.DataDir(), 20, 3)->AddListener(this);
}

CAppVersion::~CAppVersion()
{
    m_downloadDoneEvent.Set();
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
    if (HttpGet(response, options, WideToUtf8(url)) != 0)
        return m_checked; // the transfer said why
    ParseReply(response);
    m_checked = 1;
    if (m_serverVersion.isEmpty())
        qCInfo(lcLiftgate, "the update service lists no newer version");
    else
        qCInfo(lcLiftgate, "the update service lists version %s", qPrintable(m_serverVersion));
    return m_checked;
}

bool CAppVersion::ParseReply(const std::string &text)
{
    std::string body = text;
    const size_t brace = body.find('{');
    if (brace != std::string::npos && brace > 0)
        body.erase(0, brace);
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors)) {
        qCWarning(lcLiftgate, "the update service's reply is not JSON: %s",
            qPrintable(QString::fromStdString(errors).trimmed()));
        return false;
    }
    if (!root.isObject()) {
        qCWarning(lcLiftgate, "the update service's reply is not a JSON object");
        return false;
    }
    const auto mistyped = [](const ReplyReader &read) {
        qCWarning(lcLiftgate,
            "the update service's reply has \"%s\" of another type; taken as no newer version",
            read.mismatched());
        return false;
    };
    ReplyReader read;
    qint64 code = 0;
    if (!read.integer(root, "code", &code))
        return mistyped(read);
    if (code != 0 && code != 1) {
        qCInfo(lcLiftgate, "the update service answered code %lld", code);
        return true;
    }
    bool latest = false;
    if (!read.boolean(root, "isLatest", &latest))
        return mistyped(read);
    if (latest)
        return true;
    Json::Value data;
    Json::Value version;
    QString number;
    QString bundle;
    QString note;
    bool force = false;
    if (!read.object(root, "data", &data) || !read.object(data, "latestVersion", &version)
        || !read.text(version, "version", &number) || !read.text(version, "bundle", &bundle)
        || !read.text(version, "releaseNote", &note)
        || !read.boolean(version, "forceUpdate", &force))
        return mistyped(read);
    // The version names the installer's file: nothing but digits and dots.
    if (!number.isEmpty() && !IsVersionText(number)) {
        qCWarning(lcLiftgate,
            "the update service's version \"%s\" is not a version; taken as no "
            "newer version",
            qPrintable(number.left(64)));
        return false;
    }
    m_serverVersion = number;
    m_bundleUrl = bundle;
    m_releaseNote = note;
    m_forceUpdate = force;
    return true;
}

QString CAppVersion::Check(bool showUi)
{
    Q_UNUSED(showUi)
    CheckVersion();
    return m_serverVersion;
}

bool CAppVersion::HasNewVersion(bool useLastResult, bool showUi)
{
    if (!useLastResult && m_checked == 0)
        Check(showUi);
    if (m_serverVersion.isEmpty())
        return false;
    return m_clientVersionNumber < VersionToNumber(m_serverVersion);
}

bool CAppVersion::InstallerExists() const
{
    const QString path = InstallerPath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

qint64 CAppVersion::VersionToNumber(const QString &version)
{
    if (version.isEmpty())
        return 0;
    const QStringList pieces = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    qint64 v = 0;
    for (const QString &piece : pieces)
        v = appendPiece(v, CMainApp::ParseDecimal(piece));
    for (int i = int(pieces.size()); i < 4; ++i)
        v = appendPiece(v, 0);
    return v;
}

bool CAppVersion::IsVersionText(const QString &text)
{
    static const QRegularExpression version(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,5}(\\.[0-9]{1,5}){0,5}")));
    return version.match(text).hasMatch();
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

QString CAppVersion::SignaturePath() const
{
    const QString path = InstallerPath();
    return path.isEmpty() ? QString() : path + QLatin1String(kSignatureSuffix);
}

void CAppVersion::OnTaskFinished(int result, const QString &taskName)
{
    if (taskName != m_taskName)
        return;
    m_checked = result == 0 ? 1 : 0;
    m_checkDoneEvent.Set();
}

void CAppVersion::OnProgress(qint64 position, qint64 total)
{
    PostProgress(position, total);
}

void CAppVersion::OnError(int result, const QString &, const QString &, const QString &)
{
    m_errorCode = result;
    m_downloadResult = result == 0 ? 1 : 0;
    m_downloadDoneEvent.Set();
}
