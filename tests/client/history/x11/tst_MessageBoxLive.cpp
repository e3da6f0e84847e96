// The unread-message box as the main window opens and feeds it: alice signed in to the local
// server, bob a second signed-in core (kx-testpeer) writing to her and to their discussion. His
// messages arrive live (the discussion's first one adds its header), one is opened through the
// main window and one omitted.
#include "KxClientCoreTest.h"
#include "KxTestPeerProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "history/CKXMessageHistoryDialog.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/IMainWindowFactory.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kxclienttest::CHAT;

// A chat window as the main window sees it: a plain widget that records what it is told.
class StandInChat : public IChatWindow
{
public:
    StandInChat(const QString &jid, QStringList *log)
        : m_jid(jid)
        , m_log(log)
    {
        *m_log << QStringLiteral("chat(%1)").arg(jid);
    }
    QWidget *widget() override { return &m_window; }
    int chatType() const override { return 0; }
    void OnNewMessage(CMessageItem *) override { }
    void OnMessageSendFailed(const QString &) override { }
    void CheckNewMessage() override { *m_log << QStringLiteral("check(%1)").arg(m_jid); }
    void SendReadNotices() override { }
    void ShakeWindow() override { }
    void ShowHeadPhoto(bool) override { }
    void checkOnlineFileMsg(CMessageItem *) override { }
    void ShowInputtingTip(const QString &, bool) override { }
    void OnGroupMemberRemoved(const QString &, const QString &, int) override { }
    void OnDiscussionMemberRemoved(const QString &, int) override { }
    void SendFile() override { }

private:
    QString m_jid;
    QStringList *m_log;
    QWidget m_window;
};

// The real box; chat windows are stand-ins.
class BoxFactory : public IMainWindowFactory
{
public:
    IChatWindow *createChatWindow(QWidget *, int, const QString &jid, const QString &) override
    {
        return new StandInChat(jid, &log);
    }
    CKxGeneralDialog *createMessageHistoryDialog() override
    {
        box = new CKXMessageHistoryDialog(nullptr);
        return box;
    }
    void messageHistoryShowWithTab(
        CKxGeneralDialog *dialog, int tab, const QString &key, const QString &second) override
    {
        if (auto *b = qobject_cast<CKXMessageHistoryDialog *>(dialog))
            b->ShowWithTab(tab, key, second);
    }
    QStringList log;
    QPointer<CKXMessageHistoryDialog> box;
};

class MessageBoxLive : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        signInToTeams("alice", "alice-pass");
        if (HasFatalFailure())
            return;
        CKxControls::setFontName(KxClient::skinStyle()->getFontName());
        CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
        // The main window's error boxes (the fixture has no directory service) answer at once.
        m_previousAnswerer = CKxMessageBox::SetAnswerer([this](CKxMessageBox *b) {
            boxes << b->GetText();
            return int(KX_MESSAGEBOX_YES);
        });
        factory = std::make_shared<BoxFactory>();
        window = std::make_unique<CMainDialog>(nullptr, factory);
    }
    void TearDown() override
    {
        if (bob.lines().size() || !bob.errors().isEmpty())
            bob.quit();
        if (factory)
            delete factory->box.data();
        window.reset();
        factory.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CKxMessageBox::SetAnswerer(m_previousAnswerer);
        CUIEventInstance::Release();
        KxClient::releaseSkinStyle();
        qApp->setStyleSheet(QString());
        ClientCoreTest::TearDown();
    }
    bool startBob()
    {
        kxtest::TestPeer::Options o;
        o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
        o.imPort = servers->imServer()->port();
        o.httpsPort = servers->httpServer()->httpsPort();
        o.user = QStringLiteral("bob");
        o.password = QStringLiteral("bob-pass");
        o.root = bobRoot.path();
        o.caFile = s_ca->caPath();
        return bob.start(o) && bob.waitForEvent(50, 20000).value("code").toInt(-1) == 0;
    }
    QStringList keys() const
    {
        QStringList out;
        CTreeModel *model = factory->box->messageList()->treeModel();
        for (int i = 0; i < model->rowCount(); ++i)
            out << CKxTreeListItem::listItemData(model->index(i, 0).data())->getJID();
        return out;
    }
    bool waitKeys(const QStringList &expected)
    {
        return kxtest::waitUntil([&] { return keys() == expected; }, 20000);
    }

    std::shared_ptr<BoxFactory> factory;
    std::unique_ptr<CMainDialog> window;
    kxtest::TempDataRoot bobRoot;
    kxtest::TestPeer bob;
    QStringList boxes;
    CKxMessageBox::Answerer m_previousAnswerer;
};

const QString kContacts = QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_CONTACTS");
const QString kDiscussions = QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_DISCUSSION");

} // namespace

TEST_F(MessageBoxLive, FollowsThePeersMessagesOpensOneAndOmitsAnother)
{
    // New messages are listed as unread, not popped up in a chat window.
    CUserSettings *settings = CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    settings->setPromptPopup(false);
    settings->setGroupChatShowType(QStringLiteral("bob"), GROUPCHAT_SHOW_ALERT);
    ASSERT_TRUE(startBob()) << bob.errors().toStdString();
    window->showMessageHistory(0, QString(), QString());
    ASSERT_TRUE(factory->box);
    CKXMessageHistoryDialog *box = factory->box;
    ASSERT_TRUE(kxtest::waitUntil([&] { return box->isVisible(); }));
    EXPECT_TRUE(keys().isEmpty());

    ASSERT_FALSE(
        bob.call({ { "cmd", "send" }, { "to", "alice" }, { "text", "hello alice" } }).isEmpty());
    ASSERT_TRUE(waitKeys({ kContacts, QStringLiteral("bob") })) << keys().join(' ').toStdString();
    ASSERT_FALSE(bob.call({ { "cmd", "send" }, { "to", CHAT }, { "scene", "team_d" },
                              { "text", "hello team" } })
                     .isEmpty());
    ASSERT_TRUE(waitKeys({ kContacts, QStringLiteral("bob"), kDiscussions, CHAT }))
        << keys().join(' ').toStdString();

    // Opening bob's row goes through the main window, which opens his chat.
    CKxTreelist *list = box->messageList();
    const QModelIndex bobRow = list->treeModel()->index(1, 0);
    list->setCurrentIndex(bobRow);
    box->listMessageClick(bobRow);
    box->SLOT_OpenBtnClick();
    EXPECT_TRUE(factory->log.contains(QStringLiteral("chat(bob)")))
        << factory->log.join(' ').toStdString();

    // Omitting the discussion drops its row and its unread entry.
    CMessageNotificationManager *unread
        = CIMModels::GetInstance()->getUserAccount()->getMessageNotificationManager();
    ASSERT_TRUE(kxtest::waitUntil([&] { return keys().contains(CHAT); }));
    const QModelIndex chatRow = list->treeModel()->index(keys().indexOf(CHAT), 0);
    list->setCurrentIndex(chatRow);
    box->SLOT_OmitBtnClick();
    EXPECT_TRUE(kxtest::waitUntil([&] { return !keys().contains(CHAT); }));
    EXPECT_FALSE(unread->checkNewMessageExist(CHAT, true, false));
}
