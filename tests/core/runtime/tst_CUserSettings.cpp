/*
 * Checks how CUserSettings reads user.ini, fills gaps with defaults or fallbacks, and writes the
 * file back. The fixture supplies a temporary home and fake platform services; a test writes ini
 * text, calls loaded() for a new object, then inspects getters or saves and compares the file.
 * Reading back uses another object, so a value that stayed in memory can't pass for a stored one.
 * Two long byte constants near the end pin the saved format exactly, and the last test walks the
 * class's own key table.
 */
#include "KxTestSupport.h"
#include "SettingsTableWalk.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeDefaultBrowser.h"
#include "platform/fakes/FakeKnownFolders.h"
#include "runtime/CUserSettings.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

// The Chinese texts are spelled as UTF-8 escapes, so they don't depend on the encoding the
// compiler assumes for this source.
QString zh(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Gives the bytes the settings file holds for a text. It needs Qt's GBK codec, as codecForName
// returns null for a name it doesn't know.
QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// The fakes are kept as shared pointers beside their overrides, so a test can still change what
// the platform reports after construction, as the browser test does between loads.
class UserSettingsTest : public ::testing::Test
{
protected:
    UserSettingsTest()
        : m_folders(std::make_shared<FakeKnownFolders>(m_root.path()))
        , m_browser(std::make_shared<FakeDefaultBrowser>())
        , m_foldersScope(&KxPlatform::setKnownFolders, m_folders)
        , m_browserScope(&KxPlatform::setDefaultBrowser, m_browser)
    {
        // Ends in a slash because userFile() and the tests join names to it directly.
        m_home = m_root.path() + QStringLiteral("/home/u1/");
        QDir().mkpath(m_home);
    }

    QString userFile() const { return m_home + QStringLiteral("user.ini"); }
    // A failed ASSERT leaves this helper but not the calling test, which then goes on with
    // whatever file is there.
    void writeUserFile(const QByteArray &text) { ASSERT_TRUE(kxtest::writeFile(userFile(), text)); }

    // Builds a new object on each call, so nothing carries over from an earlier load except what
    // is on disk. The home path has to be set before loadSettings(), since it decides which
    // user.ini is read.
    std::unique_ptr<CUserSettings> loaded()
    {
        auto s = std::make_unique<CUserSettings>();
        s->setUserHomePath(m_home);
        s->loadSettings();
        return s;
    }

    // The content hardly matters; the tests need a path at which a file exists, because a browser
    // path without one is passed over.
    QString makeFile(const QString &name)
    {
        const QString path = m_root.filePath(name);
        EXPECT_TRUE(kxtest::writeFile(path, "#!"));
        return path;
    }

    // Must stay ahead of the fakes and overrides: its path is used to build m_folders, and reverse
    // destruction keeps the folder in place until the overrides have been undone.
    kxtest::TempDataRoot m_root;
    QString m_home;
    std::shared_ptr<FakeKnownFolders> m_folders;
    std::shared_ptr<FakeDefaultBrowser> m_browser;
    KxPlatform::ScopedOverride<IKnownFolders> m_foldersScope;
    KxPlatform::ScopedOverride<IDefaultBrowser> m_browserScope;
};

} // namespace

// Neither a user file nor a template exists here, so loadSettings() has to supply the values
// itself. A changed default also needs a change in kSavedDefaults, which holds the same values in
// their saved form.
TEST_F(UserSettingsTest, DefaultsWithoutAnyFile)
{
    auto s = loaded();
    EXPECT_FALSE(s->isMainDialogAsTopMost());
    EXPECT_TRUE(s->isIdleAutoSwitch());
    EXPECT_EQ(s->getIdleWaitMinutes(), 10);
    EXPECT_EQ(s->getIdleStatus(), 2);
    EXPECT_TRUE(s->isPromptPopup());
    EXPECT_FALSE(s->isPromptSound());
    EXPECT_TRUE(s->isMemberChange());
    EXPECT_EQ(s->getNotifyPopupCount(), 20);
    EXPECT_EQ(s->getShortcutItem(SHORTCUT_SENDMESSAGE)->getValue(), QStringLiteral("Enter"));
    EXPECT_EQ(s->getShortcutItem(SHORTCUT_OPENSESSION)->getValue(), QStringLiteral("Ctrl+Shift+Z"));
    EXPECT_EQ(
        s->getShortcutItem(SHORTCUT_CLOSESESSION)->getValue(), QStringLiteral("Ctrl+Shift+C"));
    EXPECT_EQ(s->getShortcutItem(SHORTCUT_SCREENCAPTURE)->getValue(), QStringLiteral("Ctrl+Alt+P"));
    // The shortcut slots run from 0 to 3. An index on either side gives null, so callers must
    // check the pointer before they use getValue().
    EXPECT_EQ(s->getShortcutItem(4), nullptr);
    EXPECT_EQ(s->getShortcutItem(-1), nullptr);
    EXPECT_EQ(s->getSkinColor(), QStringLiteral("#2F9AF5"));
    EXPECT_TRUE(QColor(s->getSkinColor()).isValid());
    EXPECT_EQ(s->getChatDialogDefaultSize(), QSize(757, 548));
    // The sound defaults are built from the application folder at run time, so they follow the
    // fake's folder. The default voice starts out the same as the chat sound.
    const QString sounds = m_folders->applicationDir() + QStringLiteral("/Sounds/");
    EXPECT_EQ(s->getVoiceChat(), sounds + QStringLiteral("chat.wav"));
    EXPECT_EQ(s->getVoiceGroupChat(), sounds + QStringLiteral("groupchat.wav"));
    EXPECT_EQ(s->getVoiceSysNotice(), sounds + QStringLiteral("headline.wav"));
    EXPECT_EQ(s->getVoiceNormalNotice(), sounds + QStringLiteral("global.wav"));
    EXPECT_EQ(s->getDefaultVoice(), s->getVoiceChat());
    EXPECT_TRUE(s->isCombineChatDialog());
    EXPECT_TRUE(s->isAutoHideMainPanel());
    EXPECT_FALSE(s->isAutoLogoutWhenIdle());
    EXPECT_TRUE(s->getCheckUpdateOnStartup());
    // These four phrases come from the load; CopiesAreIndependent shows that an object that hasn't
    // loaded starts without them.
    ASSERT_EQ(s->getQuickReplyPhraseCount(), 4);
    EXPECT_EQ(s->getQuickReplyPhrase(0), zh("\xE5\x93\xA6"));
    EXPECT_EQ(s->getQuickReplyPhrase(1),
        zh("\xE5\xA5\xBD\xE4\xBA\x86,\xE6\x88\x91\xE7\x9F\xA5\xE9\x81\x93\xE4\xBA\x86"));
    EXPECT_EQ(s->getQuickReplyPhrase(2), zh("\xE6\x98\xAF\xE5\x90\x97?"));
    EXPECT_EQ(s->getQuickReplyPhrase(3),
        zh("\xE4\xB8\x8D\xE4\xBC\x9A\xE6\x98\xAF\xE7\x9C\x9F\xE7\x9A\x84\xE5\x90\xA7?"));
    EXPECT_EQ(s->getQuickReplyPhraseMaxCount(), 10);

    CUserSettings fresh; // defined values before any load
    EXPECT_EQ(fresh.getIdleWaitMinutes(), 10);
    EXPECT_EQ(fresh.getChatDialogDefaultSize(), QSize(757, 548));
}

// Once a user file exists, a missing key doesn't uniformly mean its default. The idle minutes drop
// to 0, idle switching to false and the send shortcut to empty text, while the update check, the
// combined dialog and the skin colour keep their defaults. Giving these keys one common rule would
// change what existing partial files mean.
TEST_F(UserSettingsTest, MissingKeysInAUserFile)
{
    writeUserFile("[user]\nMainDialogAsTopMost=1\nsize=0\n[mainpanel]\nMainPanelAutoHide=false\n");
    auto s = loaded();
    EXPECT_TRUE(s->isMainDialogAsTopMost());
    EXPECT_EQ(s->getIdleWaitMinutes(), 0); // not the default 10
    EXPECT_FALSE(s->isIdleAutoSwitch());
    // Its group is present and only the key is missing, yet the default holds; IdleWaitMinutes in
    // the same position gives 0.
    EXPECT_TRUE(s->getCheckUpdateOnStartup());
    EXPECT_TRUE(s->isCombineChatDialog());
    EXPECT_FALSE(s->isAutoHideMainPanel());
    // The whole [shortcut] group is absent, and the result is empty text instead of the default
    // Enter.
    EXPECT_EQ(s->getShortcutItem(SHORTCUT_SENDMESSAGE)->getValue(), QString());
    EXPECT_EQ(s->getSkinColor(), QStringLiteral("#2F9AF5"));
}

// Closing a session and capturing the screen have a key each in the file. Both are changed from
// their defaults to different values, so writing one over the other would show in the text and
// again after loading.
TEST_F(UserSettingsTest, CloseSessionAndCaptureShortcutsAreKeptApart)
{
    {
        auto s = loaded();
        s->setShortcutItem(SHORTCUT_CLOSESESSION, QStringLiteral("Ctrl+W"));
        s->setShortcutItem(SHORTCUT_SCREENCAPTURE, QStringLiteral("Ctrl+Alt+A"));
        // Index 7 has no slot. The call must leave the two shortcuts set above untouched and must
        // not hinder the save.
        s->setShortcutItem(7, QStringLiteral("ignored"));
        ASSERT_TRUE(s->saveSettings());
    }
    const QByteArray text = kxtest::readFile(userFile());
    // The newline on both sides makes this match a whole line, so a longer key or value that
    // merely contains the text doesn't count.
    EXPECT_TRUE(text.contains("\nCloseSession=Ctrl+W\n"));
    EXPECT_TRUE(text.contains("\nScreenCapture=Ctrl+Alt+A\n"));
    auto s = loaded();
    EXPECT_EQ(s->getShortcutItem(SHORTCUT_CLOSESESSION)->getValue(), QStringLiteral("Ctrl+W"));
    EXPECT_EQ(s->getShortcutItem(SHORTCUT_SCREENCAPTURE)->getValue(), QStringLiteral("Ctrl+Alt+A"));

    // A file of an earlier version has one shared key, which held the capture shortcut.
    writeUserFile("[shortcut]\nSendMessage=Ctrl+Enter\nOpenSession=Ctrl+Shift+Z\n"
                  "CloseSession=Ctrl+Alt+Q\nsize=0\n");
    // ScreenCapture is missing from this file, so the capture shortcut takes the CloseSession
    // value, Ctrl+Alt+Q. With both keys present, as in the first half, each is read for itself.
    auto old = loaded();
    EXPECT_EQ(old->getShortcutItem(SHORTCUT_SENDMESSAGE)->getValue(), QStringLiteral("Ctrl+Enter"));
    EXPECT_EQ(
        old->getShortcutItem(SHORTCUT_SCREENCAPTURE)->getValue(), QStringLiteral("Ctrl+Alt+Q"));
}

// Phrase keys are numbers and must be sorted as such. In text order the list would begin p1, p10,
// p11, p2; the test wants p1 to p10, with p11 dropped by the limit of ten. Sorting therefore has
// to come before cutting, or p9 would be lost in place of p11.
TEST_F(UserSettingsTest, PhrasesLoadInNumericOrder)
{
    QByteArray file = "[quick_reply_phrase]\n";
    // Written in text order, as the settings class lists keys: 1, 10, 11, 2, ...
    for (int n : { 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9 })
        file += QByteArray::number(n) + "=p" + QByteArray::number(n) + "\n";
    // None of these three is a phrase: size is the group's own entry, 0 lies below the first
    // number, and x is no number.
    file += "size=0\n0=zero\nx=word\n";
    writeUserFile(file);
    auto s = loaded();
    ASSERT_EQ(s->getQuickReplyPhraseCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s->getQuickReplyPhrase(i), QStringLiteral("p%1").arg(i + 1));
    // The list is full at ten, so adding reports false and a caller can tell that nothing was
    // stored.
    EXPECT_FALSE(s->addQuickReplyPhrase(QStringLiteral("eleventh")));

    // Duplicates are dropped on loading, and the comparison heeds case: same, same, Same leaves
    // two phrases, with Same moved up to index 1. Adding follows the same rule and returns false
    // for a phrase already there.
    writeUserFile("[quick_reply_phrase]\n1=same\n2=same\n3=Same\n");
    auto dup = loaded();
    ASSERT_EQ(dup->getQuickReplyPhraseCount(), 2);
    EXPECT_EQ(dup->getQuickReplyPhrase(1), QStringLiteral("Same"));
    EXPECT_FALSE(dup->addQuickReplyPhrase(QStringLiteral("same")));
    // With two phrases the valid indexes are 0 and 1, so -1 and 2 are the nearest wrong ones on
    // either side. Both calls must do nothing.
    dup->removeQuickReplyPhrase(-1);
    dup->removeQuickReplyPhrase(2);
    EXPECT_EQ(dup->getQuickReplyPhraseCount(), 2);
    // Removal closes the gap: what was at index 1 is now at 0. Indexes held from before a removal
    // are stale.
    dup->removeQuickReplyPhrase(0);
    EXPECT_EQ(dup->getQuickReplyPhrase(0), QStringLiteral("Same"));

    // A group holding just its size entry counts as having no phrases and brings the four defaults
    // back, so an emptied list does not stay empty after such a load.
    writeUserFile("[quick_reply_phrase]\nsize=0\n");
    EXPECT_EQ(loaded()->getQuickReplyPhraseCount(), 4);
}

// The value must split at the comma into exactly two parts, otherwise the default size stands.
// Within two parts, one that isn't a number becomes 0 without spoiling the other.
TEST_F(UserSettingsTest, ChatDialogSizeByTable)
{
    // "800" and the empty text have one part and "1,2,3" has three, so they give 757 by 548.
    // "a,600" has two and gives 0 by 600; a lone comma has two empty parts and gives 0 by 0, not
    // the default.
    const struct
    {
        QByteArray value;
        QSize expected;
    } cases[] = {
        { "800,600", QSize(800, 600) },
        { "800", QSize(757, 548) },
        { "1,2,3", QSize(757, 548) },
        { "a,600", QSize(0, 600) },
        { "", QSize(757, 548) },
        { ",", QSize(0, 0) },
    };
    for (const auto &c : cases) {
        // Quoted here, although the class saves the value without quotes; RoundTripThroughTheFile
        // covers reading the unquoted form.
        writeUserFile("[chat_dialog_size]\nChatDialogSize=\"" + c.value + "\"\n");
        EXPECT_EQ(loaded()->getChatDialogDefaultSize(), c.expected) << c.value.constData();
    }
}

// Covers the two groups whose keys are conversation ids instead of fixed names. Such ids may
// contain characters the file format escapes, and they share their group with the size entry,
// which must not be taken for a conversation.
TEST_F(UserSettingsTest, PerConversationValues)
{
    writeUserFile("[groupchat_showtype]\n1234567890123456=2\nbad=x\nsize=0\n"
                  "[chat_window_pos]\nuser%40other=10,20,300,400\nthree=1,2,3\nsize=0\n");
    auto s = loaded();
    EXPECT_EQ(s->getGroupChatShowType(QStringLiteral("1234567890123456")), GROUPCHAT_SHOW_SILENT);
    // Text that isn't a number reads as 0, which is the stored form of GROUPCHAT_SHOW_OPEN. An id
    // without an entry gets GROUPCHAT_SHOW_ALERT, so a bad entry and a missing one differ.
    EXPECT_EQ(s->getGroupChatShowType(QStringLiteral("bad")), GROUPCHAT_SHOW_OPEN);
    EXPECT_EQ(s->getGroupChatShowType(QStringLiteral("none")), GROUPCHAT_SHOW_ALERT);
    // Were size=0 read as a conversation, this would give GROUPCHAT_SHOW_OPEN.
    EXPECT_EQ(s->getGroupChatShowType(QStringLiteral("size")), GROUPCHAT_SHOW_ALERT);
    // Stored as %40 and looked up with a plain @, so callers pass ids unescaped. The four numbers
    // are x, y, width and height.
    EXPECT_EQ(s->getChatWindowPosition(QStringLiteral("user@other")), QRect(10, 20, 300, 400));
    // Three numbers don't make a rectangle. The null QRect is the same answer as for an unknown
    // id, so callers have one case to handle.
    EXPECT_TRUE(s->getChatWindowPosition(QStringLiteral("three")).isNull());
    EXPECT_EQ(s->getChatWindowPosition(QStringLiteral("three")), QRect());
    EXPECT_TRUE(s->getChatWindowPosition(QStringLiteral("none")).isNull());

    // The negative x must survive, since a window can stand partly or wholly left of the primary
    // screen.
    s->setChatWindowPosition(QStringLiteral("main"), QRect(-5, 7, 640, 480));
    // Replaces the position loaded from the file; the saved text must hold the new numbers under
    // the same escaped key.
    s->setChatWindowPosition(QStringLiteral("user@other"), QRect(1, 2, 3, 4));
    s->setGroupChatShowType(QStringLiteral("g@x"), GROUPCHAT_SHOW_OPEN);
    ASSERT_TRUE(s->saveSettings());
    const QByteArray text = kxtest::readFile(userFile());
    EXPECT_TRUE(text.contains("\nuser%40other=1,2,3,4\n"));
    EXPECT_TRUE(text.contains("\ng%40x=0\n"));
    // One size line for each of the 18 groups. A size entry kept as a conversation while loading
    // would be written a second time and raise the count.
    EXPECT_EQ(text.count("\nsize="), 18);

    auto again = loaded();
    EXPECT_EQ(again->getChatWindowPosition(QStringLiteral("main")), QRect(-5, 7, 640, 480));
    EXPECT_EQ(again->getChatWindowPosition(QStringLiteral("user@other")), QRect(1, 2, 3, 4));
    EXPECT_EQ(again->getGroupChatShowType(QStringLiteral("g@x")), GROUPCHAT_SHOW_OPEN);
}

// The lookup goes from the user's stored browser to the desktop's default and then to the system
// browser, and takes a path if a file is there. The fakes are changed between loads, so a new
// object is loaded for each expectation.
TEST_F(UserSettingsTest, WebBrowserFallsBackToTheDesktopsDefault)
{
    const QString mine = makeFile(QStringLiteral("bin/mybrowser"));
    const QString desktopDefault = makeFile(QStringLiteral("bin/firefox"));
    const QString system = makeFile(QStringLiteral("bin/x-www-browser"));
    m_browser->setDefaultBrowser(desktopDefault);
    m_browser->setSystemBrowser(system);

    // A stored browser that exists wins, though both fallbacks exist as well.
    writeUserFile("[security]\nWebBrowser=" + mine.toUtf8() + "\n");
    EXPECT_EQ(loaded()->getWebBrowser(), mine);

    // No file was made at bin/gone, so the stored choice is passed over and the desktop's default
    // is used.
    writeUserFile("[security]\nWebBrowser=" + m_root.filePath("bin/gone").toUtf8() + "\n");
    EXPECT_EQ(loaded()->getWebBrowser(), desktopDefault);

    // The user file still names bin/gone, so two steps now fail: the stored path and a default
    // with no file behind it. The system browser is what remains.
    m_browser->setDefaultBrowser(m_root.filePath(QStringLiteral("bin/missing")));
    EXPECT_EQ(loaded()->getWebBrowser(), system);
    // A desktop that reports no default is treated like one whose default is missing.
    m_browser->setDefaultBrowser(QString());
    EXPECT_EQ(loaded()->getWebBrowser(), system);
    EXPECT_EQ(loaded()->getIEBrowser(), system);
}

// getLocalSavePath() does more than read: it can create folders. Whether the folder under the
// user's home may be used depends on the account being active, while a stored folder is used
// without that, provided it exists.
TEST_F(UserSettingsTest, LocalSaveFolder)
{
    CUserSettings s;
    s.setUserHomePath(m_home);
    // With no active account the answer is empty, and asking must not create the save folder as a
    // side effect.
    EXPECT_EQ(s.getLocalSavePath(), QString());
    EXPECT_FALSE(QFileInfo::exists(m_home + QStringLiteral("save")));

    s.setAccountActive(true);
    const QString save = s.getLocalSavePath();
    EXPECT_EQ(save, m_home + QStringLiteral("save"));
    // The folders are made by the getter call above, as no other step here creates them. Code that
    // stores files below the save path can count on these six after that call.
    for (const char *sub :
        { "images", "downloadimages", "captures", "filerecv", "position", "voice" })
        EXPECT_TRUE(QFileInfo(save + QLatin1Char('/') + QLatin1String(sub)).isDir()) << sub;

    // A stored folder that no longer exists is not taken.
    writeUserFile("[storage]\nPath=" + m_root.filePath("nowhere").toUtf8() + "\n");
    // loaded() doesn't activate an account, so there is no fallback to the home's save folder and
    // the result is empty.
    EXPECT_EQ(loaded()->getLocalSavePath(), QString());
    const QString other = m_root.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(other);
    writeUserFile("[storage]\nPath=" + other.toUtf8() + "\n");
    EXPECT_EQ(loaded()->getLocalSavePath(), other);
    // The subfolders are made inside a stored folder too, not just in the one under the home.
    EXPECT_TRUE(QFileInfo(other + QStringLiteral("/voice")).isDir());
}

// Looks at the saved text itself: the spelling of keys and values, the encoding and the order of
// groups. RoundTripThroughTheFile could not notice a change made alike in reading and writing, but
// other readers of the file would.
TEST_F(UserSettingsTest, SavedFileFormat)
{
    // A lock file left from before must neither block the save nor remain after it.
    ASSERT_TRUE(kxtest::writeFile(userFile() + QStringLiteral(".lock"), ""));
    auto s = loaded();
    s->setMainDialogAsTopMost(true);
    s->setPromptSound(true);
    s->setShowOnlineStatus(true);
    s->setHideDialogWhenCapture(true);
    s->setAutoLogoutWhenIdle(true);
    ASSERT_TRUE(s->saveSettings());
    EXPECT_FALSE(QFileInfo::exists(userFile() + QStringLiteral(".lock")));

    const QByteArray text = kxtest::readFile(userFile());
    // startsWith also rules out a byte order mark or a blank line ahead of the first group.
    EXPECT_TRUE(text.startsWith("[user]\nMainDialogAsTopMost=1\nIdleAutoSwitch=1\n"
                                "ExitWhenCloseMainDlg=0\nIdleWaitMinutes=10\n"));
    // Flags are stored in two spellings: 1 or 0 for these keys, true or false for the ones checked
    // next. The spelling belongs to the key and can't be unified without changing the file format.
    EXPECT_TRUE(text.contains("\nPromptSound=1\n"));
    EXPECT_TRUE(text.contains("\nOnlineStatus=1\n"));
    EXPECT_TRUE(text.contains("\nSC_HideDialog=true\n"));
    EXPECT_TRUE(text.contains("\nAutoLogoutWhenIdelNew=true\n"));
    EXPECT_TRUE(text.contains("\nCombineDialogEnable=true\n"));
    EXPECT_TRUE(text.contains("\nChatDialogSize=757,548\n"));
    EXPECT_TRUE(text.contains("\nDefaultColor=#2F9AF5\n"));
    // Phrases numbered from 1, in GBK like the files of earlier versions.
    EXPECT_TRUE(text.contains("\n1=" + gbk(zh("\xE5\x93\xA6")) + "\n"));
    EXPECT_TRUE(text.contains("\n2="
        + gbk(zh("\xE5\xA5\xBD\xE4\xBA\x86,\xE6\x88\x91\xE7\x9F\xA5"
                 "\xE9\x81\x93\xE4\xBA\x86"))
        + "\n"));
    // The closing bracket is part of the search text, which keeps [org] from matching
    // [organization].
    const QStringList order = { "[user]", "[shortcut]", "[notification]", "[storage]",
        "[voicefile]", "[groupchat_showtype]", "[chat_window_pos]", "[chat_font]",
        "[screen_capture]", "[quick_reply_phrase]", "[skin_color]", "[chat_dialog_size]", "[org]",
        "[organization]", "[security]", "[rostergroup]", "[combine_chat_dialog]", "[mainpanel]" };
    // Starts at -1 so the first group may stand at offset 0. A missing group also fails, because
    // indexOf then gives -1, which is not greater than any value last can hold.
    int last = -1;
    for (const QString &group : order) {
        const int at = text.indexOf(group.toLatin1());
        EXPECT_GT(at, last) << qPrintable(group);
        last = at;
    }
}

// Sets values that differ from the defaults, saves them and reads them with another object. A
// setter, a writer or a reader that skips its key leaves a default behind and fails the matching
// line.
TEST_F(UserSettingsTest, RoundTripThroughTheFile)
{
    {
        auto s = loaded();
        s->setIsExitWhenClickClose(true);
        s->setIdleWaitMinutes(33);
        s->setIdleStatus(4);
        // Set with a bool but read back as the number 1, the form the file stores.
        s->setAutoReplyNotification(true);
        s->setFriendOnlineRemind(3);
        s->setNotifyPopupCount(7);
        s->setVoiceChat(QStringLiteral("/s/c.wav"));
        // Differs from the chat sound set just above. The two are equal by default, so storing one
        // in place of the other would otherwise go unseen.
        s->setDefaultVoice(QStringLiteral("/s/d.wav"));
        s->setFontName(zh("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"));
        s->setFontSize(QStringLiteral("12"));
        s->setFontColor(QStringLiteral("#112233"));
        s->setPenWidth(3);
        s->setPenColor(QStringLiteral("#FF0000"));
        s->setTextSize(14);
        s->setSkinColor(QStringLiteral("#000000"));
        s->setChatDialogDefaultSize(QSize(900, 700));
        s->setOrgUpdateTime(QStringLiteral("2026-01-02 10:00:00"));
        // The semicolon and comma have a meaning in ini files, so the writer has to quote this
        // value; unquoted, it could be cut short or split.
        s->setRosterGroups(QStringLiteral("a;b,c"));
        s->setCombineChatDialog(false);
        s->setCloseAllCombineChatDialog(true);
        s->setCheckUpdateOnStartup(false);
        s->setAutoHideMainPanel(false);
        // Four default phrases become three, then four again, and the new one goes to the end.
        // That is why it is expected at index 3 below.
        s->removeQuickReplyPhrase(0);
        // Ends in a character outside the Basic Multilingual Plane, for which GBK has no code. It
        // must still come back intact, so plain conversion to GBK would not be enough.
        s->addQuickReplyPhrase(QString::fromUtf8("see you \xF0\x9F\x98\x80"));
        ASSERT_TRUE(s->saveSettings());
    }
    auto s = loaded();
    EXPECT_TRUE(s->isExitWhenClickClose());
    EXPECT_EQ(s->getIdleWaitMinutes(), 33);
    EXPECT_EQ(s->getIdleStatus(), 4);
    EXPECT_EQ(s->getAutoReplyNotification(), 1);
    EXPECT_EQ(s->getFriendOnlineRemind(), 3);
    EXPECT_EQ(s->getNotifyPopupCount(), 7);
    EXPECT_EQ(s->getVoiceChat(), QStringLiteral("/s/c.wav"));
    EXPECT_EQ(s->getDefaultVoice(), QStringLiteral("/s/d.wav"));
    EXPECT_EQ(s->getFontName(), zh("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"));
    EXPECT_EQ(s->getFontSize(), QStringLiteral("12"));
    EXPECT_EQ(s->getFontColor(), QStringLiteral("#112233"));
    EXPECT_EQ(s->getPenWidth(), 3);
    EXPECT_EQ(s->getPenColor(), QStringLiteral("#FF0000"));
    EXPECT_EQ(s->getTextSize(), 14);
    // Left unset above; the key is still saved, as 0, and has to read back as that.
    EXPECT_EQ(s->getRectangleWidth(), 0);
    EXPECT_EQ(s->getSkinColor(), QStringLiteral("#000000"));
    EXPECT_EQ(s->getChatDialogDefaultSize(), QSize(900, 700));
    EXPECT_EQ(s->getOrgUpdateTime(), QStringLiteral("2026-01-02 10:00:00"));
    EXPECT_EQ(s->getRosgerGroups(), QStringLiteral("a;b,c"));
    EXPECT_FALSE(s->isCombineChatDialog());
    EXPECT_TRUE(s->isCloseAllCombineChatDialog());
    EXPECT_FALSE(s->getCheckUpdateOnStartup());
    EXPECT_FALSE(s->isAutoHideMainPanel());
    ASSERT_EQ(s->getQuickReplyPhraseCount(), 4);
    EXPECT_EQ(s->getQuickReplyPhrase(3), QString::fromUtf8("see you \xF0\x9F\x98\x80"));
}

// Two sources besides a user's current file are covered at once: text in GBK, and the template
// under the application folder. Values come from the template while the user has no file, but a
// save goes to the user's home, so the shared template is not personalised.
TEST_F(UserSettingsTest, ReadsAnEarlierGbkFileAndTheTemplate)
{
    // The installation's template stands in while the user has no file of his own.
    const QString templ = m_folders->applicationDir() + QStringLiteral("/settings/user.ini");
    ASSERT_TRUE(kxtest::writeFile(templ,
        "[user]\nIdleWaitMinutes=15\n[quick_reply_phrase]\n1=" + gbk(zh("\xE5\x93\xA6\xE5\x93\xA6"))
            + "\n"));
    auto s = loaded();
    // 15 comes from the template; the built-in default would be 10.
    EXPECT_EQ(s->getIdleWaitMinutes(), 15);
    // The template's single phrase replaces the four defaults and is not added to them.
    ASSERT_EQ(s->getQuickReplyPhraseCount(), 1);
    EXPECT_EQ(s->getQuickReplyPhrase(0), zh("\xE5\x93\xA6\xE5\x93\xA6"));
    ASSERT_TRUE(s->saveSettings());
    EXPECT_TRUE(QFileInfo::exists(userFile()));
    // The template is still in place after the save, with its one entry.
    EXPECT_EQ(kxtest::readFile(templ).count("IdleWaitMinutes"), 1);

    // Without a home path there is nowhere to write, and saveSettings() reports this with false.
    CUserSettings noHome;
    EXPECT_FALSE(noHome.saveSettings());
}

// Compares key events with the default shortcuts that loaded() supplies. The shortcut's key must
// be the one pressed and its modifiers must be held, but further modifiers don't prevent a match.
TEST_F(UserSettingsTest, CheckShortcutByTable)
{
    auto s = loaded();
    // For Ctrl+Alt+P, Ctrl+P fails because Alt is missing, while Ctrl+Alt+Meta+P still matches.
    // Pressing Ctrl alone is no match for Enter, and type 4, one past the last slot, is false even
    // with a key combination that slot 3 would accept.
    const struct
    {
        int type;
        int key;
        Qt::KeyboardModifiers mods;
        bool expected;
    } cases[] = {
        { SHORTCUT_SCREENCAPTURE, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, true },
        { SHORTCUT_SCREENCAPTURE, Qt::Key_P, Qt::ControlModifier, false },
        { SHORTCUT_SCREENCAPTURE, Qt::Key_P,
            Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, true },
        { SHORTCUT_OPENSESSION, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true },
        { SHORTCUT_OPENSESSION, Qt::Key_Z, Qt::ShiftModifier, false },
        { SHORTCUT_SENDMESSAGE, Qt::Key_Enter, Qt::NoModifier, true },
        { SHORTCUT_SENDMESSAGE, Qt::Key_Control, Qt::ControlModifier, false },
        { 4, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, false },
    };
    for (const auto &c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(s->checkShortcut(c.type, &event), c.expected) << c.type << " " << c.key;
    }
    // A null event is a valid argument and means no match.
    EXPECT_FALSE(s->checkShortcut(SHORTCUT_SENDMESSAGE, nullptr));
}

// Copy construction and assignment must both give an object of its own. The source is changed
// after copying, since shared inner data would look right until then.
TEST_F(UserSettingsTest, CopiesAreIndependent)
{
    CUserSettings a;
    a.setChatWindowPosition(QStringLiteral("x"), QRect(1, 2, 3, 4));
    // Nothing has been loaded, so the default phrases are absent and this is the first and only
    // one. The copy is therefore expected to hold one phrase after the source has dropped its own.
    a.addQuickReplyPhrase(QStringLiteral("p"));
    CUserSettings b(a);
    CUserSettings c;
    c = a;
    // Overwrites an existing entry instead of adding one, so a copy that shares the stored
    // rectangle would show 9, 9, 9, 9.
    a.setChatWindowPosition(QStringLiteral("x"), QRect(9, 9, 9, 9));
    a.removeQuickReplyPhrase(0);
    EXPECT_EQ(b.getChatWindowPosition(QStringLiteral("x")), QRect(1, 2, 3, 4));
    EXPECT_EQ(c.getChatWindowPosition(QStringLiteral("x")), QRect(1, 2, 3, 4));
    EXPECT_EQ(b.getQuickReplyPhraseCount(), 1);
}

namespace {

// What this writer has always written for the same values; earlier versions read exactly these
// bytes.
// @ROOT@ stands for the temporary folder, @BROWSER@ for the browser found.
const QByteArray kSavedDefaults = "[user]\n"
                                  "MainDialogAsTopMost=0\n"
                                  "IdleAutoSwitch=1\n"
                                  "ExitWhenCloseMainDlg=0\n"
                                  "IdleWaitMinutes=10\n"
                                  "IdleStatus=2\n"
                                  "AutoReplyNotification=0\n"
                                  "size=0\n"
                                  "\n"
                                  "[shortcut]\n"
                                  "SendMessage=Enter\n"
                                  "OpenSession=Ctrl+Shift+Z\n"
                                  "CloseSession=Ctrl+Shift+C\n"
                                  "ScreenCapture=Ctrl+Alt+P\n"
                                  "size=0\n"
                                  "\n"
                                  "[notification]\n"
                                  "PromptSound=0\n"
                                  "PromptPopup=1\n"
                                  "MemberChange=1\n"
                                  "NotifyPopupCount=20\n"
                                  "FriendOnlineRemind=0\n"
                                  "size=0\n"
                                  "\n"
                                  "[storage]\n"
                                  "Path=\n"
                                  "size=0\n"
                                  "\n"
                                  "[voicefile]\n"
                                  "chat=@ROOT@/Program/Sounds/chat.wav\n"
                                  "groupchat=@ROOT@/Program/Sounds/groupchat.wav\n"
                                  "sysnotice=@ROOT@/Program/Sounds/headline.wav\n"
                                  "normal=@ROOT@/Program/Sounds/global.wav\n"
                                  "default=@ROOT@/Program/Sounds/chat.wav\n"
                                  "size=0\n"
                                  "\n"
                                  "[groupchat_showtype]\n"
                                  "size=0\n"
                                  "\n"
                                  "[chat_window_pos]\n"
                                  "size=0\n"
                                  "\n"
                                  "[chat_font]\n"
                                  "FontName=\n"
                                  "FontSize=\n"
                                  "FontBold=\n"
                                  "FontItalic=\n"
                                  "FontUnderline=\n"
                                  "FontColor=\n"
                                  "size=0\n"
                                  "\n"
                                  "[screen_capture]\n"
                                  "SC_RectangleWidth=0\n"
                                  "SC_EllipseWidth=0\n"
                                  "SC_ArrowWidth=0\n"
                                  "SC_PenWidth=0\n"
                                  "SC_TextSize=0\n"
                                  "SC_RectangleColor=\n"
                                  "SC_EllipseColor=\n"
                                  "SC_ArrowColor=\n"
                                  "SC_PenColor=\n"
                                  "SC_TextColor=\n"
                                  "SC_HideDialog=false\n"
                                  "size=0\n"
                                  "\n"
                                  "[quick_reply_phrase]\n"
                                  "1=\xC5\xB6\n"
                                  "2=\xBA\xC3\xC1\xCB,\xCE\xD2\xD6\xAA\xB5\xC0\xC1\xCB\n"
                                  "3=\xCA\xC7\xC2\xF0?\n"
                                  "4=\xB2\xBB\xBB\xE1\xCA\xC7\xD5\xE6\xB5\xC4\xB0\xC9?\n"
                                  "size=0\n"
                                  "\n"
                                  "[skin_color]\n"
                                  "DefaultColor=#2F9AF5\n"
                                  "size=0\n"
                                  "\n"
                                  "[chat_dialog_size]\n"
                                  "ChatDialogSize=757,548\n"
                                  "size=0\n"
                                  "\n"
                                  "[org]\n"
                                  "UpdateTime=\n"
                                  "size=0\n"
                                  "\n"
                                  "[organization]\n"
                                  "OnlineStatus=0\n"
                                  "size=0\n"
                                  "\n"
                                  "[security]\n"
                                  "WebBrowser=@BROWSER@\n"
                                  "size=0\n"
                                  "\n"
                                  "[rostergroup]\n"
                                  "RosterGroup=\n"
                                  "size=0\n"
                                  "\n"
                                  "[combine_chat_dialog]\n"
                                  "CombineDialogEnable=true\n"
                                  "CombineDialogCloseAll=false\n"
                                  "size=0\n"
                                  "\n"
                                  "[mainpanel]\n"
                                  "MainPanelAutoHide=true\n"
                                  "AutoLogoutWhenIdelNew=false\n"
                                  "CheckUpdateOnStartup=true\n"
                                  "size=0\n";

// The counterpart of kSavedDefaults for a file with its keys set. Apart from WebBrowser, the
// values differ from the defaults, so a key lost in loading shows up as a changed line. It also
// fixes the escaping: an @ in a key becomes %40, a value with a semicolon is quoted, and quote
// marks inside a phrase get a backslash. Groups are parted by a blank line, with none after the
// last.
const QByteArray kSavedEveryKeySet = "[user]\n"
                                     "MainDialogAsTopMost=1\n"
                                     "IdleAutoSwitch=0\n"
                                     "ExitWhenCloseMainDlg=1\n"
                                     "IdleWaitMinutes=25\n"
                                     "IdleStatus=3\n"
                                     "AutoReplyNotification=1\n"
                                     "size=0\n"
                                     "\n"
                                     "[shortcut]\n"
                                     "SendMessage=Ctrl+Enter\n"
                                     "OpenSession=Ctrl+O\n"
                                     "CloseSession=Ctrl+W\n"
                                     "ScreenCapture=Ctrl+Alt+A\n"
                                     "size=0\n"
                                     "\n"
                                     "[notification]\n"
                                     "PromptSound=1\n"
                                     "PromptPopup=0\n"
                                     "MemberChange=0\n"
                                     "NotifyPopupCount=5\n"
                                     "FriendOnlineRemind=2\n"
                                     "size=0\n"
                                     "\n"
                                     "[storage]\n"
                                     "Path=@ROOT@/store\n"
                                     "size=0\n"
                                     "\n"
                                     "[voicefile]\n"
                                     "chat=/s/chat.wav\n"
                                     "groupchat=/s/group.wav\n"
                                     "sysnotice=/s/sys.wav\n"
                                     "normal=/s/normal.wav\n"
                                     "default=/s/default.wav\n"
                                     "size=0\n"
                                     "\n"
                                     "[groupchat_showtype]\n"
                                     "g1%40conf=2\n"
                                     "g2=0\n"
                                     "size=0\n"
                                     "\n"
                                     "[chat_window_pos]\n"
                                     "u%40x=1,2,3,4\n"
                                     "size=0\n"
                                     "\n"
                                     "[chat_font]\n"
                                     "FontName=\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA\n"
                                     "FontSize=12\n"
                                     "FontBold=1\n"
                                     "FontItalic=0\n"
                                     "FontUnderline=1\n"
                                     "FontColor=#112233\n"
                                     "size=0\n"
                                     "\n"
                                     "[screen_capture]\n"
                                     "SC_RectangleWidth=2\n"
                                     "SC_EllipseWidth=3\n"
                                     "SC_ArrowWidth=4\n"
                                     "SC_PenWidth=5\n"
                                     "SC_TextSize=16\n"
                                     "SC_RectangleColor=#010101\n"
                                     "SC_EllipseColor=#020202\n"
                                     "SC_ArrowColor=#030303\n"
                                     "SC_PenColor=#040404\n"
                                     "SC_TextColor=#050505\n"
                                     "SC_HideDialog=true\n"
                                     "size=0\n"
                                     "\n"
                                     "[quick_reply_phrase]\n"
                                     "1=\"a = b; c\"\n"
                                     "2=\\\"quoted\\\"\n"
                                     "3=\xC5\xB6\n"
                                     "size=0\n"
                                     "\n"
                                     "[skin_color]\n"
                                     "DefaultColor=#000000\n"
                                     "size=0\n"
                                     "\n"
                                     "[chat_dialog_size]\n"
                                     "ChatDialogSize=900,700\n"
                                     "size=0\n"
                                     "\n"
                                     "[org]\n"
                                     "UpdateTime=2026-01-02 10:00:00\n"
                                     "size=0\n"
                                     "\n"
                                     "[organization]\n"
                                     "OnlineStatus=1\n"
                                     "size=0\n"
                                     "\n"
                                     "[security]\n"
                                     "WebBrowser=@BROWSER@\n"
                                     "size=0\n"
                                     "\n"
                                     "[rostergroup]\n"
                                     "RosterGroup=\"a;b,c\"\n"
                                     "size=0\n"
                                     "\n"
                                     "[combine_chat_dialog]\n"
                                     "CombineDialogEnable=false\n"
                                     "CombineDialogCloseAll=true\n"
                                     "size=0\n"
                                     "\n"
                                     "[mainpanel]\n"
                                     "MainPanelAutoHide=false\n"
                                     "AutoLogoutWhenIdelNew=true\n"
                                     "CheckUpdateOnStartup=false\n"
                                     "size=0\n";

} // namespace

// Loads a file and saves it at once, then compares the whole result byte for byte. A new key, a
// moved group or a different escape fails here, so such a change needs the expected constants
// updated on purpose.
TEST_F(UserSettingsTest, SavedBytesStayAsTheyWere)
{
    // Every key set to a value of its own, in GBK, with the characters the file format escapes.
    const QString root = m_root.path();
    // The folder has to exist, because the stored [storage] path is meant to stand for one that
    // can be used.
    QDir().mkpath(root + QStringLiteral("/store"));
    const QString browser = makeFile(QStringLiteral("bin/browser"));
    // Not a copy of the expected text: it has no size lines or blank lines and quotes
    // ChatDialogSize. The writer must add the former and drop the quotes, so an unchanged copy of
    // the input would fail.
    const QByteArray everyKey
        = "[user]\nMainDialogAsTopMost=1\nIdleAutoSwitch=0\n"
          "ExitWhenCloseMainDlg=1\nIdleWaitMinutes=25\nIdleStatus=3\n"
          "AutoReplyNotification=1\n"
          "[shortcut]\nSendMessage=Ctrl+Enter\nOpenSession=Ctrl+O\n"
          "CloseSession=Ctrl+W\nScreenCapture=Ctrl+Alt+A\n"
          "[notification]\nPromptSound=1\nPromptPopup=0\nMemberChange=0\n"
          "NotifyPopupCount=5\nFriendOnlineRemind=2\n"
          "[storage]\nPath=@ROOT@/store\n"
          "[voicefile]\nchat=/s/chat.wav\ngroupchat=/s/group.wav\n"
          "sysnotice=/s/sys.wav\nnormal=/s/normal.wav\ndefault=/s/default.wav\n"
          "[groupchat_showtype]\ng1%40conf=2\ng2=0\n"
          "[chat_window_pos]\nu%40x=1,2,3,4\n"
          "[chat_font]\nFontName="
        + gbk(zh("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"))
        + "\nFontSize=12\nFontBold=1\nFontItalic=0\n"
          "FontUnderline=1\nFontColor=#112233\n"
          "[screen_capture]\nSC_RectangleWidth=2\nSC_EllipseWidth=3\nSC_ArrowWidth=4\n"
          "SC_PenWidth=5\nSC_TextSize=16\nSC_RectangleColor=#010101\nSC_EllipseColor=#020202\n"
          "SC_ArrowColor=#030303\nSC_PenColor=#040404\nSC_TextColor=#050505\nSC_HideDialog=true\n"
          "[quick_reply_phrase]\n1=\"a = b; c\"\n2=\\\"quoted\\\"\n3="
        + gbk(zh("\xE5\x93\xA6"))
        + "\n"
          "[skin_color]\nDefaultColor=#000000\n"
          "[chat_dialog_size]\nChatDialogSize=\"900,700\"\n"
          "[org]\nUpdateTime=2026-01-02 10:00:00\n"
          "[organization]\nOnlineStatus=1\n"
          "[security]\nWebBrowser=@BROWSER@\n"
          "[rostergroup]\nRosterGroup=\"a;b,c\"\n"
          "[combine_chat_dialog]\nCombineDialogEnable=false\nCombineDialogCloseAll=true\n"
          "[mainpanel]\nMainPanelAutoHide=false\nAutoLogoutWhenIdelNew=true\n"
          "CheckUpdateOnStartup=false\n";
    // Takes the text by value, so the constants keep their placeholders for later use. replace()
    // returns a reference to that parameter, but the deduced return type is a plain QByteArray, so
    // the caller gets an array of its own.
    const auto placed = [&](QByteArray text) {
        return text.replace("@BROWSER@", browser.toUtf8()).replace("@ROOT@", root.toUtf8());
    };
    const struct
    {
        const char *name;
        QByteArray input; // empty: no file, the defaults stand
        QByteArray expected;
    } cases[] = {
        { "defaults", QByteArray(), kSavedDefaults },
        { "every key set", everyKey, kSavedEveryKeySet },
    };
    // Needed by both cases: the defaults case loads no WebBrowser key, yet its saved file is
    // expected to name the browser found by the fallback.
    m_browser->setSystemBrowser(browser);
    for (const auto &c : cases) {
        // The case before has saved a user file, which would otherwise be loaded in place of the
        // defaults. If there is no file, remove() just returns false.
        QFile::remove(userFile());
        if (!c.input.isEmpty())
            writeUserFile(placed(c.input));
        auto s = loaded();
        ASSERT_TRUE(s->saveSettings()) << c.name;
        // Compared as std::string so that gtest can print a mismatch as text; the bytes themselves
        // are not converted.
        EXPECT_EQ(kxtest::readFile(userFile()).toStdString(), placed(c.expected).toStdString())
            << c.name;
    }
}

// The keys come from CUserSettings::fileTable() and not from a list kept in this test, which
// complements the fixed texts above: those pin the format, this one follows the table.
TEST_F(UserSettingsTest, EveryKeyOfTheTableIsSavedAndReadBack)
{
    // Created beforehand because a stored folder that doesn't exist is not taken. Its name
    // contains a space, which has to survive the file as well.
    const QString folder = m_root.filePath(QStringLiteral("saved here"));
    QDir().mkpath(folder);
    // The loader is the fixture's loaded(), so reading back starts from a new object. Path is
    // given a folder that exists, since a made-up text would not be accepted for it. GBK names the
    // encoding of the file, the same one gbk() uses.
    kxtest::expectEveryRowRoundTrips<CUserSettings>(
        CUserSettings::fileTable(), [this] { return loaded(); },
        [](CUserSettings &s) { return s.saveSettings(); }, userFile(),
        { { QStringLiteral("Path"), folder } }, "GBK");
}
