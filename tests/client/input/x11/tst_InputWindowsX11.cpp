// The chat input on a real display, at the UI factor of the screen (1.0 below 1201 pixels of
// height, 1.5 from there), over a core signed in to the local server: a chat edit holding
// formatted text, emoji given as characters, a chip of a team's member and a pasted web
// fragment whose picture came from the server; the text format toolbar; the member picker.
// Each grab must show every picture's own pixels in the rectangle the layout gives it.
#include "../ChatEditFixture.h"
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "LocalHttpServer.h"
#include "LocalServerSet.h"
#include "ScreenProbes.h"
#include "controls/CKxControls.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "dialogs/CAtGroupMemberDialog.h"
#include "input/CKXGeneralCombobox.h"
#include "messageview/transfer/CUrlDownloader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace chatedittest;
using inputscreen::showsPicture;
using kxclienttest::OPS;

namespace {

// Where the document draws the image character at `position`, in the edit's coordinates.
QRect imageRect(CKXChatEdit *edit, int position, QSize size)
{
    const QTextBlock block = edit->document()->findBlock(position);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    const QRectF blockArea = edit->document()->documentLayout()->blockBoundingRect(block);
    const qreal x = line.cursorToX(position - block.position());
    const qreal baseline = blockArea.top() + line.y() + line.ascent();
    const QPoint topLeft(int(blockArea.left() + x), int(baseline) - size.height());
    const QPoint inViewport = topLeft - QPoint(0, edit->verticalScrollBar()->value());
    return QRect(edit->viewport()->mapTo(edit, inViewport), size);
}

class InputWindowsX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        m_screen = std::make_unique<inputscreen::ScreenFactor>();
        m_factor = m_screen->factor();
        signInToTeams("alice", "alice-pass");
    }
    void TearDown() override
    {
        edit.reset();
        CKXTextToolbar::Release();
        CKXChatEdit::ReleaseHtmlPage();
        CUrlDownloader::Release();
        kxclienttest::ClientCoreTest::TearDown();
        m_screen.reset();
    }
    int scaled(int n) const { return int(n * m_factor); }
    // A group input of Ops on view, with the keyboard focus.
    bool showGroupEdit(QSize size)
    {
        edit = std::make_unique<CKXChatEdit>(true, OPS);
        edit->resize(size);
        edit->show();
        edit->activateWindow();
        edit->setFocus();
        return kxtest::waitUntil([&] { return edit->isVisible(); });
    }

    std::unique_ptr<inputscreen::ScreenFactor> m_screen;
    double m_factor = 1.0;
    std::unique_ptr<CKXChatEdit> edit;
};

using KX_SCREEN_SUITE = InputWindowsX11;

} // namespace

TEST_F(KX_SCREEN_SUITE, TheEditShowsTextEmojiAChipAndAPastedPicture)
{
    ASSERT_FALSE(HasFatalFailure());
    LocalHttpServer *web = servers->httpServer();
    web->addFile(QStringLiteral("/web/photo.png"),
        pictureBytes(QSize(240, 120), "PNG", QColor(220, 40, 40)), "image/png");

    ASSERT_TRUE(showGroupEdit(QSize(scaled(520), scaled(200))));
    CKXTextToolbar *toolbar = CKXTextToolbar::GetInstance();
    toolbar->SetTarget(edit.get());

    // Formatted text: bold at 14 points, through the toolbar.
    QTest::keyClicks(edit.get(), QStringLiteral("Hello "));
    toolbar->boldButton()->click();
    toolbar->sizeBox()->setCurrentText(QStringLiteral("14"));
    toolbar->OnTextSize(QStringLiteral("14"));
    // Emoji as characters, as a copied message brings them: shown as their pictures.
    const QString id = storeChatMessage(QStringLiteral("bob"), OPS,
        { QString::fromUcs4(U"team \U0001F604\u2764\U0001F1E8\U0001F1F3 ") });
    auto *copied = new QMimeData;
    copied->setData(QStringLiteral("myData"), id.toUtf8());
    QApplication::clipboard()->setMimeData(copied);
    edit->SLOT_PasteAction();
    // A chip of a member the server listed.
    QTest::keyClicks(edit.get(), QStringLiteral("@er"));
    ASSERT_TRUE(edit->IsAtPickerVisible());
    QTest::keyClick(edit.get(), Qt::Key_Return);
    // A web fragment with its picture.
    QSignalSpy downloads(CUrlDownloader::GetInstance(), &CUrlDownloader::UrlDownloaded);
    auto *fragment = new QMimeData;
    fragment->setHtml(QStringLiteral("<p>see <img src=\"%1\"/></p>")
                          .arg(web->httpUrl(QStringLiteral("/web/photo.png"))));
    QApplication::clipboard()->setMimeData(fragment);
    edit->SLOT_PasteAction();
    ASSERT_TRUE(kxtest::waitUntil([&] { return downloads.count() == 1; }, 20000));
    ASSERT_EQ(downloads.at(0).at(2).toInt(), 0);

    EXPECT_EQ(textOf(edit->document()).toStdString(),
        QStringLiteral("Hello team [][][] [] see []").toStdString());
    // Let the document lay itself out and paint.
    QApplication::processEvents();
    const QImage grab = kxtest::grabToFile(edit.get(), QStringLiteral("chat-edit"));
    ASSERT_FALSE(grab.isNull());

    int position = 0;
    int shown = 0;
    for (const Picture &picture : picturesOf(edit->document())) {
        position = edit->document()->toPlainText().indexOf(
            QChar(QChar::ObjectReplacementCharacter), position);
        ASSERT_GE(position, 0);
        const QRect rect = imageRect(edit.get(), position, QSize(picture.width, picture.height));
        ++position;
        QImage source;
        if (picture.name.startsWith(QLatin1String("file://@")))
            source = qvariant_cast<QImage>(
                edit->document()->resource(QTextDocument::ImageResource, QUrl(picture.name)));
        else
            source = QImage(picture.name);
        ASSERT_FALSE(source.isNull()) << picture.name.toStdString();
        QString why;
        EXPECT_TRUE(showsPicture(grab, rect, source, &why))
            << picture.name.toStdString() << ": " << why.toStdString();
        ++shown;
    }
    EXPECT_EQ(shown, 5);
    // The emoji are 24 f pixels, the remote picture at most 150 wide.
    const std::vector<Picture> pictures = picturesOf(edit->document());
    EXPECT_EQ(pictures[0].width, scaled(24));
    EXPECT_EQ(pictures[4].width, 150);
    EXPECT_EQ(pictures[4].height, 75);
}

TEST_F(KX_SCREEN_SUITE, ToolbarAndPickerAtTheirSizes)
{
    ASSERT_FALSE(HasFatalFailure());
    CKXTextToolbar *toolbar = CKXTextToolbar::GetInstance();
    toolbar->italicButton()->click();
    toolbar->resize(scaled(320), toolbar->height());
    toolbar->ShowToolbar(false);
    ASSERT_TRUE(kxtest::waitUntil([&] { return toolbar->isVisible(); }));
    QApplication::processEvents();
    const QImage bar = kxtest::grabToFile(toolbar, QStringLiteral("text-toolbar"));
    ASSERT_FALSE(bar.isNull());
    EXPECT_EQ(bar.height(), scaled(36));
    // The boxes and buttons sit centred in the row, in their order, at their sizes.
    const auto at = [&](QWidget *w) { return QRect(w->mapTo(toolbar, QPoint(0, 0)), w->size()); };
    const QRect font = at(toolbar->fontBox());
    const QRect size = at(toolbar->sizeBox());
    const QRect bold = at(toolbar->boldButton());
    const QRect italic = at(toolbar->italicButton());
    EXPECT_EQ(font.left(), scaled(10));
    EXPECT_EQ(size.left(), font.right() + 1 + scaled(10));
    EXPECT_EQ(bold.left(), size.right() + 1 + scaled(4));
    EXPECT_EQ(italic.left(), bold.right() + 1);
    for (const QRect &control : { font, size, bold, italic })
        EXPECT_LE(qAbs(control.center().y() - bar.height() / 2), 1);
    // The checked italic button shows its checked picture, the bold one its unchecked one.
    const QImage checked(KxClient::skinPath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/TextToolbarItalicCheck.png")));
    const QImage unchecked(KxClient::skinPath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/TextToolbarBoldUncheck.png")));
    QString why;
    EXPECT_TRUE(showsPicture(bar, italic, checked, &why)) << why.toStdString();
    EXPECT_TRUE(showsPicture(bar, bold, unchecked, &why)) << why.toStdString();
    toolbar->hide();

    ASSERT_TRUE(showGroupEdit(QSize(scaled(400), scaled(120))));
    QTest::keyClicks(edit.get(), QStringLiteral("@"));
    ASSERT_TRUE(edit->IsAtPickerVisible());
    CAtGroupMemberDialog *picker = edit->atPicker();
    QApplication::processEvents();
    const QImage list = kxtest::grabToFile(picker, QStringLiteral("member-picker"));
    ASSERT_FALSE(list.isNull());
    EXPECT_EQ(list.size(), QSize(scaled(120), 6 * scaled(20) + scaled(16)));
    // Every row shows its text: dark pixels inside each row's rectangle.
    CKxTreelist *rows = picker->getTreelist();
    for (int r = 0; r < 6; ++r) {
        const QRect row(
            rows->viewport()->mapTo(
                picker, rows->visualRect(rows->treeModel()->index(r, 0, QModelIndex())).topLeft()),
            rows->visualRect(rows->treeModel()->index(r, 0, QModelIndex())).size());
        int dark = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                dark += qGray(list.pixel(x, y)) < 100 && qAlpha(list.pixel(x, y)) > 200;
        EXPECT_GT(dark, 10) << "row " << r;
    }
}
