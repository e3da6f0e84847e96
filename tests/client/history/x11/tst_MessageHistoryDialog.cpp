// The unread-message box over a real store and unread list: rows grouped by kind and newest
// first, the newest selected, live insertion by the row arithmetic (a first discussion adding
// its header), a refreshed row staying in place, a click clearing the count, omit and the
// buttons reaching a recording main window, header clicks ignored, notices selected by
// ShowWithTab, a language change retitling only; the tab strip's edge cases; grabs at both
// factors.
#include "HistoryFixture.h"
#include "KxGrab.h"
#include "KxRecordingMainWindow.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/Localizer.h"
#include "history/CKXHistoryDialogTab.h"
#include "history/CKXHistorySelectedWidget.h"
#include "history/CKXMessageHistoryDialog.h"
#include "history/HistoryKeys.h"
#include "mainwindow/CHistoryItemData.h"
#include "mainwindow/CKxHistoryController.h"
#include "messageview/CKXChatHistory.h"
#include "runtime/CUserSettings.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSplitter>

#include <memory>

namespace {

const QString kGroup = QStringLiteral("1000000000000001");
const QString kDiscussion = QStringLiteral("10000000000000002");
const QString kContacts = QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_CONTACTS");
const QString kGroups = QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_GROUP");
const QString kDiscussions = QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_DISCUSSION");
const QDateTime kAt(QDate(2026, 6, 15), QTime(9, 0, 0));

class MessageBoxTest : public historytest::HistoryTest
{
protected:
    void SetUp() override
    {
        historytest::HistoryTest::SetUp();
        if (HasFatalFailure())
            return;
        unread = CIMModels::GetInstance()->getUserAccount()->getMessageNotificationManager();
    }
    void TearDown() override
    {
        delete box.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CUIEventInstance::Release();
        historytest::HistoryTest::TearDown();
    }

    // A stored message and its unread entry; `announce` tells the windows as a push does.
    void receive(const QString &jid, int kind, const QString &msgId, const QString &name,
        bool announce = false)
    {
        CMessageItem item;
        item.m_strMsgID = msgId;
        item.m_strScene = kind == JID_TYPE_USER ? QStringLiteral("p2p")
            : kind == JID_TYPE_GROUP            ? QStringLiteral("team_g")
                                                : QStringLiteral("team_d");
        item.m_nJidType = kind;
        item.m_nType = 1;
        item.m_nSubType = 1;
        item.m_strFromJID = kind == JID_TYPE_USER ? jid : QStringLiteral("bob");
        item.m_strToJID = kind == JID_TYPE_USER ? QStringLiteral("alice") : jid;
        item.m_strBody = QStringLiteral("text of ") + msgId;
        item.m_strStamp = stamp(kAt.addSecs(m_nSeconds++));
        item.m_nMsgState = MSG_STATE_SENT;
        ASSERT_TRUE(history()->addMessageHistory(&item));
        CMessageNotificationItem entry;
        entry.m_strJID = jid;
        entry.m_nJIDType = kind;
        entry.m_strName = name;
        entry.m_strMsgId = msgId;
        entry.m_strText = item.m_strBody;
        unread->addNewMessage(&entry);
        if (announce)
            CUIEventInstance::GetInstance()->notifyMessageNotificationAdded(&entry, msgId);
    }
    // A stored notice of the sender and its unread entry.
    void receiveNotice(const QString &sender, const QString &msgId)
    {
        CMessageItem item;
        item.m_strMsgID = msgId;
        item.m_nType = 2;
        item.m_nSubType = 1;
        item.m_strFromJID = sender;
        item.m_strFromName = sender + QStringLiteral(" name");
        item.m_strToJID = QStringLiteral("alice");
        item.m_strBody = QStringLiteral("notice ") + msgId;
        item.m_strStamp = stamp(kAt.addSecs(m_nSeconds++));
        item.m_nMsgState = MSG_STATE_SENT;
        item.m_nReceipt = 1;
        ASSERT_TRUE(history()->addMessageHistory(&item));
        CMessageNotificationItem entry;
        entry.m_strJID = sender;
        entry.m_nJIDType = JID_TYPE_USER;
        entry.m_strMsgId = msgId;
        entry.m_nMsgType = 8;
        unread->addNewMessage(&entry);
    }
    // A, B, C received in that order.
    void receiveThree()
    {
        receive(QStringLiteral("anna"), JID_TYPE_USER, QStringLiteral("a1"), QStringLiteral("A"));
        receive(kGroup, JID_TYPE_GROUP, QStringLiteral("b1"), QStringLiteral("B"));
        receive(QStringLiteral("cris"), JID_TYPE_USER, QStringLiteral("c1"), QStringLiteral("C"));
    }
    CKXMessageHistoryDialog *open()
    {
        box = new CKXMessageHistoryDialog;
        box->ShowWithTab(0, QString(), QString());
        return box;
    }
    static QStringList keys(CKxTreelist *list)
    {
        QStringList out;
        CTreeModel *model = list->treeModel();
        for (int i = 0; i < model->rowCount(); ++i)
            out << rowData(list, i)->getJID();
        return out;
    }
    static CKxTreeListData *rowData(CKxTreelist *list, int i)
    {
        return CKxTreeListItem::listItemData(list->treeModel()->index(i, 0).data());
    }
    static CKxHistoryTreeListData *rowOf(CKxTreelist *list, const QString &key)
    {
        const QStringList all = keys(list);
        const int at = all.indexOf(key);
        return at < 0 ? nullptr : dynamic_cast<CKxHistoryTreeListData *>(rowData(list, at));
    }
    bool waitForKeys(CKxTreelist *list, const QStringList &expected)
    {
        return kxtest::waitUntil([&] { return keys(list) == expected; });
    }
    bool waitSelected(const QString &key)
    {
        return kxtest::waitUntil([&] { return box->selectedKey() == key; });
    }
    QModelIndex index(CKxTreelist *list, const QString &key)
    {
        return list->treeModel()->index(keys(list).indexOf(key), 0);
    }
    QString viewText() const { return box->messageView()->toPlainText(); }

    CMessageNotificationManager *unread = nullptr;
    QPointer<CKXMessageHistoryDialog> box;
    int m_nSeconds = 0;
};

} // namespace

TEST_F(MessageBoxTest, GroupsNewestFirstAndShowsTheNewest)
{
    receiveThree();
    open();
    CKxTreelist *list = box->messageList();
    ASSERT_TRUE(waitForKeys(
        list, { kContacts, QStringLiteral("cris"), QStringLiteral("anna"), kGroups, kGroup }));
    ASSERT_TRUE(waitSelected(QStringLiteral("cris")));
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_TRUE(viewText().contains(QStringLiteral("text of c1")));
    EXPECT_FALSE(viewText().contains(QStringLiteral("text of a1")));
    // The strip repeats the selection; headers carry their translation.
    ASSERT_TRUE(kxtest::waitUntil([&] { return keys(box->selectedStrip()->list()).size() == 1; }));
    EXPECT_EQ(keys(box->selectedStrip()->list()).first(), QStringLiteral("cris"));
    EXPECT_EQ(rowData(list, 0)->getText(), Localizer::GetInstance()->Translate(kContacts));
    const std::unique_ptr<CMessageNotificationItem> anna(
        unread->getNewMessage(QStringLiteral("anna"), 1, false));
    EXPECT_EQ(rowData(list, 2)->getText(), anna->m_strName);
}

TEST_F(MessageBoxTest, LiveMessagesFollowTheRowArithmetic)
{
    receive(QStringLiteral("anna"), JID_TYPE_USER, QStringLiteral("a1"), QStringLiteral("A"));
    receive(QStringLiteral("cris"), JID_TYPE_USER, QStringLiteral("c1"), QStringLiteral("C"));
    open();
    CKxTreelist *list = box->messageList();
    ASSERT_TRUE(waitForKeys(list, { kContacts, QStringLiteral("cris"), QStringLiteral("anna") }));
    ASSERT_TRUE(waitSelected(QStringLiteral("cris")));

    struct Step
    {
        const char *name;
        QString jid;
        int kind;
        QStringList expected;
    };
    const Step steps[] = {
        { "a first discussion message adds its header after the last contact", kDiscussion,
            JID_TYPE_DISCUSSION,
            { kContacts, QStringLiteral("cris"), QStringLiteral("anna"), kDiscussions,
                kDiscussion } },
        { "a first group message goes between contacts and discussions", kGroup, JID_TYPE_GROUP,
            { kContacts, QStringLiteral("cris"), QStringLiteral("anna"), kGroups, kGroup,
                kDiscussions, kDiscussion } },
        { "a new contact goes to the end of the contacts", QStringLiteral("dora"), JID_TYPE_USER,
            { kContacts, QStringLiteral("cris"), QStringLiteral("anna"), QStringLiteral("dora"),
                kGroups, kGroup, kDiscussions, kDiscussion } },
        { "a listed conversation is refreshed where it stands", QStringLiteral("anna"),
            JID_TYPE_USER,
            { kContacts, QStringLiteral("cris"), QStringLiteral("anna"), QStringLiteral("dora"),
                kGroups, kGroup, kDiscussions, kDiscussion } },
    };
    int n = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const QString id = QStringLiteral("live%1").arg(n++);
        receive(step.jid, step.kind, id, step.jid.toUpper(), true);
        EXPECT_TRUE(waitForKeys(list, step.expected)) << keys(list).join(' ').toStdString();
    }
    // The refresh shows the newest text of the row.
    EXPECT_TRUE(kxtest::waitUntil([&] {
        CKxHistoryTreeListData *anna = rowOf(list, QStringLiteral("anna"));
        return anna && anna->getUserSign() == QStringLiteral("text of live3");
    }));
}

TEST_F(MessageBoxTest, AHiddenBoxChangesNothing)
{
    receive(QStringLiteral("anna"), JID_TYPE_USER, QStringLiteral("a1"), QStringLiteral("A"));
    open();
    CKxTreelist *list = box->messageList();
    ASSERT_TRUE(waitForKeys(list, { kContacts, QStringLiteral("anna") }));
    box->hide();
    receive(kDiscussion, JID_TYPE_DISCUSSION, QStringLiteral("d1"), QStringLiteral("D"), true);
    CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(QStringLiteral("anna"));
    CUIEventInstance::GetInstance()->notifyNotificationListChanged(false, false);
    // A row queued by a broadcast would be handed over with this marker row's job, in order.
    box->messageController()->addItem(new CHistoryItemData(), -1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return keys(list).size() == 3; }));
    EXPECT_EQ(keys(list), QStringList({ kContacts, QStringLiteral("anna"), QString() }));
}

TEST_F(MessageBoxTest, AClickClearsTheCountAndKeepsTheRow)
{
    receiveThree();
    open();
    CKxTreelist *list = box->messageList();
    ASSERT_TRUE(waitSelected(QStringLiteral("cris")));
    CKxHistoryTreeListData *anna = rowOf(list, QStringLiteral("anna"));
    ASSERT_TRUE(anna);
    EXPECT_EQ(anna->getMessageString(),
        QStringLiteral("1")
            + Localizer::GetInstance()->Translate(
                QStringLiteral("IDS_MESSAGEDIALOG_HISTORY_COUNT")));
    box->listMessageClick(index(list, QStringLiteral("anna")));
    EXPECT_EQ(box->selectedKey(), QStringLiteral("anna"));
    EXPECT_EQ(rowOf(list, QStringLiteral("anna"))->getMessageString(), QString());
    EXPECT_TRUE(keys(list).contains(QStringLiteral("anna")));
    EXPECT_TRUE(viewText().contains(QStringLiteral("text of a1")));
    EXPECT_FALSE(unread->checkNewMessageExist(QStringLiteral("anna"), true, true));

    // A header row is ignored.
    box->listMessageClick(index(list, kGroups));
    EXPECT_EQ(box->selectedKey(), QStringLiteral("anna"));
}

TEST_F(MessageBoxTest, OmitRemovesTheRowAndSelectsThePendingRowAgain)
{
    receiveThree();
    open();
    CKxTreelist *list = box->messageList();
    ASSERT_TRUE(waitSelected(QStringLiteral("cris")));
    const QModelIndex anna = index(list, QStringLiteral("anna"));
    list->setCurrentIndex(anna);
    box->listMessageClick(anna);
    box->SLOT_OmitBtnClick();
    EXPECT_TRUE(waitForKeys(list, { kContacts, QStringLiteral("cris"), kGroups, kGroup }));
    EXPECT_FALSE(unread->checkNewMessageExist(QStringLiteral("anna"), true, false));
    EXPECT_EQ(box->selectedKey(), QStringLiteral("cris"));
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_TRUE(history()->checkMessageHistoryExist(QStringLiteral("a1")))
        << "omitting drops the unread entry only";
}

TEST_F(MessageBoxTest, ButtonsReachTheMainWindow)
{
    receiveThree();
    receiveNotice(QStringLiteral("erik"), QStringLiteral("n1"));
    kxclienttest::InstalledMainWindow main;
    open();
    ASSERT_TRUE(waitSelected(QStringLiteral("cris")));
    EXPECT_FALSE(box->replyButton()->isEnabled());

    struct Press
    {
        const char *name;
        void (CKXMessageHistoryDialog::*slot)();
        QString call;
    };
    const Press messages[] = {
        { "open", &CKXMessageHistoryDialog::SLOT_OpenBtnClick,
            QStringLiteral("openNewMessage(cris,1,,1,0)") },
        { "open all", &CKXMessageHistoryDialog::SLOT_OpenAllBtnClick,
            QStringLiteral("openAllNewMessages(1,0)") },
        { "omit all", &CKXMessageHistoryDialog::SLOT_OmitAllBtnClick,
            QStringLiteral("ignoreNewMessages(1)") },
        { "reply does nothing on the messages tab", &CKXMessageHistoryDialog::SLOT_ReplyBtnClick,
            QString() },
    };
    for (const Press &press : messages) {
        SCOPED_TRACE(press.name);
        main.calls.clear();
        (box.data()->*press.slot)();
        EXPECT_EQ(main.calls, press.call.isEmpty() ? QStringList() : QStringList { press.call });
    }

    const QString key = JoinHistoryKey(QStringLiteral("erik"), QStringLiteral("n1"));
    box->ShowWithTab(1, QStringLiteral("erik"), QStringLiteral("n1"));
    ASSERT_TRUE(waitSelected(key)) << keys(box->noticeList()).join(' ').toStdString() << " "
                                   << unread->getAllNotificationItems().size();
    EXPECT_TRUE(box->replyButton()->isEnabled());
    EXPECT_EQ(box->openButton()->text(),
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_MESSAGE_HISTORY_DIALOG_REPLY")));
    EXPECT_TRUE(viewText().startsWith(QStringLiteral("erik"))) << viewText().toStdString();
    std::unique_ptr<CMessageItem> notice(history()->getMessageHistoryItem(QStringLiteral("n1")));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->m_nReceipt, 2) << "the notice is marked read";
    main.calls.clear();
    box->SLOT_OpenAllBtnClick();
    box->SLOT_ReplyBtnClick();
    EXPECT_EQ(main.calls,
        QStringList({ QStringLiteral("openAllNewMessages(2,1)"),
            QStringLiteral("showSendNoticeDialog(erik)") }));
    EXPECT_TRUE(unread->getAllNotificationItems().isEmpty());
    EXPECT_TRUE(waitForKeys(box->noticeList(), {}));
}

TEST_F(MessageBoxTest, NoUnreadMessagesLeaveEverythingEmpty)
{
    kxclienttest::InstalledMainWindow main;
    open();
    // The messages list is built at once: a marker row shows the build queued nothing.
    box->messageController()->addItem(new CHistoryItemData(), -1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return keys(box->messageList()).size() == 1; }));
    box->SLOT_OpenBtnClick();
    box->SLOT_OmitBtnClick();
    EXPECT_TRUE(main.calls.isEmpty());
    EXPECT_TRUE(box->selectedKey().isEmpty());
}

TEST_F(MessageBoxTest, ALanguageChangeRetitlesOnly)
{
    open();
    const QString openText = box->openButton()->text();
    const QString english = box->windowTitle();
    ASSERT_TRUE(m_install.useLanguage(1));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(box.data(), &change);
    EXPECT_NE(box->windowTitle(), english);
    EXPECT_EQ(box->windowTitle(),
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_MESSAGE_HISTORY_DIALOG_TITLE")));
    EXPECT_EQ(box->openButton()->text(), openText);
}

TEST_F(MessageBoxTest, TabStripEdgeCases)
{
    CKXHistoryDialogTab strip;
    QWidget first;
    QWidget second;
    QSignalSpy changed(&strip, &CKXHistoryDialogTab::TabChanged);
    EXPECT_EQ(strip.GetCurrentIndex(), -1);
    EXPECT_TRUE(strip.AddTab(0, QStringLiteral("IDS_MESSAGE_HISTORY_DIALOG_MESSAGE"), &first, false,
        QStringLiteral("r")));
    EXPECT_EQ(strip.GetCurrentIndex(), 0);
    EXPECT_FALSE(strip.AddTab(0, QStringLiteral("X"), &second, false, QString()))
        << "a taken index";
    EXPECT_TRUE(strip.AddTab(
        1, QStringLiteral("IDS_MESSAGE_HISTORY_DIALOG_NOTICE"), &second, true, QString()));
    changed.clear();
    EXPECT_FALSE(strip.SetCurrentTab(7)) << "a missing tab";
    EXPECT_EQ(strip.GetCurrentIndex(), 0);
    strip.button(0)->click();
    EXPECT_EQ(changed.count(), 0) << "a click on the current tab";
    EXPECT_TRUE(strip.button(0)->isChecked());
    strip.button(1)->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 1);
    EXPECT_FALSE(strip.button(0)->isChecked());
    EXPECT_TRUE(strip.button(1)->styleSheet().contains(QStringLiteral("rgba(255,255,255,0)")));

    // The rounded tab's text follows the skin's darkness.
    CUserSettings *settings = CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    const struct
    {
        const char *skin;
        const char *text;
    } skins[] = { { "#2F9AF5", "#000000" }, { "#F0F0F0", "#303030" } };
    for (const auto &skin : skins) {
        SCOPED_TRACE(skin.skin);
        settings->setSkinColor(QString::fromLatin1(skin.skin));
        strip.UpdateColors();
        auto *rounded = qobject_cast<CKxPushButtonEx *>(strip.button(0));
        ASSERT_TRUE(rounded);
        EXPECT_TRUE(rounded->composedStyleSheet().contains(QString::fromLatin1(skin.text)));
    }
}

TEST_F(MessageBoxTest, SelectedStripShowsNothingWithoutAnEntry)
{
    receive(QStringLiteral("anna"), JID_TYPE_USER, QStringLiteral("a1"), QStringLiteral("A"));
    CKXHistorySelectedWidget strip;
    strip.SetSession(QStringLiteral("nobody"));
    strip.controller()->addItem(new CHistoryItemData(), -1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return keys(strip.list()).size() == 1; }));
    EXPECT_EQ(keys(strip.list()), QStringList { QString() });
    strip.SetSession(QStringLiteral("anna"));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return keys(strip.list()).size() == 1 && keys(strip.list()).first() == "anna"; }));
    const std::unique_ptr<CMessageNotificationItem> anna(
        unread->getNewMessage(QStringLiteral("anna"), 1, false));
    EXPECT_EQ(rowData(strip.list(), 0)->getText(), anna->m_strName);
}

TEST_F(MessageBoxTest, ASkinChangeRestylesPagesStripAndFrame)
{
    open();
    CUserSettings *settings = CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    settings->setSkinColor(QStringLiteral("#F0F0F0"));
    CUIEventInstance::GetInstance()->postSkinChanged();
    ASSERT_TRUE(kxtest::waitUntil([] { return !CUIEventInstance::GetInstance()->isDraining(); }));
    const QString light = CSkinStyle::getLightSkinColorString();
    EXPECT_EQ(box->messageList()->parentWidget()->styleSheet(),
        QStringLiteral("background:%1;").arg(light));
    EXPECT_TRUE(box->tabStrip()->actionBar()->styleSheet().contains(light));
    auto *rounded = qobject_cast<CKxPushButtonEx *>(box->tabStrip()->button(0));
    ASSERT_TRUE(rounded);
    EXPECT_TRUE(rounded->composedStyleSheet().contains(QStringLiteral("#303030")));
    EXPECT_EQ(box->GetSkinColor(), CSkinStyle::getSkinQColor());
}

TEST_F(MessageBoxTest, GrabsAtBothFactors)
{
    receiveThree();
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        KxClient::setUIFactor(factor);
        open();
        ASSERT_TRUE(waitSelected(QStringLiteral("cris")));
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return keys(box->selectedStrip()->list()) == QStringList { "cris" }; }));
        EXPECT_EQ(box->size(), QSize(int(702 * factor), int(475 * factor)));
        const QImage shot = kxtest::grabToFile(
            box, QStringLiteral("message_box_%1").arg(factor == 1.0 ? "1_0" : "1_5"));
        ASSERT_FALSE(shot.isNull());
        // The left pane keeps its minimum; the action bar is painted in the light skin colour.
        EXPECT_GE(box->tabStrip()->leftPane()->width(), int(275 * factor));
        QWidget *bar = box->tabStrip()->actionBar();
        const QPoint inBar = bar->mapTo(box, QPoint(bar->width() - 5, bar->height() / 2));
        EXPECT_EQ(QColor(kxtest::pixelAt(shot, inBar * shot.devicePixelRatio())).rgb(),
            CSkinStyle::getLightSkinColor().rgb())
            << kxtest::describePixel(kxtest::pixelAt(shot, inBar)).toStdString();
        EXPECT_EQ(box->openButton()->size(), QSize(int(60 * factor), int(39 * factor)));
        delete box.data();
    }
}
