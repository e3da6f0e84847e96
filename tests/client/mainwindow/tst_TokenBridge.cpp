// The token bridge of the main window, signed in, asked by a fake local program over the real
// window messages: the program is a thread with a window of its own that sends its request
// and takes the answer while it waits, as local programs do.
#include "KxClientCoreTest.h"
#include "KxLocalProgram.h"
#include "KxServerThread.h"
#include "KxTestLoop.h"
#include "LocalHttpServer.h"
#include "LocalServerSet.h"
#include "LocalSsoService.h"
#include "TestCertificateAuthority.h"

#include "mainwindow/CTokenBridge.h"
#include "models/hub/CIMModels.h"
#include "platform/CWindowMessages.h"
#include "runtime/CSystemSettings.h"
#include "shell/CSsoTokenClient.h"
#include "store/CUserAccount.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using kxclienttest::littleEndianWords;
using FakeLocalProgram = kxclienttest::LocalProgram;

// Builds a query: five 32-bit words, 20 bytes, with code 2 first and the echo fourth, then the key
// and its NUL. The fifth word, the length, stays 0 although a key follows, so the answers expected
// below depend on the bridge finding the key without it.
QByteArray queryRequest(const QByteArray &key, qint32 echo)
{
    return littleEndianWords({ 2, 0, 0, echo, 0 }) + key + QByteArray(1, '\0');
}

// A request crosses up to three threads: the program's own sends it, the test's runs the bridge,
// and the service's answers the token call. The test's thread therefore has to keep handling
// events while a program waits.
class TokenBridgeTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_windows.isValid());
        startClient(kxclienttest::kTeamFixture, "alice", "alice-pass");
        // A fatal assertion inside startClient leaves only startClient, so SetUp has to stop by
        // itself before it touches a client that did not start.
        if (HasFatalFailure())
            return;
        // The single-sign-on service on a thread of its own: the token call blocks this one.
        QString error;
        QString endpoint;
        ASSERT_TRUE(
            kxclienttest::startSsoService(m_sso, kxclienttest::kTeamFixture, &endpoint, &error))
            << error.toStdString();
        CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
        // Despite its name, this setting receives the service's endpoint, not a token. It has to
        // be in place before the first "utf-8" query, which is what makes the bridge call the
        // service.
        settings->set4AToken(endpoint);
        settings->setCaCertificatesFile(TestCertificateAuthority::shared(&error)->caPath());
        // A fixed address list keeps the token request independent of the network interfaces of
        // the machine running the test.
        m_tokens.setAddressLookup(
            [] { return QList<QHostAddress> { QHostAddress(QStringLiteral("10.1.2.3")) }; });
        m_tokens.setTimeouts(10000, 10000, 10000);
        openMainWindow();
    }

    // The main window's endpoint, forwarding its copy data to the bridge as the window does.
    void openMainWindow()
    {
        m_bridge = std::make_unique<CTokenBridge>(m_messages, &m_tokens);
        // The callback captures this and looks up m_bridge and m_endpoint when a message arrives,
        // so a second openMainWindow needs no new wiring. It also means no message may be handled
        // before the assignment to m_endpoint is done.
        m_endpoint = m_messages->openEndpoint(
            QStringLiteral("VelkaConnectWin"), [this](const WindowMessage &message) {
                if (message.kind == WindowMessage::CopyData)
                    m_bridge->onCopyData(m_endpoint->windowId(), &message);
                // Every message gets 0, whatever onCopyData returned. Requests the bridge ignores
                // still count as taken in the tests below, so m_taken tells of delivery and only
                // m_answers tells of an answer.
                return qint64(0);
            });
        ASSERT_NE(m_endpoint->windowId(), 0u);
    }

    // Runs a program's request to its end.
    std::unique_ptr<FakeLocalProgram> ask(const QByteArray &request, quint64 wParam = 256)
    {
        auto program = std::make_unique<FakeLocalProgram>(m_windows.path(), request, wParam);
        program->start();
        // The wait must let this thread handle messages, since the bridge answers on it; a plain
        // join would leave both sides waiting. EXPECT is used because a fatal assertion can't
        // return from a function with a result, so after a timeout the caller still gets the
        // program, unfinished.
        EXPECT_TRUE(kxtest::waitUntil([&] { return program->isFinished(); }, 30000));
        return program;
    }

    int ssoCalls()
    {
        int n = 0;
        // The counter is read on the service's own thread. The lambda writes to a local by
        // reference, so run has to return only after the lambda has finished.
        m_sso.run([&] { n = m_sso.servers()->ssoService()->callCount(); });
        return n;
    }

    // Members are destroyed from the last to the first, and the order matters: the endpoint goes
    // before the bridge its callback uses, the bridge before the token client it points to, and
    // the directory after the message object that works in it.
    QTemporaryDir m_windows;
    std::shared_ptr<CWindowMessages> m_messages
        = std::make_shared<CWindowMessages>(m_windows.path());
    kxtest::ServerThread m_sso;
    CSsoTokenClient m_tokens;
    std::unique_ptr<CTokenBridge> m_bridge;
    std::unique_ptr<IWindowEndpoint> m_endpoint;
};

// An answer's code is the request's plus 3: 0 gives 3, 1 gives 4, 2 gives 5. Only queries get
// their echo back; the first two rows send 77 and receive 0. Keys are case-sensitive here:
// "username" yields the user id, "Username" the same text as an unknown key.
TEST_F(TokenBridgeTest, AnswersByTheTableOfCodesAndKeys)
{
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray userId = CIMModels::GetInstance()->getUserAccount()->getUserId().toUtf8();
    ASSERT_FALSE(userId.isEmpty());
    struct Row
    {
        const char *name;
        QByteArray request;
        qint32 code;
        qint32 echo;
        // The sizes are given explicitly to keep the literal's own NUL: "true" is 5 bytes,
        // "testvalue" 10.
        QByteArray text; // with its NUL; empty: no text
    };
    const QList<Row> rows = {
        { "are you there", littleEndianWords({ 0, 0, 0, 77, 0 }), 3, 0, QByteArray("true", 5) },
        { "ping", littleEndianWords({ 1, 9, 9, 77, 9 }), 4, 0, QByteArray() },
        { "user name", queryRequest("username", 4242), 5, 4242, userId + '\0' },
        { "user name with a capital", queryRequest("Username", 7), 5, 7,
            QByteArray("testvalue", 10) },
        { "another key", queryRequest("anything", -5), 5, -5, QByteArray("testvalue", 10) },
        { "a key without its NUL", littleEndianWords({ 2, 0, 0, 3, 0 }) + "username", 5, 3,
            userId + '\0' },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<FakeLocalProgram> program = ask(row.request);
        ASSERT_TRUE(program->m_taken);
        ASSERT_EQ(program->m_answers.size(), 1);
        const WindowMessage &answer = program->m_answers.first();
        EXPECT_EQ(answer.wParam, 256u);
        // The answer's data word carries the id of the window that answers, as a request's carries
        // the requester's.
        EXPECT_EQ(answer.dataWord, quint64(m_endpoint->windowId()));
        // After the 20 bytes of words come the text, zeros filling it up to 4 bytes, and 4 more
        // zeros. No text gives 20 + 4 + 4 = 28 bytes, "true" with its NUL 20 + 5 + 4 = 29.
        const QByteArray expected
            = littleEndianWords({ row.code, 1, 0, row.echo, qint32(row.text.size()) }) + row.text
            + QByteArray(4 + qMax(0, 4 - row.text.size()), '\0');
        EXPECT_EQ(answer.data.toHex().toStdString(), expected.toHex().toStdString());
    }
}

// One word is enough for codes 0 and 1, while a query needs all five. The ping's answer is seven
// words, the last two being padding.
TEST_F(TokenBridgeTest, TheEdgeRecordsOfTheSmallAnswers)
{
    ASSERT_FALSE(HasFatalFailure());
    std::unique_ptr<FakeLocalProgram> there = ask(littleEndianWords({ 0 }));
    ASSERT_EQ(there->m_answers.size(), 1);
    EXPECT_EQ(there->m_answers.first().data.size(), 29);
    std::unique_ptr<FakeLocalProgram> ping = ask(littleEndianWords({ 1 }));
    ASSERT_EQ(ping->m_answers.size(), 1);
    EXPECT_EQ(ping->m_answers.first().data, littleEndianWords({ 4, 1, 0, 0, 0, 0, 0 }));
}

TEST_F(TokenBridgeTest, TheJsonKeyGetsTheSignedInUsersSingleSignOnData)
{
    ASSERT_FALSE(HasFatalFailure());
    std::unique_ptr<FakeLocalProgram> program = ask(queryRequest("utf-8", 11));
    ASSERT_EQ(program->m_answers.size(), 1);
    const CopyDataRecord answer(program->m_answers.first().data);
    EXPECT_EQ(answer.code(), 5);
    EXPECT_EQ(answer.echo(), 11);
    // The text starts after the five words, and its length counts the closing NUL, which is cut
    // off before parsing.
    const QByteArray text = answer.bytes().mid(20, answer.length());
    ASSERT_TRUE(text.endsWith('\0'));
    const QByteArray json = text.left(text.size() - 1);
    EXPECT_FALSE(json.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(object.value(QStringLiteral("userjid")).toString(),
        CIMModels::GetInstance()->getUserAccount()->getUserId());
    EXPECT_FALSE(object.value(QStringLiteral("oamtoken")).toString().isEmpty())
        << json.toStdString();
    EXPECT_EQ(ssoCalls(), 1);

    // Cached: asked again, no second call; a clear-token key of any letter case forgets them.
    ask(queryRequest("utf-8", 12));
    EXPECT_EQ(ssoCalls(), 1);
    // The first key has a suffix, so a clear-token key need not match as a whole. Each clear
    // followed by a query costs one more call: 2 after the first key, 3 after the second.
    const QByteArray clearKeys[] = { "CLEARTOKEN-now", "ClearToken" };
    int expectedCalls = 1;
    for (const QByteArray &key : clearKeys) {
        std::unique_ptr<FakeLocalProgram> clear = ask(queryRequest(key, 13));
        ASSERT_EQ(clear->m_answers.size(), 1);
        // Clearing is not visible in the answer, which is the one an unknown key gets; only the
        // service's call count shows it.
        EXPECT_EQ(clear->m_answers.first().data,
            littleEndianWords({ 5, 1, 0, 13, 10 }) + QByteArray("testvalue", 10)
                + QByteArray(4, '\0'));
        ask(queryRequest("utf-8", 14));
        EXPECT_EQ(ssoCalls(), ++expectedCalls) << key.constData();
    }
}

// Requests that get no answer, though the window took them.
TEST_F(TokenBridgeTest, ShortAndUnknownRequestsGetNoAnswer)
{
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray requests[] = {
        littleEndianWords({ 7, 0, 0, 0, 0 }), // an unknown code
        QByteArray("\0\0", 2), // shorter than a code
        littleEndianWords({ 2, 0, 0, 5 }), // a query without its length word
    };
    for (const QByteArray &request : requests) {
        std::unique_ptr<FakeLocalProgram> program = ask(request);
        EXPECT_TRUE(program->m_taken) << request.toHex().constData();
        EXPECT_TRUE(program->m_answers.isEmpty()) << request.toHex().constData();
    }
    // Another wParam is not the bridge's.
    std::unique_ptr<FakeLocalProgram> other = ask(littleEndianWords({ 0 }), 0);
    EXPECT_TRUE(other->m_taken);
    EXPECT_TRUE(other->m_answers.isEmpty());
}

// The result tells whether the message was the bridge's, not whether an answer went out: false for
// null or a foreign wParam, true for an unknown code or a requester that is gone.
TEST_F(TokenBridgeTest, OnCopyDataReportsWhatItProcessed)
{
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(m_bridge->onCopyData(m_endpoint->windowId(), nullptr));
    WindowMessage message;
    message.kind = WindowMessage::CopyData;
    message.wParam = 0;
    message.data = littleEndianWords({ 0 });
    EXPECT_FALSE(m_bridge->onCopyData(m_endpoint->windowId(), &message));
    message.wParam = 256;
    // A requester window that does not exist gets nothing, and the message counts as taken.
    message.dataWord = 12345;
    EXPECT_TRUE(m_bridge->onCopyData(m_endpoint->windowId(), &message));
    message.data = littleEndianWords({ 7 });
    EXPECT_TRUE(m_bridge->onCopyData(m_endpoint->windowId(), &message));
    EXPECT_FALSE(m_bridge->sendCopyDataReply(0, makeCopyDataRecord("x", 2, 0), 1));
}

TEST_F(TokenBridgeTest, AProgramOfAnotherUserIsRefused)
{
    ASSERT_FALSE(HasFatalFailure());
    // The main window as if it ran for another account: the program's credentials no longer
    // match and its request is never read.
    m_endpoint.reset();
    // The old endpoint is closed first, because openMainWindow opens the same window name again
    // and would otherwise do so while the first still exists. Adding 1 to the real uid makes a
    // value this process's threads can't match.
    m_messages->setPeerUid(unsigned(::getuid()) + 1);
    openMainWindow();
    std::unique_ptr<FakeLocalProgram> program = ask(littleEndianWords({ 0 }));
    EXPECT_FALSE(program->m_taken);
    EXPECT_TRUE(program->m_answers.isEmpty());
}

// Pins the record layout without a window. Eight bytes of text give 20 + 8 + 4 = 32 bytes, key()
// leaves out the NUL, and echo() of a record too short to hold one is 0.
TEST(CopyDataRecord, IsZeroPaddedToItsSize)
{
    const CopyDataRecord empty = makeCopyDataRecord(nullptr, 0, 9);
    EXPECT_EQ(empty.bytes(), littleEndianWords({ 0, 0, 0, 9, 0, 0, 0 }));
    const CopyDataRecord text = makeCopyDataRecord("abcdefg", 8, 0);
    EXPECT_EQ(text.bytes().size(), 32);
    EXPECT_EQ(text.length(), 8);
    EXPECT_EQ(CopyDataRecord(queryRequest("key", 1)).key(), QByteArray("key"));
    EXPECT_EQ(CopyDataRecord(littleEndianWords({ 2 })).echo(), 0);
}

} // namespace
