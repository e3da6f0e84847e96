#pragma once

// The client program as a process of its own: copied with what lies beside it into a temporary
// install tree whose settings/sys_prod.ini names the given servers and CA, with XDG folders of
// its own (its runtime folder too, so a lookup by title finds this client and no other of the
// user's; messages() reaches its windows), a saved login seeded on request, ended by
// "notify_app_quit" and killed by PID past a bound.

#include "platform/IWindowMessages.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kxclienttest {

class ClientProcess
{
public:
    struct Servers
    {
        quint16 imPort = 0;
        quint16 httpsPort = 0;
        QString caPath;
        QString appKey = QStringLiteral("velka-test");
    };
    // The addresses of a test's local servers (a CLocalServerSet), HTTPS on the CA file given.
    template <class ServerSet> static Servers serversOf(const ServerSet &set, const QString &caPath)
    {
        Servers s;
        s.imPort = set.imServer()->port();
        s.httpsPort = set.httpServer()->httpsPort();
        s.caPath = caPath;
        return s;
    }

    ClientProcess();
    ~ClientProcess();
    ClientProcess(const ClientProcess &) = delete;
    ClientProcess &operator=(const ClientProcess &) = delete;

    // Lays out the install tree; false (with *error) when something cannot be written.
    bool install(const Servers &servers, QString *error = nullptr);
    // Runs in the runtime folder of another client, as a second client of the same user does
    // (both windows then sit side by side in one folder); before install().
    void shareRuntimeWith(const ClientProcess &other) { m_sharedRuntime = other.runtimeDir(); }
    // Saves a login as a successful sign-in would (password kept); before start().
    bool seedLogin(const QString &user, const QString &password, bool autoLogin);
    // Puts a program at <program dir>/<relative path> (the updater, for example).
    bool addProgram(const QString &relativePath, const QByteArray &script);

    // An environment variable of the client (a session bus of the test, for example).
    void setEnvironment(const QString &name, const QString &value) { m_extraEnv[name] = value; }

    bool start(const QStringList &arguments = {});
    // The login form's window id once it is open; 0 before (waits up to the bound).
    quint32 waitForLoginWindow(int ms = 20000);
    // Posts "notify_app_quit" to its login form and waits for the exit; kills it by PID when
    // that does not end it within the bound. Returns whether it ended by itself.
    bool quit(int ms = 20000);
    bool waitForExit(int ms = 20000);
    void kill();

    // The window messages of this client's runtime folder.
    IWindowMessages &messages();

    // Where its window sockets are: "<window id>-<title key>".
    QString windowsFolder() const { return runtimeDir() + QStringLiteral("/velkaconnect/windows"); }
    QString programDir() const { return m_dir.path() + QStringLiteral("/program"); }
    QString homeDir() const { return m_dir.path() + QStringLiteral("/home"); }
    QProcess &process() { return m_process; }
    QString output() const { return m_output; }
    int exitCode() const { return m_process.exitCode(); }

private:
    QProcessEnvironment environment() const;
    quint32 ownLoginWindow() const;

    QString runtimeDir() const
    {
        return m_sharedRuntime.isEmpty() ? m_runtime.path() : m_sharedRuntime;
    }

    QTemporaryDir m_dir;
    // Short: the window sockets below it must fit a socket address.
    QTemporaryDir m_runtime { QStringLiteral("/tmp/kxr-XXXXXX") };
    QString m_sharedRuntime;
    QMap<QString, QString> m_extraEnv;
    std::unique_ptr<IWindowMessages> m_messages;
    QProcess m_process;
    QString m_output;
};

} // namespace kxclienttest
