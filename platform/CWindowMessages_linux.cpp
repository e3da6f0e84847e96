/*
 * Delivers messages between windows: directly when the target lives on the calling thread, through
 * its local socket otherwise. An endpoint listens on a socket whose file name carries its id and
 * title key, so finding a window is a folder listing followed by a trial connection. Message
 * numbers belong to one process; the name travels, and the receiver maps it to its own number.
 * deliver() uses one connection per message and, unless it is posted, waits for the answer. Shared
 * is owned jointly by the facility and its endpoints, so an endpoint can outlive the facility.
 */
#include "platform/CWindowMessages.h"

#include "platform/CPrivateDir.h"
#include "platform/CWindowEndpoint.h"
#include "platform/CWindowMessageFrame.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <bitset>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

IWindowEndpoint::~IWindowEndpoint() = default;
IWindowMessages::~IWindowMessages() = default;

// ---- registered message numbers ------------------------------------------------------------

namespace {

// The range holds 0x4000 numbers, 16384 names per process; after that registerMessage() returns 0.
constexpr unsigned int kFirstMessage = 0xC000;
constexpr unsigned int kLastMessage = 0xFFFF;

struct MessageTable
{
    // Guards both maps, which mirror each other and must be filled together.
    QMutex mutex;
    QHash<QString, unsigned int> numbers;
    QHash<unsigned int, QString> names;
};

MessageTable &messageTable()
{
    static MessageTable table;
    return table;
}

// The number a name was registered under in this process; 0 when it never was.
unsigned int registeredNumber(const QString &name)
{
    MessageTable &t = messageTable();
    QMutexLocker lock(&t.mutex);
    return t.numbers.value(name, 0);
}

} // namespace

unsigned int IWindowMessages::registerMessage(const QString &name)
{
    if (name.isEmpty())
        return 0;
    MessageTable &t = messageTable();
    QMutexLocker lock(&t.mutex);
    const auto found = t.numbers.constFind(name);
    if (found != t.numbers.constEnd())
        return found.value();
    // Names are not removed again, so the table size is the next free offset: the first name gets
    // 0xC000, the third 0xC002.
    const unsigned int next = kFirstMessage + unsigned(t.numbers.size());
    if (next > kLastMessage)
        return 0;
    t.numbers.insert(name, next);
    t.names.insert(next, name);
    return next;
}

QString IWindowMessages::messageName(unsigned int message)
{
    MessageTable &t = messageTable();
    QMutexLocker lock(&t.mutex);
    // An unknown number gives an empty name, which registered() takes as the sign to refuse the
    // message.
    return t.names.value(message);
}

// ---- window ids ------------------------------------------------------------------------------

namespace {

// A window id is the process id above nine bits of a slot of this process: ids of live windows
// of different processes never meet, and 0 and Broadcast are never given.
constexpr int kSlots = 512;

struct SlotTable
{
    QMutex mutex;
    std::bitset<kSlots> used;
};

SlotTable &slotTable()
{
    static SlotTable table;
    return table;
}

quint32 allocateWindowId()
{
    SlotTable &t = slotTable();
    QMutexLocker lock(&t.mutex);
    // Slot 0 is left out, which leaves 511 windows per process; the lowest free slot is taken, so
    // ids are reused after a window closes.
    for (int slot = 1; slot < kSlots; ++slot) {
        if (!t.used.test(size_t(slot))) {
            t.used.set(size_t(slot));
            // Process 1000 with slot 3 gives 1000 * 512 + 3 = 512003. The mask keeps 22 bits of
            // the process id, so the result fits 31 bits.
            return (quint32(::getpid()) & 0x3fffffu) << 9 | quint32(slot);
        }
    }
    return 0;
}

void releaseWindowId(quint32 id)
{
    SlotTable &t = slotTable();
    QMutexLocker lock(&t.mutex);
    // The low nine bits are the slot: 512003 & 511 is 3.
    t.used.reset(size_t(id & (kSlots - 1)));
}

// How many windows the current thread holds: a send from such a thread keeps serving them
// while it waits, so that an answer sent back to it can arrive.
thread_local int t_threadWindows = 0;

QString idPrefix(quint32 id)
{
    // The dash ends the number, so the pattern "512003-*" does not match a socket of window
    // 5120031.
    return QString::number(id) + QLatin1Char('-');
}

quint32 idOfSocketName(const QString &name)
{
    bool ok = false;
    // A name that does not start with a number gives 0, and callers skip it.
    const quint32 id = name.left(name.indexOf(QLatin1Char('-'))).toUInt(&ok);
    return ok ? id : 0;
}

// The process of a window, from the id's upper bits.
pid_t processOfWindow(quint32 id)
{
    return pid_t(id >> 9);
}

// The audit login session of a process; false when the system records none (no audit, or the
// process was started outside any login).
bool loginSession(const QString &procDir, quint32 *session)
{
    QFile file(procDir + QStringLiteral("/sessionid"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    // 0xffffffff is how the kernel shows a process with no audit session.
    const quint32 value = QByteArray(file.readAll()).trimmed().toUInt(&ok);
    if (!ok || value == 0xffffffffu)
        return false;
    *session = value;
    return true;
}

bool peerUid(qintptr descriptor, uid_t *uid)
{
    // The kernel recorded these credentials when the connection was made; the frame itself says
    // nothing about the user.
    struct ucred cred = {};
    socklen_t length = sizeof(cred);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0
        || length != sizeof(cred))
        return false;
    *uid = cred.uid;
    return true;
}

} // namespace

// ---- shared state -----------------------------------------------------------------------------

struct CWindowMessages::Shared
{
    QString folderOverride;
    // Atomic because endpoints and senders on different threads read these two without taking the
    // mutex.
    std::atomic<int> timeoutMs { 10000 };
    std::atomic<unsigned int> peerUid { unsigned(::getuid()) };
    QMutex mutex;
    // Plain pointers, not owned: an endpoint enters itself once it listens and takes itself out in
    // its destructor.
    QHash<quint32, CWindowEndpoint *> local;

    QString folder() const
    {
        QString dir = folderOverride;
        if (dir.isEmpty()) {
            const QString runtime = CPrivateDir::runtimeDir();
            if (runtime.isEmpty())
                return QString();
            dir = runtime + QStringLiteral("/windows");
        }
        // The folder is checked on every call, not remembered, so callers must be ready for an
        // empty answer at any time.
        return CPrivateDir::ensurePrivate(dir) ? dir : QString();
    }

    // The socket names in the folder that match the pattern, in name order.
    QStringList sockets(const QString &pattern) const
    {
        const QString dir = folder();
        if (dir.isEmpty())
            return QStringList();
        // QDir::System is what makes sockets show up; a plain file listing leaves them out.
        return QDir(dir).entryList(
            QStringList { pattern }, QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The pointer is used after the mutex is released, so only windows of the calling thread are
    // handed out. A window on another thread of this process gives null here and is reached by its
    // socket, like one of another process.
    CWindowEndpoint *localInThisThread(quint32 id)
    {
        QMutexLocker lock(&mutex);
        CWindowEndpoint *endpoint = local.value(id, nullptr);
        return endpoint && endpoint->thread() == QThread::currentThread() ? endpoint : nullptr;
    }
};

// ---- the endpoint ----------------------------------------------------------------------------

CWindowEndpoint::CWindowEndpoint(std::shared_ptr<CWindowMessages::Shared> shared,
    const QString &title, WindowMessageHandler handler)
    : m_shared(std::move(shared))
    , m_id(allocateWindowId())
    , m_title(title)
    , m_handler(std::move(handler))
{
    // Counted even when opening fails below, because the destructor counts down in every case.
    ++t_threadWindows;
    if (!m_id) {
        qWarning("window \"%s\": this process has no window ids left", qPrintable(title));
        return;
    }
    // A failed endpoint gives its slot back and keeps id 0, which tells the caller that the window
    // is not open and makes the destructor skip the cleanup.
    if (!listen()) {
        releaseWindowId(m_id);
        m_id = 0;
        return;
    }
    // Entered last, so lookups find the window only once its socket listens.
    QMutexLocker lock(&m_shared->mutex);
    m_shared->local.insert(m_id, this);
}

CWindowEndpoint::~CWindowEndpoint()
{
    // The counter is per thread, so an endpoint must be destroyed on the thread that created it.
    --t_threadWindows;
    if (m_id) {
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->local.remove(m_id);
        }
        delete m_server; // removes the socket file
        m_server = nullptr;
        // Released after the socket file is gone; a new window given this slot would otherwise
        // have the same id while the old socket still exists.
        releaseWindowId(m_id);
    }
}

// Serves the constructor and setTitle() alike. On a new title the id stays and only the key in the
// file name changes, so the loop over old sockets also removes this window's own former one.
bool CWindowEndpoint::listen()
{
    const QString dir = m_shared->folder();
    if (dir.isEmpty()) {
        qWarning("window \"%s\": no private folder for window messages", qPrintable(m_title));
        return false;
    }
    // A socket of this id can only be left by a dead process that had our process id.
    for (const QString &stale : m_shared->sockets(idPrefix(m_id) + QLatin1Char('*')))
        QFile::remove(dir + QLatin1Char('/') + stale);

    // The connections of a former socket go with its server.
    m_buffers.clear();
    delete m_server;
    m_server = new QLocalServer(this);
    const QString path
        = dir + QLatin1Char('/') + idPrefix(m_id) + CWindowMessages::titleKey(m_title);
    if (!m_server->listen(path)) {
        qWarning("window \"%s\": cannot listen on %s: %s", qPrintable(m_title), qPrintable(path),
            qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // The folder is the user's alone, so nobody reaches the socket before this.
    if (::chmod(QFile::encodeName(path).constData(), 0600) != 0)
        qWarning("window \"%s\": cannot restrict %s", qPrintable(m_title), qPrintable(path));
    connect(m_server, &QLocalServer::newConnection, this, &CWindowEndpoint::acceptConnections);
    return true;
}

bool CWindowEndpoint::setTitle(const QString &title)
{
    if (!m_id)
        return false;
    // The test of m_server lets a caller retry: after a failed listen() the title is already
    // stored, but no server exists.
    if (title == m_title && m_server)
        return true;
    m_title = title;
    return listen();
}

void CWindowEndpoint::acceptConnections()
{
    // One newConnection signal can stand for several waiting connections.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        uid_t uid = 0;
        if (!peerUid(socket->socketDescriptor(), &uid) || uid != uid_t(m_shared->peerUid.load())) {
            qWarning("window \"%s\": a message from user %u refused", qPrintable(m_title),
                unsigned(uid));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        // Bytes may have arrived before readyRead was connected, and no further signal would
        // announce them.
        readFrom(socket);
    }
}

void CWindowEndpoint::readFrom(QLocalSocket *socket)
{
    // The entry disappears once a message is complete or the socket is dropped; a late call then
    // does nothing.
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end())
        return;
    // A large frame comes in pieces, so they are gathered here until decode() finds it whole.
    buffer.value() += socket->readAll();
    WindowMessage message;
    switch (CWindowMessageFrame::decode(buffer.value(), &message)) {
    case CWindowMessageFrame::Incomplete:
        return;
    case CWindowMessageFrame::Malformed:
        qWarning("window \"%s\": a malformed message dropped", qPrintable(m_title));
        socket->abort();
        // abort() may already have run drop() through the disconnected signal. A second run does
        // no harm: the key is simply absent, and deleteLater() deletes once.
        drop(socket);
        return;
    case CWindowMessageFrame::Complete:
        break;
    }
    // One message per connection; it is handled from the event loop, away from the socket's own
    // signal, because the handler may close this window.
    m_buffers.remove(socket);
    // Only readyRead is cut; the disconnected connection stays, because drop() is what frees the
    // socket.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // A sender that posts closes right after writing, so the socket may be deleted before the
    // queued call runs. The message is still handled then; just the answer is left out.
    QPointer<QLocalSocket> guard(socket);
    QMetaObject::invokeMethod(
        this,
        [this, guard, message] {
            qint64 result = 0;
            // False means the endpoint is gone, and its server and sockets with it, so nothing of
            // either may be touched.
            if (!handle(message, &result))
                return;
            if (!guard)
                return;
            if (message.kind != WindowMessage::Posted)
                guard->write(CWindowMessageFrame::encodeAnswer(result));
            // Closes only after the pending answer bytes are written.
            guard->disconnectFromServer();
        },
        Qt::QueuedConnection);
}

void CWindowEndpoint::drop(QLocalSocket *socket)
{
    m_buffers.remove(socket);
    socket->deleteLater();
}

bool CWindowEndpoint::handle(const WindowMessage &message, qint64 *result)
{
    QPointer<CWindowEndpoint> self(this);
    // The copy gets this process's own number for the name, which may differ from the sender's. A
    // name not registered here reaches the handler as number 0.
    WindowMessage m = message;
    m.message = m.kind == WindowMessage::CopyData ? 0 : registeredNumber(m.name);
    *result = m_handler ? m_handler(m) : 0;
    return !self.isNull();
}

// Runs the handler on the caller's stack, so the timeout does not apply to a window of the same
// thread.
qint64 CWindowEndpoint::deliverDirect(const WindowMessage &message)
{
    qint64 result = 0;
    handle(message, &result);
    return result;
}

void CWindowEndpoint::postDirect(const WindowMessage &message)
{
    // With the endpoint as context, Qt discards the queued call if the endpoint is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            qint64 ignored = 0;
            handle(message, &ignored);
        },
        Qt::QueuedConnection);
}

// ---- the facility ----------------------------------------------------------------------------

CWindowMessages::CWindowMessages(const QString &folder)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->folderOverride = folder;
}

CWindowMessages::~CWindowMessages() = default;

QString CWindowMessages::folder() const
{
    return m_shared->folder();
}

void CWindowMessages::setTimeout(int ms)
{
    // Read when a wait begins; a send already waiting keeps its old deadline.
    m_shared->timeoutMs = ms;
}

void CWindowMessages::setPeerUid(unsigned int uid)
{
    m_shared->peerUid = uid;
}

// Twelve bytes of the hash become 24 hex characters whatever the title's length, which keeps the
// path within the short limit of a Unix socket address. Every program must compute the same key,
// or findWindow() misses windows opened by the others.
QString CWindowMessages::titleKey(const QString &title)
{
    // Titles are any text; socket names are short and plain.
    return QString::fromLatin1(
        QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).left(12).toHex());
}

std::unique_ptr<IWindowEndpoint> CWindowMessages::openEndpoint(
    const QString &title, WindowMessageHandler handler)
{
    // The pointer is not null even when opening failed; windowId() of 0 shows the failure.
    return std::make_unique<CWindowEndpoint>(m_shared, title, std::move(handler));
}

namespace {

// Opens a connection to the socket; the longest wait is the deadline.
bool connectTo(QLocalSocket &socket, const QString &path, const QDeadlineTimer &deadline)
{
    socket.connectToServer(path);
    // At least 1 ms, so a deadline that has just run out still allows one short try.
    return socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())));
}

} // namespace

quint32 CWindowMessages::findWindow(const QString &title)
{
    const QString dir = folder();
    // With several windows of the same title, the first live one in name order wins. The order is
    // that of text, so id 1000 comes before 999.
    for (const QString &name : m_shared->sockets(QStringLiteral("*-") + titleKey(title))) {
        const quint32 id = idOfSocketName(name);
        if (!id)
            continue;
        if (m_shared->localInThisThread(id))
            return id;
        // A socket left by a process that died refuses the connection.
        QLocalSocket probe;
        // The deadline starts anew for each candidate, so several unresponsive sockets add up
        // their waits.
        if (connectTo(
                probe, dir + QLatin1Char('/') + name, QDeadlineTimer(m_shared->timeoutMs.load()))) {
            // The probed window sees a connection without a frame and frees it when it closes; its
            // handler is not called.
            probe.abort();
            return id;
        }
    }
    return 0;
}

bool CWindowMessages::isWindowOfThisSession(quint32 window)
{
    if (!isWindow(window))
        return false;
    if (m_shared->localInThisThread(window))
        return true;
    // 512003 leads to /proc/1000; the owner of that folder is the user the process runs as.
    const QString procDir = QStringLiteral("/proc/%1").arg(processOfWindow(window));
    struct stat info = {};
    if (::stat(QFile::encodeName(procDir).constData(), &info) != 0
        || info.st_uid != uid_t(m_shared->peerUid.load())) {
        qWarning("window %u: its process is gone or not this user's", window);
        return false;
    }
    quint32 own = 0;
    quint32 theirs = 0;
    // Without a login session of our own there is nothing to compare, and the matching user is
    // enough.
    if (!loginSession(QStringLiteral("/proc/self"), &own))
        return true;
    // A session that cannot be read counts as a different one.
    if (!loginSession(procDir, &theirs) || theirs != own) {
        qWarning("window %u: its process runs in another login session", window);
        return false;
    }
    return true;
}

bool CWindowMessages::isWindow(quint32 window)
{
    if (!window || window == Broadcast)
        return false;
    // Being in the map already proves that the window is open, so no connection is tried.
    if (m_shared->localInThisThread(window))
        return true;
    const QStringList names = m_shared->sockets(idPrefix(window) + QLatin1Char('*'));
    if (names.isEmpty())
        return false;
    QLocalSocket probe;
    const bool live = connectTo(probe, folder() + QLatin1Char('/') + names.first(),
        QDeadlineTimer(m_shared->timeoutMs.load()));
    probe.abort();
    return live;
}

namespace {

// The message of a registered number; false (with a warning) for a number never registered.
bool registered(
    WindowMessage::Kind kind, unsigned int message, quint64 wParam, qint64 lParam, WindowMessage *m)
{
    m->kind = kind;
    m->name = IWindowMessages::messageName(message);
    m->wParam = wParam;
    m->lParam = lParam;
    // The number means nothing to another process, so a message without a name could not be
    // understood there.
    if (m->name.isEmpty()) {
        qWarning("window message %u is not registered; not delivered", message);
        return false;
    }
    return true;
}

} // namespace

bool CWindowMessages::sendMessage(
    quint32 window, unsigned int message, quint64 wParam, qint64 lParam, qint64 *result)
{
    WindowMessage m;
    if (!registered(WindowMessage::Sent, message, wParam, lParam, &m))
        return false;
    // A send returns one result, which many windows could not give.
    if (window == Broadcast) {
        qWarning("window message \"%s\": a broadcast is posted, never sent", qPrintable(m.name));
        return false;
    }
    return deliver(window, m, result);
}

bool CWindowMessages::postMessage(
    quint32 window, unsigned int message, quint64 wParam, qint64 lParam)
{
    WindowMessage m;
    if (!registered(WindowMessage::Posted, message, wParam, lParam, &m))
        return false;
    if (window != Broadcast)
        return deliver(window, m, nullptr);
    // A broadcast fails as a whole only here or for an unregistered message; failures at single
    // windows are ignored. Windows of the calling thread get it as well, from their event loop.
    if (folder().isEmpty())
        return false;
    QList<quint32> done;
    for (const QString &name : m_shared->sockets(QStringLiteral("*-*"))) {
        const quint32 id = idOfSocketName(name);
        // Each id gets the message once, even if the listing holds two sockets for it.
        if (id && !done.contains(id)) {
            done.append(id);
            deliver(id, m, nullptr); // a window that went away meanwhile is not missed
        }
    }
    return true;
}

bool CWindowMessages::sendCopyData(
    quint32 window, quint64 wParam, quint64 dataWord, const QByteArray &data, qint64 *result)
{
    WindowMessage m;
    // No name and no number: the kind alone identifies copy data, and the receiver sees message 0.
    m.kind = WindowMessage::CopyData;
    m.wParam = wParam;
    m.dataWord = dataWord;
    m.data = data;
    if (window == Broadcast) {
        qWarning("copy data is sent to one window, never broadcast");
        return false;
    }
    return deliver(window, m, result);
}

// Tries the calling thread's windows first, then the socket: connect, write the frame, wait for
// the answer. True means handled for sent messages and copy data, but merely handed over for
// posted ones. *result is written only on success.
bool CWindowMessages::deliver(quint32 window, const WindowMessage &message, qint64 *result)
{
    if (!window)
        return false;
    if (CWindowEndpoint *local = m_shared->localInThisThread(window)) {
        if (message.kind == WindowMessage::Posted) {
            local->postDirect(message);
        } else {
            const qint64 answer = local->deliverDirect(message);
            if (result)
                *result = answer;
        }
        return true;
    }
    const QByteArray frame = CWindowMessageFrame::encode(message);
    if (frame.isEmpty()) {
        qWarning("window message \"%s\" too large; not sent", qPrintable(message.name));
        return false;
    }
    const QStringList names = m_shared->sockets(idPrefix(window) + QLatin1Char('*'));
    if (names.isEmpty())
        return false;
    // One deadline covers connecting, writing and waiting: if connecting takes 200 of 10000 ms,
    // 9800 remain for the rest.
    const QDeadlineTimer deadline(m_shared->timeoutMs.load());
    QLocalSocket socket;
    if (!connectTo(socket, folder() + QLatin1Char('/') + names.first(), deadline))
        return false;
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired()
            || !socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    if (message.kind == WindowMessage::Posted) {
        // The frame has left this process, but nothing tells whether the window handled it.
        socket.disconnectFromServer();
        return true;
    }

    const auto answered
        = [&socket] { return socket.bytesAvailable() >= CWindowMessageFrame::kAnswerSize; };
    if (t_threadWindows > 0) {
        // Windows of this thread keep taking messages while it waits: the window asked may
        // answer by sending back to one of them before it returns.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The answer may come in parts, so the loop ends only when all eight bytes are there.
        QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
            if (answered())
                loop.quit();
        });
        QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
        timer.start(int(qMax<qint64>(1, deadline.remainingTime())));
        // The answer or the disconnect may have come while the frame was being written, before the
        // signals above were connected; without this test the loop would then run until the timer.
        // User input is held back, so a click cannot start something new in the middle of a send.
        if (!answered() && socket.state() == QLocalSocket::ConnectedState)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        // This thread has no windows to serve, so it can simply block.
        while (
            !answered() && !deadline.hasExpired() && socket.state() == QLocalSocket::ConnectedState)
            socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    // Asks for the bytes, not for the connection: the receiver closes right after answering, and
    // an answer already read in still counts.
    if (!answered()) {
        qWarning("window %u did not answer \"%s\"", window,
            qPrintable(message.kind == WindowMessage::CopyData ? QStringLiteral("copy data")
                                                               : message.name));
        return false;
    }
    const qint64 answer
        = CWindowMessageFrame::decodeAnswer(socket.read(CWindowMessageFrame::kAnswerSize));
    if (result)
        *result = answer;
    socket.disconnectFromServer();
    return true;
}
