// Window messages between programs of one user: over real local sockets in a private folder,
// senders on threads of their own (as another program would be), the receiving windows on the
// test's thread while it spins its event loop.
#include "KxOtherUser.h"
#include "KxTestFiles.h"
#include "KxTestLoop.h"

#include "platform/CPrivateDir.h"
#include "platform/CWindowMessageFrame.h"
#include "platform/CWindowMessages.h"

#include <QDataStream>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs work on a thread of its own while this thread's event loop keeps serving its windows.
void onOtherThread(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    const bool finished = kxtest::waitUntil([&] { return thread->isFinished(); }, 30000);
    thread->wait();
    ASSERT_TRUE(finished);
}

// Runs work on a thread of its own while this thread waits without serving anything.
void onOtherThreadBlocking(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    thread->wait();
}

// A socket file that nobody listens on any more, as a program that died leaves it.
bool leaveDeadSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    qstrncpy(address.sun_path, native.constData(), sizeof(address.sun_path));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

struct Received
{
    std::vector<WindowMessage> messages;
    WindowMessageHandler handler(qint64 answer)
    {
        return [this, answer](const WindowMessage &m) {
            messages.push_back(m);
            return answer;
        };
    }
};

class WindowMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path() + QStringLiteral("/windows");
        messages = std::make_unique<CWindowMessages>(folder);
    }

    QTemporaryDir m_dir;
    QString folder;
    std::unique_ptr<CWindowMessages> messages;
    const unsigned int ping = IWindowMessages::registerMessage(QStringLiteral("kx_test_ping"));
};

} // namespace

TEST(WindowMessageNumbers, OneNumberPerNameFromC000Up)
{
    const unsigned int a = IWindowMessages::registerMessage(QStringLiteral("kx_numbers_a"));
    const unsigned int b = IWindowMessages::registerMessage(QStringLiteral("kx_numbers_b"));
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(b, 0xFFFFu);
    EXPECT_NE(a, b);
    EXPECT_EQ(IWindowMessages::registerMessage(QStringLiteral("kx_numbers_a")), a);
    EXPECT_EQ(IWindowMessages::messageName(b), QStringLiteral("kx_numbers_b"));
    // Names are exact: another case is another message.
    EXPECT_NE(IWindowMessages::registerMessage(QStringLiteral("KX_NUMBERS_A")), a);
    EXPECT_EQ(IWindowMessages::registerMessage(QString()), 0u);
    EXPECT_TRUE(IWindowMessages::messageName(0x10).isEmpty());
}

TEST(WindowMessageFrame, DecodesWhatItEncodesAndRefusesWhatIsNotAFrame)
{
    WindowMessage sent;
    sent.kind = WindowMessage::CopyData;
    sent.wParam = 256;
    sent.dataWord = 0x1234;
    sent.data = QByteArray("\0record\xff", 8);
    QByteArray stream = CWindowMessageFrame::encode(sent);
    WindowMessage posted;
    posted.kind = WindowMessage::Posted;
    posted.name = QStringLiteral("notify_app_quit");
    posted.lParam = -1;
    stream += CWindowMessageFrame::encode(posted);

    WindowMessage got;
    ASSERT_EQ(CWindowMessageFrame::decode(stream, &got), CWindowMessageFrame::Complete);
    EXPECT_EQ(got.kind, WindowMessage::CopyData);
    EXPECT_EQ(got.wParam, 256u);
    EXPECT_EQ(got.dataWord, 0x1234u);
    EXPECT_EQ(got.data, sent.data);
    ASSERT_EQ(CWindowMessageFrame::decode(stream, &got), CWindowMessageFrame::Complete);
    EXPECT_EQ(got.name, posted.name);
    EXPECT_EQ(got.lParam, -1);
    EXPECT_TRUE(stream.isEmpty());

    // Bodies written by hand: the fields of a frame, then what the row does to them.
    const auto body = [](quint8 version, quint8 kind, const QString &name, bool extra) {
        QByteArray b;
        QDataStream out(&b, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << version << kind << name << quint64(0) << qint64(0) << quint64(0) << QByteArray();
        if (extra)
            out << quint8(0);
        return b;
    };
    const auto framed = [](const QByteArray &b) {
        QByteArray f(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(b.size()), f.data());
        return f + b;
    };
    QByteArray oddString = body(1, 1, QStringLiteral("x"), false);
    oddString[5] = 3; // the name's byte count made odd
    const struct
    {
        const char *row;
        QByteArray bytes;
        CWindowMessageFrame::Status status;
    } rows[] = {
        { "a whole frame", framed(body(1, 1, QStringLiteral("m"), false)),
            CWindowMessageFrame::Complete },
        { "three bytes of a length", QByteArray(3, '\0'), CWindowMessageFrame::Incomplete },
        { "the body not all there", framed(body(1, 1, QStringLiteral("m"), false)).chopped(1),
            CWindowMessageFrame::Incomplete },
        { "a length beyond the largest frame", QByteArray::fromHex("7fffffff"),
            CWindowMessageFrame::Malformed },
        { "a byte after the fields", framed(body(1, 1, QStringLiteral("m"), true)),
            CWindowMessageFrame::Malformed },
        { "another version", framed(body(2, 1, QStringLiteral("m"), false)),
            CWindowMessageFrame::Malformed },
        { "an unknown kind", framed(body(1, 3, QStringLiteral("m"), false)),
            CWindowMessageFrame::Malformed },
        { "a posted message without a name", framed(body(1, 1, QString(), false)),
            CWindowMessageFrame::Malformed },
        { "a name of an odd byte count", framed(oddString), CWindowMessageFrame::Malformed },
    };
    for (const auto &row : rows) {
        QByteArray buffer = row.bytes;
        EXPECT_EQ(CWindowMessageFrame::decode(buffer, nullptr), row.status) << row.row;
    }
    WindowMessage tooLarge;
    tooLarge.kind = WindowMessage::CopyData;
    tooLarge.data = QByteArray(CWindowMessageFrame::kMaxData + 1, 'x');
    EXPECT_TRUE(CWindowMessageFrame::encode(tooLarge).isEmpty());
}

TEST_F(WindowMessagesTest, ASentMessageIsAnsweredOnceHandled)
{
    Received received;
    auto window = messages->openEndpoint(QStringLiteral("Login"), received.handler(42));
    ASSERT_NE(window->windowId(), 0u);
    EXPECT_EQ(kxtest::fileMode(folder), 0700u);
    const QString socket = folder + QLatin1Char('/') + QString::number(window->windowId())
        + QLatin1Char('-') + CWindowMessages::titleKey(QStringLiteral("Login"));
    EXPECT_EQ(kxtest::fileMode(socket), 0600u);

    bool sent = false;
    qint64 result = 0;
    onOtherThread([&] { sent = messages->sendMessage(window->windowId(), ping, 7, -3, &result); });
    EXPECT_TRUE(sent);
    EXPECT_EQ(result, 42);
    ASSERT_EQ(received.messages.size(), 1u);
    const WindowMessage &m = received.messages.front();
    EXPECT_EQ(m.kind, WindowMessage::Sent);
    EXPECT_EQ(m.name, QStringLiteral("kx_test_ping"));
    EXPECT_EQ(m.message, ping);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, -3);

    // From the window's own thread the message is handled at once, as a window procedure is.
    result = 0;
    EXPECT_TRUE(messages->sendMessage(window->windowId(), ping, 1, 1, &result));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(received.messages.size(), 2u);
}

TEST_F(WindowMessagesTest, APostedMessageIsNotWaitedFor)
{
    Received received;
    auto window = messages->openEndpoint(QStringLiteral("Login"), received.handler(0));
    // The receiving thread does not run its event loop while the other thread posts: the post
    // is handed over all the same, and handled once the loop runs.
    bool posted = false;
    onOtherThreadBlocking([&] { posted = messages->postMessage(window->windowId(), ping, 0, 1); });
    EXPECT_TRUE(posted);
    EXPECT_TRUE(received.messages.empty());
    ASSERT_TRUE(kxtest::waitUntil([&] { return !received.messages.empty(); }));
    EXPECT_EQ(received.messages.front().kind, WindowMessage::Posted);
    EXPECT_EQ(received.messages.front().lParam, 1);

    // A send in the same position waits for the loop: the other thread has no answer.
    messages->setTimeout(50);
    bool sent = true;
    onOtherThreadBlocking([&] { sent = messages->sendMessage(window->windowId(), ping, 0, 0); });
    EXPECT_FALSE(sent);
}

TEST_F(WindowMessagesTest, CopyDataCarriesItsBytesAndDataWord)
{
    Received received;
    auto window = messages->openEndpoint(QStringLiteral("VelkaConnectWin"), received.handler(5));
    const QByteArray record("\x01\0\0\0record", 10);
    bool sent = false;
    qint64 result = 0;
    onOtherThread(
        [&] { sent = messages->sendCopyData(window->windowId(), 256, 0xabcdef, record, &result); });
    EXPECT_TRUE(sent);
    EXPECT_EQ(result, 5);
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages.front().kind, WindowMessage::CopyData);
    EXPECT_EQ(received.messages.front().wParam, 256u);
    EXPECT_EQ(received.messages.front().dataWord, 0xabcdefu);
    EXPECT_EQ(received.messages.front().data, record);
}

TEST_F(WindowMessagesTest, AnAnswerSentBackArrivesWhileTheSenderWaits)
{
    // The asking thread has a window of its own; the asked window answers by sending to it
    // before it returns, and the asking thread takes that while it waits.
    Received asked;
    quint32 askerId = 0;
    auto window = messages->openEndpoint(QStringLiteral("Main"), [&](const WindowMessage &) {
        qint64 back = 0;
        messages->sendMessage(askerId, ping, 0, 0, &back);
        return back + 1;
    });
    bool sent = false;
    qint64 result = 0;
    int askerCalls = 0;
    onOtherThread([&] {
        auto asker = messages->openEndpoint(QStringLiteral("Asker"), [&](const WindowMessage &) {
            ++askerCalls;
            return qint64(10);
        });
        askerId = asker->windowId();
        sent = messages->sendMessage(window->windowId(), ping, 0, 0, &result);
    });
    EXPECT_TRUE(sent);
    EXPECT_EQ(askerCalls, 1);
    EXPECT_EQ(result, 11);
}

TEST_F(WindowMessagesTest, ALookupByTitleTakesALiveWindow)
{
    const QString title = QStringLiteral("VelkaConnect");
    Received a;
    Received b;
    auto first = messages->openEndpoint(title, a.handler(1));
    auto second = messages->openEndpoint(title, b.handler(2));
    auto other = messages->openEndpoint(QStringLiteral("Other"), a.handler(3));
    // A dead program's window with the same title comes first in the folder.
    ASSERT_TRUE(leaveDeadSocket(folder + QStringLiteral("/1-") + CWindowMessages::titleKey(title)));

    quint32 found = 0;
    onOtherThread([&] { found = messages->findWindow(title); });
    EXPECT_TRUE(found == first->windowId() || found == second->windowId()) << found;
    EXPECT_NE(first->windowId(), second->windowId());

    first.reset();
    onOtherThread([&] { found = messages->findWindow(title); });
    EXPECT_EQ(found, second->windowId());
    second.reset();
    onOtherThread([&] { found = messages->findWindow(title); });
    EXPECT_EQ(found, 0u);

    // A new title is found, the old one no more.
    ASSERT_TRUE(other->setTitle(QStringLiteral("Renamed")));
    onOtherThread([&] { found = messages->findWindow(QStringLiteral("Renamed")); });
    EXPECT_EQ(found, other->windowId());
    onOtherThread([&] { found = messages->findWindow(QStringLiteral("Other")); });
    EXPECT_EQ(found, 0u);

    bool live = false;
    bool gone = true;
    const quint32 otherId = other->windowId();
    onOtherThread([&] {
        live = messages->isWindow(otherId);
        gone = messages->isWindow(1);
    });
    EXPECT_TRUE(live);
    EXPECT_FALSE(gone);
}

TEST_F(WindowMessagesTest, ABroadcastIsPostedToEveryWindow)
{
    Received a;
    Received b;
    Received c;
    auto first = messages->openEndpoint(QStringLiteral("VelkaConnect"), a.handler(0));
    auto second = messages->openEndpoint(QStringLiteral("VelkaConnect"), b.handler(0));
    auto third = messages->openEndpoint(QStringLiteral("Liftgate"), c.handler(0));
    ASSERT_TRUE(leaveDeadSocket(folder + QStringLiteral("/1-x")));
    const unsigned int activated
        = IWindowMessages::registerMessage(QStringLiteral("Liftgate_self_activated"));
    bool posted = false;
    onOtherThread(
        [&] { posted = messages->postMessage(IWindowMessages::Broadcast, activated, 0, 0); });
    EXPECT_TRUE(posted);
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return a.messages.size() == 1 && b.messages.size() == 1 && c.messages.size() == 1;
    }));
    EXPECT_EQ(c.messages.front().message, activated);
    EXPECT_EQ(c.messages.front().kind, WindowMessage::Posted);

    // Broadcasts are posted only; nothing is sent to a window that is not there.
    EXPECT_FALSE(messages->sendMessage(IWindowMessages::Broadcast, activated, 0, 0));
    EXPECT_FALSE(messages->sendMessage(12345, activated, 0, 0));
    EXPECT_FALSE(messages->sendMessage(third->windowId(), 0xBFFF, 0, 0));
}

TEST_F(WindowMessagesTest, MessagesOfAnotherUserAreRefused)
{
    // The window takes messages from another user only: every message of this one is theirs.
    CWindowMessages receiving(folder);
    receiving.setPeerUid(::getuid() + 1);
    Received received;
    auto window = receiving.openEndpoint(QStringLiteral("Login"), received.handler(1));
    bool posted = false;
    bool sent = true;
    onOtherThread([&] {
        posted = messages->postMessage(window->windowId(), ping, 0, 0);
        // Connections are taken in order: once this one is refused, so was the post.
        sent = messages->sendMessage(window->windowId(), ping, 0, 0);
    });
    // Whether the post was written before the window refused its connection depends on which
    // side runs first; either way it is never handled.
    (void)posted;
    EXPECT_FALSE(sent);
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    EXPECT_TRUE(received.messages.empty());
}

TEST_F(WindowMessagesTest, AProcessOfAnotherUidIsRefusedByItsCredentials)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "a child of another uid needs root";
    Received received;
    auto window = messages->openEndpoint(QStringLiteral("Login"), received.handler(1));
    const QString path = folder + QLatin1Char('/') + QString::number(window->windowId())
        + QLatin1Char('-') + CWindowMessages::titleKey(QStringLiteral("Login"));
    WindowMessage m;
    m.kind = WindowMessage::Sent;
    m.name = QStringLiteral("kx_test_ping");
    // 0: the window closed the connection without an answer.
    EXPECT_EQ(kxtest::writeAsOtherUid(path, CWindowMessageFrame::encode(m)), 0);
    EXPECT_TRUE(received.messages.empty());
}

TEST_F(WindowMessagesTest, AMalformedMessageIsDroppedAndTheWindowGoesOn)
{
    Received received;
    auto window = messages->openEndpoint(QStringLiteral("Login"), received.handler(9));
    const QString path = folder + QLatin1Char('/') + QString::number(window->windowId())
        + QLatin1Char('-') + CWindowMessages::titleKey(QStringLiteral("Login"));
    bool closed = false;
    qint64 result = 0;
    onOtherThread([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000))
            return;
        socket.write(QByteArray::fromHex("ffffffff00"));
        socket.waitForBytesWritten(5000);
        while (socket.state() == QLocalSocket::ConnectedState)
            socket.waitForReadyRead(5000);
        closed = socket.bytesAvailable() == 0;
        messages->sendMessage(window->windowId(), ping, 0, 0, &result);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, 9);
    EXPECT_EQ(received.messages.size(), 1u);
}

TEST_F(WindowMessagesTest, ASendThatIsNeverAnsweredEnds)
{
    // A program that takes the connection and never answers.
    QLocalServer silent;
    ASSERT_TRUE(CPrivateDir::ensurePrivate(folder));
    ASSERT_TRUE(silent.listen(
        folder + QStringLiteral("/77-") + CWindowMessages::titleKey(QStringLiteral("Hung"))));
    messages->setTimeout(50);
    bool sent = true;
    onOtherThread([&] { sent = messages->sendMessage(77, ping, 0, 0); });
    EXPECT_FALSE(sent);
}
