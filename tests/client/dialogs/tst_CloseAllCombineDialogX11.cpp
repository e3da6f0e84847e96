// The close-combined-chats question: its three answers, the standing answer, its layout at the
// screen's factor and for the wider texts of other languages.
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "controls/CKxLabel.h"
#include "dialogs/CKxCloseAllCombineDialog.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// One program per screen height: the suites carry the height in their names.
#define KX_SCREEN_PASTE(a, b) a##b
// The extra step lets KX_SCREEN expand before it is pasted, since arguments beside ## are taken as
// written. With KX_SCREEN as 1080, CloseAllCombineX11On becomes CloseAllCombineX11On1080; without
// this step the name would end in KX_SCREEN.
#define KX_SCREEN_NAME(a, b) KX_SCREEN_PASTE(a, b)
#define KX_SCREEN_SUITE(name) KX_SCREEN_NAME(name, KX_SCREEN)
// From here on the plain suite name is a macro, so the class and the tests below take the name
// with the height.
#define CloseAllCombineX11 KX_SCREEN_SUITE(CloseAllCombineX11On)
#define CloseAllCombineChoices KX_SCREEN_SUITE(CloseAllCombineChoicesOn)

namespace {

class CloseAllCombineX11 : public kxclienttest::WindowTest
{
protected:
    void TearDown() override
    {
        // The language belongs to settings shared by all tests in the program, so it goes back to
        // 0 whatever a test has set. Without settings there is nothing to put back.
        if (CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings())
            settings->setLanguage(0);
        WindowTest::TearDown();
    }
};

// One way to answer the question and what the dialog must report afterwards.
struct ChoiceRow
{
    // Becomes part of the test's name, so it may hold just letters, digits and underscores.
    const char *name;
    bool tick;
    // What the user does once the question shows.
    std::function<void(CKxCloseAllCombineDialog &)> answer;
    // What GetCloseChoice returns: 2 for closing all, 1 for the current chat, 0 when neither was
    // chosen.
    int choice;
};

// Lets gtest print the row's name and not the raw bytes of the struct.
void PrintTo(const ChoiceRow &row, std::ostream *os)
{
    *os << row.name;
}

class CloseAllCombineChoices : public CloseAllCombineX11,
                               public ::testing::WithParamInterface<ChoiceRow>
{
};

TEST_P(CloseAllCombineChoices, AnswersAsClicked)
{
    const ChoiceRow &row = GetParam();
    CKxCloseAllCombineDialog dialog;
    // Before any answer the dialog reports no choice and no standing answer.
    EXPECT_EQ(dialog.GetCloseChoice(), 0);
    EXPECT_FALSE(dialog.IsAlwaysCloseAll());
    bool shown = false;
    // exec() does not return until the dialog closes, so the answer is queued beforehand and runs
    // inside its event loop. The locals caught by reference are still alive then.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible() && dialog.isModal();
        // The click lands near the left end at half height, on the tick mark and not in the middle
        // of the text.
        if (row.tick)
            QTest::mouseClick(dialog.alwaysBox(), Qt::LeftButton, {},
                QPoint(f(6), dialog.alwaysBox()->height() / 2));
        row.answer(dialog);
    });
    dialog.exec();
    // Also fails if the queued answer never ran.
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetCloseChoice(), row.choice);
    // The tick is kept apart from the choice, so it holds even when the title bar closes the
    // dialog with 0.
    EXPECT_EQ(dialog.IsAlwaysCloseAll(), row.tick);
}

INSTANTIATE_TEST_SUITE_P(Table, CloseAllCombineChoices,
    ::testing::Values(ChoiceRow { "CloseAll", false,
                          [](CKxCloseAllCombineDialog &d) {
                              QTest::mouseClick(d.closeAllButton(), Qt::LeftButton);
                          },
                          2 },
        ChoiceRow { "CloseCurrent", false,
            [](CKxCloseAllCombineDialog &d) {
                QTest::mouseClick(d.closeCurrentButton(), Qt::LeftButton);
            },
            1 },
        ChoiceRow { "TickedThenCurrentKeepsTheStandingAnswer", true,
            [](CKxCloseAllCombineDialog &d) {
                // The tick does not turn this answer into 2: the choice stays 1, and the standing
                // answer is reported beside it.
                QTest::mouseClick(d.closeCurrentButton(), Qt::LeftButton);
            },
            1 },
        ChoiceRow { "TitleBarCloseIsNothing", false,
            [](CKxCloseAllCombineDialog &d) {
                ASSERT_NE(d.GetCloseButton(), nullptr);
                QTest::mouseClick(d.GetCloseButton(), Qt::LeftButton);
            },
            0 },
        ChoiceRow { "TickedThenTitleBarClose", true,
            [](CKxCloseAllCombineDialog &d) {
                QTest::mouseClick(d.GetCloseButton(), Qt::LeftButton);
            },
            0 }),
    [](const ::testing::TestParamInfo<ChoiceRow> &info) { return std::string(info.param.name); });

// Where everything is at the factor, the texts, and what a person sees.
TEST_F(CloseAllCombineX11, LayoutAndTexts)
{
    // The first language: the narrow buttons.
    CIMModels::GetInstance()->getSystemSettings()->setLanguage(0);
    // Made after the language is set, since the button widths depend on it.
    CKxCloseAllCombineDialog dialog;
    EXPECT_EQ(dialog.size(), QSize(f(340), f(160)));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Close Chats"));
    ASSERT_NE(dialog.iconLabel(), nullptr);
    EXPECT_EQ(dialog.iconLabel()->geometry(), QRect(f(30), f(22), f(40), f(40)));
    EXPECT_EQ(dialog.questionLabel()->geometry(), QRect(f(79), f(5), f(241), f(80)));
    EXPECT_TRUE(dialog.questionLabel()->wordWrap());
    EXPECT_EQ(dialog.questionLabel()->text(),
        QStringLiteral("Close all chats in this window, or only the current one?"));
    EXPECT_EQ(dialog.alwaysBox()->geometry(), QRect(f(12), f(87), f(138), f(24)));
    EXPECT_EQ(dialog.alwaysBox()->text(), QStringLiteral("Always close all"));
    // At a factor of 1 this button ends at 175 + 69 = 244, six short of the next one, which starts
    // at 250 and ends at 319.
    EXPECT_EQ(dialog.closeAllButton()->geometry(), QRect(f(175), f(87), f(69), f(24)));
    EXPECT_EQ(dialog.closeAllButton()->text(), QStringLiteral("Close all"));
    EXPECT_EQ(dialog.closeCurrentButton()->geometry(), QRect(f(250), f(87), f(69), f(24)));
    EXPECT_EQ(dialog.closeCurrentButton()->text(), QStringLiteral("Close this"));
    // The button sits in the content area, so the question and the buttons do not overlap.
    EXPECT_LT(dialog.questionLabel()->geometry().bottom(), dialog.closeAllButton()->y());
    dialog.show();
    // The window has to be on screen before its picture is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage image = kxtest::grabToFile(&dialog, QStringLiteral("close-all-combine"));
    ASSERT_FALSE(image.isNull());
    // The picture is in device pixels, the dialog's size in logical ones.
    EXPECT_EQ(image.size(), dialog.size() * image.devicePixelRatio());

    // Texts come again on a language change.
    dialog.closeAllButton()->setText(QString());
    // The text was cleared just before, so finding it again shows that the event set it. sendEvent
    // delivers at once, so change may live on the stack.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &change);
    EXPECT_EQ(dialog.closeAllButton()->text(), QStringLiteral("Close all"));
}

TEST_F(CloseAllCombineX11, OtherLanguagesGetWiderButtons)
{
    CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    ASSERT_NE(settings, nullptr);
    settings->setLanguage(1);
    CKxCloseAllCombineDialog dialog;
    // The value -1 gets the wide buttons as well, checked on a second dialog made after the
    // change.
    settings->setLanguage(-1);
    CKxCloseAllCombineDialog system;
    EXPECT_EQ(system.closeAllButton()->width(), f(84));
    EXPECT_EQ(dialog.alwaysBox()->geometry(), QRect(f(12), f(87), f(168), f(24)));
    // The pair still ends at 235 + 84 = 319 with a gap of six, so the extra width goes to the
    // left: this button starts at 145, not 175.
    EXPECT_EQ(dialog.closeAllButton()->geometry(), QRect(f(145), f(87), f(84), f(24)));
    EXPECT_EQ(dialog.closeCurrentButton()->geometry(), QRect(f(235), f(87), f(84), f(24)));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(kxtest::grabToFile(&dialog, QStringLiteral("close-all-combine-wide")).isNull());
}

} // namespace
