/*
 * Pairs local TCP connections that send the same id in a greeting of fixed size, then relays bytes
 * between the two. A new socket waits in m_waiting until its greeting is complete and a partner
 * with that id is there; a timeout or a bad greeting drops it. join() takes both out of m_waiting
 * and replaces their handlers, so a socket is either waiting or relayed, not both.
 */
#include "LocalVncRepeater.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// An id is text: printable ASCII up to the first zero.
bool readId(const QByteArray &greeting, QString *id)
{
    const int end = greeting.indexOf('\0');
    const QByteArray text = greeting.left(end < 0 ? greeting.size() : end);
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        // The lower bound also shuts out the space, and bytes from 0x80 up fail one bound or the
        // other whether char is signed or not.
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    *id = QString::fromLatin1(text);
    return true;
}

} // namespace

CLocalVncRepeater::CLocalVncRepeater(QObject *parent)
    : QObject(parent)
    , m_pServer(new QTcpServer(this))
{
    connect(m_pServer, &QTcpServer::newConnection, this, &CLocalVncRepeater::accept);
}

CLocalVncRepeater::~CLocalVncRepeater() = default;

bool CLocalVncRepeater::listen(quint16 port)
{
    // Port 0 lets the system choose a free port, which port() then reports.
    return m_pServer->listen(QHostAddress::LocalHost, port);
}

quint16 CLocalVncRepeater::port() const
{
    return m_pServer->serverPort();
}

void CLocalVncRepeater::accept()
{
    while (QTcpSocket *socket = m_pServer->nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Waiting &waiting = m_waiting[socket];
        waiting.socket = socket;
        waiting.timer = new QTimer(socket);
        waiting.timer->setSingleShot(true);
        connect(waiting.timer, &QTimer::timeout, this, [this, socket] { drop(socket); });
        // Runs from the connection on, so it limits the wait for the greeting and for the partner
        // together.
        waiting.timer->start(m_nPairTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readGreeting(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // When the client hangs up while waiting, the entry goes without a dropped signal.
            if (m_waiting.remove(socket))
                socket->deleteLater();
        });
        // Bytes may have arrived before readyRead was connected, and no further signal need come
        // for them.
        readGreeting(socket);
    }
}

void CLocalVncRepeater::readGreeting(QTcpSocket *socket)
{
    auto found = m_waiting.find(socket);
    if (found == m_waiting.end())
        return;
    // Reading goes on once the id is known; whatever follows the greeting is kept for join() to
    // pass on.
    found->received += socket->readAll();
    if (!found->id.isEmpty() || found->received.size() < GreetingSize)
        return;
    QString id;
    if (!readId(found->received.left(GreetingSize), &id)) {
        qWarning("repeater: a greeting without a connection id; dropped");
        drop(socket);
        return;
    }
    found->id = id;
    for (auto other = m_waiting.begin(); other != m_waiting.end(); ++other) {
        if (other.key() != socket && other->id == id) {
            // join() removes entries from m_waiting, so the loop cannot continue after it.
            join(other.key(), socket, id);
            return;
        }
    }
}

void CLocalVncRepeater::drop(QTcpSocket *socket)
{
    const auto found = m_waiting.constFind(socket);
    if (found == m_waiting.constEnd())
        return;
    const QString id = found->id;
    m_waiting.remove(socket);
    // Must precede abort(), which emits disconnected and would run the handler set in accept().
    // Deletion is deferred because the call can come from the socket's own signal or its timer.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit dropped(id);
}

void CLocalVncRepeater::join(QTcpSocket *first, QTcpSocket *second, const QString &id)
{
    const QByteArray firstEarly = m_waiting.value(first).received.mid(GreetingSize);
    const QByteArray secondEarly = m_waiting.value(second).received.mid(GreetingSize);
    m_waiting.remove(first);
    m_waiting.remove(second);
    for (QTcpSocket *s : { first, second }) {
        s->disconnect(this);
        // The timeout is the timer's signal, so disconnecting the socket does not stop it.
        for (QTimer *timer : s->findChildren<QTimer *>())
            delete timer;
    }
    ++m_nRelays;
    m_paired << id;
    // Both connections hold a copy of finish; the shared flag makes the relay count drop once
    // only.
    auto ended = std::make_shared<bool>(false);
    const auto finish = [this, first, second, ended] {
        if (*ended)
            return;
        *ended = true;
        --m_nRelays;
        // Passes on what a closing end sent last, before either connection is shut.
        for (QTcpSocket *s : { first, second }) {
            s->disconnect(this);
            QTcpSocket *other = s == first ? second : first;
            if (other->state() == QAbstractSocket::ConnectedState && s->bytesAvailable())
                other->write(s->readAll());
        }
        // Each end goes once what it still has to send has left.
        for (QTcpSocket *s : { first, second }) {
            if (s->state() == QAbstractSocket::UnconnectedState) {
                s->deleteLater();
            } else {
                connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
                s->disconnectFromHost();
            }
        }
    };
    for (QTcpSocket *s : { first, second }) {
        QTcpSocket *other = s == first ? second : first;
        connect(s, &QTcpSocket::readyRead, this, [s, other] { other->write(s->readAll()); });
        connect(s, &QTcpSocket::disconnected, this, finish);
    }
    // Early bytes go first, then those still in the sockets, to keep each stream in order.
    if (!firstEarly.isEmpty())
        second->write(firstEarly);
    if (!secondEarly.isEmpty())
        first->write(secondEarly);
    // Bytes that came after the greeting but before this pass.
    if (first->bytesAvailable())
        second->write(first->readAll());
    if (second->bytesAvailable())
        first->write(second->readAll());
    // An end that closed before finish was connected will not signal again, so its state is
    // checked here.
    if (first->state() != QAbstractSocket::ConnectedState
        || second->state() != QAbstractSocket::ConnectedState)
        finish();
    emit paired(id);
}
