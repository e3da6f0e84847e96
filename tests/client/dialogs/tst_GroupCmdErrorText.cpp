// The texts of refused commands: which command types and codes have one, by one table, in
// English and without translations.
#include "KxClientTestSupport.h"
#include "dialogs/GroupCmdErrorText.h"
#include "foundation/Localizer.h"
#include "runtime/CIMCmdErrorEvent.h"

#include <gtest/gtest.h>

namespace {

// Runs refused commands through GetGroupCmdErrorText and ShowGroupCmdErrorBox and compares the
// result with fixed English texts. Each table row holds a command type, an error code and the text
// expected; refusal() turns the pair into an event. The table is walked twice, once with English
// loaded and once after the localizer has been released, so a new row must hold in both tests. The
// box test builds its own two events and checks both the return value and the box that was
// recorded.
struct Row
{
    const char *name;
    int type;
    int code;
    const char *text; // English; null: empty
};

// The types sit on both sides of each range edge: 2 to 24, 50 to 53 and 70 to 72 give texts, while
// 0, 25, 49, 54, 69 and 73 give none for the same kind of code.
const Row kRows[] = {
    { "the login command: host text and code", 1, 401, "The server cannot be reached(401)" },
    { "removing members without the right", 8, 2, "You have no right to do this." },
    { "a code without a text", 8, 10, nullptr },
    { "code 0", 8, 0, nullptr },
    { "a negative code", 8, -2, nullptr },
    { "the last team code", 8, 9, "The request was not valid." },
    { "a command outside the ranges", 25, 2, nullptr },
    { "a bulletin command with a shared-file code", 50, 150, "The shared file does not exist." },
    { "a bulletin code", 51, 101, "The announcement could not be published." },
    { "above the last shared-file code", 70, 152, nullptr },
    { "first team command", 2, 5, "The group does not exist." },
    { "last team command", 24, 3, "The account does not exist." },
    { "below the bulletin commands", 49, 2, nullptr },
    { "first bulletin command", 50, 6, "The member is not in the group." },
    { "last bulletin command", 53, 7, "The group refuses new members." },
    { "above the bulletin commands", 54, 2, nullptr },
    { "below the shared-file commands", 69, 2, nullptr },
    { "first shared-file command", 70, 151, "The shared file could not be added." },
    { "last shared-file command", 72, 8, "The group is full." },
    { "above the shared-file commands", 73, 2, nullptr },
    { "command 0", 0, 2, nullptr },
    { "a negative command", -1, 2, nullptr },
};

CIMAlertCmdErrorEvent refusal(int type, int code)
{
    CIMAlertCmdErrorEvent event;
    event.setCommandType(type);
    event.setErrorCode(code);
    // No expected text contains this word, so a lookup that passed the event's own message through
    // would fail the table.
    event.setErrorMsg("refused");
    return event;
}

} // namespace

TEST(GroupCmdErrorText, TextsByCommandAndCode)
{
    kxclienttest::ClientInstallation install;
    ASSERT_TRUE(install.isReady());
    ASSERT_TRUE(install.useLanguage(Localizer::English));
    for (const Row &row : kRows) {
        const CIMAlertCmdErrorEvent event = refusal(row.type, row.code);
        // A null text becomes an empty string first, because comparing a std::string with a null
        // pointer is undefined.
        EXPECT_EQ(GetGroupCmdErrorText(&event).toStdString(), row.text ? row.text : "") << row.name;
    }
    EXPECT_TRUE(GetGroupCmdErrorText(nullptr).isEmpty()) << "a null event";
}

TEST(GroupCmdErrorText, TheBoxShowsOnlyATextAndIsTitledError)
{
    kxclienttest::ClientInstallation install;
    ASSERT_TRUE(install.isReady());
    ASSERT_TRUE(install.useLanguage(Localizer::English));
    kxclienttest::BoxAnswers answers(10);
    const CIMAlertCmdErrorEvent silent = refusal(8, 10);
    EXPECT_FALSE(ShowGroupCmdErrorBox(&silent));
    EXPECT_FALSE(ShowGroupCmdErrorBox(nullptr));
    // Neither silent call may leave a box behind; the count of one further down then belongs to
    // the full group alone.
    EXPECT_TRUE(answers.seen.isEmpty());
    const CIMAlertCmdErrorEvent full = refusal(13, 8);
    EXPECT_TRUE(ShowGroupCmdErrorBox(&full));
    // Stops the test here, since the next lines read element 0.
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].title, "error");
    EXPECT_EQ(answers.seen[0].text, "The group is full.");
    EXPECT_FALSE(answers.seen[0].yesNo);
    EXPECT_TRUE(answers.seen[0].modal);
    EXPECT_EQ(answers.seen[0].size, QSize(344, 178));
}

TEST(GroupCmdErrorText, WithoutTranslationsTeamTextsAreEmpty)
{
    // The localizer has no file loaded: every key's text is the empty default.
    Localizer::Release();
    for (const Row &row : kRows) {
        const CIMAlertCmdErrorEvent event = refusal(row.type, row.code);
        const QString text = GetGroupCmdErrorText(&event);
        // The login text is put together from a host text and the code, so with the host text
        // empty the code still remains in its brackets. The table's only row of type 1 has code
        // 401, hence the fixed string.
        if (row.type == 1)
            EXPECT_EQ(text, QStringLiteral("(401)")) << row.name;
        else
            EXPECT_TRUE(text.isEmpty()) << row.name;
    }
    Localizer::Release();
}
