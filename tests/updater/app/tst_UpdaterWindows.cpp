// The updater's windows in process, built from the shipped skin: the handler base's look-ups and
// pages, the main window's commands, the message box's styles and answers, the error table, the
// waiting dialog's cancel, the text boxes' edit menu, and the profiles against the markup.
#include "LiftgateInstall.h"
#include "UpdaterAppTest.h"
#include "UpdaterPictures.h"

#include "KxGrab.h"
#include "KxTestLoop.h"

#include "platform/draw/CDrawImage.h"
#include "platform/fakes/FakeShellOpen.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/ManualMediaTimers.h"
#include "platform/window/fakes/ManualWindowTimers.h"
#include "updater/app/CAppVersion.h"
#include "updater/app/CBaseHandler.h"
#include "updater/app/CDialogHandler.h"
#include "updater/app/CDownloaderManager.h"
#include "updater/app/CMainDlg.h"
#include "updater/app/CMainHandler.h"
#include "updater/app/CUIDialog.h"
#include "updater/app/CUpdateSettings.h"
#include "updater/app/CWaitingDialog.h"
#include "updater/app/UpdaterMessages.h"
#include "updater/skin/CxSkinMenu.h"
#include "updater/skin/CxSkinMenuItem.h"
#include "updater/skin/CxSkinSlider.h"
#include "updater/skin/CxSkinStatic2.h"
#include "updater/skin/CxSkinTextBox.h"
#include "updater/skin/ICmlController.h"

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Holds a waiting dialog's routine until the UI thread has done what the test looks at.
class Gate
{
public:
    // Sets the flag under the lock and notifies after letting go, so the woken thread need not
    // wait for the mutex again. Nothing resets the flag: a gate opens once, and a wait() that
    // comes later returns at once.
    void open()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // The predicate covers both orders. If open() ran first the flag is already true and there
        // is no sleep, and a wake-up without open() goes back to waiting.
        m_changed.wait(hold, [this] { return m_open; });
    }

private:
    // Guards m_open, which the UI thread sets and the routine's thread reads.
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Opens the gate however the call that holds it ends (a failed assertion returns early).
struct OpenOnExit
{
    // A reference, so the gate must outlive this object. The tests declare the gate outside the
    // modal callback and this guard inside it.
    Gate &gate;
    ~OpenOnExit() { gate.open(); }
};

// Each test gets its own program folder contents and manual timers, so a window's timer moves only
// when the test advances it. Tests either call openMain() or build a CUIDialog of their own from
// markup they write into the skin folder.
class UpdaterWindowsTest : public kxtest::UpdaterAppTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first here and torn down last in TearDown, so what this class
        // installs lives wholly within it.
        UpdaterAppTest::SetUp();
        // An earlier test's exit released the registry the program fills once at its start.
        CDynamicClass::Register<CMainHandler>(QStringLiteral("MainWindow"));
        CDynamicClass::Register<CMessageBoxHandler>(QStringLiteral("DialogMessageBox"));
        // Skin and language files have to be in the program folder before InitInstance below. A
        // copy that fails ends the set-up here, and googletest then skips the test body.
        ASSERT_TRUE(kxtest::LiftgateInstall::copyBuilt(
            QStringLiteral("Skin"), programDir() + QStringLiteral("Skin")));
        ASSERT_TRUE(kxtest::LiftgateInstall::copyBuilt(
            QStringLiteral("lang"), programDir() + QStringLiteral("lang")));
        // The manual timers go in before InitInstance and before a window exists, so no timer
        // starts on the real ones. The earlier objects are kept for TearDown to put back.
        m_previousTimers = KxWindowLayer::setWindowTimers(m_timers);
        m_previousMedia = KxWindowLayer::setMediaTimers(m_media);
        QStringList args = arguments(QStringLiteral("/enu"));
        // Overwrites the seventh entry, so the list that arguments() returns must hold at least
        // seven. Every test of this fixture starts with 0 there.
        args[6] = QStringLiteral("0");
        app->SetArguments(args);
        app->SetShowsMainWindow(false);
        // False is the expected answer with the main window switched off. The controller check
        // that follows is what tells a completed start from one that broke off.
        EXPECT_FALSE(app->InitInstance());
        ASSERT_TRUE(app->Controller());
    }
    void TearDown() override
    {
        if (m_main) {
            // Several tests close the window themselves. The object is then still held here but
            // its handle is null, so there is nothing left to destroy.
            if (m_main->GetSafeHwnd())
                m_main->DestroyWindow();
            // The application holds a plain pointer, so it is cleared before the reset frees the
            // dialog. ExitInstance below then finds no stale window.
            app->SetMainDialog(nullptr);
            m_main.reset();
        }
        app->ExitInstance();
        // The timers go back in the reverse order of SetUp, and only after ExitInstance, so the
        // shutdown still runs on the manual ones.
        KxWindowLayer::setMediaTimers(m_previousMedia);
        KxWindowLayer::setWindowTimers(m_previousTimers);
        UpdaterAppTest::TearDown();
    }
    // The main window, opened without its modal loop.
    CMainDlg *openMain()
    {
        // The fixture owns the dialog and callers get a plain pointer. A second call frees the
        // previous object, so a test that reopens must destroy the old window first and take the
        // new pointer.
        m_main = std::make_unique<CMainDlg>();
        // Set before Create, so code that runs while the window is being built can already reach
        // the main dialog through the application.
        app->SetMainDialog(m_main.get());
        if (!m_main->Create(102, nullptr))
            return nullptr;
        return m_main.get();
    }
    // Runs the call once the next modal loop is running.
    static void whenModal(std::function<void()> call)
    {
        // A zero timer fires only when an event loop runs, so it must be queued before the
        // blocking call that opens the dialog. The callback then runs inside that call, which is
        // why callers can capture their locals by reference.
        QTimer::singleShot(0, [call]() { call(); });
    }
    // The dialog opened last over the main window, which in a modal callback is the one being
    // tested. Gives null without a main window, without children, or when the last child is not a
    // CUIDialog.
    CUIDialog *lastChild() const
    {
        return m_main && !m_main->ChildDialogs().empty()
            ? dynamic_cast<CUIDialog *>(m_main->ChildDialogs().back())
            : nullptr;
    }

    std::shared_ptr<ManualWindowTimers> m_timers = std::make_shared<ManualWindowTimers>();
    std::shared_ptr<ManualMediaTimers> m_media = std::make_shared<ManualMediaTimers>();
    std::shared_ptr<IWindowTimers> m_previousTimers;
    std::shared_ptr<IMediaTimers> m_previousMedia;
    // Stays null in the tests that build their own dialog, and TearDown then skips the window
    // part.
    std::unique_ptr<CMainDlg> m_main;
};

TEST_F(UpdaterWindowsTest, TheMainWindowLoadsAndWaitsBeforeItsCheck)
{
    CMainDlg *main = openMain();
    ASSERT_TRUE(main);
    auto *handler = main->Handler();
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->GetName(), QStringLiteral("MainWindow"));
    // Mode 0: the install buttons wait hidden, the box is checked, and the check waits 300 ms.
    ASSERT_TRUE(handler->FindControl(QStringLiteral("BtnOK")));
    EXPECT_FALSE(handler->FindControl(QStringLiteral("BtnOK"))->IsVisible());
    EXPECT_FALSE(handler->FindControl(QStringLiteral("BtnCancel"))->IsVisible());
    EXPECT_TRUE(handler->FindControl(QStringLiteral("BtnClose"))->IsVisible());
    EXPECT_EQ(main->TimerId(), UINT_PTR(TIMER_START_CHECK));
    // One millisecond short of the 300 the check waits for. Nothing fires and the timer id is
    // unchanged, so the check has not started.
    EXPECT_EQ(m_timers->Advance(299), 0);
    EXPECT_EQ(main->TimerId(), UINT_PTR(TIMER_START_CHECK));
}

TEST_F(UpdaterWindowsTest, FindControlTakesTheFirstDepthFirstAndPagesComeFromTheCache)
{
    // Two buttons share the name x. The one at left 7 sits inside the canvas, the one at 150
    // directly in the window after it. Depth first meets 7; a search level by level would meet
    // 150.
    ASSERT_TRUE(kxtest::writeFile(app->SkinDir() + QStringLiteral("Twins.cml"),
        "<Window Name=\"Twins\" Width=\"200\" Height=\"100\">"
        "<Canvas Name=\"outer\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"100\">"
        "<Button Name=\"x\" Left=\"7\" Top=\"0\" Width=\"10\" Height=\"10\"/></Canvas>"
        "<Button Name=\"x\" Left=\"150\" Top=\"0\" Width=\"10\" Height=\"10\"/></Window>"));
    ASSERT_TRUE(kxtest::writeFile(app->SkinDir() + QStringLiteral("PageA.cml"),
        "<Canvas Name=\"PageA\" Left=\"0\" Top=\"0\" Width=\"50\" Height=\"50\"/>"));
    ASSERT_TRUE(kxtest::writeFile(app->SkinDir() + QStringLiteral("PageB.cml"),
        "<Canvas Name=\"PageB\" Left=\"0\" Top=\"0\" Width=\"50\" Height=\"50\"/>"));
    // Pages whose handler keeps them alive while hidden.
    CDynamicClass::Register<CBaseHandler>(QStringLiteral("PageA"));
    CDynamicClass::Register<CBaseHandler>(QStringLiteral("PageB"));
    CUIDialog dialog(200, nullptr);
    // The file has to be named before Create, which loads the markup. The handler is attached by
    // hand afterwards, with its root control set before the first look-up.
    dialog.m_markupFile = app->SkinDir() + QStringLiteral("Twins.cml");
    ASSERT_TRUE(dialog.Create(200, nullptr));
    auto *handler = new CBaseHandler();
    handler->SetRootCtrl(&dialog);
    dialog.SetHandler(handler);
    CxSkinCtrl *found = handler->FindControl(QStringLiteral("x"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetDesignBox().left, 7);
    EXPECT_EQ(handler->FindControl(QStringLiteral("none")), nullptr);

    // The area for pages is given before the first ShowPage. An empty page name is then refused
    // with false, and GetCurrentPage is first read after a page was really shown.
    handler->SetPageRect(SkinRect { 0, 0, 50, 50 });
    EXPECT_FALSE(handler->ShowPage(QString(), false));
    EXPECT_TRUE(handler->ShowPage(QStringLiteral("PageA"), false));
    CxSkinCtrl *first = handler->GetCurrentPage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), QStringLiteral("PageA"));
    // The same name only reselects: nothing is loaded again.
    EXPECT_FALSE(handler->ShowPage(QStringLiteral("PageA"), false));
    EXPECT_EQ(handler->GetCurrentPage(), first);
    // ShowPage returns true only for a real change of page. Moving to PageB hides PageA without
    // freeing it, so the pointer taken earlier stays valid, and getting that same pointer back on
    // return proves the page came from the cache.
    EXPECT_TRUE(handler->ShowPage(QStringLiteral("PageB"), false));
    EXPECT_EQ(handler->GetCurrentPageName(), QStringLiteral("PageB"));
    EXPECT_FALSE(first->IsVisible());
    EXPECT_TRUE(handler->ShowPage(QStringLiteral("PageA"), false));
    EXPECT_EQ(handler->GetCurrentPage(), first);
    EXPECT_TRUE(first->IsVisible());
    dialog.DestroyWindow();
}

TEST_F(UpdaterWindowsTest, CommandsOfTheMainWindow)
{
    CMainDlg *main = openMain();
    ASSERT_TRUE(main);
    main->ShowWindow(SW_SHOW);
    // Minimising waits while a dialog is open over the window.
    CUIDialog child(200, main);
    // Creating the child with the main window as parent is what enters it in ChildDialogs, and
    // that list is what holds back the minimise command.
    ASSERT_TRUE(child.Create(200, main));
    ASSERT_EQ(main->ChildDialogs().size(), 1u);
    main->SendMessage(WM_COMMAND, ID_MINIMIZE_WINDOW, 0);
    EXPECT_FALSE(main->IsIconic());
    // The child goes before the close command is tried, so nothing is open over the window and the
    // command has nothing to close. The main window must stay visible.
    child.DestroyWindow();
    EXPECT_TRUE(main->ChildDialogs().empty());
    // A window manager's close only closes what is open over the window.
    main->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(main->GetSafeHwnd() && main->IsWindowVisible());
    // Two destroy commands destroy once and stop the download manager once.
    ASSERT_TRUE(CDownloaderManager::Current());
    // Posted, not sent, so both commands are in the queue before the first is handled. That is how
    // a double click on close would arrive.
    main->PostMessage(WM_COMMAND, ID_DESTROY_WINDOW, 0);
    main->PostMessage(WM_COMMAND, ID_DESTROY_WINDOW, 0);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !main->GetSafeHwnd(); }));
    // The handle is already gone after the first command. The queue is drained so that the second
    // one has had its turn too before the counts are read.
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    EXPECT_EQ(main->DestroyCount(), 1);
    EXPECT_EQ(app->Closing(), 1);
    EXPECT_EQ(CDownloaderManager::Current(), nullptr);
}

TEST_F(UpdaterWindowsTest, SelfActivationRestoresOrCloses)
{
    CMainDlg *main = openMain();
    ASSERT_TRUE(main);
    main->ShowWindow(SW_SHOW);
    // The first parameter decides what happens: 0 brings the window forward and leaves it open, 8
    // below closes it.
    main->SendMessage(app->SelfActivatedMessage(), 0, 0);
    EXPECT_TRUE(main->IsWindowVisible());
    EXPECT_EQ(main->DestroyCount(), 0);
    main->SendMessage(app->SelfActivatedMessage(), 8, 0);
    // The closing may go through the queue, so the test waits for the handle to vanish before it
    // counts.
    EXPECT_TRUE(kxtest::waitUntil([&] { return !main->GetSafeHwnd(); }));
    EXPECT_EQ(main->DestroyCount(), 1);
}

TEST_F(UpdaterWindowsTest, TheMessageBoxShowsOneStyleAndAnswersByItsButtons)
{
    CMainDlg *main = openMain();
    ASSERT_TRUE(main);
    // Each row is one run of the box: the style asked for, whether a body text is passed or null,
    // the button pressed, and the answer the caller must get.
    struct Row
    {
        const char *name;
        int style;
        bool withText;
        const char *button;
        int result;
    };
    // The answer depends on the button and not on the style: BtnClose gives IDOK, while
    // BtnWinClose gives IDCANCEL for style 1 as well as style 3.
    const Row rows[] = {
        { "style 1, close", 1, true, "BtnClose", IDOK },
        { "style 3, window close", 3, false, "BtnWinClose", IDCANCEL },
        { "style 1, window close", 1, true, "BtnWinClose", IDCANCEL },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList visible;
        bool closeIgnored = false;
        // Runs while ShowMessageBox below is blocked in its loop. It only records what it sees in
        // the locals, and the click at its end lets the call return.
        whenModal([&]() {
            CUIDialog *box = lastChild();
            ASSERT_TRUE(box);
            auto *handler = dynamic_cast<CBaseHandler *>(box->GetHandler());
            ASSERT_TRUE(handler);
            // Collects every visible group among Style1 to Style4 and skips those the markup
            // lacks. For style 3 the list must be exactly Style3, so a second group left showing
            // fails the test.
            for (int i = 1; i <= 4; ++i) {
                CxSkinCtrl *group = handler->FindControl(QStringLiteral("Style%1").arg(i));
                if (group && group->IsVisible())
                    visible << group->GetName();
            }
            EXPECT_FALSE(handler->FindControl(QStringLiteral("BtnYes"))->IsVisible());
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            // Read before the click, since the click ends the box. A system close must leave it
            // open: the caller gets its answer from a button.
            closeIgnored = box->IsWindowVisible();
            handler->OnClick(QLatin1String(row.button));
        });
        const QString text = QStringLiteral("Body");
        const int result = app->ShowMessageBox(
            10, QStringLiteral("Title"), nullptr, row.style, row.withText ? &text : nullptr, 10);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(visible, QStringList { QStringLiteral("Style%1").arg(row.style) });
        EXPECT_TRUE(closeIgnored);
        // The title travels as an entry in the language table, where the markup looks it up by
        // key, and it is still there after the box has closed.
        EXPECT_EQ(
            app->GetLanguageString(QStringLiteral("ml_Message_Text_1")), QStringLiteral("Title"));
    }
    // A link opens only a web address.
    auto shell = std::make_shared<FakeShellOpen>();
    // Replaces the shell for the rest of this test and restores the former one on leaving the
    // scope. The test keeps its own share of the fake to read the requests afterwards.
    KxPlatform::ScopedOverride<IShellOpen> scoped { KxPlatform::setShellOpen, shell };
    whenModal([&]() {
        CUIDialog *box = lastChild();
        ASSERT_TRUE(box);
        auto *handler = dynamic_cast<CBaseHandler *>(box->GetHandler());
        CxSkinCtrl *link = handler->FindControl(QStringLiteral("BtnUrl"));
        ASSERT_TRUE(link);
        // The file address goes first and the web address second, with the box still open for both
        // clicks. Exactly one request, for the web address, shows that the first was dropped.
        link->SetTag(QStringLiteral("file:///etc/passwd"));
        handler->OnClick(QStringLiteral("BtnUrl"));
        link->SetTag(QStringLiteral("https://velka.example/notes"));
        handler->OnClick(QStringLiteral("BtnUrl"));
        handler->OnClick(QStringLiteral("BtnClose"));
    });
    const QString text = QStringLiteral("See the notes");
    EXPECT_EQ(app->ShowMessageBox(-1, QStringLiteral("T"), nullptr, 2, &text, -1), IDOK);
    // An ASSERT, because front() on the next line needs a non-empty list.
    ASSERT_EQ(shell->requests().size(), 1);
    EXPECT_EQ(shell->requests().front().url, QUrl(QStringLiteral("https://velka.example/notes")));
}

TEST_F(UpdaterWindowsTest, TheErrorTableChoosesTheTitleTextAndStyle)
{
    CMainDlg *main = openMain();
    ASSERT_TRUE(main);
    auto *handler = main->Handler();
    ASSERT_TRUE(handler);
    struct Row
    {
        const char *name;
        int code;
        const char *titleKey;
        int style;
    };
    // Codes 0 and 5 share the title for unknown errors. Codes 1 and 2 have a title of their own
    // and use style 1, while the single-line hash error, code 6, uses style 3 like the unknown
    // ones.
    const Row rows[] = {
        { "0", 0, "ml_Error_Network_Unknown", 3 },
        { "5", 5, "ml_Error_Network_Unknown", 3 },
        { "disconnected", 1, "ml_Error_Network_Disconnect_Title", 1 },
        { "busy", 2, "ml_Error_Network_Busy_Title", 1 },
        { "hash", 6, "ml_Error_File_Hash", 3 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString title;
        QString style;
        QPoint at;
        whenModal([&]() {
            CUIDialog *box = lastChild();
            ASSERT_TRUE(box);
            // ShowError hands its choice to the box through the language table, so title and style
            // can be read back from there while the box is open.
            title = app->GetLanguageString(QStringLiteral("ml_Message_Text_1"));
            style = app->GetLanguageString(QStringLiteral("ml_Message_Style"));
            QRect placed;
            QRect owner;
            box->GetWindowRect(&placed);
            main->GetWindowRect(&owner);
            // Measured from the main window's corner, so the result does not depend on where the
            // window lies on the screen.
            at = placed.topLeft() - owner.topLeft();
            box->GetHandler()->OnClick(QStringLiteral("BtnClose"));
        });
        EXPECT_EQ(handler->ShowError(row.code), IDOK);
        EXPECT_EQ(title, app->GetLanguageString(QLatin1String(row.titleKey)));
        EXPECT_EQ(style, QString::number(row.style));
        EXPECT_EQ(at, QPoint(360, 185));
    }
    // A title without text in the profiles shows nothing.
    app->SetLanguageString(QStringLiteral("ml_Error_Network_Unknown"), QString());
    // The answer is 0 and not IDOK, since no box was opened. Nothing is queued to answer one here,
    // so a box that did appear would keep the call from returning.
    EXPECT_EQ(handler->ShowError(0), 0);
    EXPECT_TRUE(main->ChildDialogs().empty());
}

TEST_F(UpdaterWindowsTest, ClosingTheWaitingDialogCancelsItsRoutineWithoutABox)
{
    CMainDlg *main = openMain();
    ASSERT_TRUE(main);
    CAppVersion *engine = app->Engine();
    ASSERT_TRUE(engine);
    // Atomic because the routine sets these flags on its own thread while the UI thread reads
    // them.
    std::atomic<bool> sawCancel { false };
    std::atomic<bool> returned { false };
    std::atomic<bool> started { false };
    whenModal([&]() {
        // The user closes the updater while the routine runs.
        EXPECT_TRUE(kxtest::waitUntil([&] { return started && !main->ChildDialogs().empty(); }));
        // Sent only once the routine has started and the dialog is listed as a child. Earlier, the
        // command could arrive with nothing to cancel.
        main->SendMessage(WM_COMMAND, ID_CLOSE_UPDATER, 0);
    });
    const int result = engine->RunWithWaitingDialog(
        QStringLiteral("Working"),
        [&]() {
            started = true;
            // The closing dialog signals its cancel on the job the routine runs for.
            auto *dialog = dynamic_cast<CWaitingDialog *>(engine->ProgressDialog());
            if (dialog) {
                // The routine sleeps on the job's own condition until the dialog is cancelling,
                // and has no other way to end. If closing the updater did not signal the job, this
                // test would hang, not pass.
                std::unique_lock<std::mutex> hold(dialog->m_job.Lock);
                dialog->m_job.Changed.wait(hold, [&] { return dialog->IsCancelling(); });
            }
            // Reached only after the wait above, so with a dialog present it means that the cancel
            // was seen.
            sawCancel = dialog != nullptr;
            returned = true;
            return false;
        },
        true);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(sawCancel);
    // RunWithWaitingDialog must not return before its routine has. The routine uses this
    // function's locals by reference, and they would be gone if it ran on.
    EXPECT_TRUE(returned);
    EXPECT_EQ(engine->ProgressDialog(), nullptr);
    EXPECT_TRUE(boxes->shown().isEmpty());
    // No error box follows.
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    EXPECT_TRUE(main->ChildDialogs().empty());
}

TEST_F(UpdaterWindowsTest, AWaitingDialogShowsProgressAndEndsWithItsRoutine)
{
    CMainDlg *main = openMain();
    ASSERT_TRUE(main);
    CAppVersion *engine = app->Engine();
    // Keeps the routine, and with it the dialog, alive until the callback has read the bar and the
    // label.
    Gate go;
    int shownPercent = -1;
    QString label;
    whenModal([&]() {
        // Declared before the first assertion, so the routine is released even when that assertion
        // returns early. Otherwise the call below would wait for ever.
        const OpenOnExit opens { go };
        auto *dialog = dynamic_cast<CWaitingDialog *>(main->ChildDialogs().back());
        ASSERT_TRUE(dialog && dialog->ProgressBar());
        // SendMessage returns after the dialog has handled the progress, so the bar and the label
        // can be read on the next lines without waiting.
        dialog->SendMessage(WM_DOWNLOAD_PROGRESS, 100, 0);
        shownPercent = int(dialog->ProgressBar()->GetPos());
        label = dialog->PercentLabel()->GetText();
    });
    const int result = engine->RunWithWaitingDialog(
        QStringLiteral("Downloading"),
        [&]() {
            go.wait();
            return true;
        },
        true);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shownPercent, 100);
    EXPECT_EQ(label, QStringLiteral("100%"));
    // A routine that fails ends with IDCANCEL.
    EXPECT_EQ(engine->RunWithWaitingDialog(
                  QStringLiteral("x"), [] { return false; }, false),
        IDCANCEL);
}

TEST_F(UpdaterWindowsTest, TheEditMenuOffersWhatTheBoxCanDo)
{
    ASSERT_TRUE(kxtest::writeFile(app->SkinDir() + QStringLiteral("Edit.cml"),
        "<Window Name=\"Edit\" Width=\"300\" Height=\"100\">"
        "<TextBox Name=\"ro\" Left=\"10\" Top=\"10\" Width=\"200\" Height=\"24\" "
        "IsReadOnly=\"True\"/>"
        "<TextBox Name=\"rw\" Left=\"10\" Top=\"50\" Width=\"200\" Height=\"24\"/></Window>"));
    CUIDialog dialog(200, nullptr);
    dialog.m_markupFile = app->SkinDir() + QStringLiteral("Edit.cml");
    ASSERT_TRUE(dialog.Create(200, nullptr));
    dialog.ShowWindow(SW_SHOW);
    auto *handler = new CBaseHandler();
    handler->SetRootCtrl(&dialog);
    dialog.SetHandler(handler);
    // Names of the current menu's entries in order, separators included. Without a menu the list
    // is empty.
    const auto items = [&]() {
        QStringList names;
        CxSkinMenu *menu = handler->GetContextMenu();
        for (int i = 0; menu && i < menu->GetItemCount(); ++i)
            names << menu->ItemAt(i)->GetName();
        return names;
    };
    // The clipboard is emptied so that there is nothing to paste. A read-only box without text on
    // the clipboard then gets just delete, a separator and select all.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(handler->OnContextMenu(QStringLiteral("ro")), 0);
    EXPECT_EQ(items(),
        (QStringList { QStringLiteral("TextBox_Delete"), QStringLiteral("Separator"),
            QStringLiteral("TextBox_SelectAll") }));
    EXPECT_EQ(handler->GetContextMenuTarget(), QStringLiteral("ro"));
    // Another menu's report runs nothing; hiding without a choice ends the request.
    auto *rw = dynamic_cast<CxSkinTextBox *>(handler->FindControl(QStringLiteral("rw")));
    ASSERT_TRUE(rw);
    rw->SetText(QStringLiteral("hello"), false);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    // With everything selected in a writable box and text on the clipboard, the menu grows from
    // three entries to six.
    rw->DoCommand(QStringLiteral("TextBox_SelectAll"));
    EXPECT_EQ(handler->OnContextMenu(QStringLiteral("rw")), 0);
    EXPECT_EQ(items().size(), 6);
    // The first argument says which box the menu was opened for. It does not match the pending
    // target rw, so the delete is ignored and the request stays open for the real answer below.
    handler->OnMenuItem(QStringLiteral("other"), 1, QStringLiteral("TextBox_Delete"));
    EXPECT_EQ(rw->GetContent(), QStringLiteral("hello"));
    EXPECT_EQ(handler->GetContextMenuTarget(), QStringLiteral("rw"));
    // The chosen command runs on the box.
    handler->OnMenuItem(QStringLiteral("rw"), 7, QStringLiteral("TextBox_Cut"));
    EXPECT_EQ(rw->GetContent(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_TRUE(handler->GetContextMenuTarget().isEmpty());
    // Without a choice the box loses the focus and the request ends.
    rw->SetFocus();
    EXPECT_EQ(handler->OnContextMenu(QStringLiteral("rw")), 0);
    CxSkinMenu *menu = handler->GetContextMenu();
    ASSERT_TRUE(menu && menu->IsWindowVisible());
    // Hidden without an OnMenuItem call, which is the case of a user clicking elsewhere. The
    // handler must clear its target by itself.
    menu->Hide();
    EXPECT_FALSE(rw->IsFocused());
    EXPECT_TRUE(handler->GetContextMenuTarget().isEmpty());
    // A name no control bears opens no menu.
    EXPECT_EQ(handler->OnContextMenu(QStringLiteral("nobody")), 0);
    // OnContextMenu returns 0 whether or not a menu opens, so the null menu is the only sign here.
    // It also shows that the menu of the request before is no longer current.
    EXPECT_EQ(handler->GetContextMenu(), nullptr);
    dialog.DestroyWindow();
}

TEST_F(UpdaterWindowsTest, EveryTextTheMarkupAndTheCodeNameIsInEveryProfile)
{
    // The message box's parameters are set while it runs, not read from profiles.
    const QSet<QString> parameters { QStringLiteral("ml_Message_Text_1"),
        QStringLiteral("ml_Message_Text_2"), QStringLiteral("ml_Message_Type"),
        QStringLiteral("ml_Message_Style"), QStringLiteral("ml_Message_Btn_1"),
        QStringLiteral("ml_Message_Btn_2") };
    // Keys that the code asks for itself. The scan below reads only markup, so a new key used from
    // code has to be added here by hand to be checked.
    QSet<QString> keys { QStringLiteral("ml_Main_Title"), QStringLiteral("ml_About_GetWebVersion"),
        QStringLiteral("ml_About_DownloadVersion"), QStringLiteral("ml_Main_Version_New"),
        QStringLiteral("ml_Main_Version_New_Prompt"), QStringLiteral("ml_Main_Version_Install"),
        QStringLiteral("ml_Main_Version_File_Error"), QStringLiteral("ml_DialogMsgBox_Warning"),
        QStringLiteral("ml_check_update_warning"),
        QStringLiteral("ml_Error_Network_Disconnect_Title"),
        QStringLiteral("ml_Error_Network_Disconnect_Text"),
        QStringLiteral("ml_Error_Network_Busy_Title"), QStringLiteral("ml_Error_Network_Busy_Text"),
        QStringLiteral("ml_Error_File_Hash"), QStringLiteral("ml_Error_Network_Unknown") };
    // Matches a key only when it is the whole quoted value: Text="ml_Main_Title" yields
    // ml_Main_Title, but a key inside a longer text is not found.
    const QRegularExpression named(QStringLiteral("\"(ml_[A-Za-z0-9_]+)\""));
    QDirIterator markup(
        app->SkinDir(), { QStringLiteral("*.cml") }, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (markup.hasNext()) {
        QFile file(markup.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++files;
        auto it = named.globalMatch(QString::fromUtf8(file.readAll()));
        while (it.hasNext()) {
            const QString key = it.next().captured(1);
            if (!parameters.contains(key))
                keys.insert(key);
        }
    }
    // These floors keep the test from passing on an empty scan. The set starts with 15 keys from
    // the code, so at least 10 more must come from the markup.
    EXPECT_GE(files, 7);
    EXPECT_GE(keys.size(), 25);
    for (const char *code : { "en-US", "zh-CN", "zh-TW", "ja" }) {
        SCOPED_TRACE(code);
        // Each load has to replace the texts of the profile before it. An empty string counts as
        // missing, and the failure message names the key.
        ASSERT_TRUE(app->LoadLanguage(QLatin1String(code)));
        for (const QString &key : keys)
            EXPECT_FALSE(app->GetLanguageString(key).isEmpty()) << qPrintable(key);
    }
}

} // namespace

namespace {

// The back buffer of a skinned window, written under the build folder and read back.
QImage grabBuffer(CxSkinDialog *dialog, const QString &name)
{
    // Each step that fails gives a null image: no dialog, no buffer yet, or a picture that cannot
    // be saved. Callers check isNull() before they trust a pixel.
    CDrawImage *buffer = dialog ? dialog->GetBufferBitmap() : nullptr;
    if (!buffer)
        return QImage();
    const QString path = kxtest::grabFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!buffer->Pixels().save(path, "PNG"))
        return QImage();
    // Read back from the file, so the checks see the same picture that stays in the folder for a
    // person to look at. The fixed format gives every pixel its alpha in the same place.
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

using kxtest::textRows;

bool near(QRgb pixel, QRgb colour, int tolerance = 12)
{
    // Each channel is compared by itself. With tolerance 12 the red of kBlue, 60, accepts 48 to
    // 72. Alpha is not compared with the colour's: the pixel must simply be nearly opaque.
    return qAbs(qRed(pixel) - qRed(colour)) <= tolerance
        && qAbs(qGreen(pixel) - qGreen(colour)) <= tolerance
        && qAbs(qBlue(pixel) - qBlue(colour)) <= tolerance && qAlpha(pixel) > 240;
}

const QRgb kBlue = 0xFF3C6FB4;
const QRgb kWhite = 0xFFFFFFFF;

} // namespace

TEST_F(UpdaterWindowsTest, TheWindowsAsTheUserSeesThem)
{
    // Up to date: the client's version and the prompt, no buttons.
    CMainDlg *main = openMain();
    ASSERT_TRUE(main);
    // Starts the check directly, in place of the 300 ms timer, which never fires here because the
    // manual clock is not advanced.
    main->Handler()->StartCheck(true);
    QImage picture = grabBuffer(main, QStringLiteral("uptodate"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(near(picture.pixel(240, 6), kBlue));
    EXPECT_TRUE(near(picture.pixel(300, 247), kWhite)) << "no install button";
    EXPECT_GE(textRows(picture, QRect(96, 58, 360, 24)).rows, 8);
    // One band of text here and two in the same rectangle further down, once a release note of two
    // lines is shown.
    EXPECT_EQ(textRows(picture, QRect(96, 90, 360, 60)).bands, 1);
    EXPECT_GE(textRows(picture, QRect(44, 236, 180, 22)).rows, 6) << "the check box's text";

    // A newer version whose installer is there: the prompt with a two-line note.
    CAppVersion *engine = app->Engine();
    // In a raw string the two backslashes reach the JSON parser as written, so the decoded note
    // holds a backslash and an n, not a line feed. The two bands expected below require that pair
    // to be shown as a line break.
    ASSERT_TRUE(engine->ParseReply(R"({"code":0,"isLatest":false,"data":{"latestVersion":)"
                                   R"({"version":"1.0.3","releaseNote":"Faster start-up.\\nFixes )"
                                   R"(the tray menu.","forceUpdate":false}}})"));
    ASSERT_TRUE(QDir().mkpath(engine->DownloadDir()));
    // The installer's path is asked for after the reply was parsed. A small stand-alone script is
    // enough, since the test looks only at the prompt and never presses install.
    ASSERT_TRUE(kxtest::writeFile(engine->InstallerPath(), "#!/bin/sh\n"));
    main->Handler()->StartCheck(true);
    picture = grabBuffer(main, QStringLiteral("prompt-en-US"));
    EXPECT_TRUE(near(picture.pixel(266, 236), kBlue)) << "the install button";
    EXPECT_TRUE(near(picture.pixel(370, 236), 0xFFF2F4F7)) << "the later button";
    EXPECT_EQ(textRows(picture, QRect(96, 90, 360, 60)).bands, 2);
    EXPECT_FALSE(app->Settings()->ForceUpdate());

    // The same prompt in Japanese.
    main->DestroyWindow();
    ASSERT_TRUE(app->LoadLanguage(QStringLiteral("ja")));
    // The old pointer is dead after this call, so main is assigned again. The language was loaded
    // before, so the new window is built with Japanese texts.
    main = openMain();
    ASSERT_TRUE(main);
    main->Handler()->StartCheck(true);
    picture = grabBuffer(main, QStringLiteral("prompt-ja"));
    EXPECT_TRUE(near(picture.pixel(266, 236), kBlue));
    EXPECT_GE(textRows(picture, QRect(16, 9, 200, 20), 256).rows, 1);
    EXPECT_EQ(textRows(picture, QRect(96, 90, 360, 60)).bands, 2);
    int white = 0;
    // Counts white pixels along one row of the blue button, x 262 to 357. The tolerance of 40 lets
    // softened glyph edges count, from 215 upwards in each channel.
    for (int x = 262; x < 358; ++x)
        white += near(picture.pixel(x, 247), kWhite, 40) ? 1 : 0;
    EXPECT_GE(white, 4) << "the button's Japanese caption";

    // The waiting dialog at 40 percent.
    Gate go;
    QImage waiting;
    whenModal([&]() {
        const OpenOnExit opens { go };
        auto *dialog = dynamic_cast<CWaitingDialog *>(main->ChildDialogs().back());
        ASSERT_TRUE(dialog);
        dialog->SendMessage(WM_DOWNLOAD_PROGRESS, 40, 0);
        // Taken inside the callback, because the dialog is gone once the gate opens and the
        // routine returns.
        waiting = grabBuffer(dialog, QStringLiteral("waiting"));
    });
    engine->RunWithWaitingDialog(
        app->GetLanguageString(QStringLiteral("ml_About_DownloadVersion")),
        [&]() {
            go.wait();
            return true;
        },
        true);
    ASSERT_FALSE(waiting.isNull());
    // The bar is 300 wide from x 80 at y 74: filled to 40 percent.
    EXPECT_TRUE(near(waiting.pixel(80 + 60, 81), 0xFFF0C419));
    // 40 percent of 300 is 120, so the fill ends at x 200. The first sample, at 140, lies inside
    // it, and this one, at 330, lies in the empty part.
    EXPECT_TRUE(near(waiting.pixel(80 + 250, 81), 0xFF1B2F4D));
    EXPECT_GE(textRows(waiting, QRect(100, 20, 300, 40), 256).rows, 6);

    // The error box over the main window.
    QImage box;
    whenModal([&]() {
        CUIDialog *shown = lastChild();
        ASSERT_TRUE(shown);
        box = grabBuffer(shown, QStringLiteral("error-box"));
        shown->GetHandler()->OnClick(QStringLiteral("BtnClose"));
    });
    // Loaded before ShowError, which looks its texts up at the moment of the call. The main window
    // behind was still built in Japanese.
    ASSERT_TRUE(app->LoadLanguage(QStringLiteral("en-US")));
    EXPECT_EQ(main->Handler()->ShowError(1), IDOK);
    ASSERT_FALSE(box.isNull());
    EXPECT_GE(textRows(box, QRect(76, 40, 264, 22)).rows, 6) << "the title";
    EXPECT_GE(textRows(box, QRect(76, 68, 264, 50)).rows, 6) << "the text";
    EXPECT_TRUE(near(box.pixel(248, 140), kBlue)) << "the close button";
    // Where a yes button would be, the plain background must show.
    EXPECT_TRUE(near(box.pixel(144, 150), kWhite)) << "no yes button";
}

namespace {

// A control that counts its paintings.
class CountingCtrl : public CxSkinCtrl
{
public:
    int draws = 0;
    // Overrides the painting and draws nothing, so the count is the only trace of a redraw.
    void Draw(CDrawDC *, const SkinRect *) override { ++draws; }
};

} // namespace

TEST_F(UpdaterWindowsTest, ARedrawRequestReachesOnlyAControlStillInTheDialog)
{
    ASSERT_TRUE(kxtest::writeFile(app->SkinDir() + QStringLiteral("Plain.cml"),
        "<Window Name=\"Plain\" Width=\"200\" Height=\"100\"/>"));
    // Registered under the window's name before Create, so the dialog makes its handler itself.
    // The look-up tests above attach theirs by hand instead.
    CDynamicClass::Register<CBaseHandler>(QStringLiteral("Plain"));
    CUIDialog dialog(200, nullptr);
    dialog.m_markupFile = app->SkinDir() + QStringLiteral("Plain.cml");
    ASSERT_TRUE(dialog.Create(200, nullptr));
    auto *handler = dynamic_cast<CBaseHandler *>(dialog.GetHandler());
    ASSERT_TRUE(handler);
    auto *ctrl = new CountingCtrl();
    ctrl->SetName(QStringLiteral("c"));
    // Creating it with the dialog as parent puts it in the tree, where FocusControl can find it by
    // name.
    ctrl->Create(SkinRect { 10, 10, 50, 30 }, &dialog, 1);
    dialog.ShowWindow(SW_SHOW);
    // The caret's tick asks for it by name, through the dialog's queue.
    const int before = ctrl->draws;
    // Returns 1 when the name is found and 0 when not. The repaint comes later through the queue,
    // hence the wait on the counter.
    EXPECT_EQ(handler->FocusControl(QStringLiteral("c")), 1);
    EXPECT_TRUE(kxtest::waitUntil([&] { return ctrl->draws > before; }));
    EXPECT_EQ(handler->FocusControl(QStringLiteral("none")), 0);
    // Once out of the tree, a request for it changes nothing.
    dialog.RemoveChild(ctrl);
    const int after = ctrl->draws;
    // The message carries a bare address. Casting to CLayerWnd first makes it the address of that
    // base part, which can differ from the address of the whole object.
    dialog.SendMessage(WM_REDRAW_CONTROL, WPARAM(static_cast<CLayerWnd *>(ctrl)), 0);
    EXPECT_EQ(ctrl->draws, after);
    // Removing the control from the tree did not free it, so its counter could still be read
    // above, and the test has to delete it.
    delete ctrl;
    dialog.DestroyWindow();
}
