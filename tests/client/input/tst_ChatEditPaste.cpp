// Paste and drop into the chat edit: files, pictures, copied messages, and markup cut down to
// the toolbar's style, with remote pictures fetched from the local test server.
#include "ChatEditFixture.h"
#include "KxTestFiles.h"
#include "LocalHttpServer.h"
#include "input/CKXEmotionToolbar.h"
#include "input/PastedMarkupPage.h"
#include "messageview/transfer/CUrlDownloader.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

using namespace chatedittest;

namespace {

// A bound for what crosses the loopback; on a busy machine it may take seconds.
constexpr int kNetworkWaitMs = 20000;

// The toolbar's style as the conversion writes it for the format below.
const QString kStyle
    = QStringLiteral("font-family:'Liberation Sans'; font-size:12pt;color:#000000;");
// The conversion's output is compared as a whole string, so spacing counts. The first paragraph's
// tag is written with "style = " and no space inside the quote, unlike the tag of later
// paragraphs; the two cannot be merged.
const QString kFirst = QStringLiteral(
    "<p style = \"margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\">");
// Starts by closing the paragraph before it, so an expected text of two paragraphs is kFirst, a
// span, kNext, a span and one final closing tag.
const QString kNext = QStringLiteral(
    "</p><p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\">");

// The text must already be escaped by the caller. Both values go in with a single arg() call, so a
// percent sign followed by a digit in one of them is not taken for a placeholder.
QString span(const QString &text, const QString &style = kStyle)
{
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text);
}

// The counterpart of kStyle: family, 12 points and black. Weight, italics, underline and
// strike-out stay unset, which is why kStyle has no entry for them.
QTextCharFormat plainFormat()
{
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("Liberation Sans"));
    format.setFontPointSize(12);
    format.setForeground(QBrush(QColor(0, 0, 0)));
    return format;
}

// The caller gets a plain pointer and hands it to paste(), where the clipboard becomes its owner.
QMimeData *uriList(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Fixture for pasting. Data goes through the real clipboard into an edit. Pictures with a web
// address are requested from the fixture's own HTTP server by the shared downloader, whose
// UrlDownloaded signal reports the result to the edits. Tests that need the result put a spy on
// that signal before they paste and wait with arrived(). The server is a member, so it outlives
// TearDown().
class PasteTest : public ChatEditTest
{
protected:
    void SetUp() override
    {
        ChatEditTest::SetUp();
        // A fatal failure in the base SetUp() only returns from that function. Without this check
        // the server would be set up for a test that cannot run.
        if (HasFatalFailure())
            return;
        // One real picture, larger than the size pictures are shown at, and one page that is
        // delivered normally but is no picture. Both must be registered before a test pastes their
        // address.
        server.addFile(QStringLiteral("/pic/wide.png"),
            pictureBytes(QSize(300, 200), "PNG", Qt::red), "image/png");
        server.addFile(QStringLiteral("/pic/page.html"), "<html>no picture</html>", "text/html");
        ASSERT_TRUE(server.listenHttp());
    }
    void TearDown() override
    {
        ChatEditTest::TearDown();
        // The downloader is shared by all edits, so it goes only after the base class has finished
        // its own teardown. The next test gets it through GetInstance() again.
        CUrlDownloader::Release();
    }
    QString url(const QString &path) const { return server.httpUrl(path); }
    // Pastes the data through the clipboard, as the paste key does.
    static void paste(CKXChatEdit *edit, QMimeData *data)
    {
        // The clipboard takes ownership of the data, so callers create it with new, never delete
        // it, and must not touch it after pasting.
        QApplication::clipboard()->setMimeData(data);
        edit->SLOT_PasteAction();
    }
    // Offers the HTML flavour only. A test that also needs a plain text flavour adds it to the
    // returned object before pasting.
    static QMimeData *markup(const QString &html)
    {
        auto *data = new QMimeData;
        data->setHtml(html);
        return data;
    }
    // Waits until the downloader has reported n downloads since the spy started.
    static bool arrived(QSignalSpy &spy, int n)
    {
        // The count covers every report since the spy was made, failed downloads and signals
        // emitted by the test included, so n is a running total. The result is false when the time
        // runs out, hence callers assert it.
        return kxtest::waitUntil([&] { return spy.count() >= n; }, kNetworkWaitMs);
    }

    LocalHttpServer server;
};

} // namespace

// Local files are not placed in the document but handed on through eventSendFiles, one signal for
// each paste with all paths in clipboard order.
TEST_F(PasteTest, FileListsBecomeFilesToSend)
{
    CKXChatEdit *edit = makeEdit();
    QSignalSpy files(edit, &CKXChatEdit::eventSendFiles);
    // The names cover a space, an ordinary extension and no extension at all.
    const QString a = savePath() + QStringLiteral("/files/a b.txt");
    const QString b = savePath() + QStringLiteral("/files/b.pdf");
    const QString c = savePath() + QStringLiteral("/files/c");
    for (const QString &file : { a, b, c })
        ASSERT_TRUE(kxtest::writeFile(file, "x"));
    paste(
        edit, uriList({ QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c) }));
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toStringList(), QStringList({ a, b, c }));
    EXPECT_TRUE(edit->document()->isEmpty());

    // A list of web addresses sends nothing and is pasted as what it is.
    paste(edit, uriList({ QUrl(QStringLiteral("https://example.org/x")) }));
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("https://example.org/x"));

    // The Windows file name format: one zero-terminated path.
    const QString native = QStringLiteral("/tmp/one file.doc");
    // Built by hand as UTF-16: 17 characters make 34 bytes, then come two zero bytes as terminator
    // and four bytes of junk. The reader must stop at the terminator, or the junk would end up in
    // the path.
    QByteArray bytes(reinterpret_cast<const char *>(native.utf16()), native.size() * 2);
    bytes.append(2, '\0');
    bytes.append("junk");
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"FileNameW\""), bytes);
    paste(edit, data);
    ASSERT_EQ(files.count(), 2);
    EXPECT_EQ(files.at(1).at(0).toStringList(), QStringList({ native }));
}

// Image data without a file behind it has to be written to disk first, so that the picture in the
// document has a path to refer to.
TEST_F(PasteTest, AScreenshotIsSavedAsAJpegInTheCaptures)
{
    CKXChatEdit *edit = makeEdit();
    auto *data = new QMimeData;
    data->setImageData(kxclienttest::solidImage(QSize(400, 100), qRgb(10, 200, 30)));
    paste(edit, data);
    const QStringList captures
        = QDir(savePath() + QStringLiteral("/captures")).entryList(QDir::Files);
    ASSERT_EQ(captures.size(), 1);
    // The name is a UUID in braces, 36 hex digits and hyphens, so captures do not overwrite one
    // another.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}\\.jpg$"))
                    .match(captures.first())
                    .hasMatch())
        << captures.first().toStdString();
    const QString file = savePath() + QStringLiteral("/captures/") + captures.first();
    // The reader looks at the content as well as the extension, so PNG data under a .jpg name
    // would fail here.
    EXPECT_EQ(QImageReader(file).format(), QByteArray("jpeg"));
    const Picture placed = picturesOf(edit->document()).back();
    EXPECT_EQ(placed.name, file);
    // The width is limited to 150 and the height follows in proportion, cut to a whole pixel: 100
    // * 150 / 400 is 37.5, which gives 37.
    EXPECT_EQ(QSize(placed.width, placed.height), QSize(150, 37));
    EXPECT_EQ(placed.link, "@KXLINK:viewimage:" + file);
    EXPECT_EQ(edit->pictures(), QStringList({ file }));
}

TEST_F(PasteTest, APictureFileIsPlacedItself)
{
    const QString file = savePath() + QStringLiteral("/pictures/copied.png");
    ASSERT_TRUE(writePicture(file, QSize(60, 40), "PNG", Qt::yellow));
    CKXChatEdit *edit = makeEdit();
    // The clipboard holds both the file's address and its decoded pixels. The address has to win:
    // the placed picture names the original file, and no JPEG copy appears among the captures.
    auto *data = uriList({ QUrl::fromLocalFile(file) });
    data->setImageData(QImage(file));
    paste(edit, data);
    EXPECT_EQ(picturesOf(edit->document()).back().name, file);
    EXPECT_TRUE(QDir(savePath() + QStringLiteral("/captures")).entryList(QDir::Files).isEmpty());
}

TEST_F(PasteTest, ACopiedMessageIsPlacedAgainFromTheStore)
{
    const QString images = savePath() + QStringLiteral("/images/");
    ASSERT_TRUE(writePicture(images + "task-1", QSize(20, 20), "PNG", Qt::blue));
    // This file really exists one level above the images folder. The two names with ".." below
    // would therefore find a picture if they were simply joined to the folder, so their absence
    // shows that the name itself was refused.
    ASSERT_TRUE(writePicture(savePath() + "/secret.png", QSize(20, 20), "PNG", Qt::blue));
    ASSERT_TRUE(kxtest::writeFile(images + "empty", QByteArray()));
    // Of the six names only "task-1" can be placed. The others have no file, have an empty one,
    // lead out of the folder or start with a dot.
    const QString id = storeMessage(QStringLiteral("bob"),
        { QStringLiteral("one ") + QString::fromUcs4(U"\U0001F604"), QStringLiteral(" two") },
        { QStringLiteral("task-1"), QStringLiteral("not-downloaded"), QStringLiteral("empty"),
            QStringLiteral("../secret.png"), QStringLiteral("..\\secret.png"),
            QStringLiteral(".hidden") });
    CKXChatEdit *edit = makeEdit();
    auto *data = new QMimeData;
    // The clipboard carries just the message's id. Texts and pictures are read again from the
    // store when pasting.
    data->setData(QStringLiteral("myData"), id.toUtf8());
    paste(edit, data);
    // Texts with their emoji, then the one picture that is stored: nothing is lost, nothing
    // outside the images folder is taken.
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("one [] two[]"));
    const std::vector<Picture> pictures = picturesOf(edit->document());
    // The emoji is a picture in the document as well and comes first, so the stored one has index
    // 1. The edit's own picture list leaves the emoji out.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].name, images + "task-1");
    EXPECT_EQ(pictures[1].link, "@KXLINK:viewimage:" + images + "task-1");
    EXPECT_EQ(edit->pictures(), QStringList({ images + "task-1" }));

    CKXChatEdit *other = makeEdit();
    auto *gone = new QMimeData;
    // An id the store does not know leaves the edit empty, and the id itself is not inserted as
    // text.
    gone->setData(QStringLiteral("myData"), "no-such-message");
    paste(other, gone);
    EXPECT_TRUE(other->document()->isEmpty());
}

TEST_F(PasteTest, MarkupBecomesParagraphsInTheToolbarStyle)
{
    const QString picture = savePath() + QStringLiteral("/images/view pic.png");
    ASSERT_TRUE(writePicture(picture, QSize(300, 60), "PNG", Qt::green));
    // The address is percent-encoded, so the space in "view pic.png" becomes "%20". The same
    // string is used in the input and in the expected output.
    const QString pictureSrc = QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded);
    // In the case with the view's markup, the separator, the head photo, the qrc picture and the
    // mention chip are dropped, and the texts around the dropped pictures join into one span. The
    // head photo has the same address as the picture that stays, so the address alone cannot
    // decide what is kept. That picture is scaled from 300 by 60 to 150 by 30.
    const struct
    {
        const char *name;
        QString html;
        QString expected;
    } cases[] = {
        { "spaces and a less-than sign: one span, every space an entity",
            QStringLiteral("<b style=\"color:red\">a b</b> &lt; c"),
            kFirst + span(QStringLiteral("a&nbsp;b&nbsp;&lt;&nbsp;c")) + "</p>" },
        { "two lines: two paragraphs", QStringLiteral("first<br>second"),
            kFirst + span("first") + kNext + span("second") + "</p>" },
        { "the view's own markup",
            QStringLiteral("<div class=\"history_separator\">--- older ---</div>"
                           "<img id=\"accont_headphoto\" src=\"%1\"/>"
                           "<div>hi <img src=\"qrc:/emotion/x.png\"/>"
                           "<img src=\"file://@index0\" width=\"30\" height=\"16\"/>there "
                           "<img src=\"%1\"/></div>")
                .arg(pictureSrc),
            kFirst + span(QStringLiteral("hi&nbsp;there&nbsp;"))
                + QStringLiteral("<img src=\"%1\" width=\"150\" height=\"30\"/>").arg(pictureSrc)
                + "</p>" },
        { "quotes and an ampersand", QStringLiteral("\"it's\" & more"),
            kFirst + span(QStringLiteral("&quot;it&apos;s&quot;&nbsp;&amp;&nbsp;more")) + "</p>" },
        { "only pictures: nothing", QStringLiteral("<img src=\"qrc:/x.png\"/>"), QString() },
    };
    CKXChatEdit *edit = makeEdit();
    for (const auto &c : cases)
        EXPECT_EQ(
            edit->ConvertPastedHtml(c.html, plainFormat()).toStdString(), c.expected.toStdString())
            << c.name;
    // Conversion alone already records the local pictures it keeps, although nothing has been
    // inserted into the document.
    EXPECT_EQ(edit->pictures(), QStringList({ picture }));

    // Every style is set at once to fix the order in which they are written. The size is cut, not
    // rounded, so 14.7 becomes 14pt; bold is written as 600 and the colour in capital hex digits.
    QTextCharFormat styled = plainFormat();
    styled.setFontWeight(QFont::Bold);
    styled.setFontItalic(true);
    styled.setFontUnderline(true);
    styled.setFontStrikeOut(true);
    styled.setFontPointSize(14.7);
    styled.setForeground(QBrush(QColor(0x12, 0xab, 0xef)));
    EXPECT_EQ(edit->ConvertPastedHtml(QStringLiteral("x"), styled).toStdString(),
        (kFirst
            + span(QStringLiteral("x"),
                QStringLiteral("font-family:'Liberation Sans'; font-size:14pt;font-weight:600;"
                               "font-style:italic;text-decoration: underline;color:#12ABEF;"))
            + "</p>")
            .toStdString());
}

TEST_F(PasteTest, PastedMarkupGoesInAsTextAndPictures)
{
    CKXChatEdit *edit = makeEdit();
    paste(edit, markup(QStringLiteral("<h1 style=\"font-size:40px\">Big</h1><p>small</p>")));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Big\nsmall"));
    // Nothing of the page's look stays: every character is in the toolbar's format.
    QTextCursor cursor(edit->document());
    // charFormat() describes the character before the cursor, here the "i" of "Big". It comes from
    // a heading of 40 pixels, so 12 points and normal weight show that the page's format was
    // replaced.
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().fontPointSize(), 12.0);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);
    // Markup without text: its text flavour.
    auto *data = markup(QStringLiteral("<img src=\"qrc:/x.png\"/>"));
    // A page with only an unusable picture converts to an empty string, so the paste falls back to
    // this text, which is added after what is already there.
    data->setText(QStringLiteral(" plain"));
    paste(edit, data);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Big\nsmall plain"));
}

TEST_F(PasteTest, ARemotePictureReplacesItsPlaceholdersOnArrival)
{
    CKXChatEdit *edit = makeEdit(false, QStringLiteral("bob"));
    // The spy has to exist before the paste starts the downloads, otherwise a report could be
    // missed and the wait below would run out.
    QSignalSpy downloads(CUrlDownloader::GetInstance(), &CUrlDownloader::UrlDownloaded);
    const QString remote = url(QStringLiteral("/pic/wide.png"));
    paste(edit,
        markup(QStringLiteral("<p>look <img src=\"%1\"/> and <img src=\"%1\"/></p>").arg(remote)));
    std::vector<Picture> pictures = picturesOf(edit->document());
    ASSERT_EQ(pictures.size(), 2u);
    const QMap<QString, QString> pending = edit->pendingDownloads();
    // Pending downloads are keyed by the placeholder's name, not by the address. The same picture
    // used twice therefore gives two entries with one address.
    ASSERT_EQ(pending.size(), 2);
    for (const Picture &placeholder : pictures) {
        EXPECT_EQ(pending.value(placeholder.name), remote);
        EXPECT_EQ(QSize(placeholder.width, placeholder.height), QSize(20, 20));
    }
    // Both placeholders take the first picture that arrives; the second changes none.
    ASSERT_TRUE(arrived(downloads, 2));
    pictures = picturesOf(edit->document());
    ASSERT_EQ(pictures.size(), 2u);
    const QString file = pictures[0].name;
    EXPECT_TRUE(file.startsWith(savePath() + QStringLiteral("/downloadimages/{")));
    EXPECT_TRUE(file.endsWith(QLatin1String("}.png")));
    for (const Picture &picture : pictures) {
        EXPECT_EQ(picture.name, file);
        EXPECT_EQ(QSize(picture.width, picture.height), QSize(150, 100));
        EXPECT_EQ(picture.link, "@KXLINK:viewimage:" + file);
    }
    // Only the display is scaled, from 300 by 200 to 150 by 100. The file on disk keeps its full
    // size.
    EXPECT_EQ(QImage(file).size(), QSize(300, 200));
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("look [] and []"));
    EXPECT_TRUE(edit->pictures().contains(file));
    // Once sent, a late arrival finds nothing to replace.
    edit->ClearSentPictures();
    EXPECT_TRUE(edit->pendingDownloads().isEmpty());
}

TEST_F(PasteTest, AFailedPictureLeavesNoPlaceholder)
{
    CKXChatEdit *edit = makeEdit(false, QStringLiteral("bob"));
    QSignalSpy downloads(CUrlDownloader::GetInstance(), &CUrlDownloader::UrlDownloaded);
    // Two ways to fail: the server answers with an error status, or it delivers something that is
    // not a picture. Both must still be reported, as the wait below counts on two signals.
    paste(edit,
        markup(QStringLiteral("a <img src=\"%1\"/> b <img src=\"%2\"/> c")
                   .arg(url(QStringLiteral("/test/status/404")),
                       url(QStringLiteral("/pic/page.html")))));
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("a [] b [] c"));
    ASSERT_TRUE(arrived(downloads, 2));
    // Only the placeholder is removed, and the spaces on both sides of it stay, so "a [] b"
    // becomes "a  b" with two spaces.
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("a  b  c"));
    EXPECT_TRUE(picturesOf(edit->document()).empty());
    EXPECT_TRUE(edit->pictures().isEmpty());
    // What was no picture is not kept either.
    EXPECT_TRUE(
        QDir(savePath() + QStringLiteral("/downloadimages")).entryList(QDir::Files).isEmpty());
}

TEST_F(PasteTest, AnotherEditsDownloadChangesNothing)
{
    CKXChatEdit *mine = makeEdit(false, QStringLiteral("bob"));
    CKXChatEdit *other = makeEdit(false, QStringLiteral("carol"));
    CUrlDownloader *downloader = CUrlDownloader::GetInstance();
    QSignalSpy downloads(downloader, &CUrlDownloader::UrlDownloaded);
    // The server holds the picture back until the other edit's report has been seen.
    const QString remote = url(QStringLiteral("/test/hold"));
    paste(mine, markup(QStringLiteral("x <img src=\"%1\"/>").arg(remote)));
    // Waiting for the held request makes sure this edit's download is under way, with its
    // placeholder in place, when the foreign report comes.
    ASSERT_TRUE(kxtest::waitUntil([&] { return server.heldCount() == 1; }, kNetworkWaitMs));
    const QString placeholder = picturesOf(mine->document()).front().name;
    const QString picture = savePath() + QStringLiteral("/pictures/other.png");
    ASSERT_TRUE(writePicture(picture, QSize(10, 10), "PNG", Qt::red));
    // The address is the very one this edit waits for; only the last argument, the other chat's
    // jid, differs. An edit that compared addresses alone would take the wrong picture here.
    emit downloader->UrlDownloaded(remote, picture, 0, QStringLiteral("carol"));
    EXPECT_EQ(picturesOf(mine->document()).front().name, placeholder);
    EXPECT_TRUE(mine->pictures().isEmpty());
    EXPECT_TRUE(other->document()->isEmpty());
    server.releaseHeld();
    // The held answer is JSON, no picture: the placeholder goes.
    ASSERT_TRUE(arrived(downloads, 2));
    EXPECT_EQ(textOf(mine->document()), QStringLiteral("x "));
}

TEST_F(PasteTest, HostileMarkupChangesNothing)
{
    // The name ends in .png but the content is plain text, so the extension is not enough for a
    // local file to be accepted.
    const QString notAPicture = savePath() + QStringLiteral("/notes.png");
    ASSERT_TRUE(kxtest::writeFile(notAPicture, "just text"));
    // Each element that could load something gets its own path below this address. A request that
    // should not happen would show up in the server's list under a path naming its element.
    const QString probe = url(QStringLiteral("/probe"));
    const QString html = QStringLiteral(
        "<html><head><link rel=\"stylesheet\" href=\"%1/css\"/>"
        "<style>body { background: url(%1/bg.png) }</style>"
        "<script src=\"%1/script.js\"></script>"
        "<script>document.write('<p>written by a script</p>');"
        "document.body.innerHTML = '<img src=\"%1/byscript.png\"/>';</script></head>"
        "<body><iframe src=\"%1/frame\"></iframe><object data=\"%1/object\"></object>"
        "<embed src=\"%1/embed\"/><video src=\"%1/video\"></video>"
        "<img src=\"file://%2\"/><img src=\"ftp://127.0.0.1/x.png\"/>"
        "<img src=\"javascript:alert(1)\"/><img src=\"relative.png\"/><img src=\"\"/>"
        "<img src=\"data:image/png;base64,AAAA\"/>"
        "<input type=\"image\" src=\"%1/input\"/>text<img src=\"%3\"/></body></html>")
                             .arg(probe, notAPicture, url(QStringLiteral("/pic/wide.png")));
    CKXChatEdit *edit = makeEdit(false, QStringLiteral("bob"));
    QSignalSpy downloads(CUrlDownloader::GetInstance(), &CUrlDownloader::UrlDownloaded);
    // The markup is converted without being pasted. The script's text must be absent from the
    // result, both as source and as the paragraph it would write if it ran.
    const QString converted = edit->ConvertPastedHtml(html, plainFormat());
    EXPECT_FALSE(converted.contains(QLatin1String("script")));
    EXPECT_FALSE(converted.contains(notAPicture));
    // Only the picture with a web address waits for a download. The ftp, javascript, relative,
    // empty and data sources are all passed over, and so is the image input, although its address
    // is on the same server.
    EXPECT_EQ(edit->pendingDownloads().size(), 1);
    EXPECT_TRUE(edit->pictures().isEmpty());
    // The one picture fetched on purpose has arrived; the page itself asked the server nothing.
    ASSERT_TRUE(arrived(downloads, 1));
    // The wait comes first because the picture's own request has to be in the list. With exactly
    // one entry, no stylesheet, script, frame or other element has asked for anything by then.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, QStringLiteral("/pic/wide.png"));
    // The page behind the conversion must be the class made for pasted markup. If it were another
    // page type, the cast would give null.
    auto *page = qobject_cast<CPastedMarkupPage *>(CKXChatEdit::htmlPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(converted.contains(QLatin1String("written by a script")));
}
