// The text box with real keys through the window layer: typed characters, the arrows with Shift,
// Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V as the characters 1, 3, 24 and 22, and the clipboard.
#include "CmlTestSkin.h"
#include "SkinX11.h"

#include "updater/skin/CxSkinTextBox.h"

#include <QClipboard>

#include <X11/keysym.h>

namespace {

class SkinTextBoxX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(m_server.isValid());
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        ASSERT_TRUE(m_dialog.Create(0, nullptr));
        m_dialog.SetWindowWidth(300);
        m_dialog.SetWindowHeight(80);
        m_dialog.CreateObject();
        ASSERT_EQ(m_controller->LoadWindow(
                      m_skin.write(QStringLiteral("w.cml"),
                          "<Window Name=\"MainWindow\"><TextBox Name=\"t\" Left=\"20\" "
                          "Top=\"20\" Width=\"200\" Height=\"24\" Foreground=\"#FF000000\"/>"
                          "</Window>"),
                      &m_dialog, nullptr),
            1);
        m_box = dynamic_cast<CxSkinTextBox *>(m_dialog.GetChildAt(0));
        ASSERT_TRUE(m_box);
        ASSERT_TRUE(skinx11::showDialog(m_server, m_dialog));
    }
    void TearDown() override
    {
        m_dialog.DestroyWindow();
        m_controller->Release();
    }
    bool tap(unsigned long keysym, const QList<unsigned long> &modifiers = {})
    {
        const int before = m_dialog.keyUps;
        m_server.tapKey(keysym, modifiers);
        // The modifier's own key-up comes last.
        const int ups = 1 + modifiers.size();
        return kxtest::waitUntil([&] { return m_dialog.keyUps >= before + ups; });
    }

    kxtest::X11Input m_server;
    cmltest::SkinFolder m_skin;
    ICmlController *m_controller = nullptr;
    skinx11::WatchedDialog m_dialog;
    CxSkinTextBox *m_box = nullptr;
};

TEST_F(SkinTextBoxX11, KeysAndTheClipboardThroughTheWindowLayer)
{
    // A click gives the box the focus.
    m_server.moveTo(skinx11::onScreen(m_dialog, 30, 30));
    m_server.press();
    m_server.release();
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_box->IsFocused(); }));
    for (const unsigned long key : { XK_h, XK_e, XK_l, XK_l, XK_o })
        ASSERT_TRUE(tap(key));
    // A typed character arrives as a posted message that a busy machine may run after the
    // key's release.
    EXPECT_TRUE(kxtest::waitUntil([&] { return m_box->GetContent() == QStringLiteral("hello"); }))
        << qPrintable(m_box->GetContent());
    ASSERT_TRUE(tap(XK_Left, { XK_Shift_L }));
    ASSERT_TRUE(tap(XK_Left, { XK_Shift_L }));
    EXPECT_EQ(m_box->GetCaret(), 3);
    EXPECT_EQ(m_box->GetAnchor(), 5);
    ASSERT_TRUE(tap(XK_c, { XK_Control_L }));
    EXPECT_TRUE(kxtest::waitUntil(
        [] { return QGuiApplication::clipboard()->text() == QStringLiteral("lo"); }));
    ASSERT_TRUE(tap(XK_a, { XK_Control_L }));
    EXPECT_EQ(m_box->GetAnchor(), 0);
    EXPECT_EQ(m_box->GetCaret(), 5);
    ASSERT_TRUE(tap(XK_x, { XK_Control_L }));
    EXPECT_EQ(m_box->GetContent(), QString());
    EXPECT_TRUE(kxtest::waitUntil(
        [] { return QGuiApplication::clipboard()->text() == QStringLiteral("hello"); }));
    ASSERT_TRUE(tap(XK_v, { XK_Control_L }));
    ASSERT_TRUE(tap(XK_v, { XK_Control_L }));
    EXPECT_EQ(m_box->GetContent(), QStringLiteral("hellohello"));
    ASSERT_TRUE(tap(XK_BackSpace));
    EXPECT_EQ(m_box->GetContent(), QStringLiteral("hellohell"));
    // Escape and Enter stay in the dialog.
    ASSERT_TRUE(tap(XK_Escape));
    EXPECT_TRUE(m_dialog.IsWindowVisible());
}

} // namespace
