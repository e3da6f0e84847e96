#pragma once

#include "LoopbackPeer.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace kxtest {

// A small passive-mode FTP server on 127.0.0.1 for the downloader: USER, PASS, TYPE, REST,
// PASV, LIST, RETR and QUIT, one control connection at a time, with failure switches. Every
// command is recorded as received (the password too: it is the test's own).
class FtpTestServer
{
public:
    struct Options
    {
        // A greeting of several lines ("220-" ... "220 ").
        bool longGreeting = false;
        // "USER" is answered 230: no password is asked for.
        bool userLogsIn = false;
        // The only password accepted; empty: any.
        QByteArray password;
        // The answer to "REST n" (350 restarts at n).
        int restReply = 350;
        // The address the 227 answer names instead of 127,0,0,1.
        QByteArray passiveHost = "127,0,0,1";
        // Each transfer that sends more ends after this many bytes while cuts are left.
        qint64 cutAfter = -1;
        // Keeps a cut data connection open instead of closing it.
        bool stallAtCut = false;
    };
    struct File
    {
        QByteArray bytes;
        // The listing's date columns, for example "Mar  3 12:05" or "Mar  3  2019".
        QByteArray listedTime = "Jan  5  2021";
    };

    FtpTestServer();
    ~FtpTestServer();

    bool ok() const { return m_peer.ok(); }
    quint16 port() const { return m_peer.port(); }
    QString url(const QString &path) const;
    // Before the first connection.
    Options &options() { return m_options; }
    void addFile(const QByteArray &path, const File &file) { m_files.insert(path, file); }
    // How many transfers are still cut (-1: every one).
    void setCuts(int cuts) { m_cuts = cuts; }

    QStringList commands() const;
    void clearCommands();
    LoopbackPeer &peer() { return m_peer; }

private:
    void serve(LoopbackPeer::Connection &control);
    bool transfer(int listenFd, const QByteArray &bytes, qint64 from);

    Options m_options;
    QMap<QByteArray, File> m_files;
    std::atomic<int> m_cuts { -1 };
    mutable std::mutex m_mutex;
    QStringList m_commands;
    LoopbackPeer m_peer;
};

} // namespace kxtest
