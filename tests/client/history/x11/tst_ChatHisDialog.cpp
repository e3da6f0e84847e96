// The chat history window over a real store: bob's conversation of 41 messages a day apart,
// bob's messages in a group and carol's conversation. Pages cut from the newest end, the
// search kept across pages and conversations, date jumps, a right click then delete acting on
// that row, ShowSession to the group tab, to an absent id and to a tab without a page, voice
// toggling, and grabs at both factors.
#include "HistoryFixture.h"
#include "KxGrab.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTreelist.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "history/CDeleteChatHistoryDialog.h"
#include "history/CFetchRoamMsgDialog.h"
#include "history/CKxChatHisDialog.h"
#include "history/CKxFriendHisMsg.h"
#include "history/CKxHisPageFrame.h"
#include "history/CKxHistoryTab.h"
#include "mainwindow/CKxHistoryController.h"
#include "messageview/CKXCalendar.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "session/voice/CKxAmrPlayer.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

const QString kGroup = QStringLiteral("1000000000000001");
// A fixed day and time, so expected dates can be counted from it: message i of bob's is stamped i
// days later.
const QDateTime kFirst(QDate(2026, 3, 1), QTime(9, 0, 0));

class ChatHisDialogTest : public historytest::HistoryTest
{
protected:
    void SetUp() override
    {
        historytest::HistoryTest::SetUp();
        // The messages below need the store, and a fatal failure in the base set-up does not by
        // itself stop this function.
        if (HasFatalFailure())
            return;
        // bob-m000 .. bob-m040, a day apart from 1 March; three of them hold "needle".
        for (int i = 0; i < 41; ++i) {
            const QString id = bobId(i);
            // With pages cut from the newest end, 5 and 17 lie on the middle page and 33 on the
            // last, so a search has to gather its matches from more than one page.
            const bool needle = i == 5 || i == 17 || i == 33;
            // Odd numbers are the user's own messages, so both directions mix. The text "bob-m005
            // says needle" carries the id, and shown() finds it by the word "says" after it.
            storeP2p(id, QStringLiteral("bob"), stamp(kFirst.addDays(i)), i % 2 == 1,
                QStringLiteral("%1 says%2").arg(id, needle ? " needle" : ""));
        }
        storeGroup(
            QStringLiteral("bob-g1"), kGroup, QStringLiteral("bob"), stamp(kFirst.addDays(3)));
        // Newer than bob's last message on day 40. If group messages leaked into bob's
        // conversation, its newest page and its last date would be wrong.
        storeGroup(
            QStringLiteral("bob-g2"), kGroup, QStringLiteral("bob"), stamp(kFirst.addDays(50)));
        // One of carol's two messages holds the search text, so a filter carried over to her
        // conversation leaves exactly one.
        storeP2p(QStringLiteral("carol-1"), QStringLiteral("carol"), stamp(kFirst), false,
            QStringLiteral("carol-1 says needle"));
        storeP2p(QStringLiteral("carol-2"), QStringLiteral("carol"), stamp(kFirst.addDays(1)));
    }
    void TearDown() override
    {
        // Null after a test in which the window deleted itself; the delete then does nothing.
        delete m_dialog.data();
        // The calendar is one shared object that outlives the window, so it is released here and
        // the next test starts without it.
        CKXCalendar::Release();
        historytest::HistoryTest::TearDown();
    }

    static QString bobId(int i)
    {
        // Padded to three digits, so 7 gives "bob-m007". Ids of equal length cannot be found
        // inside one another, as "m1" would be in "m10".
        return QStringLiteral("bob-m%1").arg(i, 3, 10, QLatin1Char('0'));
    }

    CKxChatHisDialog *open()
    {
        // The pointer is overwritten without deleting a window already open, so a test that opens
        // twice has to delete the first one itself.
        m_dialog = new CKxChatHisDialog;
        m_dialog->show();
        return m_dialog;
    }
    // Null for a tab that has no page, such as index 2.
    CKxFriendHisMsg *page(int index) const { return m_dialog->page(index); }
    // Waits for the row of the id in the page's list.
    QModelIndex row(CKxFriendHisMsg *p, const QString &id)
    {
        QModelIndex found;
        // The list loads after the window shows. If the row does not come in time, the index
        // returned is invalid, so a caller that expects the row should check it.
        kxtest::waitUntil([&] {
            found = p->controller()->findItemIndex(id, QModelIndex());
            return found.isValid();
        });
        return found;
    }
    // The ids drawn in the view, in order.
    QStringList shown(CKxFriendHisMsg *p, const QString &prefix = QStringLiteral("bob-m")) const
    {
        QStringList ids;
        const QString text = p->historyView()->toPlainText();
        int at = 0;
        while ((at = text.indexOf(prefix, at)) >= 0) {
            const int end = text.indexOf(QLatin1String(" says"), at);
            // An id such as "bob-m000" has 8 characters. The limit of 12 drops a prefix found
            // elsewhere in the text, whose next " says" belongs to a later message.
            if (end > at && end - at <= 12)
                ids << text.mid(at, end - at);
            // The search goes on just behind the prefix and not behind " says", so a skipped hit
            // does not swallow the id that follows it.
            at += prefix.size();
        }
        return ids;
    }
    static QStringList range(int from, int to)
    {
        // Both ends are included: range(0, 0) is the one id bob-m000.
        QStringList ids;
        for (int i = from; i <= to; ++i)
            ids << bobId(i);
        return ids;
    }
    void expectPager(CKxFriendHisMsg *p, int count, int index)
    {
        CKxHisPageFrame *pager = p->pager();
        EXPECT_EQ(pager->pageCount(), count);
        EXPECT_EQ(pager->currentIndex(), index);
        // The label counts pages while the index starts at 0, so the newest of three pages is
        // index 2 beside "/3".
        EXPECT_EQ(pager->pageCountLabel()->text(), QStringLiteral("/%1").arg(count));
    }

    QPointer<CKxChatHisDialog> m_dialog;
};

} // namespace

TEST_F(ChatHisDialogTest, OpensOnTheNewestPageAndPagesBack)
{
    open();
    CKxFriendHisMsg *persons = page(0);
    EXPECT_EQ(m_dialog->tabStrip()->currentTab(), 0);
    // The strip has more tabs than there are pages, and asking for one without a page gives null.
    EXPECT_EQ(page(2), nullptr);
    const QModelIndex bob = row(persons, QStringLiteral("bob"));
    ASSERT_TRUE(bob.isValid());
    ASSERT_TRUE(row(persons, QStringLiteral("carol")).isValid());
    // The group is listed on its own tab only.
    EXPECT_FALSE(persons->controller()->findItemIndex(kGroup, QModelIndex()).isValid());

    persons->listMemberClick(bob);
    EXPECT_EQ(persons->session(), QStringLiteral("bob"));
    // 41 messages at 20 a page make three pages. Cut from the newest end they are 21 to 40, 1 to
    // 20, and message 0 alone on the oldest page.
    expectPager(persons, 3, 2);
    EXPECT_EQ(persons->pager()->pageEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(shown(persons).join(","), range(21, 40).join(","));
    // The dates span the whole conversation and not the page on view, which begins with message
    // 21.
    EXPECT_EQ(persons->pager()->firstDate(), kFirst.date());
    EXPECT_EQ(persons->pager()->lastDate(), kFirst.addDays(40).date());

    persons->pager()->SLOT_PagePreviousBtnClick();
    expectPager(persons, 3, 1);
    EXPECT_EQ(shown(persons).join(","), range(1, 20).join(","));
    persons->pager()->SLOT_PageBeginBtnClick();
    expectPager(persons, 3, 0);
    EXPECT_EQ(shown(persons).join(","), range(0, 0).join(","));
    EXPECT_FALSE(persons->pager()->previousButton()->isEnabled());
    // A typed 2 shows page 2; a typed 7 nothing.
    persons->pager()->pageEdit()->setText(QStringLiteral("7"));
    // 7 lies outside 1 to 3, so no page is asked for and the view keeps the oldest page.
    persons->pager()->SLOT_PageEditReturn();
    EXPECT_EQ(shown(persons).join(","), range(0, 0).join(","));
    persons->pager()->pageEdit()->setText(QStringLiteral("2"));
    persons->pager()->SLOT_PageEditReturn();
    EXPECT_EQ(shown(persons).join(","), range(1, 20).join(","));
    // Asking past the count reads nothing.
    persons->SLOT_GotoPage(3);
    EXPECT_EQ(shown(persons).join(","), range(1, 20).join(","));
}

TEST_F(ChatHisDialogTest, TheSearchStaysAcrossPagesAndConversations)
{
    open();
    CKxFriendHisMsg *persons = page(0);
    persons->listMemberClick(row(persons, QStringLiteral("bob")));
    persons->SLOT_DoSearch(QStringLiteral("needle"));
    // Three matches fit on one page, so the pages are counted over the matches and not over the 41
    // messages.
    expectPager(persons, 1, 0);
    EXPECT_EQ(shown(persons), QStringList({ bobId(5), bobId(17), bobId(33) }));
    EXPECT_FALSE(persons->pager()->pageEdit()->isEnabled());
    EXPECT_FALSE(persons->pager()->nextButton()->isEnabled());

    // Another conversation is filtered by the same text.
    persons->listMemberClick(row(persons, QStringLiteral("carol")));
    // The text belongs to the page's query and not to the conversation, so choosing another row
    // keeps it.
    EXPECT_EQ(persons->query().m_strSearchText, QStringLiteral("needle"));
    EXPECT_EQ(shown(persons, QStringLiteral("carol-")), QStringList({ "carol-1" }));

    // No match: nothing shown, every control disabled, the edit at 0.
    persons->SLOT_DoSearch(QStringLiteral("haystack"));
    // Without pages the index is 0 as well, not -1.
    expectPager(persons, 0, 0);
    EXPECT_TRUE(persons->historyView()->toPlainText().trimmed().isEmpty());
    CKxHisPageFrame *pager = persons->pager();
    EXPECT_EQ(pager->pageEdit()->text(), QStringLiteral("0"));
    for (QWidget *w : std::initializer_list<QWidget *> { pager->pageEdit(), pager->firstButton(),
             pager->previousButton(), pager->nextButton(), pager->lastButton() })
        EXPECT_FALSE(w->isEnabled());

    // An empty search lifts the filter.
    persons->listMemberClick(row(persons, QStringLiteral("bob")));
    persons->SLOT_DoSearch(QString());
    expectPager(persons, 3, 2);
}

TEST_F(ChatHisDialogTest, DateJumpsInsideAndAfterTheConversation)
{
    open();
    CKxFriendHisMsg *persons = page(0);
    persons->listMemberClick(row(persons, QStringLiteral("bob")));

    // 10 March: bob-m009, on page 2; the cursor goes to its first character.
    persons->pager()->OnDateSelected(kFirst.addDays(9).date());
    expectPager(persons, 3, 1);
    EXPECT_EQ(shown(persons).join(","), range(1, 20).join(","));
    const int jump = persons->jumpPosition();
    // Message 9 is not the first on its page, so its position cannot be 0.
    ASSERT_GT(jump, 0);
    const QString text = persons->historyView()->toPlainText();
    // The text before the position holds message 8 but not message 9, which places the jump
    // between the two.
    EXPECT_FALSE(text.left(jump).contains(bobId(9)));
    EXPECT_TRUE(text.left(jump).contains(bobId(8)));
    EXPECT_TRUE(
        text.mid(jump).startsWith(QStringLiteral("bob")) || text.mid(jump).contains(bobId(9)));
    EXPECT_EQ(persons->historyView()->textCursor().position(), jump);
    // The stamp used to find the page is dropped after the jump; if it stayed, later page changes
    // would be drawn to the same day again.
    EXPECT_TRUE(persons->query().m_strAnchorStamp.isEmpty());
    // The day picked stays through a page change and a change of conversation.
    persons->pager()->SLOT_PageEndBtnClick();
    EXPECT_EQ(persons->pager()->selectedDate(), kFirst.addDays(9).date());
    persons->listMemberClick(row(persons, QStringLiteral("carol")));
    // The picked day belongs to the pager and not to the conversation, although carol has no
    // message on that day.
    EXPECT_EQ(persons->pager()->selectedDate(), kFirst.addDays(9).date());
    persons->listMemberClick(row(persons, QStringLiteral("bob")));

    // The picker offers bob's first to last day, the picked day selected.
    persons->pager()->SLOT_CalendarBtnClick();
    // The picker is the shared calendar, so it is fetched from the class and not from the pager.
    CKXCalendar *picker = CKXCalendar::existing();
    ASSERT_NE(picker, nullptr);
    auto *calendar = picker->findChild<QCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->minimumDate(), kFirst.date());
    // Day 40 is 10 April. The group message from bob on day 50 must not stretch the range.
    EXPECT_EQ(calendar->maximumDate(), kFirst.addDays(40).date());
    EXPECT_EQ(calendar->selectedDate(), kFirst.addDays(9).date());
    picker->close();

    // After the last day: the newest page, no scroll.
    persons->pager()->OnDateSelected(kFirst.addDays(60).date());
    expectPager(persons, 3, 2);
    EXPECT_EQ(shown(persons).join(","), range(21, 40).join(","));
    EXPECT_EQ(persons->jumpPosition(), -1);
}

TEST_F(ChatHisDialogTest, ARightClickThenDeleteActsOnThatRow)
{
    open();
    CKxFriendHisMsg *persons = page(0);
    persons->listMemberClick(row(persons, QStringLiteral("bob")));
    const QString before = persons->historyView()->toPlainText();
    // A right click changes which conversation the page acts on without loading it: the session is
    // carol's while the view still shows bob's messages.
    persons->listMemberRClick(row(persons, QStringLiteral("carol")));
    ASSERT_NE(persons->contextMenu(), nullptr);
    EXPECT_EQ(persons->contextMenu()->actions().size(), 1);
    persons->contextMenu()->hide();
    EXPECT_EQ(persons->session(), QStringLiteral("carol"));
    EXPECT_EQ(persons->historyView()->toPlainText(), before);

    // Set from inside the dialog's loop; it turns null if the dialog is deleted once the slot
    // ends.
    QPointer<CDeleteChatHistoryDialog> asked;
    // Queued before the slot is called, because the slot stays in the dialog's loop until a button
    // is clicked.
    QTimer::singleShot(0, [&] {
        asked = qobject_cast<CDeleteChatHistoryDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(asked);
        // The dialog must name carol, the row clicked last, and not bob, whose messages are still
        // on view.
        EXPECT_EQ(asked->jid(), QStringLiteral("carol"));
        asked->deleteButton()->click();
    });
    persons->SLOT_DeleteBtnClick();
    EXPECT_FALSE(stored(QStringLiteral("carol-1")));
    EXPECT_FALSE(stored(QStringLiteral("carol-2")));
    EXPECT_TRUE(stored(bobId(0)));
    EXPECT_TRUE(stored(QStringLiteral("bob-g1")));
    // Reloaded: carol's page is empty now.
    expectPager(persons, 0, 0);
    // The default prefix is bob's, so this also shows that his messages, left on view by the right
    // click, are gone after the reload.
    EXPECT_TRUE(shown(persons).isEmpty());

    // Cancelled: nothing goes, nothing reloads.
    persons->listMemberClick(row(persons, QStringLiteral("bob")));
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<CDeleteChatHistoryDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->cancelButton()->click();
    });
    // This time the dialog is cancelled, and the newest page stays on view as it was.
    persons->SLOT_DeleteBtnClick();
    EXPECT_TRUE(stored(bobId(40)));
    EXPECT_EQ(shown(persons).join(","), range(21, 40).join(","));

    // Without a conversation the button does nothing.
    CKxFriendHisMsg *groups = page(1);
    // No row was chosen on this tab, so the slot must return without a dialog; no answer is queued
    // here, and a dialog would hold the test in its loop.
    groups->SLOT_DeleteBtnClick();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ChatHisDialogTest, ShowSessionByTab)
{
    open();
    CKxFriendHisMsg *persons = page(0);
    CKxFriendHisMsg *groups = page(1);
    // The group tab: once its list loaded, the group's row is chosen and its newest page shown.
    m_dialog->ShowSession(1, kGroup);
    EXPECT_EQ(m_dialog->tabStrip()->currentTab(), 1);
    EXPECT_EQ(groups->pendingSession(), kGroup);
    ASSERT_TRUE(kxtest::waitUntil([&] { return groups->session() == kGroup; }));
    // The pending id is dropped once it is used, so a later reload of the list does not choose the
    // group again.
    EXPECT_TRUE(groups->pendingSession().isEmpty());
    EXPECT_EQ(groups->sessionList()->currentIndex(),
        groups->controller()->findItemIndex(kGroup, QModelIndex()));
    expectPager(groups, 1, 0);
    // The group's messages lack the word " says" that shown() looks for, so it finds none; their
    // text is checked directly instead.
    EXPECT_EQ(shown(groups, QStringLiteral("bob-g")).size(), 0);
    EXPECT_TRUE(
        groups->historyView()->toPlainText().contains(QLatin1String("group text of bob-g2")));

    // An absent id: the tab changes, no row is chosen, the view keeps what it showed.
    persons->listMemberClick(row(persons, QStringLiteral("bob")));
    const QString before = persons->historyView()->toPlainText();
    m_dialog->ShowSession(1, QStringLiteral("nobody"));
    m_dialog->ShowSession(0, QStringLiteral("nobody"));
    EXPECT_EQ(m_dialog->tabStrip()->currentTab(), 0);
    // The id is given up once the list has been searched without finding it. The session and the
    // view must then still be bob's.
    ASSERT_TRUE(kxtest::waitUntil([&] { return persons->pendingSession().isEmpty(); }));
    EXPECT_EQ(persons->session(), QStringLiteral("bob"));
    EXPECT_EQ(persons->historyView()->toPlainText(), before);

    // A tab without a page shows the window and changes nothing.
    m_dialog->showMinimized();
    m_dialog->ShowSession(4, QStringLiteral("portal"));
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_FALSE(m_dialog->isMinimized());
    EXPECT_EQ(m_dialog->tabStrip()->currentTab(), 0);
    EXPECT_TRUE(persons->pendingSession().isEmpty());
    // A tab without a page cannot be chosen; the strip refuses and says so by returning false.
    EXPECT_FALSE(m_dialog->tabStrip()->setCurrentTab(2));

    // Closing deletes the window and says so.
    QSignalSpy gone(m_dialog.data(), &CKxGeneralDialog::sigDelete);
    m_dialog->OnClose();
    // The window is not expected to be gone as soon as OnClose returns, so the pointer is watched
    // until Qt clears it.
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_dialog.isNull(); }));
    EXPECT_EQ(gone.count(), 1);
}

TEST_F(ChatHisDialogTest, VoiceTogglesOnOneItemAndTwo)
{
    // Not AMR: the player never really plays, so only the states the test sends count.
    const QString voiceDir = KxSaveFolders::savePath() + "/voice";
    // The file names match the taskId in the messages below, clip1 and clip2.
    ASSERT_TRUE(kxtest::writeFile(voiceDir + "/clip1", "not amr"));
    ASSERT_TRUE(kxtest::writeFile(voiceDir + "/clip2", "not amr"));
    for (int i = 1; i <= 2; ++i) {
        CMessageItem item;
        item.m_strMsgID = QStringLiteral("dave-v%1").arg(i);
        item.m_strScene = QStringLiteral("p2p");
        item.m_nJidType = JID_TYPE_USER;
        item.m_nType = 1;
        item.m_nSubType = 9;
        item.m_strFromJID = QStringLiteral("dave");
        item.m_strToJID = QStringLiteral("alice");
        item.m_strBody
            = QStringLiteral(R"({"type":"audio","taskId":"clip%1","duration":3000})").arg(i);
        // A day apart, so dave-v1 stands before dave-v2 in the view; the lists of pictures below
        // depend on that order.
        item.m_strStamp = stamp(kFirst.addDays(i));
        item.m_nMsgState = MSG_STATE_SENT;
        item.m_nReadedFlag = 1;
        ASSERT_TRUE(history()->addMessageHistory(&item));
    }
    open();
    CKxFriendHisMsg *persons = page(0);
    persons->listMemberClick(row(persons, QStringLiteral("dave")));
    CKXChatHistory *view = persons->historyView();
    // Reads the state of the voice items from the document: it walks the text pieces in order,
    // takes the images whose link holds "playvoice", and calls each "stop" or "play" by the file
    // name of its picture.
    auto pictures = [view] {
        QStringList names;
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.isImageFormat() && f.anchorHref().contains(QLatin1String("playvoice")))
                    names << (f.toImageFormat().name().endsWith(QLatin1String("StopBtn.png"))
                            ? "stop"
                            : "play");
            }
        return names;
    };
    ASSERT_EQ(pictures(), QStringList({ "play", "play" }));
    // The id used in the link is the message id and the taskId, joined by a bar.
    const QString one = QStringLiteral("dave-v1|clip1");
    const QString two = QStringLiteral("dave-v2|clip2");

    view->SLOT_linkClicked(QUrl(QStringLiteral("@KXLINK:playvoice:") + one));
    ASSERT_NE(persons->voicePlayer(), nullptr);
    // The click alone names the item being played; the test then sends the playing state itself
    // and looks for the changed picture.
    EXPECT_EQ(persons->playingVoiceId(), one);
    emit persons->voicePlayer()->stateChanged(QMediaPlayer::PlayingState);
    EXPECT_EQ(pictures(), QStringList({ "stop", "play" }));
    // The same item again stops it.
    view->SLOT_linkClicked(QUrl(QStringLiteral("@KXLINK:playvoice:") + one));
    // The test sends no state here: a second click on the playing item must turn its picture back.
    EXPECT_EQ(pictures(), QStringList({ "play", "play" }));

    // Playing one, then the other: the first goes back to play, the second shows stop.
    view->SLOT_linkClicked(QUrl(QStringLiteral("@KXLINK:playvoice:") + one));
    emit persons->voicePlayer()->stateChanged(QMediaPlayer::PlayingState);
    view->SLOT_linkClicked(QUrl(QStringLiteral("@KXLINK:playvoice:") + two));
    // The test sends no stopped state for the first item, so the view has to turn that one back
    // when the second takes over.
    EXPECT_EQ(persons->playingVoiceId(), two);
    emit persons->voicePlayer()->stateChanged(QMediaPlayer::PlayingState);
    EXPECT_EQ(pictures(), QStringList({ "play", "stop" }));
    // This is the state a clip's end would bring, without a click: both items return to play.
    emit persons->voicePlayer()->stateChanged(QMediaPlayer::StoppedState);
    EXPECT_EQ(pictures(), QStringList({ "play", "play" }));
}

TEST_F(ChatHisDialogTest, GrabsAtBothFactors)
{
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        KxClient::setUIFactor(factor);
        // The window of the round before was built at the other factor, and open() would merely
        // overwrite its pointer. In the first round there is none and the delete does nothing.
        delete m_dialog.data();
        open();
        const QString suffix = factor == 1.0 ? QStringLiteral("1.0") : QStringLiteral("1.5");
        // At 1.5 this is 1050 by 840.
        EXPECT_EQ(m_dialog->size(), QSize(int(700 * factor), int(560 * factor)));
        CKxFriendHisMsg *persons = page(0);
        persons->listMemberClick(row(persons, QStringLiteral("bob")));
        // Lets pending layout work run before sizes and positions are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(persons->pager()->height(), int(30 * factor));
        EXPECT_EQ(persons->pager()->pageEdit()->size(), QSize(int(44 * factor), int(18 * factor)));
        EXPECT_EQ(persons->deleteButton()->size(), QSize(int(60 * factor), int(24 * factor)));
        // The width scales and is cut to a whole number, 89 x 1.5 = 133.5 giving 133, while the
        // height is 39 at both factors.
        EXPECT_EQ(m_dialog->tabStrip()->button(0)->size(), QSize(int(89 * factor), 39));
        // The pager lies at the bottom of the page, the view above it.
        const QRect pager = persons->pager()->geometry();
        // The bottom of a QRect is its last row of pixels, so a greater top means that the two do
        // not overlap.
        EXPECT_GT(pager.top(), persons->historyView()->geometry().bottom());
        const QImage window = kxtest::grabToFile(m_dialog, QStringLiteral("chathistory-") + suffix);
        ASSERT_FALSE(window.isNull());
        // The grab is counted in device pixels and the window in logical ones, so the ratio has to
        // be multiplied in.
        EXPECT_EQ(window.size(), m_dialog->size() * window.devicePixelRatio());

        CDeleteChatHistoryDialog dialog(QStringLiteral("bob"));
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.size(), QSize(int(344 * factor), int(178 * factor)));
        EXPECT_EQ(dialog.deleteButton()->size(), QSize(int(69 * factor), int(24 * factor)));
        // The fractions are dropped: 159 x 1.5 = 238.5 gives 238, as 69 x 1.5 = 103.5 gives 103
        // for the button.
        EXPECT_EQ(dialog.periodBox()->size(), QSize(int(159 * factor), int(20 * factor)));
        const QImage box = kxtest::grabToFile(&dialog, QStringLiteral("deletehistory-") + suffix);
        ASSERT_FALSE(box.isNull());
        // The buttons lie inside the window, below the period row.
        EXPECT_TRUE(dialog.rect().contains(
            dialog.deleteButton()->mapTo(&dialog, dialog.deleteButton()->rect().bottomRight())));
        EXPECT_GT(dialog.deleteButton()->geometry().top(), dialog.periodBox()->geometry().bottom());

        CFetchRoamMsgDialog roaming;
        roaming.show();
        QCoreApplication::processEvents();
        // The same size as the delete dialog: 344 by 178, and 516 by 267 at 1.5.
        EXPECT_EQ(roaming.size(), QSize(int(344 * factor), int(178 * factor)));
        EXPECT_FALSE(
            kxtest::grabToFile(&roaming, QStringLiteral("fetchroaming-") + suffix).isNull());
        EXPECT_TRUE(roaming.rect().contains(roaming.confirmButton()->mapTo(
            &roaming, roaming.confirmButton()->rect().bottomRight())));
    }

    // In Chinese the delete dialog keeps its size and its buttons.
    KxClient::setUIFactor(1.0);
    ASSERT_TRUE(m_install.useLanguage(1));
    CDeleteChatHistoryDialog chinese(QStringLiteral("bob"));
    chinese.show();
    QCoreApplication::processEvents();
    // The size is fixed and does not follow the length of the translated texts, so the button has
    // to fit within it.
    EXPECT_EQ(chinese.size(), QSize(344, 178));
    EXPECT_TRUE(chinese.rect().contains(
        chinese.cancelButton()->mapTo(&chinese, chinese.cancelButton()->rect().bottomRight())));
    EXPECT_FALSE(kxtest::grabToFile(&chinese, QStringLiteral("deletehistory-chs-1.0")).isNull());
}
