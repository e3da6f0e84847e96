// The login screen on an X server of its own, at the UI factor of its screen: the three layers
// lie over each other, the parts sit inside the dialog, and the picture is the one painted.
#include "KxClientCoreTest.h"
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxX11Input.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CUIPushButton.h"
#include "mainwindow/CKxInputEdit.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "shell/CAppInstance.h"
#include "shell/CFlashWidget.h"
#include "shell/CHiddenWindow.h"
#include "shell/CTransparentDialog.h"
#include "shell/FormLogin.h"
#include "store/CUserAccount.h"

#include <QWindow>
#include <QX11Info>

#include <X11/keysym.h>

#include <memory>

namespace {

class LoginFormX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override { startClientCore(kxclienttest::kClientFixture); }
    void TearDown() override
    {
        m_hidden.reset();
        kxclienttest::ClientCoreTest::TearDown();
        CAppInstance::Release();
    }
    std::unique_ptr<CHiddenWindow> m_hidden;
};

} // namespace

TEST_F(LoginFormX11, TheLayersCoverEachOtherAndThePartsFitTheDialog)
{
    kxclienttest::ScreenFactor f;
    m_hidden = std::make_unique<CHiddenWindow>();
    FormLogin *form = m_hidden->loginForm();
    CTransparentDialog *dialog = form->loginDialog();
    form->move(f(100), f(80));
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return form->windowHandle() && form->windowHandle()->isExposed() && dialog->isVisible()
            && dialog->windowHandle()->isExposed();
    }));
    EXPECT_EQ(form->size(), QSize(f(438), f(338)));
    ASSERT_TRUE(kxtest::waitUntil([&] { return dialog->geometry() == form->geometry(); }))
        << "the login dialog lies over the form";
    const QRect panel = form->middlePanel()->geometry();
    EXPECT_EQ(panel.topLeft(), form->geometry().topLeft() + QPoint(f(4), f(8)));
    EXPECT_EQ(panel.size(), QSize(f(430), f(178)));

    const QRect inside(QPoint(0, 0), dialog->size());
    for (QWidget *part : { static_cast<QWidget *>(dialog->accountEdit()),
             static_cast<QWidget *>(dialog->passwordEdit()),
             static_cast<QWidget *>(dialog->loginButton()),
             static_cast<QWidget *>(dialog->headPhoto()) }) {
        const QRect place(part->mapTo(dialog, QPoint(0, 0)), part->size());
        EXPECT_TRUE(inside.contains(place)) << part->metaObject()->className();
    }

    const QImage picture = kxtest::grabToFile(dialog, QStringLiteral("login-%1").arg(f.factor()));
    ASSERT_FALSE(picture.isNull());
    // The band of the skin colour above, the light page below, the button in the skin colour.
    const QColor band = QColor(kxtest::pixelAt(picture, QPoint(f(20), f(150))));
    EXPECT_GT(band.blue(), band.red() + 60) << qPrintable(band.name());
    const QColor page = QColor(kxtest::pixelAt(picture, QPoint(f(20), f(330))));
    EXPECT_GT(page.lightness(), 230) << qPrintable(page.name());
    const QPoint button
        = dialog->loginButton()->mapTo(dialog, dialog->loginButton()->rect().center());
    const QColor face = QColor(kxtest::pixelAt(picture, button + QPoint(f(-60), 0)));
    EXPECT_GT(face.blue(), face.red() + 60) << qPrintable(face.name());
}

TEST_F(LoginFormX11, TheUsersOpenHotKeyShowsTheTraysWindow)
{
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    m_hidden = std::make_unique<CHiddenWindow>();
    FormLogin *form = m_hidden->loginForm();
    signIn("alice", "alice-pass");
    ASSERT_TRUE(kxtest::waitUntil([&] { return form->isSignedIn() && !form->isVisible(); }));
    CUserSettings *user = hub()->getUserAccount()->getUserSettings();
    // The capture's default, Ctrl+Alt+P, is one hot key: a second one on it is refused.
    int modifiers = 0;
    int key = 0;
    ASSERT_TRUE(FormLogin::convertHotKey(QStringLiteral("Ctrl+Alt+P"), &modifiers, &key));
    EXPECT_FALSE(form->registerOpenDialogHotKey(modifiers, key));
    user->setShortcutItem(SHORTCUT_OPENSESSION, QStringLiteral("Ctrl+Alt+K"));
    form->registerUserHotKeys();
    ASSERT_NE(form->openDialogHotKeyId(), 0);
    // Without a main window the tray's window is the login form: the hot key shows it. The
    // keyboard is the desktop's (no window of the client has it), as a hot key is used.
    input.focus(QX11Info::appRootWindow());
    input.tapKey(XK_k, { XK_Control_L, XK_Alt_L });
    EXPECT_TRUE(kxtest::waitUntil([&] { return form->isVisible(); }));
}
