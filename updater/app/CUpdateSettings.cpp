/*
 * Reads the updater's settings from a file in the program folder and saves part of them to one of
 * the same name in the data folder. The constructor fills every value it reads at once; Save
 * writes only the file server, the skin and the server IP. The language does not come from the
 * file but is derived from the system's locale.
 */
#include "updater/app/CUpdateSettings.h"

#include "updater/app/DownloadHelpers.h"
#include "updater/app/UpdaterLog.h"

#include "platform/CPrivateProfile.h"
#include "platform/KxPlatform.h"

#include <QDir>

namespace {

QString read(const QString &file, const char *key, const QString &fallback)
{
    const QString value = CPrivateProfile::getString(file, QLatin1String(CUpdateSettings::kSection),
        QLatin1String(key), QString(), CUpdateSettings::kValueBuffer);
    // An absent key and an empty one both give the fallback. The constructor passes the member's
    // present value, so its default survives.
    return value.isEmpty() ? fallback : value;
}

// A path of the installation: relative ones start in the program folder.
QString readPath(const QString &file, const char *key, const QString &exeDir)
{
    const QString value = CPrivateProfile::getString(file, QLatin1String(CUpdateSettings::kSection),
        QLatin1String(key), QString(), CUpdateSettings::kPathBuffer);
    // An empty value must leave here, as it would otherwise resolve to the program folder itself.
    if (value.isEmpty())
        return QString();
    // With /opt/app as the program folder, "certs/../ca.pem" becomes /opt/app/ca.pem; an absolute
    // path is only cleaned.
    return QDir::cleanPath(QDir(exeDir).absoluteFilePath(value));
}

} // namespace

CUpdateSettings::CUpdateSettings(const QString &exeDir, const QString &dataDir)
    : m_language(DefaultLanguageFromLocale())
    , m_dataDir(dataDir)
{
    // No separator is added here or in Save, so the folder or kFileName has to bring it.
    const QString file = exeDir + QLatin1String(kFileName);
    m_fileServer = read(file, "FileServer", m_fileServer);
    m_skin = read(file, "Skin", m_skin);
    m_serverIp = read(file, "ServerIP", m_serverIp);
    m_publisherKey = readPath(file, "PublisherKey", exeDir);
    m_caCertificates = readPath(file, "CACertificates", exeDir);
    readDownloads(file);
}

void CUpdateSettings::readDownloads(const QString &file)
{
    const QString section = QLatin1String(kSection);
    // Absent: the built-in cookie; present and empty: no retry.
    m_downloads.RetryCookie
        = CPrivateProfile::getString(file, section, QStringLiteral("DownloadCookie"),
            QLatin1String(DownloadSettings::kDefaultCookie), kPathBuffer);
    m_downloads.User = CPrivateProfile::getString(
        file, section, QStringLiteral("DownloadUser"), QString(), kPathBuffer);
    m_downloads.Password = CPrivateProfile::getString(
        file, section, QStringLiteral("DownloadPassword"), QString(), kPathBuffer);
    // Registered before the check below can clear the cookie, so the log is given the value that
    // was in the file.
    UpdaterLog::addSecret(m_downloads.RetryCookie);
    UpdaterLog::addSecret(m_downloads.Password);
    // A line break in a cookie would split the request header that carries it.
    if (DownloadHelpers::HasControlCharacter(m_downloads.RetryCookie)) {
        qCWarning(lcLiftgate, "the download cookie holds a control character; no retry with it");
        m_downloads.RetryCookie.clear();
    }
}

bool CUpdateSettings::Save() const
{
    if (m_dataDir.isEmpty()) {
        qWarning("the updater's settings are not saved: there is no data folder");
        return false;
    }
    const QString file = m_dataDir + QLatin1String(kFileName);
    const QString section = QLatin1String(kSection);
    bool saved = true;
    const struct
    {
        const char *key;
        const QString &value;
    } values[] = { { "FileServer", m_fileServer }, { "Skin", m_skin }, { "ServerIP", m_serverIp } };
    for (const auto &v : values) {
        // An empty value is skipped, so a key already in the file keeps its old value. The write
        // stands before "&& saved" so that it runs even after a failure: if the second of three
        // fails, the third is still written and the result is false.
        if (!v.value.isEmpty())
            saved = CPrivateProfile::writeString(file, section, QLatin1String(v.key), v.value)
                && saved;
    }
    return saved;
}

QString CUpdateSettings::DefaultLanguageFromLocale()
{
    return DefaultLanguageFromLocale(KxPlatform::osFacts()->systemLocaleId());
}

QString CUpdateSettings::DefaultLanguageFromLocale(quint32 localeId)
{
    // A Windows locale id holds the primary language in its low 10 bits and the sublanguage in the
    // next 6. 0x0804 gives 4 and 2, so zh-CN; 0x0404 gives 4 and 1, so zh-TW; 0x0409 gives 9, so
    // en-US; 0x0407 gives 7 and falls through to zh-TW.
    const quint32 primary = localeId & 0x3ff;
    const quint32 sub = (localeId >> 10) & 0x3f;
    if (primary == 4)
        return sub == 2 ? QStringLiteral("zh-CN") : QStringLiteral("zh-TW");
    if (primary == 9)
        return QStringLiteral("en-US");
    return QStringLiteral("zh-TW");
}
