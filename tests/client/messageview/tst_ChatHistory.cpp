// The text message view: each kind of message and notice as runs of its format, pictures with
// their names, sizes and links; sender lines; media arriving in place; the menu, the clipboard,
// double-click, resizing and the link signals; outside texts kept as text.
#include "ChatHistoryFixture.h"
#include "KxTestSupport.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

using chathistorytest::ChatHistoryTest;
using chathistorytest::Piece;

namespace {

const QString kOwn = QStringLiteral("alice");

// Draws one message as AppendMessage does, without starting its downloads.
void draw(CKXChatHistory *view, CMessageItem *item, bool sendFailed = false,
    const QString &subject = QString())
{
    // ParseMsgObjects fills this list with objects that belong to this helper. They have to live
    // through InsertMessage and are freed right after it, so a test can go on only with the keys
    // and positions the view keeps.
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(item, objects);
    view->InsertMessage(item->m_strFromJID, CMessageItem::getDisplayTime(item->m_strStamp), objects,
        item->m_strMsgID, 1, subject, sendFailed, item->m_nJidType, item->m_strScene, -1, -1, item,
        -1, false);
    CMessageItem::FreeMessageObjList(objects);
}

// A run without a text brush gives black here, so it fails each of the colour checks below, none
// of which expects black.
QColor colorOf(const QTextCharFormat &format)
{
    return format.foreground().color();
}

} // namespace

TEST_F(ChatHistoryTest, SenderLinesByConversationAndSide)
{
    // One sender and the line expected for it. The link fields stay empty for one-to-one messages,
    // whose line carries no user link.
    struct Row
    {
        const char *name;
        QString from;
        int jidType;
        QString header; // the start of the first block
        QColor color;
        QString jidLink; // the user id link, empty for none
        QString linkText;
    };
    // In a group the shown name ends before the last @ while the link keeps the whole id:
    // "bob@velka@test" is drawn as "bob@velka(" and opens "bob@velka@test". With no @ in the id,
    // as in the discussion row, text and link are the same.
    const Row rows[] = {
        { "a peer's one-to-one message: display name and time", "bob", JID_TYPE_USER, "bob ",
            QColor(0, 0, 255), {}, {} },
        { "the own message in green", kOwn, JID_TYPE_USER, "alice ", QColor(0, 128, 64), {}, {} },
        { "a JID with a resource shows the resource", "bob/phone", JID_TYPE_USER, "phone ",
            QColor(0, 0, 255), {}, {} },
        { "a leading slash is no resource", "/odd", JID_TYPE_USER, "/odd ", QColor(0, 0, 255), {},
            {} },
        { "a sender that looks like markup stays text", "<img src=x>&amp;", JID_TYPE_USER,
            "<img src=x>&amp; ", QColor(0, 0, 255), {}, {} },
        { "a group line links the user id up to its last @", "bob@velka@test", JID_TYPE_GROUP,
            "bob@velka(", QColor(0, 0, 255), "@KXLINK:openchatdialog:bob@velka@test", "bob@velka" },
        { "a discussion line links the whole id without @", "bob", JID_TYPE_DISCUSSION, "bob(",
            QColor(0, 0, 255), "@KXLINK:openchatdialog:bob", "bob" },
    };
    for (const Row &row : rows) {
        // A new view for each row, because the checks read the first block and the first run of
        // the document.
        CKXChatHistory *view = makeView();
        auto item = chat("s1", 1, "hello", row.from);
        item->m_nJidType = row.jidType;
        draw(view, item.get());
        const QString first = view->document()->firstBlock().text();
        EXPECT_TRUE(first.startsWith(row.header)) << row.name << ": " << first.toStdString();
        // value(0) gives an empty piece if nothing was drawn, so the row fails in its checks
        // without ending the test.
        const Piece header = runs().value(0);
        EXPECT_EQ(colorOf(header.format), row.color) << row.name;
        EXPECT_EQ(header.format.fontPointSize(), 9) << row.name;
        // For rows without a link the search uses a control character that no drawn text contains.
        // It finds nothing, and the result is not looked at in that branch.
        const Piece link = textRun(row.linkText.isEmpty() ? QStringLiteral("\x01") : row.linkText);
        if (row.jidLink.isEmpty()) {
            // Searches all anchors joined together, so a user link at any place in the message
            // would be noticed.
            EXPECT_FALSE(anchors().join(' ').contains("openchatdialog")) << row.name;
        } else {
            EXPECT_EQ(link.text, row.linkText) << row.name;
            EXPECT_EQ(link.href(), row.jidLink) << row.name;
            EXPECT_EQ(colorOf(link.format), QColor(0, 114, 193)) << row.name;
            EXPECT_EQ(link.format.underlineStyle(), QTextCharFormat::SingleUnderline) << row.name;
        }
        // The body: a block indented one step, the run bold-less at point size 10.
        const Piece body = textRun("hello");
        EXPECT_EQ(body.format.fontPointSize(), 10) << row.name;
        // 50 is QFont::Normal on the weight scale of Qt 5.
        EXPECT_EQ(body.format.fontWeight(), 50) << row.name;
        // The block is looked up by the position of the body's run, so the check does not depend
        // on how many blocks the sender line takes.
        EXPECT_EQ(view->document()->findBlock(body.position).blockFormat().indent(), 1) << row.name;
    }
}

TEST_F(ChatHistoryTest, FirstSenderLineStartsNoBlockLaterOnesDo)
{
    CKXChatHistory *view = makeView();
    auto one = chat("b1", 1, "one");
    auto two = chat("b2", 1, "two");
    draw(view, one.get());
    // Taken after the first message as the base for the second. The second adds three again, for
    // six in all: its sender line starts a block of its own. Had it used the empty block left at
    // the end, the count would be five.
    const int blocks = view->document()->blockCount();
    // The header block, the message block, and the block the ending's break starts.
    EXPECT_EQ(blocks, 3);
    EXPECT_TRUE(view->document()->firstBlock().text().startsWith("bob "));
    draw(view, two.get());
    EXPECT_EQ(view->document()->blockCount(), blocks + 3);
}

TEST_F(ChatHistoryTest, KindsAndNoticesByTable)
{
    // Contains "?", "&" and "=", characters that matter in a URL, so the shared link row also
    // shows that the address stays out of the visible text.
    const QString url = QStringLiteral("https://example.com/page?a=1&b=2");
    // One message and all it should leave in the document. Texts, pictures and links are given in
    // document order; an empty picture or link list means that none may appear.
    struct Row
    {
        const char *name;
        int type;
        int subType;
        QString body;
        QString from;
        int cancel;
        QString fileName;
        bool sendFailed;
        QStringList texts; // shown, in this order
        QStringList absent; // never shown
        QStringList pictures; // suffixes of the picture names, in order
        QStringList links; // anchors, in order
        bool empty; // nothing drawn at all
    };
    const QString shareBody
        = QStringLiteral(R"({"title":"Plan","subTitle":"Q3","url":"%1"})").arg(url);
    // Here the sending side is alice herself, so the path is one on her machine and may be opened.
    // The notice test below draws the same kind of message from bob.
    const QString offlineAsOwn = QStringLiteral(
        R"({"tasks":[{"taskId":"t1","fName":"/home/alice/Downloads/report.pdf","fSize":0,"bSender":true}]})");
    // Web addresses found in text or in a shared link are reached by number, as in
    // "openbrowser:1", while a task card carries its address in the link with "?" and "="
    // percent-encoded. File links carry the message id "k" for an offer and the local path for a
    // finished file.
    const Row rows[] = {
        { "bold text with a web address: the address is a numbered link", 1, 11,
            R"([{"type":"text","text":"see https://example.com now","bold":1}])", "bob", 0, {},
            false, { "see ", "https://example.com", " now" }, {}, {}, { "@KXLINK:openbrowser:1" },
            false },
        { "markup stays text", 1, 1, "<b>not bold</b> <a href='x'>y</a>", "bob", 0, {}, false,
            { "<b>not bold</b> <a href='x'>y</a>" }, {}, {}, {}, false },
        { "a body that reads like a link is no link", 1, 1, "@KXLINK:openfile:/etc/passwd", "bob",
            0, {}, false, { "@KXLINK:openfile:/etc/passwd" }, {}, {}, {}, false },
        { "an emoji becomes its picture", 1, 1, QString::fromUtf8("hi \xF0\x9F\x98\x84"), "bob", 0,
            {}, false, { "hi " }, {}, { "emoji_1f604.png" }, {}, false },
        { "a failed send ends with the mark", 1, 1, "lost", "alice", 0, {}, true, { "lost" }, {},
            { "FileShareTransmitDel_Normal.png" }, {}, false },
        { "a red packet: its line and no mark", 1, 3, "{}", "alice", 0, {}, true,
            { "[Red packet, open it on the phone]" }, {}, {}, {}, false },
        { "an announcement message", 1, 22, "Office closed", "bob", 0, {}, true,
            { "Announcement:Office closed" }, {}, {}, {}, false },
        { "a shared link: title, subtitle and a view link", 1, 2, shareBody, "bob", 0, {}, false,
            { "Plan:Q3" }, { url }, {}, { "@KXLINK:openbrowser:1" }, false },
        { "a shared link that does not parse: the sender line only", 1, 2, "{broken", "bob", 0, {},
            false, { "bob " }, { "{broken" }, {}, {}, false },
        { "a location without its map, not downloading: the failed map", 1, 6,
            R"({"type":"location","desc":"HQ","latitude":31.2,"longitude":121.5})", "bob", 0, {},
            false, {}, { "HQ" }, { "LocationFailed.png" }, { "@KXLINK:reloadposition:k" }, false },
        { "a file offer: the name and its two links", 1, 7,
            R"({"type":"file","fName":"minutes <1>.docx","fSize":10,"taskId":"ft"})", "bob", 0, {},
            false, { "minutes <1>.docx", "Receive", "Save as" }, {}, {},
            { "@KXLINK:savefile:k", "@KXLINK:saveasfile:k" }, false },
        { "a task card: titles and an open link", 1, 16,
            R"({"title1":"Review","title2":"Due Friday","url":"https://tasks.example/a?b=c"})",
            "bob", 0, {}, false, { "Review", "Due Friday", "Open" }, {}, {},
            { "@KXLINK:openbrowser:https://tasks.example/a%3Fb%3Dc" }, false },
        { "a withdrawn message shows its withdrawn text", 1, 1, "secret", "bob", 1, {}, false, {},
            { "secret" }, {}, {}, false },
        { "an online file object draws nothing at all", 1, 7,
            R"({"type":"file","fName":"x.bin","fSize":1,"online":1,"taskId":"t"})", "bob", 0, {},
            false, {}, {}, {}, {}, true },
        { "an online file of the own side names its path with open links", 3, 100, offlineAsOwn,
            "alice", 0, {}, false, { "report.pdf", "/home/alice/Downloads/report.pdf", "Open" }, {},
            {},
            { "@KXLINK:openfile:/home/alice/Downloads/report.pdf",
                "@KXLINK:locatefile:/home/alice/Downloads/report.pdf" },
            false },
    };
    for (const Row &row : rows) {
        CKXChatHistory *view = makeView();
        auto item = chat("k", row.subType, row.body, row.from);
        // The type and the withdrawn flag are set after chat() has built the item, so every row
        // can start from the same helper.
        item->m_nType = row.type;
        item->m_nCancelFlag = row.cancel;
        item->m_strFileName = row.fileName;
        draw(view, item.get(), row.sendFailed);
        // Such a message leaves not even a sender line, so the document must be entirely empty and
        // the other checks do not apply.
        if (row.empty) {
            EXPECT_TRUE(view->document()->isEmpty()) << row.name;
            continue;
        }
        const QString text = plain();
        // The search for each text starts where the last one ended, which makes the list an
        // ordered one. If a text is missing, the position stays put, so the remaining texts are
        // still looked for and reported by themselves.
        int from = 0;
        for (const QString &t : row.texts) {
            const int at = text.indexOf(t, from);
            EXPECT_GE(at, 0) << row.name << ": " << t.toStdString() << " in " << text.toStdString();
            from = at < 0 ? from : at + t.size();
        }
        // These must not occur anywhere, for example the raw body of a share that cannot be parsed
        // or the text of a withdrawn message.
        for (const QString &t : row.absent)
            EXPECT_FALSE(text.contains(t)) << row.name << ": " << t.toStdString();
        QStringList names;
        for (const Piece &r : images())
            names << r.name();
        // Fatal, because the loop below reads both lists with the same index.
        ASSERT_EQ(names.size(), row.pictures.size())
            << row.name << ": " << names.join(' ').toStdString();
        for (int i = 0; i < names.size(); ++i) {
            // Only the end of the name is compared, as the folder in front differs between
            // built-in pictures and saved files.
            EXPECT_TRUE(names.at(i).endsWith(row.pictures.at(i))) << row.name;
            // Every picture name is a URL the browser and the animation both read.
            EXPECT_TRUE(QUrl(names.at(i)).isValid()) << row.name;
            EXPECT_TRUE(names.at(i).startsWith("qrc:/") || names.at(i).startsWith("file:"))
                << row.name << ": " << names.at(i).toStdString();
        }
        // Links on pictures count as anchors too: the location row has no linked text and still
        // expects its reload link here.
        EXPECT_EQ(anchors(), row.links) << row.name << ": " << anchors().join(' ').toStdString();
        if (row.cancel == 1) {
            // The withdrawn line is compared with the item's own sentence, so the test does not
            // repeat its wording.
            EXPECT_TRUE(text.contains(item->getCanceledText())) << row.name;
        }
    }
}

TEST_F(ChatHistoryTest, NoticesAreGreyLinesUnderTheSenderLine)
{
    CKXChatHistory *view = makeView();
    auto bulletin = chat("n1", 13, R"({"from":"bob","bulletininfo":{"content":"x"}})");
    bulletin->m_nType = 2;
    // Drawn with the failed flag set, so that the missing mark further down is due to the message
    // being a notice and not to a send that went well.
    draw(view, bulletin.get(), true);
    // The event text (the store's own sentence) in grey, in the message block.
    const QString event = CMessageItem::GetEventDspText(bulletin.get());
    // Block 0 holds the sender line and block 1 the message, so the notice has to fill the second
    // block alone.
    EXPECT_EQ(view->document()->findBlockByNumber(1).text(), event);
    // An event may have no sentence; then there is no run whose format could be checked.
    if (!event.isEmpty()) {
        const Piece line = textRun(event);
        EXPECT_EQ(colorOf(line.format), QColor(128, 128, 128));
        EXPECT_EQ(line.format.fontPointSize(), 12);
    }
    EXPECT_TRUE(images().isEmpty()) << "a notice has no failure mark";
    EXPECT_TRUE(view->document()->firstBlock().text().startsWith("bob "));

    // A peer's online-file notice names the peer's path: its links open nothing here.
    view->SLOT_ClearAction();
    // A path on the peer's machine means nothing on this one. Its file name is still shown, but
    // IsDrawnFile must not accept the path, as it does for a path of the own side.
    const QString peerPath = QStringLiteral("/home/bob/secret.txt");
    auto online = chat("n2", 100,
        QStringLiteral(R"({"tasks":[{"taskId":"t","fName":"%1","fSize":3,"bSender":true}]})")
            .arg(peerPath));
    online->m_nType = 3;
    draw(view, online.get());
    EXPECT_TRUE(plain().contains("secret.txt"));
    EXPECT_FALSE(view->IsDrawnFile(peerPath));
    // The own side counts by the sender of the message: bSender is false here and true in the
    // table above, and the path is accepted in both.
    auto own = chat("n3", 100,
        QStringLiteral(R"({"tasks":[{"taskId":"t","fName":"%1","fSize":3,"bSender":false}]})")
            .arg(QStringLiteral("/home/alice/mine.txt")),
        kOwn);
    own->m_nType = 3;
    draw(view, own.get());
    EXPECT_TRUE(view->IsDrawnFile("/home/alice/mine.txt"));
}

TEST_F(ChatHistoryTest, VoiceLengthsAndStates)
{
    // Only "here" exists in the voice folder, so the rows can tell a present clip from a missing
    // one by the task id alone.
    const QString voiceDir = KxSaveFolders::savePath() + "/voice";
    ASSERT_TRUE(kxtest::writeFile(voiceDir + "/here", "#!AMR\n0123456789"));
    struct Row
    {
        const char *name;
        QString taskId;
        int duration;
        bool clickable;
        QString length;
        QString picture;
        QString link;
        bool playable;
    };
    // The length is cut to whole seconds and not rounded: 125,000 ms are 125 s, shown as 02:05,
    // and 59,999 ms stay at 00:59 and do not become 01:00.
    const Row rows[] = {
        { "125,000 ms, present: play button", "here", 125000, true, "  02:05",
            "VoiceMsgPlayBtn.png", "@KXLINK:playvoice:v|here", true },
        { "59,999 ms, missing: failed with a reload link", "gone", 59999, true, "  00:59",
            "VoiceMsgFailed.png", "@KXLINK:reloadaudio:v|gone", false },
        { "missing and not clickable: no link", "gone", 1000, false, "  00:01",
            "VoiceMsgFailed.png", QString(), false },
        { "a task id that leaves the folder: failed, no link", "../here", 1000, true, "  00:01",
            "VoiceMsgFailed.png", QString(), false },
    };
    for (const Row &row : rows) {
        CKXChatHistory *view = makeView();
        // The switch is named for images but rules voice links too: the same missing clip has a
        // reload link with it and none without it.
        view->SetImageClickable(row.clickable);
        auto item = chat("v", 9,
            QStringLiteral(R"({"type":"audio","taskId":"%1","duration":%2})")
                .arg(row.taskId)
                .arg(row.duration));
        draw(view, item.get());
        EXPECT_TRUE(plain().contains(row.length)) << row.name;
        EXPECT_EQ(colorOf(textRun(row.length).format), QColor(128, 128, 128)) << row.name;
        // The state picture is the only one in the message; the check is fatal because at(0)
        // follows.
        ASSERT_EQ(images().size(), 1) << row.name;
        EXPECT_TRUE(images().at(0).name().endsWith(row.picture)) << row.name;
        EXPECT_EQ(images().at(0).href(), row.link) << row.name;
        // A clip is known as message id, bar, task id, here "v|here". It is listed as playable
        // only when its file was found while drawing.
        EXPECT_EQ(view->playableVoices().contains("v|" + row.taskId), row.playable) << row.name;
    }
}

TEST_F(ChatHistoryTest, PicturesFittedLinkedAndListedOnce)
{
    // The picture is wider than the narrow view and smaller than the wide one, so one file serves
    // both size rows.
    const QString path = savePicture("big", QSize(1000, 300));
    struct Row
    {
        const char *name;
        QString taskId;
        bool clickable;
        int width; // of the view
        QString picture;
        QString link;
        QSize size; // drawn, empty: no size set
    };
    // A picture may take four fifths of the view: 500 allows 400, and 1000 by 300 shrinks to 400
    // by 120 in proportion. A view of 2000 would allow 1600, but the picture is not enlarged
    // beyond its 1000. The status pictures get no size at all.
    const Row rows[] = {
        { "present, 1000 wide in a view of 500: 400 wide", "big", true, 500, "images/big",
            "@KXLINK:viewimage:p|big", QSize(400, 120) },
        { "present in a view of 2000: its natural size", "big", true, 2000, "images/big",
            "@KXLINK:viewimage:p|big", QSize(1000, 300) },
        { "missing: the expired picture with a reload link", "none", true, 500,
            "RecvImageExpire_eng.png", "@KXLINK:reloadimage:p|none", QSize() },
        { "missing, not clickable: no link", "none", false, 500, "RecvImageExpire_eng.png",
            QString(), QSize() },
        { "a hostile task id: expired, no link", "../../big", true, 500, "RecvImageExpire_eng.png",
            QString(), QSize() },
    };
    for (const Row &row : rows) {
        CKXChatHistory *view = makeView(false, false, row.width);
        view->SetImageClickable(row.clickable);
        // The same task id stands twice in one message, which gives two places in the document
        // under a single key.
        auto item = chat("p", 11,
            QStringLiteral(R"([{"type":"image","taskId":"%1"},{"type":"image","taskId":"%1"}])")
                .arg(row.taskId));
        draw(view, item.get());
        const QList<Piece> pictures = images();
        ASSERT_EQ(pictures.size(), 2) << row.name;
        for (const Piece &picture : pictures) {
            EXPECT_TRUE(picture.name().endsWith(row.picture)) << row.name;
            EXPECT_EQ(picture.href(), row.link) << row.name;
            // The link of a picture is held in its href while the format is not marked as an
            // anchor, so code looking for picture links cannot rely on isAnchor().
            EXPECT_FALSE(picture.format.isAnchor()) << row.name;
            const QTextImageFormat image = picture.format.toImageFormat();
            // A width or height that was never set reads as 0, hence the zero size expected for
            // the status pictures.
            EXPECT_EQ(QSize(int(image.width()), int(image.height())),
                row.size.isValid() ? row.size : QSize(0, 0))
                << row.name;
        }
        if (row.size.isValid()) {
            EXPECT_EQ(pictures.at(0).name(), QUrl::fromLocalFile(path).toString());
            // The view remembers the natural size and not the drawn one; a picture shrunk for a
            // narrow view can then grow back later.
            EXPECT_EQ(view->imageSizes().value(pictures.at(0).name()), QSize(1000, 300));
        }
        // The same key twice is listed once, and both places are kept.
        EXPECT_EQ(view->m_listImages, QStringList { "p|" + row.taskId }) << row.name;
        // The map goes from document position to key, so asking for the keys of one value gives
        // every place of that picture, in ascending order.
        EXPECT_EQ(view->m_mapImageItems.keys("p|" + row.taskId),
            (QList<int> { pictures.at(0).position, pictures.at(1).position }))
            << row.name;
    }
}

TEST_F(ChatHistoryTest, TheLoadingPictureIsAnAnimatedGif)
{
    CKXChatHistory *view = makeView();
    // The picture is inserted directly, without a message, so nothing but the animated source can
    // affect the result.
    MessageRenderInfo loading;
    loading.strSource = QStringLiteral("qrc:/ChatDialog/skin/ChatDialog/ShareLoading.gif");
    view->InsertImage(loading, false);
    ASSERT_EQ(images().size(), 1);
    EXPECT_TRUE(CKXAnimateTextEdit::CheckIfGifFile(images().at(0).name()));
    QImage shown = view->document()
                       ->resource(QTextDocument::ImageResource, QUrl(images().at(0).name()))
                       .value<QPixmap>()
                       .toImage();
    // Asking for the document size forces the layout to run, so the resource is read again once
    // the layout has dealt with the picture.
    view->document()->documentLayout()->documentSize();
    shown = view->document()
                ->resource(QTextDocument::ImageResource, QUrl(images().at(0).name()))
                .value<QPixmap>()
                .toImage();
    EXPECT_FALSE(shown.isNull()) << "the built-in picture loads";
}

TEST_F(ChatHistoryTest, MergeModeDrawsOneSenderLineWithinThirtySeconds)
{
    // Has to exist before the first message is made, since the test decides by this clock how far
    // apart the messages lie.
    kxtest::FakeClock clock;
    CKXChatHistory *view = makeView(false, true);
    // Counts sender lines by the name followed by the year of the display time, which tells them
    // from any other text with the name in it.
    auto count = [this] { return plain().count(QStringLiteral("bob 2026")); };
    clock.advanceMs(5000);
    auto a = chat("m1", 1, "one");
    draw(view, a.get());
    // Still under the thirty seconds, so the second message joins the line above it and the count
    // stays at one.
    clock.advanceMs(29000);
    auto b = chat("m2", 1, "two");
    draw(view, b.get());
    EXPECT_EQ(count(), 1) << plain().toStdString();
    // The third message comes 30 s after the second and 59 s after the line that was drawn, so it
    // needs a new line by either measure.
    clock.advanceMs(30000);
    auto c = chat("m3", 1, "three");
    draw(view, c.get());
    EXPECT_EQ(count(), 2);
    // No time has passed since the last message; the change of sender alone calls for a line.
    auto d = chat("m4", 1, "four", kOwn);
    draw(view, d.get());
    EXPECT_EQ(plain().count(QStringLiteral("alice 2026")), 1);
    // A separator forces the next line.
    view->InsertHistorySeparator();
    // The same sender at the same moment would be merged, which leaves the separator as the only
    // reason for the second line.
    auto e = chat("m5", 1, "five", kOwn);
    draw(view, e.get());
    EXPECT_EQ(plain().count(QStringLiteral("alice 2026")), 2);
}

TEST_F(ChatHistoryTest, PictureOfOneKeyInSeveralPlacesArrives)
{
    CKXChatHistory *view = makeView();
    auto item = chat("a", 11,
        R"([{"type":"text","text":"two "},{"type":"image","taskId":"t"},)"
        R"({"type":"text","text":" same "},{"type":"image","taskId":"t"}])");
    // The file does not exist yet, so both places show the status picture when drawing ends.
    draw(view, item.get());
    const QString before = plain();
    const QList<Piece> shown = images();
    ASSERT_EQ(shown.size(), 2);
    const QString path = savePicture("t", QSize(100, 50));
    // One call has to reach both places of the key "a|t".
    view->SetImageItemState(true, "a|t", path);
    const QList<Piece> after = images();
    ASSERT_EQ(after.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // A picture is a single character of the document, and it is replaced by a single one.
        // Positions noted for other items therefore stay valid.
        EXPECT_EQ(after.at(i).position, shown.at(i).position);
        EXPECT_EQ(after.at(i).name(), QUrl::fromLocalFile(path).toString());
        EXPECT_EQ(after.at(i).href(), "@KXLINK:viewimage:a|t");
    }
    EXPECT_EQ(plain(), before) << "only the pictures changed";
    // A failure of another key changes nothing.
    view->SetImageItemState(false, "other|t", QString());
    EXPECT_EQ(images().at(0).name(), QUrl::fromLocalFile(path).toString());
}

TEST_F(ChatHistoryTest, VoiceArrivesPlaysAndStops)
{
    CKXChatHistory *view = makeView();
    auto item = chat("v", 9, R"({"type":"audio","taskId":"clip","duration":3000})");
    draw(view, item.get());
    // The whole document as HTML, so that a change of format or link is caught as well as a change
    // of text.
    const QString before = view->document()->toHtml();
    // A clip this view does not show leaves the document alone.
    view->SetVoiceItemState(true, "elsewhere|clip", QString(), QString());
    // The clip is in this view but has not arrived yet, so a playing state for it must not alter
    // the document.
    view->SetVoicePlaying("v|clip", true);
    EXPECT_EQ(view->document()->toHtml(), before);

    view->SetVoiceItemState(false, "v|clip", QString(), QString());
    EXPECT_EQ(images().at(0).href(), "@KXLINK:reloadaudio:v|clip");
    // No file is written in this test: the play button follows from the reported success, not from
    // a look into the folder.
    view->SetVoiceItemState(true, "v|clip", QString(), QString());
    EXPECT_TRUE(images().at(0).name().endsWith("VoiceMsgPlayBtn.png"));
    EXPECT_EQ(images().at(0).href(), "@KXLINK:playvoice:v|clip");
    view->SetVoicePlaying("v|clip", true);
    EXPECT_TRUE(images().at(0).name().endsWith("VoiceMsgStopBtn.png"));
    // The link stays the same while the clip plays; only the picture tells the two states apart.
    EXPECT_EQ(images().at(0).href(), "@KXLINK:playvoice:v|clip");
    view->SetVoicePlaying("v|clip", false);
    EXPECT_TRUE(images().at(0).name().endsWith("VoiceMsgPlayBtn.png"));
    // Four pictures were exchanged in front of the length, and it must not have been lost or moved
    // with them.
    EXPECT_TRUE(plain().contains("  00:03"));
}

TEST_F(ChatHistoryTest, MapFailsThenArrives)
{
    CKXChatHistory *view = makeView();
    auto item
        = chat("loc", 6, R"({"type":"location","desc":"HQ","latitude":31.2,"longitude":121.5})");
    draw(view, item.get());
    const int position = images().at(0).position;
    // The map keeps the position of a location picture by message id. The default of -1 keeps a
    // missing entry from passing for position 0.
    ASSERT_EQ(view->m_mapLocationItems.value("loc", -1), position);
    // A code other than 0 is a failure; the picture then offers a reload and its entry stays.
    view->SLOT_MapImageDownloaded("loc", QString(), 3, QString());
    EXPECT_TRUE(images().at(0).name().endsWith("LocationFailed.png"));
    EXPECT_EQ(images().at(0).href(), "@KXLINK:reloadposition:loc");
    EXPECT_TRUE(view->m_mapLocationItems.contains("loc")) << "a retry may still replace it";

    const QString map = KxSaveFolders::fileIn(KxSaveFolders::Position, "loc");
    // The file is put at the place where position pictures are kept before the view is told of it,
    // so the picture can be loaded when it is drawn.
    ASSERT_TRUE(kxclienttest::solidImage(QSize(300, 200), 0xff00aa00).save(map, "PNG"));
    view->SLOT_MapImageDownloaded("loc", map, 0, "https://maps.example/nav?dest=1");
    EXPECT_EQ(images().at(0).position, position);
    EXPECT_EQ(images().at(0).name(), QUrl::fromLocalFile(map).toString());
    EXPECT_EQ(images().at(0).href(), "@KXLINK:openposition:https://maps.example/nav?dest=1");
    // Success ends the entry. This is what makes the failure reported next harmless, as the view
    // no longer has a place to put it.
    EXPECT_FALSE(view->m_mapLocationItems.contains("loc"));
    // A later answer for it changes nothing.
    view->SLOT_MapImageDownloaded("loc", QString(), 3, QString());
    EXPECT_EQ(images().at(0).name(), QUrl::fromLocalFile(map).toString());
}

TEST_F(ChatHistoryTest, SavedFileRedrawnMovesWhatFollows)
{
    CKXChatHistory *view = makeView();
    const char offer[] = R"({"type":"file","fName":"a.txt","fSize":10,"taskId":"ft"})";
    auto first = chat("f1", 7, offer);
    // The first message goes into the history because its saved path is written there below, ahead
    // of the redraw that has to show it.
    ASSERT_TRUE(history()->addMessageHistory(first.get()));
    auto second = chat("f2", 7, R"({"type":"file","fName":"b.txt","fSize":10,"taskId":"gt"})");
    // The picture and the clip stand behind both offers, so they show whether the positions kept
    // for media move along with the text.
    auto picture = chat("p1", 8, R"({"type":"image","taskId":"late"})");
    auto voice = chat("v1", 9, R"({"type":"audio","taskId":"vv","duration":1000})");
    draw(view, first.get());
    draw(view, second.get());
    draw(view, picture.get());
    draw(view, voice.get());
    // Only the two file offers wait for a redraw; the picture and the voice are tracked in maps of
    // their own.
    ASSERT_EQ(view->m_listPendingIds.size(), 2);
    const QString pictureHeader = "bob ";
    // A pending entry remembers where its message begins. The next check proves that the number
    // really points at the file name, so the later comparison means something.
    const int secondStart = view->m_listPendingIds.at(1)->nStart;
    ASSERT_EQ(plain().mid(secondStart, 5), "b.txt");

    // The first file is saved: it is drawn with its path and links, and all after it moves.
    const QString saved = QStringLiteral("/home/alice/Downloads/a (1).txt");
    // The order matters: the path is stored and written out first, and the view is told
    // afterwards, so the message already has its path when it is redrawn.
    ASSERT_TRUE(history()->updateMessageFileName("f1", saved));
    ASSERT_TRUE(history()->saveCacheToDB());
    view->OnMediaDownloaded(true, "f1|ft", saved);
    // Drawn by the saved path's short name.
    EXPECT_TRUE(plain().contains(CUtil::getShortFileName(saved) + "Saved to: " + saved))
        << plain().toStdString();
    EXPECT_TRUE(anchors().contains("@KXLINK:openfile:" + saved));
    EXPECT_TRUE(view->IsDrawnFile(saved));
    // The first message now holds a longer text, so this start must have been shifted by the
    // difference; the old number would point into the wrong text.
    const int moved = view->m_listPendingIds.at(1)->nStart;
    EXPECT_EQ(plain().mid(moved, 5), "b.txt") << "the next offer's range moved with its text";
    // Qt stores an inline picture as the object replacement character. Finding it at the recorded
    // position proves that the map was shifted correctly: here the positions are the keys, in the
    // voice map they are the values.
    EXPECT_EQ(view->document()->characterAt(view->m_mapImageItems.firstKey()),
        QChar(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(view->document()->characterAt(view->m_mapVoiceItems.value("v1|vv")),
        QChar(QChar::ObjectReplacementCharacter));

    // The picture after it is then replaced at its new place, and no text is lost.
    const QString text = plain();
    const QString path = savePicture("late", QSize(20, 20));
    // With a stale position this would overwrite a character of some text, which the comparison of
    // the plain text would show.
    view->SetImageItemState(true, "p1|late", path);
    EXPECT_EQ(plain(), text);
    bool found = false;
    for (const Piece &r : images())
        found = found || r.name() == QUrl::fromLocalFile(path).toString();
    EXPECT_TRUE(found);

    // Keys that are not two parts, failures and unknown messages change nothing.
    for (const char *key : { "f1", "f1|ft|x", "nosuch|ft" })
        view->OnMediaDownloaded(true, key, saved);
    // A failed save leaves the second offer as it was, with its links still there to try again.
    view->OnMediaDownloaded(false, "f2|gt", saved);
    EXPECT_EQ(plain(), text);

    // A clear forgets the ranges too: a late save draws nothing into the next page.
    view->SLOT_ClearAction();
    // If the ranges outlived the clear, the save reported below would write into the text of the
    // new page at positions from the old one.
    EXPECT_TRUE(view->m_listPendingIds.isEmpty());
    auto other = chat("o1", 1, "next page");
    draw(view, other.get());
    const QString page = plain();
    ASSERT_TRUE(history()->updateMessageFileName("f2", "/tmp/b.txt"));
    view->OnMediaDownloaded(true, "f2|gt", "/tmp/b.txt");
    EXPECT_EQ(plain(), page);
}

TEST_F(ChatHistoryTest, MenuClipboardAndDoubleClick)
{
    CKXChatHistory *view = makeView();
    const QString path = savePicture("pic", QSize(60, 40), 0xff112233);
    // The full-size file differs from the shown one in both size and colour, so the clipboard
    // check can tell which of them was copied.
    ASSERT_TRUE(kxclienttest::solidImage(QSize(120, 80), 0xffaa0000).save(path + "_org", "PNG"));
    // One message offers all the cases the menu knows here: text, a received picture, and a
    // missing picture for which a built-in one is shown.
    auto item = chat("c", 11,
        R"([{"type":"text","text":"words here "},{"type":"image","taskId":"pic"},)"
        R"({"type":"text","text":" "},{"type":"image","taskId":"missing"}])");
    draw(view, item.get());
    // Lets the pending layout work finish, since the points below are computed from cursor
    // rectangles.
    QCoreApplication::processEvents();
    const QList<Piece> pictures = images();
    ASSERT_EQ(pictures.size(), 2);
    // Gives a point inside the character at a position: halfway between the cursor in front of it
    // and the cursor behind it. This works for a letter as well as for a picture, which is one
    // wide character.
    auto pointOf = [view](int position) {
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        const QRect before = view->cursorRect(cursor);
        cursor.setPosition(position + 1);
        const QRect after = view->cursorRect(cursor);
        return QPoint((before.left() + after.left()) / 2 + 1, after.center().y());
    };
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();

    // Text with a selection: Copy copies the text, the picture actions stay off.
    QTextCursor select(view->document());
    select.setPosition(textRun("words").position);
    // NextWord goes to the start of the following word, so the space is selected too and the
    // copied text is "words " with its blank.
    select.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    view->setTextCursor(select);
    // Only sets the actions for the point, so their state can be read without a menu being opened.
    view->prepareContextMenu(pointOf(textRun("words").position + 2));
    EXPECT_TRUE(view->m_pActCopy->isEnabled());
    EXPECT_FALSE(view->m_pActSaveAs->isEnabled());
    EXPECT_FALSE(view->m_pActAddExpression->isEnabled());
    view->SLOT_CopyAction();
    EXPECT_EQ(QApplication::clipboard()->text(), "words ");

    // A received picture with a selection: Copy puts the full-size picture on the clipboard;
    // Save as only with the privilege.
    for (bool allowed : { false, true }) {
        // Runs with the right refused first and granted second, and Save as has to follow it both
        // ways, while the other two actions do not depend on it.
        account->GetUserPrivileges().setImageSaveAccess(allowed);
        view->prepareContextMenu(pointOf(pictures.at(0).position));
        EXPECT_EQ(view->m_pActSaveAs->isEnabled(), allowed);
        EXPECT_TRUE(view->m_pActAddExpression->isEnabled());
        EXPECT_TRUE(view->m_pActCopy->isEnabled());
    }
    // Copy acts on what the last prepared menu was opened over, so preparing has to come first.
    view->SLOT_CopyAction();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(120, 80));
    EXPECT_EQ(copied.pixel(5, 5), 0xffaa0000);

    // A built-in picture is handled as text.
    view->setTextCursor(QTextCursor(view->document()));
    // No text is selected now and a status picture is no picture to copy, so Copy has nothing to
    // work on and stays off.
    view->prepareContextMenu(pointOf(pictures.at(1).position));
    EXPECT_FALSE(view->m_pActCopy->isEnabled());
    EXPECT_FALSE(view->m_pActAddExpression->isEnabled());

    // Double-click (the second press; the first click is the link's own): the picture opens
    // the viewer, the status picture does not.
    QStringList opened;
    // Replaces the viewer by a recorder, so that no window opens. It notes the key of the picture
    // that was asked for.
    CKXHistoryCommon::setImageViewerOpener(
        [&opened](const QStringList &, const QString &item) { opened << item; });
    for (const Piece &picture : pictures) {
        const QPoint at = pointOf(picture.position);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, {});
        // Mouse events go to the viewport, which is the widget that gets them in a scroll area.
        QCoreApplication::sendEvent(view->viewport(), &twice);
    }
    // The opener is shared and holds a reference to the local list, so it has to be cleared before
    // this test returns.
    CKXHistoryCommon::setImageViewerOpener({});
    EXPECT_EQ(opened, QStringList { "c|pic" });
}

TEST_F(ChatHistoryTest, PicturesShrinkWithTheViewAndGrowBackToTheirSize)
{
    // The view starts narrower than the picture needs, so the very first drawing is already a
    // shrunk one.
    CKXChatHistory *view = makeView(false, false, 1000);
    savePicture("wide", QSize(1000, 500));
    auto item = chat("r", 8, R"({"type":"image","taskId":"wide"})");
    draw(view, item.get());
    auto drawnSize = [this] {
        const QTextImageFormat image = images().at(0).format.toImageFormat();
        return QSize(int(image.width()), int(image.height()));
    };
    EXPECT_EQ(drawnSize(), QSize(800, 400)) << view->width() << " " << view->viewport()->width();
    // The limit is four fifths of the width: 400 gives 320, 500 gives 400, and 2000 would give
    // 1600 but stops at the natural 1000. Going down, up and back again shows that each size is
    // worked out from the natural size, not from the one drawn before.
    for (const auto &[width, size] :
        { std::pair { 400, QSize(320, 160) }, std::pair { 500, QSize(400, 200) },
            std::pair { 2000, QSize(1000, 500) }, std::pair { 1000, QSize(800, 400) } }) {
        view->resize(width, 300);
        // The size is checked after pending events have run, so that work put off by the resize is
        // included.
        QCoreApplication::processEvents();
        EXPECT_EQ(drawnSize(), size) << width;
    }
}

TEST_F(ChatHistoryTest, LinkSignals)
{
    CKXChatHistory *view = makeView();
    QStringList heard;
    QObject::connect(
        view, &CKXChatHistory::JIDLinkIsClicked, [&heard](QString &jid) { heard << "jid:" + jid; });
    QObject::connect(view, &CKXChatHistory::VoiceControlTrigger,
        [&heard](QString &id, QString &path) { heard << "voice:" + id + "@" + path; });
    // The flag is written as a number: 0 for receiving a file and 1 for choosing where to save it.
    QObject::connect(view, &CKXChatHistory::RecvFile,
        [&heard](QString &id, bool saveAs) { heard << QString("file:%1:%2").arg(id).arg(saveAs); });
    // The signal has to carry the full path in the voice folder although the link has only the
    // key. No such file is needed for it.
    const QString voice = KxSaveFolders::fileIn(KxSaveFolders::Voice, "clip");
    // An empty expectation means silence: a voice key without its bar, a task id that leads out of
    // the folder and an unknown action must not emit any of the three signals.
    const struct
    {
        const char *link;
        QString heard;
    } rows[] = {
        { "@KXLINK:openchatdialog:bob@velka", "jid:bob@velka" },
        { "@KXLINK:playvoice:m1|clip", "voice:m1|clip@" + voice },
        { "@KXLINK:playvoice:noseparator", QString() },
        { "@KXLINK:playvoice:m1|../../etc", QString() },
        { "@KXLINK:savefile:m2", "file:m2:0" },
        { "@KXLINK:saveasfile:m3", "file:m3:1" },
        { "@KXLINK:nosuchaction:x", QString() },
    };
    for (const auto &row : rows) {
        heard.clear();
        view->SLOT_linkClicked(QUrl(QString::fromLatin1(row.link)));
        EXPECT_EQ(heard, row.heard.isEmpty() ? QStringList() : QStringList { row.heard })
            << row.link;
    }

    // A real click on a sender link and on a picture's link reaches the same slot.
    auto group = chat("g", 8, R"({"type":"image","taskId":"none"})", "carol@velka");
    group->m_nJidType = JID_TYPE_GROUP;
    draw(view, group.get());
    QSignalSpy clicks(view, &QTextBrowser::anchorClicked);
    const Piece link = textRun("carol");
    // One position lies inside the linked word and the other on the picture, whose link is stored
    // in a different way and still has to be found by a click.
    for (int position : { link.position + 1, images().at(0).position }) {
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        const QRect r = view->cursorRect(cursor);
        const QPoint at(r.left() + 3, r.center().y());
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, {});
        // Press and release are both needed, because the text browser follows a link only when the
        // button comes up on the link it went down on.
        QCoreApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(view->viewport(), &release);
    }
    ASSERT_EQ(clicks.size(), 2);
    // The link does not start with a valid URL scheme, so QUrl takes all of it as the path;
    // decoding that path gives back the text as it was written.
    EXPECT_EQ(
        clicks.at(0).at(0).toUrl().path(QUrl::FullyDecoded), "@KXLINK:openchatdialog:carol@velka");
    EXPECT_EQ(clicks.at(1).at(0).toUrl().path(QUrl::FullyDecoded), "@KXLINK:reloadimage:g|none");
}

TEST_F(ChatHistoryTest, StaysAtItsEndWhileMessagesAreAdded)
{
    CKXChatHistory *view = makeView();
    // Enough short lines to overflow the view; the check of the scroll range below makes sure of
    // it, since without scrolling top and bottom would be the same.
    for (int i = 0; i < 40; ++i) {
        auto item = chat(QString("e%1").arg(i), 1, "line");
        draw(view, item.get());
    }
    QCoreApplication::processEvents();
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(view->IsAtBottom());
    // Moves the reader to the top. From there a new message may not pull the view down, although
    // at the end it follows along.
    bar->setValue(0);
    auto more = chat("more", 1, "line");
    draw(view, more.get());
    EXPECT_EQ(bar->value(), 0) << "a reader scrolled up is left where he is";
}

TEST_F(ChatHistoryTest, TextGrowsWithTheFactor)
{
    // Set before the view is made, so that the view and its text are built with the factor.
    KxClient::setUIFactor(1.5);
    CKXChatHistory *view = makeView();
    auto item = chat("f", 1, "scaled");
    draw(view, item.get());
    EXPECT_EQ(runs().value(0).format.fontPointSize(), 13); // 9 × 1.5, truncated
    // The body's size of 10 becomes exactly 15; only the sender line shows the cut to a whole
    // number.
    EXPECT_EQ(textRun("scaled").format.fontPointSize(), 15);
}

TEST_F(ChatHistoryTest, ClosingTheMentionBarBringsBackTheUnreadCount)
{
    // Built here and not by makeView, as the bar for mentions has to exist, which the next check
    // confirms.
    m_view = std::make_unique<CKXChatHistory>(kOwn, false, false, true, &m_host);
    m_view->resize(500, 400);
    m_view->show();
    CKXChatHistory *view = m_view.get();
    ASSERT_NE(view->m_pAtMePrompt, nullptr);
    // These three fields are set by hand to stand for a view that is counting: twelve unread
    // messages, the first of them "u1".
    view->m_bCountingUnread = true;
    view->m_nUnreadTipCount = 12;
    view->m_strFirstUnreadId = "u1";
    view->m_pAtMePrompt->show();
    // Calls the handler of the close button directly. The tip for unread messages has to take over
    // with the count and the first id the view kept meanwhile.
    view->m_pAtMePrompt->OnCloseBtnClick();
    EXPECT_TRUE(view->m_pUnreadTip->isVisibleTo(view));
    EXPECT_TRUE(view->m_pUnreadTip->shownText().contains("12"))
        << view->m_pUnreadTip->shownText().toStdString();
    EXPECT_EQ(view->m_pUnreadTip->messageId(), "u1");
    // Closing the unread tip ends the counting.
    view->m_pUnreadTip->OnCloseBtnClick();
    // All three fields are reset together; a count or an id left behind would turn up again in the
    // next tip.
    EXPECT_FALSE(view->m_bCountingUnread);
    EXPECT_EQ(view->m_nUnreadTipCount, 0);
    EXPECT_TRUE(view->m_strFirstUnreadId.isEmpty());
}
