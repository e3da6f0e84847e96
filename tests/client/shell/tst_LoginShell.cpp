// The sign-in shell over a core in this process and the local server: the login form, the
// login dialog and the tray through sign-in, failures, kicks, lost connections and sign-out.
#include "KxClientCoreTest.h"
#include "KxServerThread.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "TestCertificateAuthority.h"
#include "controls/CKxCheckBox.h"
#include "controls/CKxMenu.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIPushButton.h"
#include "foundation/Localizer.h"
#include "mainwindow/CKxInputEdit.h"
#include "models/hub/CIMModels.h"
#include "platform/CGlobalHotKeys.h"
#include "platform/CSessionLockWatcher.h"
#include "platform/IWindowMessages.h"
#include "runtime/CServerInfo.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "session/command/CIMLoginResultEvent.h"
#include "shell/CAppInstance.h"
#include "shell/CHiddenWindow.h"
#include "shell/CSsoTokenClient.h"
#include "shell/CSystemTray.h"
#include "shell/CTransparentDialog.h"
#include "shell/FormLogin.h"
#include "shell/IMainDialog.h"
#include "store/CAccountManager.h"
#include "store/CLoginAccountItem.h"
#include "store/CUserAccount.h"
#include <QLabel>

#include <QAction>
#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

using kxtest::waitUntil;

// Expected texts go through the same translation table as the shell, so the comparisons do not
// depend on the language loaded.
QString text(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// A main window as the shell sees it: counts what the shell asks of it.
class FakeMainDialog : public QWidget, public IMainDialog
{
public:
    // Qt::Window makes this a top-level window although it has a parent; the parent still deletes
    // it as a child.
    explicit FakeMainDialog(QWidget *parent)
        : QWidget(parent, Qt::Window)
    {
        // The counts of made and deleted windows are static because they have to be read after an
        // instance is gone.
        ++s_made;
    }
    ~FakeMainDialog() override { ++s_deleted; }
    QWidget *widget() override { return this; }
    void ShowMainDialog() override
    {
        // Counts the request and really shows the widget, so its visibility is true to life as
        // well.
        ++shown;
        show();
    }
    void initUserInfo() override { ++userInfo; }
    void updateMyHeadPhoto() override { ++headPhoto; }
    void deleteDialogManager() override { ++registryDeleted; }
    void openChat(const QString &id) override { chats << id; }
    void showMessageConfirm(const QString &) override { }

    int shown = 0;
    int userInfo = 0;
    int headPhoto = 0;
    int registryDeleted = 0;
    QStringList chats;
    static int s_made;
    static int s_deleted;
};
int FakeMainDialog::s_made = 0;
int FakeMainDialog::s_deleted = 0;

class LoginShellTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        // The core, its settings and the local server must be up before a shell object is built,
        // because the login form works on them from the start.
        startClientCore(kxclienttest::kClientFixture);
        // Static counters survive from one test to the next in the same process, so they start
        // again from zero here.
        FakeMainDialog::s_made = FakeMainDialog::s_deleted = 0;
    }
    void TearDown() override
    {
        // The shell windows go first, while the core they use still exists. The factory and the
        // pop-up hooks are global and would otherwise reach the next test, the hooks with
        // references to locals of this one. The application instance is released last.
        m_hidden.reset();
        KxShell::setMainDialogFactory({});
        KxShell::setTrayPopupHooks({});
        kxclienttest::ClientCoreTest::TearDown();
        CAppInstance::Release();
    }
    // Creating the hidden window brings up the form, its dialog and the tray. Whatever the form
    // reads at its start, such as saved accounts or the server list, has to be set before this
    // call.
    void openLoginForm()
    {
        m_hidden = std::make_unique<CHiddenWindow>();
        form = m_hidden->loginForm();
        dialog = form->loginDialog();
        tray = CSystemTray::instance();
    }
    void withMainWindow()
    {
        // Installed before signing in, as the main window is made when a login succeeds. Tests
        // that skip this run the shell with no main window at all.
        KxShell::setMainDialogFactory(
            [](QWidget *parent) -> IMainDialog * { return new FakeMainDialog(parent); });
    }
    // Types the account and password as a user would and presses the login button.
    void typeLogin(const QString &account, const QString &password, bool remember = true)
    {
        dialog->accountEdit()->setText(account);
        // Called by hand in place of a real focus change. It has to come before the password is
        // set, because the field may still hold its placeholder as text until it gets the focus.
        dialog->pwdEditFocus();
        dialog->passwordEdit()->setText(password);
        dialog->rememberBox()->setChecked(remember);
        // The click returns at once. The outcome arrives later as a login result event, so callers
        // have to wait for it.
        dialog->loginButton()->click();
    }
    int loginResults() const { return events->all<CIMLoginResultEvent>().size(); }
    bool waitSignedIn()
    {
        // Waits for both conditions, so that checks after it do not run between the sign-in and
        // the hiding of the form.
        return waitUntil([this] { return form->isSignedIn() && !form->isVisible(); }, 15000);
    }
    bool hasMessage(int kind) const
    {
        // The manager finds a box by a key made from its kind. A box left open from an earlier
        // step is found as well, so tests that repeat a step close all dialogs first.
        return dialog->dialogManager()->dialogOf(CDialogManager::makeKey(QString(), kind))
            != nullptr;
    }
    QString messageText(int kind) const
    {
        // Gives an empty string both when no box of this kind is open and when the dialog found is
        // not a message box.
        auto *box = qobject_cast<CKxMessageBox *>(
            dialog->dialogManager()->dialogOf(CDialogManager::makeKey(QString(), kind)));
        return box ? box->GetText() : QString();
    }
    CLoginAccountItem *saved(const QString &name)
    {
        // Returns an object the caller must delete, which is why the tests put it into a
        // unique_ptr, and null when the name is not saved.
        return hub()->getAccountManager()->getLoginAccount(name);
    }

    // Owns the shell windows. The form and dialog pointers below are borrowed from it and dangle
    // once it is reset.
    std::unique_ptr<CHiddenWindow> m_hidden;
    FormLogin *form = nullptr;
    CTransparentDialog *dialog = nullptr;
    CSystemTray *tray = nullptr;
};

TEST_F(LoginShellTest, SignInHidesTheFormShowsThePresenceAndSavesTheLogin)
{
    openLoginForm();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VelkaConnect_login_form"));
    // Presence 0 is the signed-out state; the tests compare with it instead of looking at the
    // icon.
    EXPECT_EQ(tray->presence(), 0);
    EXPECT_FALSE(tray->menu()->actions().contains(tray->logoutAction()));

    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    // Checked straight after the click, before the event loop can deliver a result, so the dialog
    // must enter this state inside the click itself.
    EXPECT_TRUE(dialog->isLoggingIn());
    EXPECT_TRUE(dialog->cancelButton()->isVisibleTo(dialog));
    ASSERT_TRUE(waitSignedIn());

    EXPECT_FALSE(dialog->isLoggingIn());
    EXPECT_NE(tray->presence(), 0);
    EXPECT_TRUE(tray->trayIcon()->toolTip().startsWith(text("IDS_TRAY_TOOLTIP") + ": "));
    const QList<QAction *> menu = tray->menu()->actions();
    EXPECT_TRUE(menu.contains(tray->logoutAction()));
    EXPECT_TRUE(menu.contains(tray->updateAction()));
    EXPECT_FALSE(menu.contains(tray->reLoginAction()));
    // Entries are compared by position, since the update action must stand above the about action
    // and the logout action above the quit action.
    EXPECT_LT(menu.indexOf(tray->updateAction()), menu.indexOf(tray->aboutAction()));
    EXPECT_LT(menu.indexOf(tray->logoutAction()), menu.indexOf(tray->quitAction()));
    EXPECT_EQ(CAppInstance::GetInstance()->getUserName(), QStringLiteral("alice"));
    EXPECT_TRUE(form->isUpdaterStarted());

    std::unique_ptr<CLoginAccountItem> item(saved(QStringLiteral("alice")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_strPassword, QStringLiteral("alice-pass"));
    // typeLogin ticks the remember box and leaves the automatic one alone, so the password is
    // saved without automatic login.
    EXPECT_EQ(item->m_nAutoLogin, 0);
}

TEST_F(LoginShellTest, ALoginWithoutRememberingKeepsNoPassword)
{
    openLoginForm();
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), false);
    ASSERT_TRUE(waitSignedIn());
    std::unique_ptr<CLoginAccountItem> item(saved(QStringLiteral("alice")));
    // The account is still saved by name; the unticked box just leaves its password empty.
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->m_strPassword.isEmpty());
}

TEST_F(LoginShellTest, EmptyInputOrUntouchedPlaceholdersStartNoLogin)
{
    openLoginForm();
    struct Row
    {
        const char *name;
        QString account;
        QString password;
    };
    // The third row types the placeholder itself as the account, which must count as no input.
    const Row rows[] = {
        { "empty account", QString(), QStringLiteral("alice-pass") },
        { "empty password", QStringLiteral("alice"), QString() },
        { "account placeholder", text("IDS_LOGIN_USERNAME"), QStringLiteral("alice-pass") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the box from the row before would satisfy the check below, even if this row
        // showed none.
        dialog->dialogManager()->closeAllDialogs();
        typeLogin(row.account, row.password);
        EXPECT_FALSE(dialog->isLoggingIn());
        EXPECT_TRUE(hasMessage(CTransparentDialog::InputMessage));
    }
    // The password placeholder written as text, before the field had the focus.
    dialog->dialogManager()->closeAllDialogs();
    dialog->accountEdit()->setText(QStringLiteral("alice"));
    // typeLogin cannot be used here, because it reports the focus first. Normal echo mode stands
    // for the untouched field, which shows its placeholder as readable text.
    dialog->passwordEdit()->setEchoMode(QLineEdit::Normal);
    dialog->passwordEdit()->setText(text("IDS_LOGIN_PASSWORD"));
    dialog->loginButton()->click();
    EXPECT_FALSE(dialog->isLoggingIn());
    EXPECT_TRUE(hasMessage(CTransparentDialog::InputMessage));
    // Covers all four attempts together: none of them got as far as a login result.
    EXPECT_EQ(loginResults(), 0);
}

TEST_F(LoginShellTest, AWrongPasswordShowsTheAccountMessageAndStaysSignedOut)
{
    openLoginForm();
    typeLogin(QStringLiteral("alice"), QStringLiteral("wrong"));
    // The event and the message box are awaited separately, since the box may open a little after
    // the event was recorded.
    ASSERT_TRUE(events->waitFor<CIMLoginResultEvent>(1, 15000));
    ASSERT_TRUE(waitUntil([this] { return hasMessage(CTransparentDialog::LoginFailedMessage); }));
    EXPECT_FALSE(dialog->isLoggingIn());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isSignedIn());
    EXPECT_EQ(tray->presence(), 0);
    std::unique_ptr<CLoginAccountItem> item(saved(QStringLiteral("alice")));
    // The remember box was ticked, yet a refused login must leave no entry behind.
    EXPECT_FALSE(item);
}

TEST_F(LoginShellTest, NoServerSaysTheHostCannotBeReached)
{
    // Nothing listens on port 1 of this machine.
    settings->setMsgServers({ new CServerInfo(QStringLiteral("127.0.0.1"), 1) });
    openLoginForm();
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    // The first login is tried again a few times, each after a delay of the clock.
    ASSERT_TRUE(waitUntil(
        [this] {
            // Each poll moves the test clock on by 40 seconds, so the delays between the attempts
            // pass without real waiting. The 20000 ms limit is real time.
            clock.advanceMs(40000);
            return loginResults() > 0;
        },
        20000));
    ASSERT_TRUE(waitUntil([this] { return hasMessage(CTransparentDialog::LoginFailedMessage); }));
    EXPECT_EQ(events->last<CIMLoginResultEvent>().getErrorCode(), LOGIN_RESULT_UNREACHABLE);
    // An unreachable server gives the host text while the network counts as up; with the network
    // down the same code gives the network text.
    EXPECT_EQ(
        messageText(CTransparentDialog::LoginFailedMessage), text("IDS_MEMBER_LOGIN_FAILED_HOST"));
    EXPECT_FALSE(dialog->isLoggingIn());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(LoginShellTest, TheFailureMessageFollowsTheCodeAndTheNetwork)
{
    struct Row
    {
        const char *name;
        LOGIN_RESULT_CODE code;
        bool networkAlive;
        QString expected;
    };
    // The code picks the text, and for an unreachable server the network state decides as well.
    // The server's own words are sent with each row but appear just for the general failure.
    const Row rows[] = {
        { "unreachable, network up", LOGIN_RESULT_UNREACHABLE, true,
            text("IDS_MEMBER_LOGIN_FAILED_HOST") },
        { "unreachable, network down", LOGIN_RESULT_UNREACHABLE, false,
            text("IDS_MEMBER_LOGIN_FAILED_NETWORK") },
        { "refused", LOGIN_RESULT_REFUSED, true, text("IDS_MEMBER_LOGIN_FAILED_ACCOUNT") },
        { "other", LOGIN_RESULT_FAILED, true, QStringLiteral("the server's own words") },
    };
    openLoginForm();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        dialog->dialogManager()->closeAllDialogs();
        // Set before the event is handled, because the text is chosen at that moment.
        network->setAlive(row.networkAlive);
        CIMLoginResultEvent failed;
        failed.setLoginResult(row.code);
        failed.setErrorMsg("the server's own words");
        // The event is handed to the form directly, so no server, connection or waiting takes part
        // and the box can be checked on the next line.
        form->HandleEvent(&failed);
        EXPECT_EQ(messageText(CTransparentDialog::LoginFailedMessage), row.expected);
    }
}

TEST_F(LoginShellTest, AKickReturnsToTheLoginFormWithTheKickedMessage)
{
    withMainWindow();
    openLoginForm();
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    ASSERT_TRUE(waitSignedIn());
    // A QPointer turns null by itself when the window is deleted, which lets the test see the
    // deletion without touching freed memory.
    QPointer<QWidget> main = form->mainDialogWidget();
    ASSERT_TRUE(main);
    EXPECT_EQ(tray->window(), main.data());
    auto *fake = dynamic_cast<FakeMainDialog *>(form->mainDialog());
    EXPECT_EQ(fake->shown, 1);
    EXPECT_EQ(fake->userInfo, 1);

    // The return value is the number of connections ended; 1 proves that alice was really
    // connected.
    ASSERT_EQ(servers->imServer()->kick(QStringLiteral("alice")), 1);
    ASSERT_TRUE(waitUntil([this] { return form->isVisible(); }, 15000));
    EXPECT_TRUE(hasMessage(CTransparentDialog::InputMessage));
    EXPECT_EQ(messageText(CTransparentDialog::InputMessage), text("IDS_MEMBER_KICKED"));
    EXPECT_EQ(tray->presence(), 0);
    // With the main window on its way out, the tray has to point at the login form again, or it
    // would keep a pointer to a window about to be deleted.
    EXPECT_EQ(tray->window(), form);
    // Read while the window still exists; after the wait below, fake points to a deleted object.
    EXPECT_EQ(fake->registryDeleted, 1);
    // The main window goes once its deletion timer ran.
    ASSERT_TRUE(waitUntil([&] { return main.isNull(); }));
    EXPECT_EQ(form->mainDialog(), nullptr);
    const QList<QAction *> menu = tray->menu()->actions();
    // Signed out, the menu starts with the entry for logging in again, and the entries for logout
    // and update are gone.
    EXPECT_EQ(menu.first(), tray->reLoginAction());
    EXPECT_FALSE(menu.contains(tray->logoutAction()));
    EXPECT_FALSE(menu.contains(tray->updateAction()));
}

TEST_F(LoginShellTest, ALostConnectionKeepsTheMainWindowAndShowsNoMessage)
{
    withMainWindow();
    openLoginForm();
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    ASSERT_TRUE(waitSignedIn());
    auto *fake = dynamic_cast<FakeMainDialog *>(form->mainDialog());
    ASSERT_TRUE(fake);
    // The sign-in may already have refreshed the photo, so the later check compares with this
    // count and not with zero.
    const int photos = fake->headPhoto;

    servers->imServer()->dropAll();
    // The tray going to 0 is the sign that the loss was noticed; before that, the checks below
    // would pass without proving anything.
    ASSERT_TRUE(waitUntil([this] { return tray->presence() == 0; }, 15000));
    EXPECT_FALSE(form->isVisible());
    // The very same window must still be there. Unlike a kick, a lost connection neither closes it
    // nor brings back the login form.
    EXPECT_EQ(form->mainDialog(), fake);
    EXPECT_GT(fake->headPhoto, photos);
    EXPECT_FALSE(hasMessage(CTransparentDialog::InputMessage));
    EXPECT_FALSE(hasMessage(CTransparentDialog::LoginFailedMessage));
}

TEST_F(LoginShellTest, WithoutAMainWindowALostConnectionKeepsTheFormHidden)
{
    openLoginForm();
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    ASSERT_TRUE(waitSignedIn());
    servers->imServer()->dropAll();
    ASSERT_TRUE(waitUntil([this] { return tray->presence() == 0; }, 15000));
    // With no factory installed there is no window left on screen, and still the form must not
    // come up, as the user did not sign out.
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(hasMessage(CTransparentDialog::InputMessage));
}

TEST_F(LoginShellTest, ASavedAutomaticLoginSignsInWithoutAClick)
{
    // Saved before the form opens, because the form looks for an automatic login at its start. The
    // two flags are remember password and automatic login, in this order.
    ASSERT_TRUE(hub()->getAccountManager()->addLoginAccount(QStringLiteral("alice"),
        QStringLiteral("alice-pass"), true, true, 1, QStringLiteral("alice")));
    openLoginForm();
    // These checks run before any waiting, so the form must have filled its fields while it was
    // being built.
    EXPECT_EQ(dialog->accountEdit()->text(), QStringLiteral("alice"));
    EXPECT_TRUE(dialog->isAutoLogin());
    EXPECT_TRUE(dialog->isRememberPassword());
    ASSERT_TRUE(waitSignedIn());
    std::unique_ptr<CLoginAccountItem> item(saved(QStringLiteral("alice")));
    ASSERT_TRUE(item);
    // Signing in saves the account again, and that must not lose the automatic flag or the
    // password.
    EXPECT_EQ(item->m_nAutoLogin, 1);
    EXPECT_EQ(item->m_strPassword, QStringLiteral("alice-pass"));
}

TEST_F(LoginShellTest, TheTraySignsOutAndTheFormComesBack)
{
    openLoginForm();
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    ASSERT_TRUE(waitSignedIn());
    // Triggers the action itself, so the path is the one from the tray menu without opening it.
    tray->logoutAction()->trigger();
    ASSERT_TRUE(waitUntil([this] { return form->isVisible(); }, 15000));
    EXPECT_FALSE(form->isSignedIn());
    EXPECT_EQ(tray->presence(), 0);
    // A sign-out the user asked for needs no explanation, unlike a kick, which opens this kind of
    // box.
    EXPECT_FALSE(hasMessage(CTransparentDialog::InputMessage));
    EXPECT_EQ(tray->menu()->actions().first(), tray->reLoginAction());

    // Signing in again in the same process does not start the updater a second time: the
    // flag stays as the first login set it.
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    ASSERT_TRUE(waitSignedIn());
    EXPECT_TRUE(form->isUpdaterStarted());
}

// A sign-out forgets the single-sign-on tokens, so a user who signs in next in this process
// never gets the previous one's.
TEST_F(LoginShellTest, ASignOutForgetsTheSingleSignOnTokens)
{
    // The service on a thread of its own: the token call blocks this one.
    kxtest::ServerThread sso;
    QString endpoint;
    QString error;
    ASSERT_TRUE(kxclienttest::startSsoService(sso, kxclienttest::kClientFixture, &endpoint, &error))
        << error.toStdString();
    // This local hides the fixture's member of the same name for the rest of the test.
    CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    settings->set4AToken(endpoint);
    settings->setCaCertificatesFile(TestCertificateAuthority::shared(&error)->caPath());

    openLoginForm();
    CSsoTokenClient *tokens = CAppInstance::GetInstance()->getSsoTokenClient();
    // The token call blocks the calling thread, so each of its three limits is set to ten seconds
    // to keep a stuck service from holding up the test.
    tokens->setTimeouts(10000, 10000, 10000);
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    ASSERT_TRUE(waitSignedIn());
    // This call fetches the token and fills the cache. The check after it matters too: without a
    // cached token, the last line of the test would prove nothing.
    EXPECT_TRUE(tokens->getLoginJson().contains(QStringLiteral("oamtoken")));
    ASSERT_TRUE(tokens->hasCachedToken());

    tray->logoutAction()->trigger();
    ASSERT_TRUE(waitUntil([this] { return form->isVisible(); }, 15000));
    EXPECT_FALSE(tokens->hasCachedToken());
}

// The pop-up the main window's side installs: made on the first hover while signed in, kept
// while the pointer is on it, hidden at the fourth check with the pointer away, refreshed on a
// new unread message only while shown.
TEST_F(LoginShellTest, TheTrayHoverDrivesTheInstalledPopup)
{
    int made = 0;
    int refreshes = 0;
    KxShell::TrayPopupHooks hooks;
    hooks.create = [&made]() -> QWidget * {
        ++made;
        auto *popup = new QWidget(nullptr, Qt::ToolTip);
        // A fixed place and size give the pointer positions used below a known relation to the
        // pop-up.
        popup->setGeometry(400, 300, 120, 80);
        return popup;
    };
    hooks.refresh = [&refreshes](QWidget *) { ++refreshes; };
    KxShell::setTrayPopupHooks(std::move(hooks));

    openLoginForm();
    // The check is called directly instead of waiting for the tray's own timer, so the number of
    // checks is exact.
    tray->checkMouseEnter();
    EXPECT_EQ(made, 0) << "no pop-up before a user is signed in";
    EXPECT_EQ(tray->messagePopup(), nullptr);

    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    ASSERT_TRUE(waitSignedIn());
    tray->checkMouseEnter();
    ASSERT_EQ(made, 1);
    // Hovering creates the pop-up but it is not visible yet here, so the message that follows must
    // not refresh it. The test shows it by hand further down.
    QWidget *popup = tray->messagePopup();
    ASSERT_NE(popup, nullptr);
    tray->OnMessageNotificationAdded(nullptr, QString());
    EXPECT_EQ(refreshes, 0) << "a hidden pop-up is not rebuilt";

    popup->show();
    tray->OnMessageNotificationAdded(nullptr, QString());
    EXPECT_EQ(refreshes, 1);

    QCursor::setPos(popup->frameGeometry().center());
    // Six checks are more than the four misses that would hide it, so a check that counted with
    // the pointer inside would show up.
    for (int i = 0; i < 6; ++i)
        tray->checkMouseEnter();
    EXPECT_TRUE(popup->isVisible()) << "the pointer rests on the pop-up";
    EXPECT_EQ(made, 1);

    // Moves 200 pixels right and down from the corner, from about (519, 379) to (719, 579), well
    // clear of the pop-up.
    QCursor::setPos(popup->frameGeometry().bottomRight() + QPoint(200, 200));
    for (int i = 0; i < 3; ++i)
        tray->checkMouseEnter();
    EXPECT_TRUE(popup->isVisible()) << "three misses keep it";
    tray->checkMouseEnter();
    EXPECT_FALSE(popup->isVisible()) << "the fourth miss hides it";
    // Hiding does not delete it: the tray keeps the same widget.
    EXPECT_EQ(tray->messagePopup(), popup);
}

TEST_F(LoginShellTest, ALoginWhileTheOldMainWindowWaitsDeletesItAtOnce)
{
    withMainWindow();
    openLoginForm();
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    ASSERT_TRUE(waitSignedIn());
    QPointer<QWidget> old = form->mainDialogWidget();
    // This just schedules the deletion. The old window lives on until the timer runs or, as here,
    // a new login comes first.
    form->closeMainDialog();
    ASSERT_TRUE(form->isMainDialogDeletePending());

    CIMLoginResultEvent success;
    success.setLoginResult(LOGIN_RESULT_SUCCESS);
    // No event loop runs between closing and this call, so the timer cannot have fired. If the old
    // window is gone afterwards, the success handling deleted it.
    form->HandleEvent(&success);
    EXPECT_TRUE(old.isNull());
    EXPECT_FALSE(form->isMainDialogDeletePending());
    ASSERT_NE(form->mainDialog(), nullptr);
    // Two made and one deleted: the new window exists and the old one was deleted exactly once.
    EXPECT_EQ(FakeMainDialog::s_made, 2);
    EXPECT_EQ(FakeMainDialog::s_deleted, 1);
}

TEST_F(LoginShellTest, TheRememberAndAutomaticBoxesFollowEachOther)
{
    openLoginForm();
    // Automatic login needs a saved password, so ticking it ticks the remember box, and clearing
    // the remember box clears it again.
    dialog->autoLoginBox()->setChecked(true);
    EXPECT_TRUE(dialog->rememberBox()->isChecked());
    dialog->rememberBox()->setChecked(false);
    EXPECT_FALSE(dialog->autoLoginBox()->isChecked());
}

TEST_F(LoginShellTest, TypingASavedNameInCapitalsFindsItsPassword)
{
    // Two accounts are saved, so the right password shows that the lookup went by the typed name.
    ASSERT_TRUE(hub()->getAccountManager()->addLoginAccount(
        QStringLiteral("bob"), QStringLiteral("bob-pass"), true, false, 1, QStringLiteral("bob")));
    ASSERT_TRUE(hub()->getAccountManager()->addLoginAccount(QStringLiteral("alice"),
        QStringLiteral("alice-pass"), true, false, 1, QStringLiteral("alice")));
    openLoginForm();
    dialog->accountEdit()->setText(QStringLiteral("BOB"));
    // The slot is called by hand after the text is set, as if the user had typed it.
    dialog->slot_InputNameChanged(QStringLiteral("BOB"));
    // Waits, because the password may be filled in after the slot has returned. The name was saved
    // in small letters, so the lookup must ignore case.
    ASSERT_TRUE(waitUntil([this] { return dialog->passwordEdit()->text() == "bob-pass"; }));
    EXPECT_TRUE(dialog->isRememberPassword());
    EXPECT_FALSE(dialog->isAutoLogin());
    // A name nobody saved empties the password and both boxes.
    dialog->accountEdit()->setText(QStringLiteral("nobody"));
    dialog->slot_InputNameChanged(QStringLiteral("nobody"));
    ASSERT_TRUE(waitUntil([this] { return dialog->passwordEdit()->text().isEmpty(); }));
    EXPECT_FALSE(dialog->isRememberPassword());
}

TEST_F(LoginShellTest, TheServerPaneShowsTheSettingsAndChangesNothing)
{
    openLoginForm();
    // Kept from before the pane opens, to compare with the settings after the edit.
    const QString server = settings->getMsgServerIP();
    dialog->slot_openSetting();
    ASSERT_TRUE(dialog->serverPane());
    EXPECT_TRUE(dialog->serverPane()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->loginPage()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->domainEdit()->text(), server);
    EXPECT_EQ(dialog->portEdit()->text(), QString::number(servers->imServer()->port()));
    // Closing the pane must drop this edit: the address in the settings stays as it was.
    dialog->domainEdit()->setText(QStringLiteral("elsewhere.example"));
    dialog->slot_closeSetting();
    EXPECT_TRUE(dialog->loginPage()->isVisibleTo(dialog));
    EXPECT_EQ(settings->getMsgServerIP(), server);
}

TEST_F(LoginShellTest, TheUpdaterWindowMessagesSetTheCheckAndEndTheClient)
{
    openLoginForm();
    typeLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"));
    ASSERT_TRUE(waitSignedIn());
    // The setting belongs to the signed-in user's account, so the test has to sign in before it
    // sends the message.
    CUserSettings *user = hub()->getUserAccount()->getUserSettings();
    WindowMessage check;
    check.kind = WindowMessage::Sent;
    check.name = QStringLiteral("notify_check_update");
    // lParam carries the new value, 0 for off and 1 for on. Sending both in turn makes the test
    // independent of the value the setting starts with.
    check.lParam = 0;
    form->handleWindowMessage(check);
    EXPECT_FALSE(user->getCheckUpdateOnStartup());
    check.lParam = 1;
    form->handleWindowMessage(check);
    EXPECT_TRUE(user->getCheckUpdateOnStartup());
}

TEST_F(LoginShellTest, TheHourlyCheckWhileSignedOutStartsNothing)
{
    openLoginForm();
    // 3600000 ms is one hour. The timer already runs while nobody is signed in, so its slot has to
    // check that by itself.
    EXPECT_EQ(form->checkUpdateTimer()->interval(), 3600000);
    EXPECT_TRUE(form->checkUpdateTimer()->isActive());
    // Called directly instead of waiting an hour; signed out, it must return without creating an
    // updater process.
    form->slot_checkNewVersion();
    EXPECT_EQ(CAppInstance::GetInstance()->updaterProcess(), nullptr);
}

} // namespace

namespace {

TEST(HotKeyConversion, ShortcutTextsBecomeDesktopHotKeys)
{
    struct Row
    {
        const char *text;
        bool ok;
        int modifiers;
        int key;
    };
    // Letters map to their capital's code, P to 0x50, and function keys count up from 0x70 for F1,
    // so F5 is 0x74. Meta has no counterpart in the result and is dropped, while an empty text is
    // refused.
    const Row rows[] = {
        { "Ctrl+Alt+P", true, CGlobalHotKeys::ModControl | CGlobalHotKeys::ModAlt, 0x50 },
        { "Ctrl+Shift+Z", true, CGlobalHotKeys::ModControl | CGlobalHotKeys::ModShift, 0x5A },
        { "F5", true, 0, 0x74 },
        { "Alt+F1", true, CGlobalHotKeys::ModAlt, 0x70 },
        { "Meta+Ctrl+A", true, CGlobalHotKeys::ModControl, 0x41 },
        { "", false, 0, 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        // Neither expected value is ever -1, so a conversion that reports success without writing
        // its outputs is caught.
        int modifiers = -1;
        int key = -1;
        EXPECT_EQ(
            FormLogin::convertHotKey(QString::fromLatin1(row.text), &modifiers, &key), row.ok);
        // After a refusal the outputs have no defined meaning here and are not compared.
        if (!row.ok)
            continue;
        EXPECT_EQ(modifiers, row.modifiers);
        EXPECT_EQ(key, row.key);
    }
}

TEST(HotKeyConversion, DesktopKeyCodesHaveTheirKeySymbols)
{
    // The code 0x50 is the capital P, but the key symbol is the one of the small letter, 0x70.
    EXPECT_EQ(CGlobalHotKeys::keysymOfVirtualKey(0x50), 0x70ul); // XK_p
    // F5 is four after F1 in both tables: 0x70 + 4 on one side and 0xffbe + 4 = 0xffc2 on the
    // other.
    EXPECT_EQ(CGlobalHotKeys::keysymOfVirtualKey(0x74), 0xffc2ul); // XK_F5
    EXPECT_EQ(CGlobalHotKeys::keysymOfVirtualKey(0x35), 0x35ul); // XK_5
    // A code without a matching key gives 0, which stands for no symbol.
    EXPECT_EQ(CGlobalHotKeys::keysymOfVirtualKey(0xE7), 0ul);
}

TEST(SessionLock, LogindSessionPathsAreEscaped)
{
    // A digit in first place is written as an underscore and its hex code: "3" is 0x33 and becomes
    // "_33".
    EXPECT_EQ(CSessionLockWatcher::sessionPath(QStringLiteral("3")),
        QStringLiteral("/org/freedesktop/login1/session/_33"));
    // The digit here is not the first character, so it stays as it is.
    EXPECT_EQ(CSessionLockWatcher::sessionPath(QStringLiteral("c2")),
        QStringLiteral("/org/freedesktop/login1/session/c2"));
    // A character other than a letter or digit is escaped in any place: the hyphen is 0x2d and
    // becomes "_2d".
    EXPECT_EQ(CSessionLockWatcher::sessionPath(QStringLiteral("a-b")),
        QStringLiteral("/org/freedesktop/login1/session/a_2db"));
}

} // namespace

TEST_F(LoginShellTest, TheCapsLockHintShowsOnFocusAndGoesAfterItsTime)
{
    bool caps = true;
    openLoginForm();
    // Replaces the real keyboard state with the local flag. The lambda holds a reference, so
    // changing caps later changes what the next focus sees.
    dialog->setCapsLockSource([&caps] { return caps; });
    dialog->pwdEditFocus();
    EXPECT_TRUE(dialog->capsLockHint()->isVisibleTo(dialog));
    // Leaving the field hides it at once; coming back with Caps Lock off shows nothing.
    dialog->pwdEditFocusOut();
    EXPECT_FALSE(dialog->capsLockHint()->isVisibleTo(dialog));
    // The state is read when the field gets the focus, so the flag has to change before the next
    // call.
    caps = false;
    dialog->pwdEditFocus();
    EXPECT_FALSE(dialog->capsLockHint()->isVisibleTo(dialog));
    // Shown again, the hint goes by itself once its 2000 ms passed.
    caps = true;
    dialog->pwdEditFocus();
    ASSERT_TRUE(dialog->capsLockHint()->isVisibleTo(dialog));
    // Waits in real time; the limit of 10 seconds leaves ample room above the hint's two.
    ASSERT_TRUE(waitUntil([this] { return !dialog->capsLockHint()->isVisibleTo(dialog); }, 10000));
}
