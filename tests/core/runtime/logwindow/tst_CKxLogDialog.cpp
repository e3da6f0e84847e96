/*
 * Tests a log window reached through static functions: it is created once, opened and closed many
 * times, and destroyed at the end. While it is open, direct log calls and records of the logging
 * categories appear in it, and those from other threads are queued to the GUI thread first. The
 * tests therefore run the event loop before they look for such lines, or before they conclude that
 * none came. The open flag, the window pointer, the installed callbacks and the category rules are
 * shared by the whole process, so each test has to put back what it changes.
 */
#include "KxTestSupport.h"
#include "runtime/CKxLog.h"
#include "runtime/RuntimeLog.h"
#include "runtime/logwindow/CKxLogDialog.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "session/net/NetLog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class CKxLogDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        CKxLogUtil::CreateLogDialog(nullptr);
        m_dialog = CKxLogUtil::GetLogDialog();
        ASSERT_NE(m_dialog, nullptr);
    }
    void TearDown() override
    {
        // The callbacks a test installs hold references to its local variables, which are gone by
        // now, so they are dropped before anything can call them.
        CKxLogDialog::setUpdateDbAction(nullptr);
        CKxLogDialog::setSaveFileChooser(nullptr);
        CKxLogUtil::DestroyLogDialog();
        // A deferred delete waits for an event loop, and none runs between tests. Delivering it
        // here keeps the old window from living on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString text() const { return m_dialog->textEdit()->toPlainText(); }
    // Finds a message box by its place below the dialog in the object tree; null when none is
    // there.
    QMessageBox *messageBox() const { return m_dialog->findChild<QMessageBox *>(); }

    kxtest::TempDataRoot m_root;
    CKxLogDialog *m_dialog = nullptr;
};

} // namespace

TEST_F(CKxLogDialogTest, CreatedOnceHiddenWithItsLayout)
{
    CKxLogUtil::CreateLogDialog(nullptr);
    EXPECT_EQ(CKxLogUtil::GetLogDialog(), m_dialog);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(CKxLogUtil::m_bLogOpen);
    EXPECT_EQ(m_dialog->geometry(), QRect(50, 50, 500, 500));
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("VeklaConnect Logs"));
    EXPECT_EQ(m_dialog->saveButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(m_dialog->clearButton()->text(), QStringLiteral("Clear"));
    EXPECT_EQ(m_dialog->updateDbButton()->text(), QStringLiteral("UpdateDb"));
    // Item 0 of the outer layout is the row of buttons and item 1 is the text field.
    QLayout *row = m_dialog->layout()->itemAt(0)->layout();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->itemAt(0)->widget(), m_dialog->saveButton());
    EXPECT_EQ(row->itemAt(1)->widget(), m_dialog->clearButton());
    EXPECT_EQ(row->itemAt(2)->widget(), m_dialog->updateDbButton());
    EXPECT_EQ(m_dialog->layout()->itemAt(1)->widget(), m_dialog->textEdit());
}

TEST_F(CKxLogDialogTest, LogWhileClosedShowsNothing)
{
    CKxLogUtil::Log("nothing %d\r\n", 1);
    EXPECT_TRUE(text().isEmpty());
}

TEST_F(CKxLogDialogTest, LogShowsStampAndPlainMaskedMessage)
{
    kxtest::FakeClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    CKxLogUtil::OpenLogWindow();
    EXPECT_TRUE(CKxLogUtil::m_bLogOpen);
    EXPECT_TRUE(m_dialog->isVisible());
    CKxLogUtil::Log("send <b>%s</b> {\"token\":\"%s\"}\r\n", "bold", "hunter2");
    // The markup appears as typed, the token's value is replaced by ***, and the closing \r\n adds
    // no empty line. On the GUI thread the text is there at once, so no events have to run first.
    EXPECT_EQ(text(), QStringLiteral("26-05-06 07:08:09>>\nsend <b>bold</b> {\"token\":\"***\"}"));
}

TEST_F(CKxLogDialogTest, MessagesOfOtherThreadsArriveOnTheGuiThread)
{
    CKxLogUtil::OpenLogWindow();
    std::thread worker([] {
        for (int i = 0; i < 5; ++i)
            CKxLogUtil::Log("worker %d\r\n", i);
    });
    worker.join();
    EXPECT_FALSE(text().contains(QStringLiteral("worker")));  // queued, not touched off-thread
    // Lines arrive in the order they were queued, so once "worker 4" is there the four before it
    // are too.
    ASSERT_TRUE(kxtest::waitUntil([&] { return text().contains(QStringLiteral("worker 4")); }));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(text().contains(QStringLiteral("worker %1").arg(i)));
}

TEST_F(CKxLogDialogTest, RecordsOfTheCoreCategoriesFromAnotherThread)
{
    CKxLogUtil::OpenLogWindow();
    std::thread([] {
        qCDebug(lcKxNet, "net debug from the worker");
        qCWarning(lcKxRuntime, "runtime warning from the worker");
    }).join();
    EXPECT_FALSE(text().contains(QStringLiteral("from the worker")));  // queued to the GUI thread
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return text().contains(QStringLiteral("runtime warning from the worker")); }));
    // Needs no wait of its own: this record was queued before the warning that has just arrived.
    EXPECT_TRUE(text().contains(QStringLiteral("net debug from the worker")));

    CKxLogUtil::CloseLogWindow();
    EXPECT_FALSE(lcKxNet().isDebugEnabled());
    std::thread([] { qCWarning(lcKxRuntime, "after closing"); }).join();
    // Delivers whatever may still be queued; without this the line could be absent just because it
    // had not arrived yet.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(text().contains(QStringLiteral("after closing")));
}

// A worker logs while the GUI thread switches logging on and off. Every line that reaches the
// window is whole, and once a switch has returned the worker's next lines follow it.
TEST_F(CKxLogDialogTest, SwitchToggledWhileAnotherThreadLogs)
{
    // Marks each line with the phase it was logged in: 0 while the switch flips, 1 while the
    // window is closed, 2 while it is open.
    static const char *const tags[] = { "toggling", "closed", "open" };
    std::atomic<int> tag { 0 };
    // The worker's budget. The main thread raises it and then waits for written to catch up, after
    // which the worker is idle and the tag can be changed without a line carrying the wrong one.
    std::atomic<int> allowed { 0 }; // the worker logs until it has written this many lines
    std::atomic<int> written { 0 };
    std::atomic<bool> done { false };
    std::thread worker([&] {
        while (!done) {
            if (written.load() < allowed.load()) {
                CKxLogUtil::Log("line %s %d\r\n", tags[tag.load()], written.load());
                // Counted after Log() has returned, so when the two counters are equal no log call
                // is still under way.
                ++written;
            } else {
                std::this_thread::yield();
            }
        }
    });
    auto used = [&] { return kxtest::waitUntil([&] { return written.load() == allowed.load(); }); };

    for (int round = 0; round < 40; ++round) {
        // Raised before the switch so that logging and switching overlap. Which of these lines
        // reach the window is left to timing, so the test checks their form and not their number.
        allowed += 20; // logged while the switch below flips
        CKxLogUtil::OpenLogWindow();
        QCoreApplication::processEvents();
        CKxLogUtil::CloseLogWindow();
        QCoreApplication::processEvents();
        ASSERT_TRUE(used());
    }
    tag = 1;
    // After 40 rounds of 20 lines these are numbers 800 to 849, all logged while the window is
    // closed.
    allowed += 50;
    ASSERT_TRUE(used());
    // Anything wrongly queued while closed is delivered now, so the later check for "line closed"
    // can catch it.
    QCoreApplication::sendPostedEvents();

    tag = 2;
    CKxLogUtil::OpenLogWindow();
    const int firstOpen = written;
    // Raised after the window has opened, so all 50 lines, 850 to 899, must arrive. Raising it
    // earlier would let some be logged before the switch and rightly get lost.
    allowed += 50;
    ASSERT_TRUE(used());
    done = true;
    worker.join();
    for (int i = firstOpen; i < firstOpen + 50; ++i) {
        // All these numbers have three digits, so a search for one can't match the beginning of
        // another.
        const QString line = QStringLiteral("line open %1").arg(i);
        ASSERT_TRUE(kxtest::waitUntil([&] { return text().contains(line); })) << i;
    }
    CKxLogUtil::CloseLogWindow();

    EXPECT_FALSE(text().contains(QStringLiteral("line closed ")));
    // A line of the window is either a time stamp or one complete message. Text mixed from two
    // messages would fit neither form, and "closed" is left out of the pattern on purpose.
    const QRegularExpression whole(QStringLiteral("^(\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d>>"
                                                  "|line (toggling|open) \\d+)$"));
    for (const QString &line : text().split(QLatin1Char('\n')))
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST_F(CKxLogDialogTest, LogLinesStayOutOfTheLogFile)
{
    // The log file is set for the whole process, so the earlier path is put back before the checks
    // below.
    const QString previous = CKxLog::GetLogFile();
    const QString file = m_root.filePath(QStringLiteral("VelkaConnect.log"));
    CKxLog::SetLogFile(file);
    CKxLogUtil::OpenLogWindow();
    CKxLogUtil::Log("only for the window\r\n");
    // A category record goes to both the window and the file, while Log() writes to the window
    // alone.
    qCWarning(lcKxRuntime, "for the file too");
    CKxLogUtil::CloseLogWindow();
    CKxLog::SetLogFile(previous);
    EXPECT_TRUE(text().contains(QStringLiteral("only for the window")));
    EXPECT_TRUE(text().contains(QStringLiteral("for the file too")));
    const QByteArray data = kxtest::readFile(file);
    EXPECT_TRUE(data.contains("for the file too"));
    EXPECT_FALSE(data.contains("only for the window"));
}

TEST_F(CKxLogDialogTest, ClosingInAnyWaySwitchesLoggingOff)
{
    CKxLogUtil::OpenLogWindow();
    m_dialog->close();
    EXPECT_FALSE(CKxLogUtil::m_bLogOpen);

    CKxLogUtil::OpenLogWindow();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the dialog, so the test does not depend on which window has the keyboard
    // focus. Escape has to switch logging off just as close() does.
    QApplication::sendEvent(m_dialog, &escape);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(CKxLogUtil::m_bLogOpen);

    CKxLogUtil::OpenLogWindow();
    CKxLogUtil::Log("kept\r\n");
    CKxLogUtil::CloseLogWindow();
    EXPECT_FALSE(CKxLogUtil::m_bLogOpen);
    EXPECT_FALSE(m_dialog->isVisible());
    CKxLogUtil::OpenLogWindow();
    EXPECT_TRUE(text().contains(QStringLiteral("kept")));  // reopening shows the earlier text
}

TEST_F(CKxLogDialogTest, SaveTwiceAppendsTwiceAndClearEmpties)
{
    const QString path = m_root.filePath(QStringLiteral("KXLog.log"));
    int asked = 0;
    // Supplies the path in place of a file dialog, which would wait for a user. It is asked again
    // on each save; the path is not remembered.
    CKxLogDialog::setSaveFileChooser([&](QWidget *) {
        ++asked;
        return path;
    });
    m_dialog->appendParagraph(QStringLiteral("line one"));
    m_dialog->appendParagraph(QStringLiteral("line two"));
    m_dialog->saveButton()->click();
    m_dialog->saveButton()->click();
    EXPECT_EQ(asked, 2);
    // The second save adds to the file instead of replacing it, and each paragraph ends with a
    // newline, so the two copies do not run together.
    EXPECT_EQ(kxtest::readFile(path), QByteArray("line one\nline two\nline one\nline two\n"));

    CKxLogDialog::setSaveFileChooser([](QWidget *) { return QString(); });  // cancelled
    m_dialog->saveButton()->click();
    // Still the two copies from before: a cancelled save leaves the file alone.
    EXPECT_EQ(kxtest::readFile(path).count("line one"), 2);

    m_dialog->clearButton()->click();
    EXPECT_TRUE(text().isEmpty());
}

TEST_F(CKxLogDialogTest, UpdateDbReportsOnlyWithASignedInUser)
{
    m_dialog->updateDbButton()->click();  // no action installed
    EXPECT_EQ(messageBox(), nullptr);

    // The action captures this by reference, so each step below sets the next answer: -1 gives no
    // message, 1 reports success and 0 reports failure.
    int result = -1;
    int calls = 0;
    CKxLogDialog::setUpdateDbAction([&] {
        ++calls;
        return result;
    });
    m_dialog->updateDbButton()->click();  // nobody signed in
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(messageBox(), nullptr);

    struct Row
    {
        int result;
        const char *text;
    };
    for (const Row &r : {Row{1, "update finished!"}, Row{0, "update failed!"}}) {
        result = r.result;
        m_dialog->updateDbButton()->click();
        // The click returns while the box is still open, so the box must not block in an event
        // loop of its own; the test would hang there.
        QMessageBox *box = messageBox();
        ASSERT_NE(box, nullptr) << r.text;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Information"));
        EXPECT_EQ(box->text(), QString::fromLatin1(r.text));
        box->close();
        // The closed box goes away by a deferred delete. It has to be delivered before the next
        // pass, or messageBox() could find the old box.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(messageBox(), nullptr);
    }
}

TEST_F(CKxLogDialogTest, DestroySwitchesOffAndForgetsTheWindow)
{
    CKxLogUtil::OpenLogWindow();
    // From here m_dialog points to a window that is going away, so it is not used again until the
    // end of the test assigns a new one.
    CKxLogUtil::DestroyLogDialog();
    EXPECT_FALSE(CKxLogUtil::m_bLogOpen);
    EXPECT_EQ(CKxLogUtil::GetLogDialog(), nullptr);
    CKxLogUtil::OpenLogWindow();  // no window: nothing happens
    EXPECT_FALSE(CKxLogUtil::m_bLogOpen);
    CKxLogUtil::Log("ignored\r\n");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A window deleted through its parent does not leave a dangling pointer behind.
    auto *parent = new QWidget;
    CKxLogUtil::CreateLogDialog(parent);
    CKxLogUtil::OpenLogWindow();
    // Deletes the window as a child, without DestroyLogDialog() being called. The stored pointer
    // and the open flag have to be reset by the window's own destruction.
    delete parent;
    EXPECT_EQ(CKxLogUtil::GetLogDialog(), nullptr);
    EXPECT_FALSE(CKxLogUtil::m_bLogOpen);
    CKxLogUtil::CreateLogDialog(nullptr);  // for TearDown
    m_dialog = CKxLogUtil::GetLogDialog();
}

namespace {

// The environment's rules rank above the application's: whether this run has them on.
bool environmentTurnsCoreDebugOff()
{
    // Looks for this exact text, so a rule written another way in the environment would not be
    // noticed. An unset variable counts as no.
    return qEnvironmentVariable("QT_LOGGING_RULES").contains(QStringLiteral("kx.*.debug=false"));
}

} // namespace

// Also run with QT_LOGGING_RULES="kx.*.debug=false" (a ctest entry of its own): the window shows
// the debug lines it is opened for whatever the rules say, and closing it leaves the
// application's rules as they were.
TEST_F(CKxLogDialogTest, TheWindowShowsDebugLinesWhateverTheRulesAndKeepsThem)
{
    const bool environment = environmentTurnsCoreDebugOff();
    // The application's own rules: one switches the runtime's info lines off.
    QLoggingCategory::setFilterRules(QStringLiteral("kx.runtime.info=false\nkx.net.debug=true"));
    EXPECT_FALSE(lcKxRuntime().isInfoEnabled());
    // Environment rules override those set by the application, so the net debug rule above takes
    // effect just when the environment does not forbid it.
    EXPECT_EQ(lcKxNet().isDebugEnabled(), !environment);
    EXPECT_FALSE(lcKxRuntime().isDebugEnabled());

    CKxLogUtil::OpenLogWindow();
    // Neither rule mentions the runtime's debug level, and the environment may forbid it, yet the
    // open window has to switch it on.
    EXPECT_TRUE(lcKxRuntime().isDebugEnabled());
    EXPECT_TRUE(lcKxNet().isDebugEnabled());
    EXPECT_FALSE(lcKxRuntime().isInfoEnabled()) << "the window changes debug levels only";
    qCDebug(lcKxRuntime) << "runtime debug for the window";
    qCDebug(lcKxNet) << "net debug for the window";
    CKxLogUtil::Log("a line of the window's own");
    CKxLogUtil::CloseLogWindow();
    EXPECT_TRUE(text().contains(QStringLiteral("runtime debug for the window")));
    EXPECT_TRUE(text().contains(QStringLiteral("net debug for the window")));
    EXPECT_TRUE(text().contains(QStringLiteral("a line of the window's own")));

    // Closed: the rules are those of before.
    EXPECT_FALSE(lcKxRuntime().isInfoEnabled());
    // Closing must restore each category to its own earlier level: switching debug off everywhere
    // would lose the net rule, and leaving it on would keep the runtime's debug lines coming.
    EXPECT_EQ(lcKxNet().isDebugEnabled(), !environment);
    EXPECT_FALSE(lcKxRuntime().isDebugEnabled());
    // The rules apply to the whole process, so they are cleared for the tests that follow; the
    // runtime's info lines come back on.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(lcKxRuntime().isInfoEnabled());
}
