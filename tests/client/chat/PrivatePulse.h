#pragma once

// A PulseAudio daemon of the test's own, with a silent sink and a 440 Hz sine source as the
// default input, reached by the process through PULSE_SERVER. Qt's audio plugin connects once
// per process, so a test program starts one daemon before its first audio use. Started and
// ended by its PID.

#include "KxTestLoop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <memory>

namespace kxchattest {

class PrivatePulse
{
public:
    // Empty when the daemon is not installed.
    static QString program()
    {
        return QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    }

    // Starts the daemon; false (with the reason in error()) when it does not come up.
    bool start()
    {
        if (program().isEmpty()) {
            m_error = QStringLiteral("pulseaudio is not installed (scripts/deps.sh)");
            return false;
        }
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return false;
        }
        const QString socket = m_dir.filePath(QStringLiteral("native"));
        QFile script(m_dir.filePath(QStringLiteral("test.pa")));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 "
                                    "auth-anonymous=1\n"
                                    "load-module module-null-sink sink_name=silence\n"
                                    "load-module module-sine-source source_name=sine "
                                    "frequency=440\n"
                                    "set-default-sink silence\n"
                                    "set-default-source sine\n")
                         .arg(socket)
                         .toUtf8());
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("rt")));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("st")));
        env.remove(QStringLiteral("DISPLAY"));
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(env);
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("log")));
        m_process->start(program(),
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                QStringLiteral("--disable-shm=yes"), QStringLiteral("-F"), script.fileName() });
        if (!m_process->waitForStarted(30000)) {
            m_error = QStringLiteral("pulseaudio did not start");
            return false;
        }
        m_pid = m_process->processId();
        if (!kxtest::waitUntil([&] { return QFile::exists(socket); }, 30000)) {
            m_error = QStringLiteral("pulseaudio opened no socket");
            stop();
            return false;
        }
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        return true;
    }
    void stop()
    {
        if (!m_process)
            return;
        if (m_pid > 0 && m_process->state() != QProcess::NotRunning) {
            ::kill(pid_t(m_pid), SIGTERM);
            if (!m_process->waitForFinished(30000)) {
                ::kill(pid_t(m_pid), SIGKILL);
                m_process->waitForFinished(30000);
            }
        }
        m_process.reset();
        m_pid = 0;
    }
    ~PrivatePulse() { stop(); }

    // A daemon for a test program's suite, or null (the reason printed) when none starts.
    static PrivatePulse *startForSuite()
    {
        auto *pulse = new PrivatePulse;
        if (pulse->start())
            return pulse;
        std::fprintf(stderr, "no private PulseAudio daemon: %s\n", qPrintable(pulse->error()));
        delete pulse;
        return nullptr;
    }

    qint64 pid() const { return m_pid; }
    const QString &error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    qint64 m_pid = 0;
    QString m_error;
};

} // namespace kxchattest
