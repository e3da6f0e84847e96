#pragma once

// Chat windows over alice's signed-in core, on an X server of their own at the UI factor of its
// screen, owned by a real main window whose factory makes real chat windows.

#include "KxClientCoreTest.h"
#include "KxClientWindows.h"
#include "KxTestLoop.h"
#include "chat/CChatDialog.h"
#include "controls/CKxControls.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/IMainWindowFactory.h"
#include "messageview/CKXWebView.h"

#include <QApplication>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// One program per screen height: the suites carry the height in their names.
#define KX_CHAT_PASTE(a, b) a##b
#define KX_CHAT_NAME(a, b) KX_CHAT_PASTE(a, b)
#define KX_CHAT_SUITE(name) KX_CHAT_NAME(name, KX_SCREEN)

namespace kxchattest {

// alice (owner of Ops, with bob; the picture right) has bob as a contact; bob's card has a
// mobile number whose area the server knows, a mail address, a position and a department.
// Chat is a discussion of alice and bob; dora belongs to another app.
inline const char kChatFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "phoneAreas": {"13800000002": {"city": "Hangzhou", "province": "Zhejiang"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "privileges": {"IMAGE_ACCESS": "1", "FILE_ACCESS": "1"},
     "profile": {"uid": "alice", "cn": "Alice Liddell", "mobile": "13800000001"},
     "sign": "first words",
     "contacts": [{"id": 11, "name": "Friends", "type": 1, "members": ["bob"]}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "cn": "Bob Builder", "mobile": "13800000002",
                 "mail": "bob@velka.test", "positionname": "Foreman",
                 "departmentname": "Works"},
     "sign": "can we fix it"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]},
    {"team_id": "10000000000000002", "name": "Chat", "type": "discussion",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";

inline const QString OPS = QStringLiteral("1000000000000001");
inline const QString CHAT = QStringLiteral("10000000000000002");

// Makes the real chat windows, as the program's factory does.
class ChatFactory : public IMainWindowFactory
{
public:
    IChatWindow *createChatWindow(
        QWidget *parent, int type, const QString &jid, const QString &peer) override
    {
        return new CChatDialog(qobject_cast<CMainDialog *>(parent), type, jid, peer);
    }
};

class ChatWindowX11 : public kxclienttest::ClientCoreTest
{
protected:
    // What a suite may change: the fixture, the teams it waits for and the main window's
    // factory.
    virtual const char *fixtureJson() const { return kChatFixture; }
    virtual bool waitForTeams() { return waitForMembers(OPS, 2); }
    virtual std::shared_ptr<IMainWindowFactory> makeFactory()
    {
        return std::make_shared<ChatFactory>();
    }

    void SetUp() override
    {
        startClient(fixtureJson(), "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        CKxControls::setFontName(KxClient::skinStyle()->getFontName());
        CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
        // The teams' names come with the team list.
        ASSERT_TRUE(waitForTeams());
        // The main window's own presence and card rounds would answer in the middle of a test;
        // the window's own requests are what the tests wait for.
        MainDialogIntervals intervals;
        intervals.userStatus = intervals.presenceCard = intervals.chatCheck = 86400000;
        main = std::make_unique<CMainDialog>(nullptr, makeFactory(), intervals);
    }
    void TearDown() override
    {
        own.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, 60000);
        CUIEventInstance::Release();
        KxClient::releaseSkinStyle();
        qApp->setStyleSheet(QString());
        CKxControls::setFontName(QStringLiteral("Arial"));
        CKxControls::setFontSize(12);
        ClientCoreTest::TearDown();
    }

    // The window the main window opens for the conversation (type 0 person, 1 team).
    CChatDialog *open(const QString &jid, int type)
    {
        main->openChatDialog(jid, QStringLiteral("alice"), type, 0);
        auto *chat = dynamic_cast<CChatDialog *>(main->findChatDialog(jid));
        EXPECT_NE(chat, nullptr) << jid.toStdString();
        return chat;
    }
    // A window of any chat type, owned by the test (the main window does not keep it).
    CChatDialog *make(int type, const QString &jid)
    {
        own = std::make_unique<CChatDialog>(main.get(), type, jid, QStringLiteral("alice"));
        return own.get();
    }
    static bool exposed(QWidget *window)
    {
        return kxtest::waitUntil(
            [window] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    }
    static bool pageLoaded(CChatDialog *chat)
    {
        return kxtest::waitUntil([chat] { return chat->view()->isPageLoaded(); }, 20000);
    }
    static QWebElement element(CChatDialog *chat, const QString &selector)
    {
        return chat->view()->page()->mainFrame()->findFirstElement(selector);
    }
    QString suffix() const { return QString::number(f.factor()); }

    kxclienttest::ScreenFactor f;
    std::unique_ptr<CMainDialog> main;
    std::unique_ptr<CChatDialog> own;
};

} // namespace kxchattest
