#pragma once

// The engine binding against the recording engine, in a core signed in to the local server as
// alice, so the signals the binding sends reach the server's log.

#include "FakeVncEngine.h"
#include "KxLocalCoreTest.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalVncRepeater.h"
#include "platform/vnc/VncEngineBlocks.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CIMVNCHandler.h"
#include "tools/CTestVNCDlg.h"

#include <QJsonObject>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace kxvnctest {

inline const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001", "heartbeatReply": "e"},
  "servers": {"vncrepeaters": ["127.0.0.1"]},
  "users": [{"username": "alice", "password": "alice-pass"},
            {"username": "bob", "password": "bob-pass"}]
})";

class VncBindingTest : public kxtest::LocalCoreTest
{
protected:
    void SetUp() override
    {
        startCore(kFixture);
        ASSERT_FALSE(HasFatalFailure());
        signIn("alice", "alice-pass");
        ASSERT_FALSE(HasFatalFailure());
        fakevnc::reset();
        useEngines(QStringLiteral(KX_VNC_FAKE_ENGINE), QStringLiteral(KX_VNC_FAKE_ENGINE));
        settings->setVNCRepeaterPort(servers->vncRepeater()->port());
    }
    void TearDown() override
    {
        CTestVNCDlg::Release();
        host.reset();
        fakevnc::reset();
        kxtest::LocalCoreTest::TearDown();
    }

    // A new engine object on a fresh recording engine, as at the program's start.
    void restartEngines(const QString &server = QStringLiteral(KX_VNC_FAKE_ENGINE),
        const QString &viewer = QStringLiteral(KX_VNC_FAKE_ENGINE))
    {
        CTestVNCDlg::Release();
        fakevnc::reset();
        boxes.clear();
        useEngines(server, viewer);
    }
    void useEngines(const QString &server, const QString &viewer)
    {
        engine()->setEngineFiles(server, viewer);
        engine()->setMessagePresenter([this](const QString &text) { boxes << text; });
    }
    CTestVNCDlg *engine() const { return CTestVNCDlg::GetInstance(); }
    CIMVNCHandler *vnc() const { return handlers()->GetVNCHandler(); }

    // A session with bob, as the signalling leaves it on this side.
    void sessionWithBob(const QString &password)
    {
        CVNCStatus status;
        status.m_nStatus = 1;
        status.m_strUserId = QStringLiteral("bob");
        status.m_strSessionId = QStringLiteral("{s-bob}");
        status.m_strIP = QStringLiteral("127.0.0.1");
        status.m_bViewer = true;
        status.m_strPassword = password;
        vnc()->AddVNC(status);
    }
    // The remote-help signals of one kind that alice sent, as the server logged them.
    QList<QJsonObject> signalsSent(int subType) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &m : servers->imServer()->messages().log()) {
            if (m.value(QStringLiteral("type")).toInt() == 9
                && m.value(QStringLiteral("subType")).toInt() == subType)
                found << m;
        }
        return found;
    }
    // The block a call handed the engine.
    static QByteArray blockOf(const QString &call, int index = -1)
    {
        const QList<fakevnc::Call> calls = fakevnc::callsOf(call);
        if (calls.isEmpty())
            return QByteArray();
        return calls.at(index < 0 ? calls.size() - 1 : index).block;
    }

    QStringList boxes;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
};

} // namespace kxvnctest
