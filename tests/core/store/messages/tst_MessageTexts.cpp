/*
 * Fixes the texts CMessageItem derives from a message: summaries, sentences for notices and
 * signals, withdrawn and file texts, clipboard text and media paths. The expected strings show a
 * text key in angle brackets and its two arguments in square brackets; a %1 or %2 still standing
 * there was not filled in, and N(x) is the display name of x. Most tests run tables of small
 * messages made by item(). The last one works without the fixture, to show what remains when there
 * is no context.
 */
#include "MessageTestContext.h"
#include "session/messages/CMessageObj.h"
#include "store/messages/CMessageItem.h"

#include <gtest/gtest.h>

namespace {

using kxtest::MessageItemTest;

// By default this is a one-to-one message received from peer; passing "me" as sender makes it the
// user's own. Fields not set here keep what the CMessageItem constructor gave them.
CMessageItem item(int type, int subType, const QString &body, const QString &from = "peer",
    const QString &scene = "p2p")
{
    CMessageItem i;
    i.m_nType = type;
    i.m_nSubType = subType;
    i.m_strBody = body;
    i.m_strFromJID = from;
    i.m_strScene = scene;
    return i;
}

} // namespace

// Type and sub type together select the text, so sub type 1 is plain text under type 1, silent
// under type 3 and a card title under type 7. Unknown pairs give an empty summary, not an error.
TEST_F(MessageItemTest, SummaryOfEveryMessageKind)
{
    struct Case
    {
        const char *name;
        CMessageItem item;
        // A share card falls back step by step: title, then subtitle when the title is empty, then
        // a bracketed general text. A body that does not parse ends at that same last step.
        const char *text;
    } cases[] = {
        { "shake sent", item(1, 15, "", "me"), "<IDS_TIP_SEND_VIBRATE>[%1|%2]" },
        { "shake received", item(1, 15, ""), "<IDS_MESSAGE_GET_VIBRATE>[N(peer)|%2]" },
        { "share card title", item(1, 2, R"({"title":"T","subTitle":"S"})"), "T" },
        { "share card subtitle", item(1, 2, R"({"title":"","subTitle":"S"})"), "S" },
        { "share card without titles", item(1, 2, R"({"url":"u"})"),
            "[<IDS_MESSAGE_MYSHARE_TITLE>[%1|%2]]" },
        { "share card no JSON", item(1, 2, "{"), "[<IDS_MESSAGE_MYSHARE_TITLE>[%1|%2]]" },
        { "red packet", item(1, 3, ""), "<IDS_MESSAGE_SEND_HONGBAO_TIP>[%1|%2]" },
        { "text", item(1, 1, "line1\r\nline2\nline3"), "line1 line2 line3" },
        { "picture", item(1, 8, "{}"), "<IDS_CHAT_REPLACE_IMAGE>[%1|%2]" },
        { "file", item(1, 7, "{}"), "<IDS_MSGBODY_FILE>[%1|%2]" },
        { "location", item(1, 6, "{}"), "<IDS_MYLOCATION_TITLE>[%1|%2]" },
        { "voice", item(1, 9, "{}"), "<IDS_CHAT_REPLACE_VOICE>[%1|%2]" },
        { "task", item(1, 16, "{}"), "<IDS_TASKMNG_TITLE>[%1|%2]" },
        { "mixed",
            item(1, 11,
                R"([{"type":"text","text":"Hi"},{"type":"image"},)"
                R"({"type":"remind","text":"@Ann"}])"),
            "Hi<IDS_CHAT_REPLACE_IMAGE>[%1|%2]@Ann" },
        { "unknown chat kind", item(1, 4, "x"), "" },
        { "online file cancelled", item(3, 101, ""), "<IDS_MESSAGE_ONLINE_FILE_CANCEL>[%1|%2]" },
        { "online file finished", item(3, 100, ""), "<IDS_MESSAGE_ONLINE_FILE_FINISH>[%1|%2]" },
        { "online file to offline", item(3, 102, ""), "<IDS_CHANGETO_OFFLINE_FILE>[%1|%2]" },
        { "offline file received", item(3, 6, ""), "<IDS_CHAT_MESSAGE_OFFLINE_RECEIVED>[%1|%2]" },
        { "read notice", item(3, 1, ""), "" },
        { "service-number card", item(7, 1, R"({"title":"News"})"), "News" },
        { "remote help", item(9, 8, ""), "<IDS_TAB_START_CONTROL>[%1|%2]" },
        { "other type", item(5, 1, "x"), "" },
    };
    // With true, a line break becomes one space, whether written as CR LF or LF, so the summary
    // fits on a line.
    for (const auto &c : cases)
        EXPECT_EQ(CMessageItem::GetSimpleDspText(&c.item, true), c.text) << c.name;
    // The cast picks the overload for an item, since another takes a list of objects.
    EXPECT_EQ(CMessageItem::GetSimpleDspText(static_cast<const CMessageItem *>(nullptr), true), "");
    const CMessageItem text = item(1, 1, "a\r\nb\rc");
    EXPECT_EQ(CMessageItem::GetSimpleDspText(&text, false), "a\r\nb\rc");
    EXPECT_EQ(CMessageItem::GetSimpleDspText(&text, true), "a b\rc") << "a lone CR stays";
}

TEST_F(MessageItemTest, SummaryOfObjects)
{
    CMessageTextObj text;
    text.setText("x");
    CMessageFileObj file;
    CMessageObj unknown(MSG_OBJ_NONE);
    // Null and unknown entries are skipped, and the rest are joined in list order without a
    // separator. The text object is listed twice and appears twice. The objects live on the stack,
    // so the call may only borrow them.
    const QList<CMessageObj *> objects { &text, nullptr, &file, &unknown, &text };
    EXPECT_EQ(CMessageItem::GetSimpleDspText(objects, true), "x<IDS_MSGBODY_FILE>[%1|%2]x");
}

// Names come from the ids in the body, joined with their key when it is foreign: a with k1 is
// shown as N(a@k1), while an own, empty or missing key leaves N(a). A body that is not a JSON
// object gives no sentence at all.
TEST_F(MessageItemTest, SentenceOfEveryTeamNotice)
{
    struct Case
    {
        const char *name;
        int subType;
        // The scene switches the wording for members added or leaving, team_g for a group and
        // team_d for a discussion. A removal by a manager, which is reason 1 as a number, reads
        // the same in both.
        const char *scene;
        // The sender matters for sub type 9, where the user's own change says "myself" and
        // another's shows a name. The other cases take their names from the body.
        const char *from;
        // Accounts and their keys are matched by position. With two accounts and one key no
        // pairing is trusted, and the list of names stays empty.
        const char *body;
        // Placeholders inside inserted text must survive: the team name "Crew %2" and the file
        // name "r %1.pdf" come out unchanged instead of being filled in again.
        const char *text;
    } cases[] = {
        { "join request", 2, "team_g", "peer", R"({"team_id":"1","from":"a"})",
            "<IDS_GROUPNOTIFY_REQUEST>[%1|%2]" },
        { "join refused", 3, "team_g", "peer", R"({"team_id":"1"})",
            "<IDS_GROUP_REFUSE_JOIN_GROUP>[%1|%2]" },
        { "member added", 4, "team_g", "peer", R"({"from":"a","fApp":"k1"})",
            "<IDS_GROUP_MEMBER_ADDED>[N(a@k1)|%2]" },
        { "member added to a discussion", 4, "team_d", "peer", R"({"from":"a","fApp":"own"})",
            "<IDS_DISCUSSION_MEMBER_ADDED>[N(a)|%2]" },
        { "member left", 5, "team_g", "peer", R"({"from":"a","reason":0})",
            "<IDS_GROUP_MEMBER_DELETED>[N(a)|%2]" },
        { "member left a discussion", 5, "team_d", "peer", R"({"from":"a"})",
            "<IDS_DISCUSSION_MEMBER_DELETED>[N(a)|%2]" },
        { "member removed by a manager", 5, "team_g", "peer", R"({"from":"a","reason":1})",
            "<IDS_GROUP_KICKOUT>[N(a)|%2]" },
        { "member removed from a discussion", 5, "team_d", "peer", R"({"from":"a","reason":1})",
            "<IDS_GROUP_KICKOUT>[N(a)|%2]" },
        { "a reason as text is no reason", 5, "team_g", "peer", R"({"from":"a","reason":"1"})",
            "<IDS_GROUP_MEMBER_DELETED>[N(a)|%2]" },
        { "ownership passed", 6, "team_g", "peer", R"({"from":"a","to":"b","toApp":"k2"})",
            "<IDS_MESSAGE_TRANSFER_GROUP>[N(b@k2)|%2]" },
        { "managers added", 7, "team_g", "peer",
            R"({"accounts":["a","b"],"account_appkeys":["k1","own"]})",
            "<IDS_NOTIFY_ADD_GROUPMEMBER>[N(a@k1),N(b)|%2]" },
        { "managers removed", 8, "team_g", "peer", R"({"accounts":["a"],"account_appkeys":[""]})",
            "<IDS_NOTIFY_REMOVE_GROUPMEMBER>[N(a)|%2]" },
        { "manager lists of unequal length", 7, "team_g", "peer",
            R"({"accounts":["a","b"],"account_appkeys":["k1"]})",
            "<IDS_NOTIFY_ADD_GROUPMEMBER>[|%2]" },
        { "team changed by the user", 9, "team_g", "me", R"({"teaminfo":{"name":"A"}})",
            "<IDS_MESSAGE_NOTIFY_TEAMINFO_CHANGED>[<IDS_GROUPNOTIFY_MYSELF>[%1|%2]|%2]" },
        { "team changed by another", 9, "team_g", "peer", R"({"teaminfo":{}})",
            "<IDS_MESSAGE_NOTIFY_TEAMINFO_CHANGED>[N(peer)|%2]" },
        { "team dismissed", 11, "team_g", "peer", R"({"teamname":"Crew %2"})",
            "<IDS_GROUP_DEL>[Crew %2|%2]" },
        { "bulletin", 13, "team_g", "peer", R"({"id":"1","from":"a","team_bulletin":{}})",
            "<IDS_MESSAGE_NEW_BULLETIN>[N(a)|%2]" },
        { "bulletin of the console", 13, "team_g", "peer", R"({"from":"imconsole"})",
            "<IDS_MESSAGE_NEW_BULLETIN>[|%2]" },
        { "shared file added", 15, "team_g", "peer",
            R"({"id":"1","from":"a","team_sharefile":{"account":"a","file_name":"r %1.pdf"}})",
            "<IDS_GROUP_FILESHARE_FILE_NOTIFY_NEW>[N(a)|r %1.pdf]" },
        { "shared files removed", 16, "team_g", "peer",
            R"({"from":"a","fName":"Ann","sharefiles":[1,2]})",
            "<IDS_GROUP_FILESHARE_FILE_NOTIFY_DELETE>[N(a)|]" },
        { "the user joined", 17, "team_g", "peer", R"({"team_id":"5","name":"A"})",
            "<IDS_GROUPNOTIFY_JOINED>[%1|%2]" },
        { "the user left", 18, "team_g", "peer", R"({"teamname":"Crew"})",
            "<IDS_GROUPNOTIFY_LEAVED>[%1|%2]:Crew" },
        { "an invitation has no sentence", 1, "team_g", "peer", R"({"team_id":"1"})", "" },
        { "a member change has no sentence", 10, "team_g", "peer", R"({})", "" },
        { "a body that is no JSON", 4, "team_g", "peer", R"({"from":)", "" },
        { "a body that is an array", 4, "team_g", "peer", R"([{"from":"a"}])", "" },
        { "a body that is a text", 18, "team_g", "peer", R"("Crew")", "" },
    };
    for (const auto &c : cases) {
        const CMessageItem notice = item(2, c.subType, c.body, c.from, c.scene);
        EXPECT_EQ(CMessageItem::GetEventDspText(&notice), c.text) << c.name;
        // For notices of type 2 the summary is the same sentence, so both calls share one
        // expectation.
        EXPECT_EQ(CMessageItem::GetSimpleDspText(&notice, true), c.text) << c.name;
    }
}

// Several signals share a sentence: 1 and 2 announce a start, 3 and 5 a connection, 4, 6 and 7 its
// end. Only the start names the sender, as "yourself" when it is the user. Signals 10 and 12 stay
// silent.
TEST_F(MessageItemTest, SentenceOfEveryRemoteHelpSignal)
{
    struct Case
    {
        int subType;
        const char *from;
        const char *text;
    } cases[] = {
        { 1, "me", "<IDS_VNC_INIT>[<IDS_MESSAGE_GET_YOURSELF>[%1|%2]|%2]" },
        { 2, "peer", "<IDS_VNC_INIT>[N(peer)|%2]" },
        { 3, "peer", "<IDS_VNC_CONNECTED>[%1|%2]" },
        { 5, "peer", "<IDS_VNC_CONNECTED>[%1|%2]" },
        { 4, "peer", "<IDS_VNC_DISCONNECTED>[%1|%2]" },
        { 6, "peer", "<IDS_VNC_DISCONNECTED>[%1|%2]" },
        { 7, "peer", "<IDS_VNC_DISCONNECTED>[%1|%2]" },
        { 8, "peer", "<IDS_TAB_START_CONTROL>[%1|%2]" },
        { 9, "peer", "<IDS_TAB_PAUSE_CONTROL>[%1|%2]" },
        { 10, "peer", "" },
        { 12, "peer", "" },
    };
    for (const auto &c : cases) {
        const CMessageItem signal = item(9, c.subType, "{}", c.from);
        EXPECT_EQ(CMessageItem::GetEventDspText(&signal), c.text) << c.subType;
    }
    // A chat message has no event sentence, although its summary would be its text.
    const CMessageItem chat = item(1, 1, "x");
    EXPECT_EQ(CMessageItem::GetEventDspText(&chat), "");
}

TEST_F(MessageItemTest, WithdrawnAndFileNoticeTexts)
{
    // getCanceledText does not look at the cancel flag, which is not set on this item.
    CMessageItem mine = item(1, 1, "secret", "me");
    EXPECT_EQ(
        mine.getCanceledText(), "<IDS_CHAT_MESSAGE_CABCEL>[<IDS_MESSAGE_GET_YOURSELF>[%1|%2]|%2]");
    CMessageItem theirs = item(1, 1, "secret", "peer");
    EXPECT_EQ(theirs.getMessageSimpleText(), "secret");
    // From here on the flag hides the body: the simple text changes from "secret" to the sentence
    // about the withdrawal.
    theirs.m_nCancelFlag = 1;
    EXPECT_EQ(theirs.getMessageSimpleText(), "<IDS_CHAT_MESSAGE_CABCEL>[N(peer)|%2]");

    // The sub type and body are taken from the arguments, not from the item, whose own body is
    // "secret". The file name is added in parentheses; an unreadable body or another sub type
    // gives an empty text.
    EXPECT_EQ(theirs.getOfflineFileText(6, R"({"fName":"a.txt"})"),
        "<IDS_CHAT_MESSAGE_OFFLINE_RECEIVED>[%1|%2](a.txt)");
    EXPECT_EQ(theirs.getOfflineFileText(6, "{"), "");
    EXPECT_EQ(theirs.getOfflineFileText(7, R"({"fName":"a.txt"})"), "");

    // File names are cut after 60 characters: 61 times n becomes 60 times n and three dots.
    const QString longName = QString(61, QLatin1Char('n'));
    const QString shortName = QString(60, QLatin1Char('n')) + "...";
    struct Case
    {
        int subType;
        bool byMe;
        // The two flags together tell which side cancelled: it was the sender when they are equal,
        // the receiver when they differ. So byMe false with iAmSender true means the receiver
        // stopped the transfer.
        bool iAmSender;
        QString text;
    } cases[] = {
        { 101, true, true, "<IDS_CHAT_MESSAGE_ONLINE_FILE_SEND_CANCEL_ME>[f|%2]" },
        { 101, true, false, "<IDS_CHAT_MESSAGE_ONLINE_FILE_RECV_CANCEL_ME>[f|%2]" },
        { 101, false, false, "<IDS_CHAT_MESSAGE_ONLINE_FILE_SEND_CANCEL>[f|%2]" },
        { 101, false, true, "<IDS_CHAT_MESSAGE_ONLINE_FILE_RECV_CANCEL>[f|%2]" },
        { 102, false, true, "<IDS_CHAT_MESSAGE_ONLINE_FILE_TO_OFFLINE>[f|%2]" },
        { 100, true, true, "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(theirs.getOnlineFileText(c.subType, c.byMe, c.iAmSender, "f"), c.text)
            << c.subType << c.byMe << c.iAmSender;
    // For 102 it makes no difference who acted; the sentence is the same with both flags set.
    EXPECT_EQ(theirs.getOnlineFileText(102, true, true, longName),
        "<IDS_CHAT_MESSAGE_ONLINE_FILE_TO_OFFLINE>[" + shortName + "|%2]");
}

TEST_F(MessageItemTest, TimesPathsAndClipboard)
{
    EXPECT_EQ(CMessageItem::getDisplayTime("2026-01-02 10:00:00.123"), "2026-01-02 10:00:00");
    // Cutting at the dot would leave nothing here, so the text is returned whole.
    EXPECT_EQ(CMessageItem::getDisplayTime(".123"), ".123");
    EXPECT_EQ(CMessageItem::getDisplayTime("2026-01-02 10:00:00"), "2026-01-02 10:00:00");

    // Only the part after the last slash or backslash is used, and its leading dots are removed.
    // Thus ../../etc/x becomes x inside the images folder, and .hidden becomes hidden.
    struct Path
    {
        QString name;
        QString image;
        // This is the path when the second argument of getChatImagePath is false: the same name
        // with _org appended.
        QString full;
        QString voice;
    } paths[] = {
        { "p.png", "/save/images/p.png", "/save/images/p.png_org", "/save/voice/p.png" },
        { "../../etc/x", "/save/images/x", "/save/images/x_org", "/save/voice/x" },
        { "a\\..\\b", "/save/images/b", "/save/images/b_org", "/save/voice/b" },
        { ".hidden", "/save/images/hidden", "/save/images/hidden_org", "/save/voice/hidden" },
        // Nothing of the name is left: no path, rather than the folder itself.
        { "", "", "", "" },
        { "..", "", "", "" },
        { "...", "", "", "" },
        { "pictures/", "", "", "" },
        { "a\\", "", "", "" },
        { "x/..", "", "", "" },
    };
    for (const auto &p : paths) {
        EXPECT_EQ(CMessageItem::getChatImagePath(p.name, true), p.image) << p.name.toStdString();
        EXPECT_EQ(CMessageItem::getChatImagePath(p.name, false), p.full) << p.name.toStdString();
        EXPECT_EQ(CMessageItem::getChatAudioPath(p.name), p.voice) << p.name.toStdString();
    }

    // A message that is not a chat is copied as its raw body.
    const CMessageItem control = item(3, 1, "body of a notice");
    EXPECT_EQ(CMessageItem::genClipboardText(&control, nullptr), "body of a notice");
    // Pictures add nothing to the clipboard text, whereas the summary puts a replacement text in
    // their place.
    const CMessageItem mixed = item(
        1, 11, R"([{"type":"text","text":"a"},{"type":"image"},{"type":"remind","text":"@b"}])");
    EXPECT_EQ(CMessageItem::genClipboardText(&mixed, nullptr), "a@b");
    CMessageTextObj text;
    text.setText("given");
    CMessageImageObj image;
    const QList<CMessageObj *> given { &image, &text };
    // When objects are passed, they take the place of the item's own content, and the image among
    // them is skipped.
    EXPECT_EQ(CMessageItem::genClipboardText(&mixed, &given), "given");
    EXPECT_EQ(CMessageItem::genClipboardText(nullptr, nullptr), "");
}

// Uses plain TEST, since the fixture would provide a user, texts and a save folder.
TEST(CMessageItemWithoutContext, NobodyIsSignedIn)
{
    // The expectations below hold only without a context, so one left behind by another test stops
    // this one at once.
    ASSERT_EQ(CMessageItem::context(), nullptr);
    // The own id is empty, which leaves just the bar before the other id.
    EXPECT_EQ(CMessageItem::getSessionId("peer", "p2p"), "|peer");
    const CMessageItem shake = item(1, 15, "", "peer");
    // The sentence for a shake is looked up through the context, so without one the summary is
    // empty.
    EXPECT_EQ(CMessageItem::GetSimpleDspText(&shake, true), "");
    // With no save folder known, the path begins directly at /voice.
    EXPECT_EQ(CMessageItem::getChatAudioPath("v.amr"), "/voice/v.amr");
}
