// A page of messages of every kind, built by the builders and drawn by QtWebKit on an X server of
// its own, at both UI factors: its DOM read back, its pixels and geometry checked, its grabs
// written under the build folder.
#include "KxGrab.h"
#include "PageStyleFixture.h"
#include "foundation/CSkinStyle.h"
#include "messageview/CKXWebPage.h"
#include "runtime/CUtil.h"

#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

#include <memory>

using namespace pagetest;

namespace {

// The sender's name of one message: markup, quotes and placeholders, as a peer may choose it.
const QString kHostileName = QStringLiteral("<b id=\"bad\">Eve</b> & 'co' %1%2");

class MessagePageRender : public PageStyleTest
{
protected:
    void SetUp() override
    {
        PageStyleTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        const QString received = m_files.filePath(QStringLiteral("minutes.docx"));
        const QString sent = m_files.filePath(QStringLiteral("plan.pdf"));
        ASSERT_TRUE(kxtest::writeFile(received, QByteArray(2048, 'r')));
        ASSERT_TRUE(kxtest::writeFile(sent, QByteArray(1536, 's')));
        m_receivedPath = received;
        m_sentPath = sent;
    }

    // The fixture conversation: one message of each kind the builders draw.
    QString body()
    {
        CKXWebStyle &s = m_style;
        const QTextCharFormat name = format(QStringLiteral("Arial"));
        QString html;
        html += s.BuildLoadMoreSeparator(QStringLiteral("Load more"), name);
        html += s.BuildHistorySeparator(QStringLiteral("History"), format("Arial", 9));
        html += s.BuildDateSeparator(QStringLiteral("2026-01-02 10:00"), name);
        html += s.BuildChatBubble(true, QString(), QStringLiteral("@KXLINK:info:bob"),
            QStringLiteral("bob"), QStringLiteral("Bob"),
            QStringLiteral("<span>Hello, 中文字体显示</span>"), QStringLiteral("m1"), true, name,
            false, 0, 0, false, -1, false, QStringLiteral("text"), false);
        html += s.BuildChatBubble(false, QString(), QString(), QStringLiteral("alice"),
            QStringLiteral("Alice"), QStringLiteral("<span>Hi Bob</span>"), QStringLiteral("m2"),
            false, name, false, 0, 0, true, 1, false, QStringLiteral("text"), false);
        html += s.BuildChatBubble(false, QString(), QString(), QStringLiteral("alice"), QString(),
            QStringLiteral("<span>Read by two of three?</span>"), QStringLiteral("m3"), false, name,
            false, 1, 3, false, -1, false, QStringLiteral("text"), false);
        html += s.BuildChatBubble(true, QString(), QString(), QStringLiteral("eve"), kHostileName,
            QStringLiteral("<span>a voice clip</span>"), QStringLiteral("m4"), true, name, false, 0,
            0, false, -1, true, QStringLiteral("voice"), false);
        html += s.BuildChatBubble(true, QString(), QString(), QStringLiteral("bob"), QString(),
            s.BuildFileOfferCard(QStringLiteral("budget.xlsx"), 1536, QStringLiteral("m5")),
            QStringLiteral("m5"), false, name, false, 0, 0, false, -1, false,
            QStringLiteral("file"), false);
        html += s.BuildChatBubble(true, QString(), QString(), QStringLiteral("bob"), QString(),
            s.BuildReceivedFileCard(m_receivedPath), QStringLiteral("m6"), false, name, false, 0, 0,
            false, -1, false, QStringLiteral("file"), false);
        html += s.BuildChatBubble(false, QString(), QString(), QStringLiteral("alice"), QString(),
            s.BuildSentFileCard(m_sentPath, 2), QStringLiteral("m7"), false, name, false, 0, 0,
            false, -1, false, QStringLiteral("file"), false);
        html += s.BuildChatBubble(false, QString(), QString(), QStringLiteral("alice"), QString(),
            QStringLiteral("<span>This one did not go</span>"), QStringLiteral("m8"), false, name,
            true, 0, 0, false, 0, false, QStringLiteral("text"), false);
        html += s.BuildSystemNotice(QStringLiteral("Bob recalled a message"));
        html += s.BuildChatBubble(true, QString(), QString(), QStringLiteral("bob"), QString(),
            QStringLiteral("<img class=\"img_one\" src=\"")
                + s.QrcImagePath(":/Contacts", "/contacts/default_headphoto_online_3.png")
                + QStringLiteral("\" width=\"80\" height=\"80\"/>"),
            QStringLiteral("m9"), false, name, false, 0, 0, false, -1, false,
            QStringLiteral("image"), false);
        html += s.BuildChatBubble(true, QString(), QString(), QStringLiteral("bob"), QString(),
            s.BuildShareCard(QStringLiteral("Quarterly report"), QStringLiteral("Shared page"),
                QStringLiteral("https://example.com/r"), s.QrcImagePath(":/file", "/file/pdf.png"),
                3),
            QStringLiteral("m10"), false, name, false, 0, 0, false, -1, false,
            QStringLiteral("share"), false);
        html += s.BuildViewHistorySeparator(
            QStringLiteral("Older messages"), name, QStringLiteral("View history"), name);
        return html;
    }

    // Builds the page at the factor and shows it until it has loaded.
    QWebView *render(double factor)
    {
        setFactor(factor);
        m_view = std::make_unique<QWebView>();
        m_view->setPage(new CKXWebPage(m_view.get()));
        m_view->resize(int(560 * factor), int(1500 * factor));
        bool loaded = false;
        QObject::connect(m_view.get(), &QWebView::loadFinished, [&loaded](bool) { loaded = true; });
        m_view->setHtml(m_style.BuildPageHtml(body()), QUrl(QStringLiteral("qrc:/")));
        m_view->show();
        EXPECT_TRUE(kxtest::waitUntil([&] { return loaded; }, 20000));
        EXPECT_TRUE(kxtest::waitUntil([&] { return m_view->isVisible(); }, 5000));
        return m_view.get();
    }

    QWebElement element(const QString &selector) const
    {
        return m_view->page()->mainFrame()->findFirstElement(selector);
    }

    // A pixel of the grab at the middle of the element's box, moved by the offset.
    static QRgb pixelOf(const QImage &grab, const QWebElement &e, QPoint offset = QPoint())
    {
        return kxtest::pixelAt(grab, e.geometry().center() + offset);
    }

    kxtest::TempDataRoot m_files;
    QString m_receivedPath;
    QString m_sentPath;
    std::unique_ptr<QWebView> m_view;
};

bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST_F(MessagePageRender, TheDomHoldsWhatTheBuildersWrote)
{
    for (const Factor &factor : kFactors) {
        SCOPED_TRACE(factor.name);
        render(factor.factor);
        QWebFrame *frame = m_view->page()->mainFrame();

        EXPECT_EQ(element("#m1").classes(), (QStringList { "sender", "show_name" }));
        EXPECT_EQ(element("#msgdiv_m1").classes(), QStringList { "content" });
        EXPECT_EQ(element("#msgdiv_m1").attribute("msgtype"), QStringLiteral("text"));
        EXPECT_EQ(element("#user_name_bob").toPlainText(), QStringLiteral("Bob"));
        EXPECT_EQ(element("#msgdiv_m2").classes(), (QStringList { "content", "short" }));
        EXPECT_EQ(element("#msgreadflag_m2").toPlainText(), QStringLiteral("Read"));
        EXPECT_EQ(element("#msgconfirm_m3").toPlainText(), QStringLiteral("1 unread"));
        EXPECT_EQ(element("#msgconfirm_m3").attribute("href"),
            QStringLiteral("@KXLINK:showmsgconfirm:m3"));
        EXPECT_EQ(element("#msgdiv_m5").classes(), QStringList { "content2" });
        EXPECT_EQ(element("#msgdiv_m9").classes(), (QStringList { "content", "content_img" }));
        EXPECT_EQ(element("#msgdiv_m10").classes(), QStringList { "content2" });
        EXPECT_FALSE(element("#msgvoicereadflag_m4").isNull());
        EXPECT_EQ(element("#msgvoicereadflag_m4").classes(),
            (QStringList { "voiceinfo", "voiceinfo-top2" }));
        EXPECT_EQ(element("[id='m8|msgFailed']").attribute("href"),
            QStringLiteral("@KXLINK:resendmsg:m8"));
        EXPECT_TRUE(element("#msgreadflag_m8").isNull());

        // The hostile name is text of its span: no element was made of it.
        const QWebElement eve = element("#user_name_eve");
        EXPECT_EQ(eve.toPlainText(), kHostileName);
        EXPECT_TRUE(eve.firstChild().isNull());
        EXPECT_TRUE(element("#bad").isNull());
        EXPECT_EQ(frame->findAllElements("b").count(), 0);

        // The cards' links carry what the link commands expect.
        EXPECT_EQ(element("#m5 a").attribute("href"), QStringLiteral("@KXLINK:savefile:m5"));
        EXPECT_EQ(element("#m6 a").attribute("href"),
            QStringLiteral("@KXLINK:openfile:") + CUtil::fileNameUrlEncode(m_receivedPath));
        EXPECT_EQ(element("#m10 a").attribute("href"), QStringLiteral("@KXLINK:openbrowser:3"));
        EXPECT_TRUE(element("#m7 #statetxt").toPlainText().contains(QLatin1String("Sent")));
        EXPECT_TRUE(element(".sys_notify_content")
                        .toPlainText()
                        .contains(QLatin1String("Bob recalled a message")));
        EXPECT_FALSE(element(".loadmore_separator a").isNull());
        EXPECT_EQ(element(".viewhistory_separator a").attribute("href"),
            QStringLiteral("@KXLINK:viewhistory:"));
    }
}

TEST_F(MessagePageRender, PixelsAndSizesFollowTheFactor)
{
    for (const Factor &factor : kFactors) {
        SCOPED_TRACE(factor.name);
        const double f = factor.factor;
        const auto sc = [f](int n) { return int(n * f); };
        render(f);
        const QImage grab = kxtest::grabToFile(m_view.get(), QStringLiteral("page-%1").arg(f));
        ASSERT_FALSE(grab.isNull());
        const auto expectColor = [&grab](const char *what, QPoint at, QRgb color) {
            const QRgb seen = kxtest::pixelAt(grab, at);
            EXPECT_TRUE(near(seen, color))
                << what << ": " << kxtest::describePixel(seen).toStdString() << " at " << at.x()
                << "," << at.y();
        };

        // The head photo is s(30) square and shows the default picture (its background colour
        // at 1.0, the high-resolution picture's at 1.5).
        const QWebElement head = element("#m1 img.head");
        EXPECT_EQ(head.geometry().size(), QSize(sc(30), sc(30)));
        expectColor("head photo", head.geometry().center() - QPoint(0, sc(10)),
            f > 1.2 ? qRgb(0xF0, 0xBC, 0x59) : qRgb(0x2F, 0x9A, 0xF5));

        // The bubbles' colours inside their padding, at the middle of the outer edge: the other
        // party's grey-blue on the left, the user's blue on the right, on the page's background.
        const QRect theirs = element("#msgdiv_m1").geometry();
        const QRect mine = element("#msgdiv_m3").geometry();
        expectColor("their bubble", QPoint(theirs.left() + sc(4), theirs.center().y()),
            qRgb(0xCD, 0xD7, 0xE2));
        expectColor(
            "my bubble", QPoint(mine.right() - sc(4), mine.center().y()), qRgb(0x3D, 0xA5, 0xFE));
        EXPECT_LT(theirs.left(), m_view->width() / 3);
        EXPECT_GT(mine.left(), m_view->width() / 3);
        expectColor("page", QPoint(m_view->width() / 2, 3), qRgb(0xF3, 0xF4, 0xF5));
        // The corners point at the heads, in the bubbles' colours.
        const QRect corner = element("#m2 .right_triangle").geometry();
        EXPECT_EQ(corner.size(), QSize(sc(9), sc(9)));
        expectColor("my corner", corner.topLeft() + QPoint(1, 1), qRgb(0x3D, 0xA5, 0xFE));

        // The card's frame picture is drawn: white between its border and the card.
        const QRect card = element("#msgdiv_m5").geometry();
        expectColor("card frame", card.topLeft() + QPoint(sc(25), 8), qRgb(255, 255, 255));

        // The file icon is s(36) wide; the single picture keeps its size and shows.
        EXPECT_EQ(element("#msgdiv_m5 img").geometry().width(), sc(36));
        const QRect picture = element("#m9 img.img_one").geometry();
        EXPECT_EQ(picture.size(), QSize(80, 80));
        expectColor("picture", picture.center() - QPoint(0, 30), qRgb(0xE5, 0x62, 0x81));

        // The unplayed voice clip's dot is s(10) round and yellow.
        const QWebElement dot = element("#msgvoicereadflag_m4 i");
        const QString dotSize = QString::number(sc(10)) + QStringLiteral("px");
        EXPECT_EQ(dot.styleProperty("width", QWebElement::ComputedStyle), dotSize);
        EXPECT_EQ(dot.styleProperty("height", QWebElement::ComputedStyle), dotSize);
        expectColor("voice dot", dot.geometry().center(), qRgb(0xDD, 0xDD, 0x00));

        // The resend mark of the failed message is the red alert, left of its bubble.
        const QRect resend = element("[id='m8|msgFailed'] img").geometry();
        EXPECT_LT(resend.right(), element("#msgdiv_m8").geometry().left());
        expectColor(
            "resend mark", resend.center() - QPoint(resend.width() / 4, 0), qRgb(0xE0, 0x41, 0x4E));
    }
}
