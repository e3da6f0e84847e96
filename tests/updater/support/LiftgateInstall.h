#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kxtest {

// A copy of Liftgate in a temporary install tree laid out as the client's program folder:
// <root>/Program/Liftgate/Liftgate with its profiles (optional), update.ini and skin folder
// beside it. The program runs with folders of the tree alone: its runtime folder (the lock and
// the windows), its data home (the per-user data folder) and its home.
class LiftgateInstall
{
public:
    // withSkin: the built skin folder (markup and pictures) too, so that windows open.
    explicit LiftgateInstall(bool withProfiles = true, bool withSkin = false);
    // Copies a folder of the built program's tree ("Skin", "lang") into a folder.
    static bool copyBuilt(const QString &relative, const QString &to);

    bool isValid() const { return m_valid; }
    QString root() const { return m_dir.path(); }
    QString programDir() const;
    QString program() const;
    // $XDG_RUNTIME_DIR of the program; its private folder is runtimeDir() + "/velkaconnect".
    QString runtimeDir() const;
    QString privateRuntimeDir() const;
    QString dataHome() const;
    // The per-user data folder of an update name.
    QString dataDir(const QString &updateName) const;
    QProcessEnvironment environment() const;

    // Starts the program with the arguments; stdin stays open for writing.
    void start(QProcess &process, const QStringList &arguments) const;

    // Writes the program folder's update.ini with the installation's publisher key and CA
    // certificates.
    bool writeSettings(const QString &publisherKey, const QString &caCertificates) const;
    // The per-user download folder of an update name.
    QString versionDir(const QString &updateName = QStringLiteral("VelkaConnectUpdate")) const;

    // The arguments the client passes, with the token (or "-") last.
    static QStringList clientArguments(quint32 window, const QString &token,
        const QString &language = QStringLiteral("/enu"), int mode = 0,
        const QString &server = QStringLiteral("https://127.0.0.1:1/mam-api/"));

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

} // namespace kxtest
