// The private link commands, by table, through the fake shell: only the eighteen action words,
// file links only for files the view drew, web links only over http and https.
#include "HistoryViewFixture.h"

#include "KxClientTestSupport.h"
#include "KxTestFiles.h"
#include "foundation/Localizer.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeDefaultBrowser.h"
#include "platform/fakes/FakeShellOpen.h"
#include "runtime/CUtil.h"
#include "shell/IMainDialog.h"

#include <QDir>

using namespace historytest;

namespace {

// Stands in for the main window and keeps the ids it is asked to confirm. The remaining overrides
// are there because the interface demands them.
class RecordingMainDialog : public IMainDialog
{
public:
    void showMessageConfirm(const QString &msgId) override { confirms << msgId; }
    // The rest belongs to the login form's and the tray's side.
    QWidget *widget() override { return nullptr; }
    void ShowMainDialog() override { }
    void initUserInfo() override { }
    void updateMyHeadPhoto() override { }
    void deleteDialogManager() override { }
    void openChat(const QString &) override { }
    QStringList confirms;
};

// Replaces the shell, the browser, the main window and the image viewer for one test. These are
// set globally, not per view, so whatever SetUp installs TearDown has to take out again, or it
// would leak into later tests.
class LinkCommandsTest : public HistoryViewTest
{
protected:
    void SetUp() override
    {
        HistoryViewTest::SetUp();
        // The setter returns the previous shell, which is kept so that TearDown can put it back.
        // The browser is handled the same way.
        m_oldShell = KxPlatform::setShellOpen(m_shell);
        m_oldBrowser = KxPlatform::setDefaultBrowser(std::make_shared<FakeDefaultBrowser>());
        IMainDialog::install(&m_main);
        // The callback holds this, so it must not outlive the fixture; TearDown clears it.
        CKXHistoryCommon::setImageViewerOpener(
            [this](const QStringList &list, const QString &item) {
                m_viewed << item;
                m_viewedList = list;
            });
        ASSERT_TRUE(m_files.isValid());
        // The space, the '#' and the '%' in the name all have a meaning in a URL, so the file is
        // only found if the link is encoded and decoded correctly.
        m_drawn = m_files.filePath(QStringLiteral("report #1, 50%.pdf"));
        m_undrawn = m_files.filePath(QStringLiteral("secret.txt"));
        ASSERT_TRUE(kxtest::writeFile(m_drawn, "pdf"));
        ASSERT_TRUE(kxtest::writeFile(m_undrawn, "no"));
        m_view.RememberDrawnFile(m_drawn);
        // Remembered as drawn but never written to disk: this is the file that is allowed and yet
        // missing.
        m_view.RememberDrawnFile(m_files.filePath(QStringLiteral("gone.doc")));
        // Three stored addresses for the three outcomes: 3 opens as it is, 4 has a scheme that is
        // refused, and 5 has no scheme and gets http.
        m_view.m_mapLinkUrls.insert(3, QStringLiteral("https://example.com/three"));
        m_view.m_mapLinkUrls.insert(4, QStringLiteral("javascript:alert(1)"));
        m_view.m_mapLinkUrls.insert(5, QStringLiteral("www.example.org/x"));
        m_view.m_listImages = QStringList { "m1|t1", "m2|t2" };
    }
    // Google Test calls this even when an ASSERT in SetUp failed, so the globals are restored in
    // that case too. The base class goes last, as it came first.
    void TearDown() override
    {
        CKXHistoryCommon::setImageViewerOpener(nullptr);
        IMainDialog::install(nullptr);
        KxPlatform::setShellOpen(m_oldShell);
        KxPlatform::setDefaultBrowser(m_oldBrowser);
        HistoryViewTest::TearDown();
    }

    // HandleLinkClick carries out some actions itself and writes others into info for its caller.
    // Returning info lets a test check both sides.
    LinkClickInfo click(const QString &link)
    {
        LinkClickInfo info;
        info.url = QUrl(link);
        m_view.HandleLinkClick(info);
        return info;
    }
    // What reached the desktop, one line per request.
    QStringList desktop() const
    {
        QStringList out;
        // Lists everything since the fake was last cleared, so a test that clicks several links
        // has to clear it in between.
        for (const FakeShellOpen::Request &r : m_shell->requests()) {
            switch (r.kind) {
            case FakeShellOpen::OpenUrl:
                out << QStringLiteral("open ") + r.url.toString();
                break;
            case FakeShellOpen::ShowInFileManager:
                out << QStringLiteral("show ") + r.url.toString();
                break;
            case FakeShellOpen::StartDetached:
                out << QStringLiteral("start ") + r.program + QLatin1Char(' ')
                        + r.arguments.join(QLatin1Char(' '));
                break;
            }
        }
        return out;
    }

    std::shared_ptr<FakeShellOpen> m_shell = std::make_shared<FakeShellOpen>();
    kxclienttest::BoxAnswers m_boxes;
    std::shared_ptr<IShellOpen> m_oldShell;
    std::shared_ptr<IDefaultBrowser> m_oldBrowser;
    RecordingMainDialog m_main;
    RecordingView m_view;
    kxtest::TempDataRoot m_files;
    QString m_drawn;
    QString m_undrawn;
    QStringList m_viewed;
    // Holds the list of the latest opening only, while m_viewed grows by one item for each
    // opening.
    QStringList m_viewedList;
};

QString fileLink(const char *action, const QString &path)
{
    // The path is encoded twice, first by CUtil and then for the URL, with '/' left readable. A
    // '#' in a file name therefore cannot start a fragment when click() parses the link.
    return QStringLiteral("@KXLINK:%1:").arg(QLatin1String(action))
        + QString::fromLatin1(QUrl::toPercentEncoding(CUtil::fileNameUrlEncode(path), "/"));
}

} // namespace

TEST_F(LinkCommandsTest, DesktopActionsByTable)
{
    struct Row
    {
        const char *name;
        QString link;
        QStringList desktop;
        int boxes;
    };
    const QString drawnUrl = QUrl::fromLocalFile(m_drawn).toString();
    const Row rows[] = {
        { "open a drawn file", fileLink("openfile", m_drawn), { "open " + drawnUrl }, 0 },
        { "show a drawn file", fileLink("locatefile", m_drawn), { "show " + drawnUrl }, 0 },
        { "an undrawn file is refused", fileLink("openfile", m_undrawn), {}, 0 },
        { "an undrawn file is not shown", fileLink("locatefile", m_undrawn), {}, 0 },
        { "a drawn file that is gone", fileLink("openfile", m_files.filePath("gone.doc")), {}, 1 },
        { "a path through dot-dot is another file",
            fileLink("openfile", m_files.filePath("x/../secret.txt")), {}, 0 },
        { "link number 3", "@KXLINK:openbrowser:3", { "open https://example.com/three" }, 0 },
        { "a stored script address", "@KXLINK:openbrowser:4", {}, 0 },
        { "a stored www piece becomes http", "@KXLINK:openbrowser:5",
            { "open http://www.example.org/x" }, 0 },
        { "no number 9, no http", "@KXLINK:openbrowser:9", {}, 0 },
        { "an encoded address", "@KXLINK:openbrowser:https%3A//example.com/a%3Fb%3D1",
            { "open https://example.com/a?b=1" }, 0 },
        { "HTTP in capitals", "@KXLINK:openbrowser:HTTP://EXAMPLE.COM/",
            { "open http://example.com/" }, 0 },
        { "Http is not http", "@KXLINK:openbrowser:Http://example.com/", {}, 0 },
        { "http-looking file scheme", "@KXLINK:openbrowser:httpfile:///etc/passwd", {}, 0 },
        { "a location page", "@KXLINK:openposition:https://maps.example.com/navi/?dest=1,2",
            { "open https://maps.example.com/navi/?dest=1,2" }, 0 },
        { "a location on a file", "@KXLINK:openposition:file:///etc/passwd", {}, 0 },
        { "a location on a share", "@KXLINK:openposition:%5C%5Chost%5Cshare", {}, 0 },
        { "an empty action", "@KXLINK::x", {}, 0 },
        { "no marker", "openfile:" + m_drawn, {}, 0 },
        { "an unknown action", "@KXLINK:runcommand:ls", {}, 0 },
        { "an action in capitals", fileLink("OPENFILE", m_drawn), {}, 0 },
        { "resendimage does nothing", "@KXLINK:resendimage:m|a|imgFailed", {}, 0 },
        { "resendaudio does nothing", "@KXLINK:resendaudio:m|a|audioFailed", {}, 0 },
    };
    for (const Row &row : rows) {
        m_shell->clear();
        // Boxes pile up over the whole test, so each row is judged by how many it added.
        const int boxesBefore = m_boxes.seen.size();
        const LinkClickInfo info = click(row.link);
        EXPECT_EQ(desktop(), row.desktop) << row.name;
        EXPECT_EQ(m_boxes.seen.size() - boxesBefore, row.boxes) << row.name;
        // None of these links may leave a request for the caller either, whether it was carried
        // out, refused or unknown.
        EXPECT_TRUE(info.strJID.isEmpty() && info.strVoiceID.isEmpty() && !info.bLoadMore
            && !info.bViewHistory && info.strSaveFileMsgID.isEmpty())
            << row.name;
    }
    ASSERT_FALSE(m_boxes.seen.isEmpty());
    // Only the gone.doc row raises a box, so the last one seen is its message: a modal notice, not
    // a yes or no question.
    const kxclienttest::BoxAnswers::Seen &missing = m_boxes.seen.last();
    EXPECT_EQ(missing.text,
        QStringLiteral("The file does not exist; it may have been moved or deleted."));
    EXPECT_EQ(missing.title, Localizer::GetInstance()->Translate("IDS_SEND_NOFITY_DIALOG_TITLE"));
    EXPECT_FALSE(missing.yesNo);
    EXPECT_TRUE(missing.modal);
    EXPECT_EQ(missing.size, QSize(344, 178));
}

// These actions reach the caller through LinkClickInfo. Each row checks six fields, so an action
// that also filled a neighbour's field would fail.
TEST_F(LinkCommandsTest, RecordAndViewActionsByTable)
{
    struct Row
    {
        const char *name;
        const char *link;
        const char *jid;
        const char *voice;
        bool loadMore;
        bool viewHistory;
        const char *save;
        const char *saveAs;
    };
    // What follows the action is passed on whole: playvoice gives m7|v7 with its bar, and v7 alone
    // is accepted too. The load-more and history links carry nothing after the last colon and only
    // set a flag.
    const Row rows[] = {
        { "chat", "@KXLINK:openchatdialog:bob", "bob", "", false, false, "", "" },
        { "voice", "@KXLINK:playvoice:m7|v7", "", "m7|v7", false, false, "", "" },
        { "voice without bar", "@KXLINK:playvoice:v7", "", "v7", false, false, "", "" },
        { "load more", "@KXLINK:loadmore:", "", "", true, false, "", "" },
        { "history", "@KXLINK:viewhistory:", "", "", false, true, "", "" },
        { "save", "@KXLINK:savefile:f1", "", "", false, false, "f1", "" },
        { "save as", "@KXLINK:saveasfile:f2", "", "", false, false, "", "f2" },
    };
    for (const Row &row : rows) {
        m_view.calls.clear();
        const LinkClickInfo info = click(QLatin1String(row.link));
        EXPECT_EQ(info.strJID, QLatin1String(row.jid)) << row.name;
        EXPECT_EQ(info.strVoiceID, QLatin1String(row.voice)) << row.name;
        EXPECT_EQ(info.bLoadMore, row.loadMore) << row.name;
        EXPECT_EQ(info.bViewHistory, row.viewHistory) << row.name;
        EXPECT_EQ(info.strSaveFileMsgID, QLatin1String(row.save)) << row.name;
        EXPECT_EQ(info.strSaveAsFileMsgID, QLatin1String(row.saveAs)) << row.name;
    }
}

// The message id is the part before the bar. m7|v7 sends the notice for m7 directly, without using
// the queue that SendReadNotices empties. A link with v7 alone names no message, so no notice goes
// out.
TEST_F(LinkCommandsTest, PlayingAVoiceSendsItsReadNoticeAtOnce)
{
    click(QStringLiteral("@KXLINK:playvoice:m7|v7"));
    EXPECT_TRUE(m_view.m_listP2pReadIds.isEmpty());
    EXPECT_EQ(m_view.calls, QStringList { "voiceread:m7" });
    m_view.calls.clear();
    click(QStringLiteral("@KXLINK:playvoice:v7"));
    EXPECT_TRUE(m_view.calls.isEmpty());
}

// The query travels with the clicked item only; the list passed beside it is the view's own and
// stays without one.
TEST_F(LinkCommandsTest, ViewImageOpensTheViewerOnTheListWithTheQuery)
{
    click(QStringLiteral("@KXLINK:viewimage:m2|t2"));
    click(QStringLiteral("@KXLINK:viewimage:m2|t2?size=org"));
    EXPECT_EQ(m_viewed, (QStringList { "m2|t2", "m2|t2?size=org" }));
    EXPECT_EQ(m_viewedList, (QStringList { "m1|t1", "m2|t2" }));
}

// A confirmation is passed on to the installed main window at once, whereas a resend only leaves
// its id in the view.
TEST_F(LinkCommandsTest, ConfirmationsGoToTheMainWindowAndResendIsRemembered)
{
    click(QStringLiteral("@KXLINK:showmsgconfirm:srv9"));
    EXPECT_EQ(m_main.confirms, QStringList { "srv9" });
    click(QStringLiteral("@KXLINK:resendmsg:local5"));
    EXPECT_EQ(m_view.m_strResendMsgId, QStringLiteral("local5"));
}

TEST(LinkAddresses, OnlyWebAddressesAreOpened)
{
    struct Row
    {
        const char *text;
        const char *expected;
    };
    const Row rows[] = {
        { "http://example.com", "http://example.com" },
        { "https://example.com/a?b", "https://example.com/a?b" },
        { "www.example.com", "http://www.example.com" },
        { "WWW.example.com", "http://WWW.example.com" },
        { "ftp://example.com", "" },
        { "file:///etc/passwd", "" },
        { "javascript:alert(1)", "" },
        { "\\\\host\\share", "" },
        { "http:///nohost", "" },
        { "", "" },
    };
    for (const Row &row : rows)
        EXPECT_EQ(CKXHistoryCommon::webAddressToOpen(QLatin1String(row.text)),
            QLatin1String(row.expected))
            << row.text;
}
