/*
 * Runs a peer program as a child process and exchanges JSON lines with it over standard input and
 * output. send writes a command, and readOutput sorts what came back into a full history and a
 * queue of lines not yet taken. waitFor removes the first match from that queue and leaves the
 * others, so events and answers may arrive in a different order from the one the test asks in.
 * Output is collected only during waitFor, kill and quit, so lines() and errors() show the state
 * at the last of these.
 */
#include "KxTestPeerProcess.h"

#include "KxTestSupport.h"

#include <QJsonDocument>

namespace kxtest {

TestPeer::~TestPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TestPeer::start(const Options &o)
{
    // With a launcher, its first entry becomes the program and the peer's path follows the
    // launcher's own arguments: {"run", "800x600"} starts run with 800x600, the peer's path, then
    // --im-port and the rest.
    QStringList arguments = o.launcher.mid(1);
    if (!o.launcher.isEmpty())
        arguments << o.program;
    m_process.setProgram(o.launcher.isEmpty() ? o.program : o.launcher.first());
    arguments << QStringList{ QStringLiteral("--im-port"), QString::number(o.imPort),
                           QStringLiteral("--https-port"), QString::number(o.httpsPort),
                           QStringLiteral("--user"), o.user,
                           QStringLiteral("--password"), o.password,
                           QStringLiteral("--root"), o.root };
    if (!o.caFile.isEmpty())
        arguments << QStringLiteral("--ca") << o.caFile;
    if (!o.os.isEmpty())
        arguments << QStringLiteral("--os") << o.os;
    m_process.setArguments(arguments);
    m_process.start();
    return m_process.waitForStarted(10000);
}

bool TestPeer::send(const QJsonObject &command)
{
    if (m_process.state() != QProcess::Running)
        return false;
    // Compact JSON holds no raw line break, so the added newline marks the end of the command.
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    return true;
}

void TestPeer::readOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    m_stderr += m_process.readAllStandardError();
    int end;
    // Only complete lines are parsed; a partial one stays in m_buffer until a later read brings
    // its newline. Text that is no JSON object gives an empty object and is skipped.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QJsonObject line = QJsonDocument::fromJson(m_buffer.left(end)).object();
        m_buffer.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        m_all.append(line);
        m_unread.append(line);
    }
}

QJsonObject TestPeer::waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs)
{
    QJsonObject found;
    waitUntil(
        [&] {
            readOutput();
            for (int i = 0; i < m_unread.size(); ++i) {
                if (match(m_unread.at(i))) {
                    found = m_unread.takeAt(i);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QJsonObject TestPeer::waitForEvent(int type, int timeoutMs)
{
    return waitFor(
        [type](const QJsonObject &line) {
            return line.contains(QStringLiteral("event"))
                && line.value(QStringLiteral("event")).toInt() == type;
        },
        timeoutMs);
}

QJsonObject TestPeer::call(QJsonObject command, int timeoutMs)
{
    // The id picks this command's answer out of the queue, so a late answer to an earlier call
    // that timed out is not mistaken for it.
    const int id = m_nNextId++;
    command.insert(QStringLiteral("id"), id);
    if (!send(command))
        return QJsonObject();
    return waitFor(
        [id](const QJsonObject &line) {
            return line.contains(QStringLiteral("answer"))
                && line.value(QStringLiteral("id")).toInt() == id;
        },
        timeoutMs);
}

void TestPeer::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
    readOutput();
}

bool TestPeer::quit(int timeoutMs)
{
    if (!send(QJsonObject{ { QStringLiteral("cmd"), QStringLiteral("quit") } }))
        return m_process.state() == QProcess::NotRunning;
    const bool ended = waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    // Collects what the peer wrote just before it ended.
    readOutput();
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

} // namespace kxtest
