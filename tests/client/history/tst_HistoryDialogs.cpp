// The delete-history dialog over a real store: each of its seven choices deletes exactly what
// it names of one conversation (a message at the cut-off goes, one a second newer stays), never
// the person's group messages or another conversation; cancel and the title bar delete nothing.
// The fetch-roaming dialog's choices, and the whole-history pane's roaming button asking it.
#include "HistoryFixture.h"
#include "controls/CKxPushButton.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/Localizer.h"
#include "history/CDeleteChatHistoryDialog.h"
#include "history/CFetchRoamMsgDialog.h"
#include "messageview/CKXAllHistory.h"

#include <QSignalSpy>

namespace {

using historytest::HistoryTest;

class DeleteDialogTest : public HistoryTest
{
protected:
    // bob's conversation around the cut-off of `days` (0: some old and new messages), bob's
    // messages in a group and carol's conversation, all older than any cut-off.
    void storeAround(int days)
    {
        // For 0 days the cut falls one day back, so the "all" row has messages on both sides of it
        // as well; for 7 it falls exactly seven days before now.
        const QDateTime cut = now().addDays(-qMax(days, 1));
        storeP2p(QStringLiteral("at-cut"), QStringLiteral("bob"), stamp(cut));
        storeP2p(QStringLiteral("mine-at-cut"), QStringLiteral("bob"), stamp(cut), true);
        // One second newer than the cut: the closest message that an older-than choice has to
        // keep.
        storeP2p(QStringLiteral("second-newer"), QStringLiteral("bob"), stamp(cut.addSecs(1)));
        storeP2p(QStringLiteral("older"), QStringLiteral("bob"), stamp(cut.addDays(-400)));
        // Sent by the user, like mine-at-cut, so both directions of the conversation are covered
        // on either side of the cut.
        storeP2p(QStringLiteral("today"), QStringLiteral("bob"), stamp(now()), true);
        // Far older than the cut and sent by bob, so it survives just because it belongs to the
        // group's conversation and not to bob's.
        storeGroup(QStringLiteral("bob-in-group"), QStringLiteral("1000000000000001"),
            QStringLiteral("bob"), stamp(cut.addDays(-800)));
        storeP2p(QStringLiteral("carol-old"), QStringLiteral("carol"), stamp(cut.addDays(-800)));
    }
};

struct ChoiceRow
{
    const char *name;
    // With false the period box is still set to the row's entry, but must have no effect.
    bool older; // the older-than radio, else all messages
    int entry;
    int days; // 0: all of bob's
};

} // namespace

TEST_F(DeleteDialogTest, EachChoiceDeletesWhatItNamesByTable)
{
    // The first row sets the box to entry 3, which stands for 180 days in a later row, and still
    // expects 0 days: the radio button decides, not the box.
    const ChoiceRow rows[] = {
        { "all messages, whatever the box shows", false, 3, 0 },
        { "older than 7 days", true, 0, 7 },
        { "older than 30 days", true, 1, 30 },
        { "older than 90 days", true, 2, 90 },
        { "older than 180 days", true, 3, 180 },
        { "older than 365 days", true, 4, 365 },
        { "older than 730 days", true, 5, 730 },
    };
    for (const ChoiceRow &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows store the same message ids again, so what the row before left in the three
        // conversations is removed first.
        history()->removeMessageHistoryItems(QStringLiteral("bob"), 0);
        history()->removeMessageHistoryItems(QStringLiteral("carol"), 0);
        history()->removeMessageHistoryItems(QStringLiteral("1000000000000001"), 0);
        storeAround(row.days);
        CDeleteChatHistoryDialog dialog(QStringLiteral("bob"));
        // A new dialog starts on "all messages", before anything is touched.
        EXPECT_TRUE(dialog.allButton()->isChecked());
        // The lambda works the dialog while it is open as a modal one; runModal gives back the
        // result it closed with.
        const int result = runModal(dialog, [&] {
            (row.older ? dialog.olderButton() : dialog.allButton())->setChecked(true);
            dialog.periodBox()->setCurrentIndex(row.entry);
            EXPECT_EQ(dialog.chosenDays(), row.days);
            dialog.deleteButton()->click();
        });
        // Confirming ends with 1024, while the next test gets 4194304 for cancel and 0 for the
        // title bar, so a caller can tell the three apart.
        EXPECT_EQ(result, 1024);
        const bool all = row.days == 0;
        // The message exactly at the cut goes under each choice, in both directions; the bound is
        // inclusive.
        EXPECT_FALSE(stored(QStringLiteral("at-cut")));
        EXPECT_FALSE(stored(QStringLiteral("mine-at-cut")));
        EXPECT_FALSE(stored(QStringLiteral("older")));
        // These two are newer than the cut, so they go with "all messages" alone.
        EXPECT_EQ(stored(QStringLiteral("second-newer")), !all);
        EXPECT_EQ(stored(QStringLiteral("today")), !all);
        EXPECT_TRUE(stored(QStringLiteral("bob-in-group")));
        EXPECT_TRUE(stored(QStringLiteral("carol-old")));
    }
}

TEST_F(DeleteDialogTest, CancelAndTheTitleBarDeleteNothing)
{
    storeAround(7);
    {
        CDeleteChatHistoryDialog dialog(QStringLiteral("bob"));
        EXPECT_EQ(runModal(dialog, [&] { dialog.cancelButton()->click(); }), 4194304);
    }
    {
        CDeleteChatHistoryDialog dialog(QStringLiteral("bob"));
        EXPECT_EQ(runModal(dialog,
                      [&] {
                          // A choice is made before the window is closed, to show that a choice
                          // without the delete button has no effect on the store.
                          dialog.olderButton()->setChecked(true);
                          dialog.GetCloseButton()->click();
                      }),
            0);
    }
    // The five messages of bob's conversation, whatever their age, must have outlived both
    // dialogs.
    for (const char *id : { "at-cut", "mine-at-cut", "second-newer", "older", "today" })
        EXPECT_TRUE(stored(QLatin1String(id))) << id;

    // A conversation without stored messages: confirmed, nothing else goes.
    CDeleteChatHistoryDialog dialog(QStringLiteral("dave"));
    EXPECT_EQ(runModal(dialog, [&] { dialog.deleteButton()->click(); }), 1024);
    EXPECT_TRUE(stored(QStringLiteral("today")));
}

TEST_F(DeleteDialogTest, ThePeriodTextsNameTheirDaysInEveryLanguage)
{
    for (int language : { 0, 1 }) {
        SCOPED_TRACE(language);
        // The language is set before the dialog is made, so the texts are those it was built with;
        // a change while it is open is tested further down.
        ASSERT_TRUE(m_install.useLanguage(language));
        CDeleteChatHistoryDialog dialog(QStringLiteral("bob"));
        ASSERT_EQ(dialog.periodBox()->count(), CDeleteChatHistoryDialog::PeriodCount);
        for (int i = 0; i < CDeleteChatHistoryDialog::PeriodCount; ++i) {
            const QString text = dialog.periodBox()->itemText(i);
            const QString days = QString::number(CDeleteChatHistoryDialog::periodDays(i));
            // The number in each text must be the one periodDays gives for the same entry; texts
            // and days in a different order would let the user delete by the wrong period.
            EXPECT_TRUE(text.contains(days)) << i << " " << text.toStdString();
            // A text that starts with IDS_ would be a bare string id and not words for the user.
            EXPECT_FALSE(text.startsWith(QLatin1String("IDS_"))) << text.toStdString();
        }
        EXPECT_TRUE(dialog.promptLabel()->text().contains(QLatin1String("bob")));
        EXPECT_FALSE(dialog.deleteButton()->text().startsWith(QLatin1String("IDS_")));
    }
    // An open dialog follows a change of language.
    ASSERT_TRUE(m_install.useLanguage(0));
    CDeleteChatHistoryDialog open(QStringLiteral("bob"));
    const QString english = open.periodBox()->itemText(0);
    ASSERT_TRUE(m_install.useLanguage(1));
    // Gives anything the language change has posted the chance to reach the open dialog before its
    // texts are read.
    QCoreApplication::processEvents();
    EXPECT_NE(open.periodBox()->itemText(0), english);
    EXPECT_TRUE(open.periodBox()->itemText(0).contains(QLatin1String("7")));
    // Refilling the box must not add to the old entries, or the count would grow and the entries
    // no longer match periodDays.
    EXPECT_EQ(open.periodBox()->count(), CDeleteChatHistoryDialog::PeriodCount);
    // The entries run from 0 to 5, so 6 is the first past the end; like -1 it gives 0 days.
    EXPECT_EQ(CDeleteChatHistoryDialog::periodDays(6), 0);
    EXPECT_EQ(CDeleteChatHistoryDialog::periodDays(-1), 0);
}

namespace {

struct RoamRow
{
    const char *name;
    int choice; // -1: nothing touched
    // The number of messages to fetch; 0 stands for all of them, as in the last row.
    int count;
};

} // namespace

TEST_F(DeleteDialogTest, FetchRoamingChoicesByTable)
{
    const RoamRow rows[] = {
        { "untouched", -1, 500 },
        { "500", 0, 500 },
        { "1000", 1, 1000 },
        { "2000", 2, 2000 },
        { "all", 3, 0 },
    };
    for (const RoamRow &row : rows) {
        SCOPED_TRACE(row.name);
        CFetchRoamMsgDialog dialog;
        // 500 is already the answer before anything is chosen, which is why the untouched row
        // expects it.
        EXPECT_EQ(dialog.count(), 500);
        EXPECT_EQ(runModal(dialog,
                      [&] {
                          // With -1 no radio button is touched and the dialog is confirmed as it
                          // opened.
                          if (row.choice >= 0)
                              dialog.choice(row.choice)->setChecked(true);
                          dialog.confirmButton()->click();
                      }),
            1024);
        EXPECT_EQ(dialog.count(), row.count);
    }
    CFetchRoamMsgDialog cancelled;
    EXPECT_EQ(runModal(cancelled,
                  [&] {
                      // Entry 2 would give 2000 on confirming; after cancel the count still reads
                      // 500.
                      cancelled.choice(2)->setChecked(true);
                      cancelled.cancelButton()->click();
                  }),
        4194304);
    EXPECT_EQ(cancelled.count(), 500);
    EXPECT_EQ(cancelled.choice(0)->text(), QStringLiteral("The latest 500 messages"));
    EXPECT_EQ(cancelled.choice(3)->text(), QStringLiteral("All messages"));
}

TEST_F(DeleteDialogTest, ThePanesRoamingButtonAsksTheDialog)
{
    // The chooser is shared by every pane in the process; it is reset at the end so that it does
    // not reach into other tests.
    CKXAllHistory::setRoamingChooser(&CFetchRoamMsgDialog::ask);
    CKXAllHistory pane(QStringLiteral("alice"), QStringLiteral("bob"), 0, nullptr);
    QSignalSpy ended(&pane, &CKXAllHistory::RomingMsgGot);
    // The dialog answered from inside its own loop, as the user would.
    auto answer = [](int choice, bool confirm) {
        // The slot does not return while the dialog is open, so the answer is queued beforehand
        // and runs inside the dialog's loop. The values are captured by copy, as answer() has
        // returned by then.
        QTimer::singleShot(0, [=] {
            auto *dialog = qobject_cast<CFetchRoamMsgDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->choice(choice)->setChecked(true);
            (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        });
    };
    answer(1, false);
    pane.SLOT_RoamBtnClick();
    // A cancelled dialog must leave no trace: no end signal, no roaming state and command id 0.
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(pane.isRoaming());
    EXPECT_EQ(pane.roamingCommandId(), 0);
    // Confirmed, the pane asks the roaming handler for the counts and waits for them.
    answer(1, true);
    pane.SLOT_RoamBtnClick();
    EXPECT_TRUE(pane.isRoaming());
    EXPECT_NE(pane.roamingCommandId(), 0);
    // Nothing replies in this test, so the pane stays in the waiting state and its end signal must
    // not come yet.
    EXPECT_EQ(ended.count(), 0);
    CKXAllHistory::setRoamingChooser({});
}
