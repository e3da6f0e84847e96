/*
 * Plays the server side of FTP on loopback sockets, so that a test decides how a download fails.
 * The peer's thread runs serve for a control connection; PASV opens a listener, and the next LIST
 * or RETR of a known path sends its bytes through transfer and uses that listener up. The mutex
 * guards the command record alone, so options and files must be set before a client connects,
 * while the cut count is atomic and can change later.
 */
#include "FtpTestServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kxtest {

namespace {

bool sendAll(int fd, const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n
            = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

FtpTestServer::FtpTestServer()
    : m_peer([this](LoopbackPeer::Connection &control) { serve(control); })
{
}

FtpTestServer::~FtpTestServer()
{
    m_peer.stop();
}

QString FtpTestServer::url(const QString &path) const
{
    return QStringLiteral("ftp://127.0.0.1:%1%2").arg(port()).arg(path);
}

QStringList FtpTestServer::commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

void FtpTestServer::clearCommands()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.clear();
}

bool FtpTestServer::transfer(int listenFd, const QByteArray &bytes, qint64 from)
{
    const int data = m_peer.acceptOn(listenFd);
    if (data < 0)
        return false;
    // A restart offset past the end leaves nothing to send, and the transfer still counts as
    // whole.
    QByteArray rest = bytes.mid(int(qBound<qint64>(0, from, bytes.size())));
    const int cuts = m_cuts;
    bool cut = false;
    // The limit counts from the restart point: with 10 bytes, from 4 and cutAfter 3, bytes 4 to 6
    // go out. A rest no longer than the limit is sent whole and uses up no cut; a negative count
    // never runs down.
    if (m_options.cutAfter >= 0 && m_options.cutAfter < rest.size() && cuts != 0) {
        if (cuts > 0)
            m_cuts = cuts - 1;
        rest.truncate(int(m_options.cutAfter));
        cut = true;
    }
    const bool sent = sendAll(data, rest);
    if (cut && m_options.stallAtCut) {
        pollfd fds[2] = { { data, POLLIN, 0 }, { m_peer.wakeDescriptor(), POLLIN, 0 } };
        ::poll(fds, 2, -1);
    }
    ::close(data);
    return sent && !cut;
}

void FtpTestServer::serve(LoopbackPeer::Connection &control)
{
    const auto reply = [&control](const QByteArray &line) { control.send(line + "\r\n"); };
    if (m_options.longGreeting)
        control.send("220-Welcome to the test server\r\n220-It serves files\r\n");
    reply("220 Ready");
    int passive = -1;
    qint64 restart = 0;
    for (;;) {
        QByteArray line = control.readUntil("\r\n");
        if (line.isEmpty())
            break;
        // readUntil keeps the line end, so a blank line has 2 bytes here and is not mistaken for a
        // closed connection.
        line.chop(2);
        {
            // Recorded before the reply goes out, so a client that has its answer finds the
            // command in the list.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.append(QString::fromUtf8(line));
        }
        const int blank = line.indexOf(' ');
        const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
        const QByteArray argument = blank < 0 ? QByteArray() : line.mid(blank + 1);
        if (verb == "USER") {
            reply(m_options.userLogsIn ? "230 Logged in" : "331 Password please");
        } else if (verb == "PASS") {
            reply(m_options.password.isEmpty() || argument == m_options.password
                    ? "230 Logged in"
                    : "530 Login incorrect");
        } else if (verb == "TYPE") {
            reply("200 Type set");
        } else if (verb == "REST") {
            if (m_options.restReply == 350)
                restart = argument.toLongLong();
            reply(QByteArray::number(m_options.restReply)
                + (m_options.restReply == 350 ? " Restarting" : " Not implemented"));
        } else if (verb == "PASV") {
            if (passive >= 0)
                ::close(passive);
            quint16 port = 0;
            // Listening starts before the 227 answer, so the client can connect before transfer
            // accepts. Port 50000 is named as 195,80, since 195 * 256 + 80 = 50000.
            passive = LoopbackPeer::listenOn(&port, 1);
            reply("227 Entering Passive Mode (" + m_options.passiveHost + ','
                + QByteArray::number(port / 256) + ',' + QByteArray::number(port % 256) + ").");
        } else if (verb == "LIST" || verb == "RETR") {
            const auto file = m_files.constFind(argument);
            // A refused path keeps the listener and the restart offset for the next command.
            if (passive < 0 || file == m_files.constEnd()) {
                reply("550 No such file");
                continue;
            }
            reply("150 Opening data connection");
            QByteArray bytes = file->bytes;
            qint64 from = restart;
            if (verb == "LIST") {
                const int slash = argument.lastIndexOf('/');
                bytes = "-rw-r--r--   1 ftp      ftp      " + QByteArray::number(file->bytes.size())
                    + ' ' + file->listedTime + ' ' + argument.mid(slash + 1) + "\r\n";
                from = 0;
            }
            const bool whole = transfer(passive, bytes, from);
            ::close(passive);
            passive = -1;
            // An offset holds for one transfer, even a listing that ignores it: a RETR after REST
            // and LIST starts at byte 0.
            restart = 0;
            reply(whole ? "226 Transfer complete" : "426 Connection closed; transfer aborted");
        } else if (verb == "QUIT") {
            reply("221 Bye");
            break;
        } else {
            reply("502 Command not implemented");
        }
    }
    if (passive >= 0)
        ::close(passive);
}

} // namespace kxtest
