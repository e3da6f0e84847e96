// The whole-history pane of a group chat window, signed in to the in-process local server:
// pages of 20 of a stored conversation of 45 messages over three days, the page box, the kind
// filters keeping their pages, a day picked in the date popup, a search by range on the fake
// clock, and the roamed messages fetched over HTTPS (counted first, then exactly that many),
// with foreign answers, a refusal and a silent server; grabbed at the factors 1.0 and 1.5.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "KxTestPeerProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalMessageRouter.h"
#include "LocalRoamingService.h"
#include "LocalServerSet.h"
#include "controls/CKxComboBox.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKXAllHistory.h"
#include "messageview/CKXCalendar.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QCalendarWidget>
#include <QJsonArray>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

#include <memory>

using kxclienttest::OPS;

namespace {

// Opaque (alpha ff), so that the pixel read from the grab can be compared for equality, with no
// background mixed in.
const QRgb kPictureColor = 0xff2a9d5c;
const char kCountsPath[] = "/imm-api/apiv2/roaming/queryRoamingMessageCountWithUid";
const char kListPath[] = "/imm-api/apiv2/roaming/queryRoamingMessagesWithUid";

// Each test stores its messages, makes the pane and then tells it to load or search, since a new
// pane shows nothing by itself. The helpers that read the pane use `m_pane` unchecked and so need
// makePane() first.
class AllHistoryTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT inside the sign-in leaves only that function, so the failure is asked
        // for here before the user id is read.
        signInToTeams("alice", "alice-pass");
        if (HasFatalFailure())
            return;
        m_me = CIMCommandHandler::signedInUserId();
    }
    void TearDown() override
    {
        // The pane goes first, while the account and store it works on are still there. The
        // calendar is one shared popup and the factor is global, so both are put back here: a test
        // that stops at the factor 1.5 would otherwise pass it on to the next one.
        m_pane.reset();
        CKXCalendar::Release();
        KxClient::setUIFactor(1.0);
        kxclienttest::ClientCoreTest::TearDown();
    }

    CMessageHistoryManager *store() const
    {
        // Asked from the hub on each call instead of being kept, so it needs a signed-in account
        // and the caller does not own the result.
        return hub()->getUserAccount()->getMessageHistoryManager();
    }
    static QString stamp(const QDateTime &t) { return t.toString("yyyy-MM-dd hh:mm:ss"); }

    // The day the conversation begins: three days before the clock's.
    QDate firstDay() const { return clock.currentDateTime().date().addDays(-3); }

    // 45 messages in Ops over three days, 15 a day from 09:00 a minute apart: texts, and near
    // the end an emoji, a picture, a voice clip and a saved file.
    void storeGroupConversation()
    {
        // The file names are the task ids in the bodies of messages 41 and 42, which is how a
        // message finds its file. They have no suffix, so the format "PNG" has to be named when
        // saving.
        const QString picture = KxSaveFolders::fileIn(KxSaveFolders::Images, "pic41");
        ASSERT_TRUE(kxclienttest::solidImage(QSize(900, 300), kPictureColor).save(picture, "PNG"));
        ASSERT_TRUE(kxtest::writeFile(
            KxSaveFolders::fileIn(KxSaveFolders::Voice, "clip42"), "#!AMR\n0123456789"));
        // Message i falls on day i / 15 at minute i % 15: message 17 is on the second day at
        // 09:02. Messages whose number divides by 3 are the user's own, the others bob's.
        for (int i = 0; i < 45; ++i) {
            CMessageItem item;
            // Two digits with a leading zero, "g00" to "g44", so that the ids sort as text in the
            // same order as the numbers.
            item.m_strMsgID = QStringLiteral("g%1").arg(i, 2, 10, QLatin1Char('0'));
            item.m_strScene = QStringLiteral("team_g");
            item.m_nJidType = JID_TYPE_GROUP;
            item.m_strFromJID = i % 3 == 0 ? m_me : QStringLiteral("bob");
            item.m_strToJID = OPS;
            item.m_nType = 1;
            item.m_nSubType = 1;
            item.m_strBody = QStringLiteral("message %1").arg(i);
            // Messages 40 to 43 lose the text "message N", so numbers() does not list them; tests
            // look for them by their own content.
            if (i == 40) {
                item.m_strBody = QString::fromUtf8("smile \xF0\x9F\x98\x84 done");
            } else if (i == 41) {
                item.m_nSubType = 8;
                item.m_strBody = R"({"type":"image","taskId":"pic41"})";
            } else if (i == 42) {
                item.m_nSubType = 9;
                item.m_strBody = R"({"type":"audio","taskId":"clip42","duration":125000})";
            } else if (i == 43) {
                item.m_nSubType = 7;
                item.m_strBody
                    = R"({"type":"file","fName":"plan.pdf","fSize":2048,"taskId":"f43"})";
                item.m_strFileName = QStringLiteral("/home/alice/Downloads/plan.pdf");
            }
            const QDateTime at(firstDay().addDays(i / 15), QTime(9, 0).addSecs(60 * (i % 15)));
            item.m_strStamp = stamp(at);
            item.m_nMsgState = MSG_STATE_SENT;
            item.m_nReadedFlag = 1;
            ASSERT_TRUE(store()->addMessageHistory(&item));
        }
        ASSERT_TRUE(store()->saveCacheToDB());
    }

    // The pane belongs to `m_pane`, and the returned pointer is dead after the next makePane() or
    // reset(). The pane stays empty until it is told to load. Waiting until it is visible matters
    // because the tests ask its child widgets for isVisible(), which is false while the window is
    // hidden.
    CKXAllHistory *makePane(const QString &jid = OPS, int kind = 1, QSize size = QSize(560, 620))
    {
        m_pane = std::make_unique<CKXAllHistory>(m_me, jid, kind, nullptr);
        m_pane->resize(size);
        m_pane->show();
        EXPECT_TRUE(kxtest::waitUntil([this] { return m_pane->isVisible(); }));
        return m_pane.get();
    }
    QString label() const { return m_pane->pageLabel()->text(); }
    QString shown() const { return m_pane->GetHistoryView()->toPlainText(); }
    // The numbers of the "message N" texts shown, in order.
    QList<int> numbers() const
    {
        // Read from the plain text of the view, so the order is that on the screen. Messages with
        // other content leave gaps: the last page gives 25 to 39 and then 44.
        QList<int> out;
        const QRegularExpression re(QStringLiteral("message (\\d+)"));
        auto it = re.globalMatch(shown());
        while (it.hasNext())
            out << it.next().captured(1).toInt();
        return out;
    }
    void typePage(const QString &text)
    {
        // Setting the text does not send returnPressed, so it is sent by hand. That also goes past
        // any validator of the box, so a page such as "0" reaches the pane's own handling.
        m_pane->pageEdit()->setText(text);
        emit m_pane->pageEdit()->returnPressed();
    }

    QString m_me;
    std::unique_ptr<CKXAllHistory> m_pane;
};

} // namespace

// The short page is the oldest one: 45 messages make three pages, with 25 to 44 on page 3, 5 to 24
// on page 2 and only 0 to 4 on page 1. The pane opens on the last page, the newest messages.
TEST_F(AllHistoryTest, PagesOfTwentyAndThePageBox)
{
    storeGroupConversation();
    CKXAllHistory *pane = makePane();
    EXPECT_TRUE(shown().isEmpty()) << "nothing is loaded before the window asks";
    pane->LoadHistoryPage(true, QString());
    EXPECT_EQ(label(), "3/3");
    EXPECT_EQ(pane->pageEdit()->text(), "3");
    EXPECT_EQ(numbers().first(), 25);
    EXPECT_TRUE(shown().contains("smile "));
    // The voice clip's duration of 125000 ms is 125 seconds, shown as 02:05.
    EXPECT_TRUE(shown().contains("  02:05"));
    EXPECT_TRUE(shown().contains("/home/alice/Downloads/plan.pdf"));

    // The steps build on each other: each starts on the page the one before left, so a row cannot
    // be moved or removed without checking those after it. The rows that must do nothing repeat
    // the label and number of the row above.
    const struct
    {
        const char *name;
        std::function<void()> act;
        QString label;
        int first; // the first message number shown
    } steps[] = {
        { "next on the last page does nothing", [pane] { pane->SLOT_PageNextBtnClick(); }, "3/3",
            25 },
        { "previous shows page 2", [pane] { pane->SLOT_PagePreviousBtnClick(); }, "2/3", 5 },
        { "begin shows page 1", [pane] { pane->SLOT_PageBeginBtnClick(); }, "1/3", 0 },
        { "previous on page 1 does nothing", [pane] { pane->SLOT_PagePreviousBtnClick(); }, "1/3",
            0 },
        { "typing 3 on page 1 shows page 3", [this] { typePage("3"); }, "3/3", 25 },
        { "typing 4 does nothing", [this] { typePage("4"); }, "3/3", 25 },
        { "typing 0 is refused", [this] { typePage("0"); }, "3/3", 25 },
        { "typing 2 shows page 2", [this] { typePage("2"); }, "2/3", 5 },
        { "end shows page 3", [pane] { pane->SLOT_PageEndBtnClick(); }, "3/3", 25 },
    };
    for (const auto &step : steps) {
        step.act();
        EXPECT_EQ(label(), step.label) << step.name;
        // value(0, -1) gives -1 for an empty page, so a step that shows nothing fails with its
        // name instead of reading past the list.
        EXPECT_EQ(numbers().value(0, -1), step.first) << step.name;
    }
    // Pages are counted from the newest: page 1 holds the five oldest.
    typePage("1");
    EXPECT_EQ(numbers(), (QList<int> { 0, 1, 2, 3, 4 }));
}

// Each kind filter has a page position of its own. The test leaves "all" on page 2, goes to the
// pictures and the files, and expects to find page 2 again on the way back.
TEST_F(AllHistoryTest, KindsKeepTheirPages)
{
    storeGroupConversation();
    CKXAllHistory *pane = makePane();
    pane->LoadHistoryPage(true, QString());
    pane->SLOT_PagePreviousBtnClick();
    ASSERT_EQ(label(), "2/3");
    EXPECT_TRUE(pane->typeButton(0)->isChecked());

    pane->typeButton(1)->click(); // pictures
    EXPECT_EQ(pane->currentType(), 1);
    EXPECT_TRUE(pane->typeButton(1)->isChecked());
    EXPECT_FALSE(pane->typeButton(0)->isChecked());
    EXPECT_EQ(label(), "1/1");
    // The only picture is message 41, whose body is not shown as text, so no "message N" is left.
    EXPECT_TRUE(numbers().isEmpty());
    // An entry is the message id, a bar and the task id, so two messages with the same picture
    // still differ.
    EXPECT_EQ(pane->GetHistoryView()->m_listImages, QStringList { "g41|pic41" });

    pane->typeButton(0)->click(); // back to all: page 2 again
    EXPECT_EQ(label(), "2/3");
    EXPECT_EQ(numbers().value(0), 5);

    pane->typeButton(2)->click(); // files
    EXPECT_EQ(label(), "1/1");
    EXPECT_TRUE(shown().contains("plan.pdf"));
    pane->typeButton(2)->click(); // the same type again: nothing
    EXPECT_EQ(label(), "1/1");

    // Pictures were left on their last page: back there, the page is counted anew, and a
    // picture stored meanwhile shows.
    CMessageItem late;
    // A second message with the picture already on disk, so no new file is needed. It is stamped
    // with the clock's time, later than the conversation's three days, and must therefore come
    // last in the list.
    late.m_strMsgID = "late";
    late.m_strScene = "team_g";
    late.m_nJidType = JID_TYPE_GROUP;
    late.m_strFromJID = "bob";
    late.m_strToJID = OPS;
    late.m_nType = 1;
    late.m_nSubType = 8;
    late.m_strBody = R"({"type":"image","taskId":"pic41"})";
    late.m_strStamp = stamp(clock.currentDateTime());
    late.m_nMsgState = MSG_STATE_SENT;
    ASSERT_TRUE(store()->addMessageHistory(&late));
    // The pane shows the files at this point, so this click changes the kind and loads anew; a
    // click on the kind already shown would do nothing, and the new picture would stay unseen.
    pane->typeButton(1)->click();
    EXPECT_EQ(pane->GetHistoryView()->m_listImages, (QStringList { "g41|pic41", "late|pic41" }));
}

// The limits of the calendar come from the stored conversation and not from today: it runs from
// three days before the clock's day to one day before it.
TEST_F(AllHistoryTest, ADayPickedInTheCalendarShowsItsFirstMessage)
{
    storeGroupConversation();
    CKXAllHistory *pane = makePane();
    pane->LoadHistoryPage(true, QString());
    pane->SLOT_CalendarBtnClick();
    CKXCalendar *calendar = CKXCalendar::existing();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(kxtest::waitUntil([calendar] { return calendar->isVisible(); }));
    EXPECT_EQ(calendar->listener(), pane);
    EXPECT_EQ(calendar->calendar()->minimumDate(), firstDay());
    EXPECT_EQ(calendar->calendar()->maximumDate(), firstDay().addDays(2));
    EXPECT_TRUE(pane->isVisible()) << "opening the calendar jumps nowhere";
    EXPECT_EQ(label(), "3/3");

    // The second day begins with message 15, on page 2 (messages 5 to 24).
    const QDate day = firstDay().addDays(1);
    // Selecting by code sends the widget's selection signal as a click does, and the results are
    // checked without waiting, so the pane has to jump before this call returns.
    calendar->calendar()->setSelectedDate(day);
    EXPECT_FALSE(calendar->isVisible()) << "a pick closes the popup";
    EXPECT_EQ(pane->selectedDate(), day);
    EXPECT_EQ(pane->dateLabel()->text(), day.toString("yyyy-MM-dd"));
    EXPECT_EQ(label(), "2/3");
    EXPECT_TRUE(pane->page().m_strAnchorStamp.isEmpty());
    CKXChatHistory *view = pane->GetHistoryView();
    // The cursor position can be compared with an index in the plain text, because both count one
    // place for each character, block end and embedded picture.
    const int cursor = view->textCursor().position();
    const int body = shown().indexOf("message 15");
    ASSERT_GT(body, 0);
    EXPECT_LT(cursor, body);
    EXPECT_FALSE(shown().mid(cursor, body - cursor).contains("message "))
        << "the cursor stands at the day's first message";
    EXPECT_TRUE(shown().mid(0, cursor).contains("message 14"));
}

// The ages decide what a range lets through: 20 days passes range 1 but 60 does not, 60 passes
// ranges 2 and 3 but 400 does not, and range 0 has no limit. "haystack", 10 days old, lies inside
// each range, so only the search text can keep it out; an empty text lets it in.
TEST_F(AllHistoryTest, SearchByRangeAndText)
{
    const QDateTime now = clock.currentDateTime();
    const struct
    {
        const char *id;
        int daysAgo;
        const char *body;
    } messages[] = { { "s1", 400, "needle one" }, { "s2", 60, "needle two" },
        { "s3", 20, "needle three" }, { "s4", 10, "haystack" }, { "s5", 2, "a needle four" } };
    for (const auto &m : messages) {
        CMessageItem item;
        item.m_strMsgID = m.id;
        item.m_strScene = "team_g";
        item.m_nJidType = JID_TYPE_GROUP;
        item.m_strFromJID = "bob";
        item.m_strToJID = OPS;
        item.m_nType = 1;
        item.m_nSubType = 1;
        item.m_strBody = m.body;
        item.m_strStamp = stamp(now.addDays(-m.daysAgo));
        item.m_nMsgState = MSG_STATE_SENT;
        ASSERT_TRUE(store()->addMessageHistory(&item));
    }
    CKXAllHistory *pane = makePane();
    // The same button opens the panel here and closes it at the end.
    pane->SLOT_SearchBtnClick();
    EXPECT_TRUE(pane->searchPanel()->isVisible());
    const struct
    {
        int range;
        const char *text;
        QStringList shown;
    } rows[] = {
        { 1, "needle", { "needle three", "a needle four" } },
        { 2, "needle", { "needle two", "needle three", "a needle four" } },
        { 3, "needle", { "needle two", "needle three", "a needle four" } },
        { 0, "needle", { "needle one", "needle two", "needle three", "a needle four" } },
        { 0, "", { "needle one", "needle two", "needle three", "haystack", "a needle four" } },
    };
    for (const auto &row : rows) {
        // Range and text are both set before Return is sent, so the result checked below comes
        // from a search with the two together.
        pane->rangeBox()->setCurrentIndex(row.range);
        pane->searchEdit()->setText(QString::fromLatin1(row.text));
        emit pane->searchEdit()->returnPressed();
        // Collected in the order of the table, not of the view, so this proves which messages are
        // shown but not in what order.
        QStringList found;
        for (const auto &m : messages)
            if (shown().contains(QString::fromLatin1(m.body)))
                found << QString::fromLatin1(m.body);
        EXPECT_EQ(found, row.shown) << row.range << " " << row.text;
        EXPECT_EQ(label(), "1/1");
    }
    pane->SLOT_SearchBtnClick();
    EXPECT_FALSE(pane->searchPanel()->isVisible());
}

TEST_F(AllHistoryTest, GrabsAtBothFactors)
{
    storeGroupConversation();
    for (double factor : { 1.0, 1.5 }) {
        KxClient::setUIFactor(factor);
        // makePane() builds the new pane before it lets the old one go, so the old one, laid out
        // for the other factor, is removed first.
        m_pane.reset();
        CKXAllHistory *pane = makePane(OPS, 1, QSize(int(560 * factor), int(620 * factor)));
        pane->LoadHistoryPage(true, QString());
        // The end can move while pending layout work runs, so the pane is scrolled, the events are
        // handled and it is scrolled again. The picture has to be in view to appear in the grab.
        pane->SLOT_ScrollToEnd();
        QCoreApplication::processEvents();
        pane->SLOT_ScrollToEnd();
        CKXChatHistory *view = pane->GetHistoryView();
        ASSERT_TRUE(kxtest::waitUntil([view] { return view->IsAtBottom(); }));
        const QString name = QStringLiteral("allhistory-%1").arg(factor == 1.0 ? "1.0" : "1.5");
        const QImage grab = kxtest::grabToFile(pane, name);
        ASSERT_FALSE(grab.isNull());
        // The grab is in device pixels and the pane's size in logical ones.
        EXPECT_EQ(grab.size(), pane->size() * grab.devicePixelRatio());

        // The picture: fitted to 80 % of the view and drawn in its colour.
        int position = -1;
        QSize drawn;
        // An embedded picture is a single character with an image format. The walk takes its
        // position and the size it is drawn at; position stays -1 if the picture was not put into
        // the text.
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()
                    && it.fragment().charFormat().toImageFormat().name().endsWith("pic41")) {
                    position = it.fragment().position();
                    const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                    drawn = QSize(int(f.width()), int(f.height()));
                }
        ASSERT_GE(position, 0);
        // The stored picture is 900 by 300, wider than the limit at either factor. A view 560 wide
        // would give 448 by 149, one of 840 would give 672 by 224; the fractions are cut.
        const int limit = int(view->width() * 0.8);
        EXPECT_EQ(drawn.width(), qMin(900, limit)) << factor;
        EXPECT_EQ(drawn.height(), drawn.width() * 300 / 900) << factor;
        QTextCursor at(view->document());
        // The cursor just after the picture stands at its right edge, so half the drawn width to
        // the left and half the height up from the line's bottom is about its middle. The point is
        // in the viewport's coordinates and is mapped to the pane, which is what was grabbed.
        at.setPosition(position + 1);
        const QRect after = view->cursorRect(at);
        const QPoint inside = view->viewport()->mapTo(
            pane, QPoint(after.left() - drawn.width() / 2, after.bottom() - drawn.height() / 2));
        ASSERT_TRUE(pane->rect().contains(inside)) << factor;
        EXPECT_EQ(kxtest::pixelAt(grab, inside), kPictureColor)
            << factor << " " << kxtest::describePixel(kxtest::pixelAt(grab, inside)).toStdString();

        // The footer at the bottom, 28 high times the factor, with the page label.
        EXPECT_EQ(pane->footer()->height(), int(28 * factor));
        // The bottom of a QRect is its last row inside, one less than the height counted from 0.
        EXPECT_EQ(pane->footer()->geometry().bottom(), pane->height() - 1);
        // Sizes are cut, not rounded: at 1.5 the bar's 35 becomes 52 and the button's 19 becomes
        // 28.
        EXPECT_EQ(pane->typeBar()->height(), int(35 * factor));
        EXPECT_EQ(pane->typeButton(0)->size(), QSize(int(50 * factor), int(19 * factor)));
        EXPECT_EQ(label(), "3/3");

        // The date picker over the calendar button, its arrow pointing at the button's top.
        CKXCalendar::Release(); // made anew at this factor
        pane->SLOT_CalendarBtnClick();
        CKXCalendar *calendar = CKXCalendar::existing();
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(kxtest::waitUntil([calendar] { return calendar->isVisible(); }));
        EXPECT_EQ(calendar->size(), QSize(int(228 * factor), int(276 * factor)));
        // The middle of the button's top edge on the screen. The popup must end at or above it,
        // one pixel allowed, and be centred on it to within 8 pixels, 12 at the factor 1.5.
        const QPoint tip
            = pane->calendarButton()->mapToGlobal(QPoint(pane->calendarButton()->width() / 2, 0));
        EXPECT_LE(calendar->frameGeometry().bottom(), tip.y() + 1) << factor;
        EXPECT_LE(qAbs(calendar->frameGeometry().center().x() - tip.x()), int(8 * factor))
            << factor;
        const QImage picker = kxtest::grabToFile(
            calendar, QStringLiteral("calendar-%1").arg(factor == 1.0 ? "1.0" : "1.5"));
        EXPECT_FALSE(picker.isNull());
        calendar->close();
    }
}
