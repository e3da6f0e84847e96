// The shared Yes/No question and the product title of a window.
#include "KxClientWindows.h"
#include "chat/QuestionBox.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIPushButton.h"
#include "foundation/MainWindowLink.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// One program per screen height: the suites carry the height in their names.
#define KX_SCREEN_PASTE(a, b) a##b
#define KX_SCREEN_NAME(a, b) KX_SCREEN_PASTE(a, b)
#define KX_SCREEN_SUITE(name) KX_SCREEN_NAME(name, KX_SCREEN)
#define QuestionBoxX11 KX_SCREEN_SUITE(QuestionBoxX11On)
#define QuestionBoxAnswers KX_SCREEN_SUITE(QuestionBoxAnswersOn)

namespace {

class QuestionBoxX11 : public kxclienttest::WindowTest
{
};

struct AnswerRow
{
    const char *name;
    int answer;
    bool yes;
};

void PrintTo(const AnswerRow &row, std::ostream *os)
{
    *os << row.name;
}

class QuestionBoxAnswers : public QuestionBoxX11, public ::testing::WithParamInterface<AnswerRow>
{
};

// Yes is yes; No, Cancel and the title bar's close button are all no. The box is the notice
// question at its size, modal, and gone once answered.
TEST_P(QuestionBoxAnswers, OnlyYesIsYes)
{
    QWidget parent;
    kxclienttest::BoxAnswers answers(GetParam().answer);
    QPointer<CKxMessageBox> shown;
    answers.onBox([&](CKxMessageBox *box) { shown = box; });
    EXPECT_EQ(ShowQuestionBox(&parent, QStringLiteral("Leave the team?")), GetParam().yes);
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].title, QStringLiteral("Notice"));
    EXPECT_EQ(answers.seen[0].text, QStringLiteral("Leave the team?"));
    EXPECT_TRUE(answers.seen[0].yesNo);
    EXPECT_TRUE(answers.seen[0].modal);
    EXPECT_EQ(answers.seen[0].size, QSize(f(344), f(178)));
    EXPECT_TRUE(shown.isNull());
}

INSTANTIATE_TEST_SUITE_P(Table, QuestionBoxAnswers,
    ::testing::Values(AnswerRow { "Yes", KX_MESSAGEBOX_YES, true },
        AnswerRow { "No", KX_MESSAGEBOX_NO, false },
        AnswerRow { "Cancel", KX_MESSAGEBOX_CANCEL, false },
        AnswerRow { "TitleBarClose", KX_MESSAGEBOX_CLOSED, false }),
    [](const ::testing::TestParamInfo<AnswerRow> &info) { return std::string(info.param.name); });

// The real close button of the box's title bar, clicked as a user would.
TEST_F(QuestionBoxX11, TitleBarCloseButtonIsNo)
{
    kxclienttest::BoxAnswers answers(-1);
    answers.onBox([](CKxMessageBox *box) {
        QTimer::singleShot(0, box, [box] {
            ASSERT_NE(box->GetCloseButton(), nullptr);
            QTest::mouseClick(box->GetCloseButton(), Qt::LeftButton);
        });
    });
    EXPECT_FALSE(ShowQuestionBox(nullptr, QStringLiteral("Close?")));
    EXPECT_EQ(answers.seen.size(), 1);
}

// With a main window the box is in its registry while it runs (sign-out closes it) and out of
// it afterwards; before sign-in it is only shown and answered.
TEST_F(QuestionBoxX11, RegisteredOnlyWithAMainWindow)
{
    {
        kxclienttest::BoxAnswers answers(KX_MESSAGEBOX_YES);
        ASSERT_EQ(KxClient::mainDialogRegistry(), nullptr);
        EXPECT_TRUE(ShowQuestionBox(nullptr, QStringLiteral("Before sign-in")));
        EXPECT_EQ(answers.seen.size(), 1);
    }
    QWidget mainWindow;
    CDialogManager registry(false);
    KxClient::installMainWindow(&mainWindow, { &registry });
    int registeredWhileOpen = -1;
    QWidget *registeredBox = nullptr;
    {
        kxclienttest::BoxAnswers answers(KX_MESSAGEBOX_NO);
        answers.onBox([&](CKxMessageBox *box) {
            registeredWhileOpen = registry.count();
            if (registry.count() == 1)
                registeredBox = registry.dialogOf(registry.keys().first());
            EXPECT_EQ(registeredBox, box);
        });
        EXPECT_FALSE(ShowQuestionBox(&mainWindow, QStringLiteral("Signed in")));
    }
    EXPECT_EQ(registeredWhileOpen, 1);
    EXPECT_EQ(registry.count(), 0);
    // Sign-out closes a question still open: it counts as no.
    {
        kxclienttest::BoxAnswers answers(-1);
        answers.onBox([&](CKxMessageBox *) {
            QTimer::singleShot(0, &registry, [&] { registry.closeAllDialogs(); });
        });
        EXPECT_FALSE(ShowQuestionBox(&mainWindow, QStringLiteral("Open at sign-out")));
    }
    KxClient::removeMainWindow(&mainWindow);
}

TEST_F(QuestionBoxX11, ProductTitleOnBothTitles)
{
    CKxGeneralDialog dialog(
        KX_SYSTEM_BUTTON_CLOSE, nullptr, f(300), f(200), QString(), true, f(30), 0, 0, true);
    setProductWindowTitle(&dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("VelkaConnect"));
    bool inTitleBar = false;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        inTitleBar = inTitleBar || label->text() == QStringLiteral("VelkaConnect");
    EXPECT_TRUE(inTitleBar);
    setProductWindowTitle(nullptr);
}

} // namespace
