// The pager: what it shows for a page count and index, the indexes its buttons and edit ask
// for at the bounds, and the search row's text.
#include "HistoryFixture.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CUIControls.h"
#include "history/CKxHisPageFrame.h"
#include "history/CKxHisSearchFrame.h"

#include <QSignalSpy>
#include <QTest>

namespace {

class PagerTest : public historytest::HistoryTest
{
protected:
    // Gives the page indexes asked for since the last call, oldest first, and empties the spy, so
    // each check sees just the clicks made before it.
    QList<int> asked(QSignalSpy &spy)
    {
        QList<int> out;
        for (const QList<QVariant> &args : spy)
            out << args.at(0).toInt();
        spy.clear();
        return out;
    }
};

struct StateRow
{
    const char *name;
    int count;
    // Counted from 0, while the edit's text counts from 1: index 1 of three shows as "2".
    int index;
    const char *label;
    const char *edit;
    bool editEnabled;
    bool backEnabled; // first and previous
    bool forwardEnabled; // next and last
};

} // namespace

TEST_F(PagerTest, ShowsTheStateItIsGivenByTable)
{
    CKxHisPageFrame pager;
    EXPECT_EQ(pager.pageCountLabel()->text(), QStringLiteral("/0"));
    EXPECT_EQ(pager.pageEdit()->text(), QStringLiteral("0"));
    // The day comes from the fixture's clock, so the result does not hang on the day the test
    // runs.
    EXPECT_EQ(pager.selectedDate(), m_clock.currentDateTime().date());
    EXPECT_EQ(pager.dateLabel()->text(), CUtil::getDateString(m_clock.currentDateTime().date()));

    // Out-of-range input is pulled in: a count of -4 shows as "/0", and index -2 on three pages
    // shows page "1". With one page the edit is disabled too, as there is no other page to type.
    const StateRow rows[] = {
        { "nothing stored", 0, 0, "/0", "0", false, false, false },
        { "one page", 1, 0, "/1", "1", false, false, false },
        { "first of three", 3, 0, "/3", "1", true, false, true },
        { "middle of three", 3, 1, "/3", "2", true, true, true },
        { "last of three", 3, 2, "/3", "3", true, true, false },
        { "a negative count and index", -4, -1, "/0", "0", false, false, false },
        { "a negative index on three", 3, -2, "/3", "1", true, false, true },
    };
    const QDate first(2026, 1, 3);
    const QDate last(2026, 6, 1);
    for (const StateRow &row : rows) {
        SCOPED_TRACE(row.name);
        // One pager takes the rows in turn, so each call must also undo what the row before it
        // set.
        pager.setPageState(row.count, row.index, first, last);
        EXPECT_EQ(pager.pageCountLabel()->text(), QLatin1String(row.label));
        EXPECT_EQ(pager.pageEdit()->text(), QLatin1String(row.edit));
        EXPECT_EQ(pager.pageEdit()->isEnabled(), row.editEnabled);
        EXPECT_EQ(pager.firstButton()->isEnabled(), row.backEnabled);
        EXPECT_EQ(pager.previousButton()->isEnabled(), row.backEnabled);
        EXPECT_EQ(pager.nextButton()->isEnabled(), row.forwardEnabled);
        EXPECT_EQ(pager.lastButton()->isEnabled(), row.forwardEnabled);
        EXPECT_EQ(pager.firstDate(), first);
        EXPECT_EQ(pager.lastDate(), last);
    }
}

TEST_F(PagerTest, ButtonsAndTheEditAskForPagesWithinTheBounds)
{
    CKxHisPageFrame pager;
    // Nothing is connected to answer GotoPage here, so the index and edit text seen below are the
    // pager's own doing.
    QSignalSpy spy(&pager, &CKxHisPageFrame::GotoPage);
    // The slots are called directly, because a disabled button takes no click; this way the bounds
    // kept by the slots themselves are tested.
    pager.setPageState(3, 2, QDate(), QDate());
    // At the newest page, next and last ask for nothing; previous then first walk back.
    pager.SLOT_PageNextBtnClick();
    pager.SLOT_PageEndBtnClick();
    EXPECT_TRUE(asked(spy).isEmpty());
    // From index 2 the step asks for 1, and the edit shows that index plus one, "2".
    pager.SLOT_PagePreviousBtnClick();
    EXPECT_EQ(asked(spy), QList<int>({ 1 }));
    EXPECT_EQ(pager.pageEdit()->text(), QStringLiteral("2"));
    pager.SLOT_PageBeginBtnClick();
    EXPECT_EQ(asked(spy), QList<int>({ 0 }));
    EXPECT_FALSE(pager.previousButton()->isEnabled());
    pager.SLOT_PagePreviousBtnClick();
    EXPECT_TRUE(asked(spy).isEmpty());
    pager.SLOT_PageNextBtnClick();
    pager.SLOT_PageEndBtnClick();
    // Next goes from 0 to 1 and last from there to 2; the spy was not emptied between them, so
    // both appear in order.
    EXPECT_EQ(asked(spy), QList<int>({ 1, 2 }));
    EXPECT_EQ(pager.currentIndex(), 2);

    // Typed numbers: 2 goes to index 1; 7 and 0 are outside 1 to 3 and the edit keeps them.
    struct Typed
    {
        const char *text;
        QList<int> asks;
    } typed[] = { { "2", { 1 } }, { "7", {} }, { "0", {} }, { "3", { 2 } } };
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.text);
        // setText does not refuse what the validator would, so 0 reaches the slot as well and the
        // slot's own bound has to turn it down.
        pager.pageEdit()->setText(QLatin1String(t.text));
        pager.SLOT_PageEditReturn();
        EXPECT_EQ(asked(spy), t.asks);
        // After a refused number the edit still holds what was typed; it does not fall back to the
        // current page.
        if (t.asks.isEmpty()) {
            EXPECT_EQ(pager.pageEdit()->text(), QLatin1String(t.text));
        }
    }
    // The validator keeps non-numbers and numbers outside 1 to 999999 out of the edit.
    pager.pageEdit()->clear();
    pager.show();
    // Typed keys pass through the validator, unlike setText. The edit is still enabled from the
    // three pages above, so an empty text means that both characters were refused.
    QTest::keyClicks(pager.pageEdit(), QStringLiteral("x-"));
    EXPECT_TRUE(pager.pageEdit()->text().isEmpty());

    // The first button always goes to the oldest page, even on one page.
    pager.setPageState(1, 0, QDate(), QDate());
    // Index 0 is already current and the button would be disabled, yet the slot asks again; the
    // previous slot stayed silent at the same place.
    pager.SLOT_PageBeginBtnClick();
    EXPECT_EQ(asked(spy), QList<int>({ 0 }));
}

TEST_F(PagerTest, APickedDayIsShownAndKept)
{
    CKxHisPageFrame pager;
    QSignalSpy spy(&pager, &CKxHisPageFrame::ChangeDate);
    const QDate day(2026, 3, 9);
    // Picking a day does two things at once: it sends ChangeDate with the day and puts the day on
    // the label.
    pager.OnDateSelected(day);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDate(), day);
    EXPECT_EQ(pager.dateLabel()->text(), CUtil::getDateString(day));
    // The dates given here are the bounds of the conversation; taking them over must leave the
    // picked day alone.
    pager.setPageState(2, 0, QDate(2026, 1, 1), QDate(2026, 4, 1));
    EXPECT_EQ(pager.selectedDate(), day);
    EXPECT_EQ(pager.dateLabel()->text(), CUtil::getDateString(day));
}

TEST_F(PagerTest, TheSearchRowHandsOnTheTextAsTyped)
{
    CKxHisSearchFrame frame;
    QSignalSpy spy(&frame, &CKxHisSearchFrame::DoSearch);
    // The spaces at both ends and between the words must arrive unchanged; trimming would make the
    // comparisons below fail.
    frame.searchEdit()->setText(QStringLiteral("  two words "));
    frame.SLOT_SearchEditReturn();
    frame.searchButton()->click();
    frame.searchEdit()->clear();
    frame.searchButton()->click();
    // Return and the button each send the text, and the button sends an empty text too. The last
    // matters because an empty search is how a filter is lifted.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("  two words "));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("  two words "));
    EXPECT_TRUE(spy.at(2).at(0).toString().isEmpty());
    EXPECT_EQ(frame.searchButton()->text(), QStringLiteral("Search"));
}
