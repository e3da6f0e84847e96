#pragma once

#include "updater/app/DownloadSettings.h"

#include <QString>

// The updater's settings, section "Setting" of "update.ini": read from the program folder when
// made, written to the per-user data folder by Save. The language comes from the system locale
// and is never overwritten; the skin folder does not follow Skin. Two keys belong to the
// installation and are never written back: "PublisherKey", the PEM public key every installer
// must be signed with (none: every installer is refused), and "CACertificates", the PEM
// certificates the update service's certificate must chain to (none: the system's). A relative
// path in either is taken from the program folder. Three more are the download manager's and
// are never written back or logged: "DownloadCookie" (the cookie a refused HTTP answer is
// retried with; without the key the built-in one, an empty value turns the retry off),
// "DownloadUser" and "DownloadPassword" (empty by default).
class CUpdateSettings
{
public:
    // Reads exeDir + "update.ini"; Save writes dataDir + "update.ini". Both end with '/'.
    CUpdateSettings(const QString &exeDir, const QString &dataDir);

    // Writes every value that is not empty; an empty one leaves what the file holds. False
    // (with a warning) when a value could not be written.
    bool Save() const;

    // The language code of the system's default locale (platform/IOsFacts).
    static QString DefaultLanguageFromLocale();
    static QString DefaultLanguageFromLocale(quint32 localeId);

    QString FileServer() const { return m_fileServer; }
    QString Language() const { return m_language; }
    QString Skin() const { return m_skin; }
    int Transparency() const { return m_transparency; }
    QString ServerIP() const { return m_serverIp; }
    bool ForceUpdate() const { return m_forceUpdate; }
    void SetForceUpdate(bool force) { m_forceUpdate = force; }
    // Absolute paths, or empty when the file does not name them.
    QString PublisherKey() const { return m_publisherKey; }
    QString CaCertificates() const { return m_caCertificates; }
    const DownloadSettings &Downloads() const { return m_downloads; }

    static constexpr const char *kFileName = "update.ini";
    static constexpr const char *kSection = "Setting";
    // What the system's profile reader is given as its buffer.
    static constexpr int kValueBuffer = 255;
    // The installation's paths are read whole.
    static constexpr int kPathBuffer = 4096;

private:
    void readDownloads(const QString &file);

    QString m_fileServer;
    QString m_language;
    QString m_skin = QStringLiteral("Liftgate");
    int m_transparency = 0;
    QString m_serverIp;
    bool m_forceUpdate = false;
    QString m_publisherKey;
    QString m_caCertificates;
    DownloadSettings m_downloads;
    QString m_dataDir;
};
