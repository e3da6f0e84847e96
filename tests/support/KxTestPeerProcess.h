#pragma once

// Drives one kx-testpeer (a signed-in core in its own process) from a test: one JSON command
// per line in, one JSON line per event and answer out.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace kxtest {

class TestPeer
{
public:
    struct Options
    {
        QString program; // the kx-testpeer executable
        quint16 imPort = 0;
        quint16 httpsPort = 0;
        QString user;
        QString password;
        QString root; // a private folder for this peer
        QString caFile;
        // The system its login names; empty for the computer's. "Android" or "iOS" signs in as
        // a phone.
        QString os;
        // A command that runs the program (its arguments come first): run-xvfb.sh and a screen
        // size give the peer an X server of its own.
        QStringList launcher;
    };

    TestPeer() = default;
    ~TestPeer();
    TestPeer(const TestPeer &) = delete;
    TestPeer &operator=(const TestPeer &) = delete;

    bool start(const Options &options);
    // Sends one command; returns false when the process is not running.
    bool send(const QJsonObject &command);
    // Spins the event loop until a line matching the predicate has come (also one that came
    // before) and returns it; an empty object when none came within the bound. Lines taken are
    // not returned again.
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match,
                        int timeoutMs = 10000);
    QJsonObject waitForEvent(int type, int timeoutMs = 10000);
    // Sends the command with a fresh "id" and waits for its answer.
    QJsonObject call(QJsonObject command, int timeoutMs = 10000);
    // Every line seen so far, taken or not.
    QList<QJsonObject> lines() const { return m_all; }
    // Sends "quit" and waits for the end of the process.
    bool quit(int timeoutMs = 10000);
    // Ends the process at once, as a crash or a power cut would (SIGKILL), and waits for it.
    void kill();
    QString errors() const { return QString::fromUtf8(m_stderr); }

private:
    void readOutput();

    QProcess m_process;
    QByteArray m_buffer;
    QByteArray m_stderr;
    QList<QJsonObject> m_all;
    QList<QJsonObject> m_unread;
    int m_nNextId = 1;
};

} // namespace kxtest
