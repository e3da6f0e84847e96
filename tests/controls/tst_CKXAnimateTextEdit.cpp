// The animated text view: which names are GIF pictures, the movies it keeps for them, where it
// finds their pictures as the document changes, and how often and what it refreshes. Time and
// the update timer are driven by hand; the movies are stepped by hand.
#include "ControlsTestUtil.h"
#include "FakeControlsTime.h"
#include "KxTestGif.h"
#include "KxTestLoop.h"

#include "controls/CKXAnimateTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QMovie>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

// Exercises the view by inserting pictures, stepping their movies and then moving the fake time
// on, in that order: a step marks a picture as changed, and the refresh comes when the timer fires
// inside advance(). The results are read from the resourceUpdated signal, from the view's own maps
// of movies and positions, and from the colour of the picture the document holds, which is
// compared with the test GIF's colour for the movie's current frame. Laying out the document is
// what makes it load pictures and so create movies. Event loop passes are needed only where
// widgets settle or movies are deleted later.
inline void PrintTo(const QUrl &url, std::ostream *os)
{
    *os << '"' << url.toString().toStdString() << '"';
}

namespace {

// The view with its bookkeeping in reach.
class View : public CKXAnimateTextEdit
{
public:
    using CKXAnimateTextEdit::addAnimation;
    using CKXAnimateTextEdit::CKXAnimateTextEdit;
    using CKXAnimateTextEdit::findUrlPositions;
    using CKXAnimateTextEdit::visiblePositionBoundary;

    // Gives nullptr for a name without a movie, which the tests use to check that one is gone.
    QMovie *movieOf(const QUrl &name) const { return m_urlMovies.value(name); }
    QList<int> positionsOf(const QUrl &name) const
    {
        // Sorted, so a test can compare with a plain list whatever order the bookkeeping keeps. An
        // unknown name leads to a lookup of nullptr and normally an empty list.
        QList<int> positions = m_moviePositions.value(movieOf(name));
        std::sort(positions.begin(), positions.end());
        return positions;
    }
    // Counts a different container from the one movieOf() reads, so a test asking both notices
    // when one is cleaned up and the other is not.
    int movieCount() const { return m_movieUrls.size(); }
};

// Shows the next frame, back to the first after the last.
void step(QMovie *movie)
{
    // Ends this helper and not the calling test, so callers that go on to use the movie check the
    // pointer themselves.
    ASSERT_NE(movie, nullptr);
    if (!movie->jumpToNextFrame())
        movie->jumpToFrame(0);
}

QRgb colorOf(const QVariant &resource)
{
    const QImage image = resource.value<QPixmap>().toImage();
    // A variant without a pixmap gives 0, which is fully transparent. Frame colours come from
    // QColor::rgb() and are opaque, so a missing picture can never pass for a frame.
    return image.isNull() ? 0 : image.pixel(0, 0);
}

QRgb frameColor(int frame)
{
    // The frame number indexes the list of colours, so it has to be a valid frame of the test GIF;
    // -1 from a movie without a current frame is not allowed.
    return kxtest::testGifColors().at(frame).rgb();
}

// Lays the whole document out, which loads its pictures.
void layOut(QTextEdit &view)
{
    // The size itself is not wanted. Qt lays out long documents piece by piece, and asking for the
    // total size forces it to finish.
    view.document()->documentLayout()->documentSize();
}

class AnimateTextEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        view = std::make_unique<View>();
        view->resize(300, 200);
        view->show();
        // Clears the refresh the show asked for and the first frames of nothing.
        time.advance(1000);
    }

    // Writes the test picture under a name of the temporary folder; its document name.
    QString gif(const QString &name)
    {
        const QString path = dir.filePath(name);
        // EXPECT instead of ASSERT, because the fatal form cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(kxtest::writeFile(path, kxtest::testGif()));
        return path;
    }

    // Inserts the picture at the start and lays the document out; its movie.
    QMovie *insertAtStart(const QString &path)
    {
        // A fresh cursor stands at position 0, so the picture is placed before anything already in
        // the document. The path serves as the picture's name, and the same string as a URL finds
        // its movie.
        QTextCursor(view->document()).insertImage(path);
        layOut(*view);
        return view->movieOf(QUrl(path));
    }

    // The colour of the picture the document holds under the name.
    QRgb shownColor(const QUrl &name) const
    {
        return colorOf(view->document()->resource(QTextDocument::ImageResource, name));
    }
    // Steps the movie, lets the refresh come and expects it to show the new frame.
    void expectOneRefreshShowing(QMovie *movie, const QUrl &name)
    {
        ASSERT_NE(movie, nullptr);
        // Needs watchRefreshes() to have been called on the current view, otherwise the list stays
        // empty and the count below fails.
        refreshedAt.clear();
        step(movie);
        // 100 ms is longer than the minimum gap between refreshes, so a refresh held back by an
        // earlier one still falls within it.
        time.advance(100);
        EXPECT_EQ(refreshedAt.size(), 1);
        EXPECT_EQ(shownColor(name), frameColor(movie->currentFrameNumber()));
    }

    // Counts the refreshes and the times they came at.
    void watchRefreshes()
    {
        // The view is also the context object, so the connection ends with it. A test that
        // replaces the view has to call this again, and calling it twice for one view would record
        // each refresh twice.
        QObject::connect(
            view.get(), &CKXAnimateTextEdit::resourceUpdated, view.get(), [this](const QUrl &name) {
                refreshedAt.append(time.nowMs());
                refreshedNames.append(name);
            });
    }

    // Members are destroyed in reverse order, so the order here matters: the view goes first,
    // while its time source is still installed and before the folder with the movies' files is
    // removed.
    FakeControlsTime time;
    QTemporaryDir dir;
    std::unique_ptr<View> view;
    QList<qint64> refreshedAt;
    QList<QUrl> refreshedNames;
};

} // namespace

TEST(AnimateTextEditGif, TellsGifPicturesApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray gif = kxtest::testGif();
    ASSERT_GT(gif.size(), 10);
    QImage png(4, 4, QImage::Format_ARGB32);
    png.fill(Qt::red);
    // A PNG under a .gif name. The format is passed to save() explicitly, since Qt would otherwise
    // derive it from the file extension.
    const QString pngPath = dir.filePath(QStringLiteral("real.gif"));
    ASSERT_TRUE(png.save(pngPath, "PNG"));
    // An empty file field means that nothing is written for the case. The paths exercise both
    // forms of naming: "a%20b%25c.gif" has to be decoded to find the file "a b%c.gif" on disk,
    // while a file URL has to be turned into a local path first.
    const struct
    {
        const char *name;
        QString file; // written with content when not empty
        QByteArray content;
        QString path; // what is asked
        bool expected;
    } cases[] = {
        { "a qrc name is judged by its name alone, the file need not exist", {}, {},
            QStringLiteral("qrc:/no/such/face.gif"), true },
        { "a qrc name without .gif", {}, {}, QStringLiteral("qrc:/no/such/face.png"), false },
        { "a qrc name's .gif is case-sensitive", {}, {}, QStringLiteral("qrc:/no/such/face.GIF"),
            false },
        { "nine bytes starting GIF are too short", QStringLiteral("nine.gif"), "GIF89a123",
            dir.filePath(QStringLiteral("nine.gif")), false },
        { "ten bytes starting GIF", QStringLiteral("ten.gif"), "GIF89a1234",
            dir.filePath(QStringLiteral("ten.gif")), true },
        { "a .png name with GIF content", QStringLiteral("face.png"), gif,
            dir.filePath(QStringLiteral("face.png")), true },
        { "a .gif name with PNG content", {}, {}, pngPath, false },
        { "a missing file", {}, {}, dir.filePath(QStringLiteral("missing.gif")), false },
        { "a percent-encoded path", QStringLiteral("a b%c.gif"), gif,
            dir.filePath(QStringLiteral("a%20b%25c.gif")), true },
        { "a file URL names the file", QStringLiteral("url face.gif"), gif,
            QUrl::fromLocalFile(dir.filePath(QStringLiteral("url face.gif"))).toString(), true },
        { "a file URL of a PNG", {}, {}, QUrl::fromLocalFile(pngPath).toString(), false },
    };
    for (const auto &c : cases) {
        // Each file is written just before its question is asked, so the names of the cases have
        // to differ where their contents do.
        if (!c.file.isEmpty()) {
            ASSERT_TRUE(kxtest::writeFile(dir.filePath(c.file), c.content)) << c.name;
        }
        EXPECT_EQ(CKXAnimateTextEdit::CheckIfGifFile(c.path), c.expected) << c.name;
    }
}

TEST_F(AnimateTextEdit, RefreshesAtMostOncePer67Milliseconds)
{
    watchRefreshes();
    const QString path = gif(QStringLiteral("face.gif"));
    QMovie *movie = insertAtStart(path);
    ASSERT_NE(movie, nullptr);
    // The movie is started by the view, but this test never enters the event loop, so the frames
    // change by step() alone.
    EXPECT_EQ(movie->state(), QMovie::Running);

    // A new frame every 10 ms for 1.2 s.
    for (int i = 0; i < 120; ++i) {
        // Frames come far faster than refreshes are allowed, so several steps have to be merged
        // into one refresh.
        step(movie);
        time.advance(10);
    }
    // With a limit of 67 ms the bounds are narrow: 1200 / 68 gives 17 as the least, and 1200 / 67
    // + 1 gives 18 as the most. The lower one catches a view that keeps putting its refresh off
    // while new frames arrive.
    ASSERT_GE(refreshedAt.size(), 1200 / 68);
    EXPECT_LE(refreshedAt.size(), 1200 / CKXAnimateTextEdit::kMinRefreshMs + 1);
    // Begins at 1 because each refresh is compared with the one before it. The total alone would
    // not reveal two refreshes close together followed by a long pause.
    for (int i = 1; i < refreshedAt.size(); ++i) {
        EXPECT_GE(refreshedAt.at(i) - refreshedAt.at(i - 1), CKXAnimateTextEdit::kMinRefreshMs)
            << "refresh " << i;
    }

    // The last frame is not lost: the view waits out the limit and then shows it.
    time.advance(CKXAnimateTextEdit::kMinRefreshMs + 1);
    EXPECT_EQ(shownColor(QUrl(path)), frameColor(movie->currentFrameNumber()));
}

TEST_F(AnimateTextEdit, PictureBelowTheViewWaitsUntilScrolledIn)
{
    watchRefreshes();
    QTextCursor cursor(view->document());
    for (int i = 0; i < 60; ++i)
        cursor.insertText(QStringLiteral("line %1\n").arg(i));
    const QString path = gif(QStringLiteral("below.gif"));
    cursor.insertImage(path);
    layOut(*view);
    QMovie *movie = view->movieOf(QUrl(path));
    ASSERT_NE(movie, nullptr);
    // Makes sure the 60 lines really overflow the view, since the test would prove nothing with
    // the picture in sight.
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);

    for (int i = 0; i < 5; ++i) {
        step(movie);
        time.advance(100);
    }
    // Five frames and 500 ms have passed, enough for several refreshes had the picture been
    // visible.
    EXPECT_TRUE(refreshedAt.isEmpty());

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // If the picture is not found the position becomes -1, which lies before any visible span and
    // fails the first comparison.
    const int position = view->findUrlPositions(QUrl(path)).value(0, -1);
    const QPair<int, int> visible = view->visiblePositionBoundary();
    EXPECT_LE(visible.first, position);
    EXPECT_GE(visible.second, position);
    expectOneRefreshShowing(movie, QUrl(path));
}

TEST_F(AnimateTextEdit, FileUrlPictureAnimates)
{
    watchRefreshes();
    // The name has a space in it, so the URL must survive being turned into a string for the
    // document and parsed again for the lookup.
    const QUrl name = QUrl::fromLocalFile(gif(QStringLiteral("as url.gif")));
    QMovie *movie = insertAtStart(name.toString());
    ASSERT_NE(movie, nullptr);
    // A movie object exists even for a file it cannot open; being valid shows that the URL was
    // resolved to the real file.
    EXPECT_TRUE(movie->isValid());
    EXPECT_EQ(view->positionsOf(name), QList<int> { 0 });
    expectOneRefreshShowing(movie, name);
}

TEST_F(AnimateTextEdit, ResizeKeepingTheScrollRangeFindsTheVisibleSpanAgain)
{
    // Unwrapped lines, both scroll bars always there: a new width changes neither the heights
    // nor the vertical scroll range. The picture stands at the far end of the last line in view,
    // so only a wider view shows it.
    view->setLineWrapMode(QTextEdit::NoWrap);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->resize(150, 100);
    watchRefreshes();
    QTextCursor cursor(view->document());
    for (int i = 0; i < 30; ++i)
        cursor.insertText(QStringLiteral("line %1\n").arg(i));
    layOut(*view);
    // Lets the resizing and scroll bar updates still in the queue take effect, because the next
    // step asks which line is at the bottom of the view.
    QCoreApplication::processEvents();
    // The point is in viewport coordinates, one pixel from the left and two above the lower edge,
    // so it hits the last line in sight. Lengthening a line below that would leave the picture
    // hidden after the view is widened as well.
    const QTextBlock last
        = view->cursorForPosition(QPoint(1, view->viewport()->height() - 2)).block();
    ASSERT_TRUE(last.isValid());
    QTextCursor end(last);
    end.movePosition(QTextCursor::EndOfBlock);
    // The cursor moves along with what it inserts, so the picture ends up behind all 80 letters,
    // far beyond the 150 pixels of the view.
    end.insertText(QString(80, QLatin1Char('m')));
    const QString path = gif(QStringLiteral("far.gif"));
    end.insertImage(path);
    layOut(*view);
    QCoreApplication::processEvents();
    QMovie *movie = view->movieOf(QUrl(path));
    ASSERT_NE(movie, nullptr);
    const int position = view->findUrlPositions(QUrl(path)).value(0, -1);
    const int range = view->verticalScrollBar()->maximum();
    ASSERT_GT(range, 0);
    // The starting condition: the visible span ends before the picture. If it already reached it,
    // the wider view would prove nothing.
    ASSERT_LT(view->visiblePositionBoundary().second, position);

    view->resize(2000, 100);
    QCoreApplication::processEvents();
    // An unchanged range means the scroll bar gives no hint that something new is in view, so the
    // visible span has to be worked out again because of the resize itself.
    ASSERT_EQ(view->verticalScrollBar()->maximum(), range);
    EXPECT_GE(view->visiblePositionBoundary().second, position);
    expectOneRefreshShowing(movie, QUrl(path));
}

TEST_F(AnimateTextEdit, OneLayoutPassPerRefreshAndMoviesSharedByName)
{
    const QString a = gif(QStringLiteral("a.gif"));
    const QString b = gif(QStringLiteral("b.gif"));
    // The expected number of movies counts different names, not pictures: two pictures in each of
    // two paragraphs are four positions but two movies.
    const struct
    {
        const char *name;
        QList<QStringList> paragraphs; // the pictures of each paragraph, between words
        int movies;
    } cases[] = {
        { "two pictures in one paragraph", { { a, b } }, 2 },
        { "one picture twice side by side", { { a, a } }, 1 },
        { "one picture in two paragraphs", { { a }, { a } }, 1 },
        { "two pictures in each of two paragraphs", { { a, b }, { b, a } }, 2 },
        { "a paragraph without pictures between", { { a }, {}, { b } }, 2 },
    };
    for (const auto &c : cases) {
        // A new view for each case leaves no movies or pending refreshes behind. The cursor below
        // has to be made after it, as it belongs to the new document.
        view = std::make_unique<View>();
        view->resize(300, 200);
        view->show();
        QTextCursor cursor(view->document());
        for (const QStringList &pictures : c.paragraphs) {
            cursor.insertText(QStringLiteral("word "));
            for (const QString &picture : pictures)
                cursor.insertImage(picture);
            cursor.insertText(QStringLiteral(" word"));
            // Compares addresses and not contents, since one case has two equal paragraphs and the
            // first would be taken for the last. It works because both sides refer to elements of
            // the same constant list.
            if (&pictures != &c.paragraphs.last())
                cursor.insertBlock();
        }
        layOut(*view);
        EXPECT_EQ(view->movieCount(), c.movies) << c.name;
        // Lets the refresh caused by loading the pictures pass before anything is counted.
        time.advance(1000);

        int pictures = 0;
        for (const QStringList &p : c.paragraphs)
            pictures += p.size();
        int positions = 0;
        for (const QString &name : { a, b })
            positions += view->positionsOf(QUrl(name)).size();
        // A movie shared by several copies must know the position of each one, so the positions
        // add up to the number of pictures.
        EXPECT_EQ(positions, pictures) << c.name;

        refreshedNames.clear();
        // Called in every round because the connection of the previous round went with its view;
        // the names it collected are cleared first.
        watchRefreshes();
        // Each layout pass ends with one update of the layout.
        int passes = 0;
        const QMetaObject::Connection counting
            = QObject::connect(view->document()->documentLayout(),
                &QAbstractTextDocumentLayout::update, [&passes] { ++passes; });
        // Some cases use picture a alone, and step() would report a failure for a missing movie.
        // All movies are stepped before time moves, so their changes fall into the same refresh.
        for (const QString &name : { a, b })
            if (QMovie *movie = view->movieOf(QUrl(name)))
                step(movie);
        time.advance(100);
        // The counter is a local variable held by reference, while the view lives on until the
        // next round, so the connection must not outlast this block.
        QObject::disconnect(counting);
        // One signal per changed movie, however many copies of its picture there are.
        EXPECT_EQ(refreshedNames.size(), c.movies) << c.name;
        // Laying out once per picture would give the same image on screen but cost far more in a
        // document full of them.
        EXPECT_EQ(passes, 1) << c.name;
    }
}

TEST_F(AnimateTextEdit, FollowsItsPicturesThroughEdits)
{
    watchRefreshes();
    const QString path = gif(QStringLiteral("face.gif"));
    const QUrl name(path);
    QTextCursor cursor(view->document());
    cursor.insertText(QStringLiteral("hello "));
    cursor.insertImage(path);
    cursor.insertText(QStringLiteral(" world"));
    layOut(*view);
    // "hello " takes positions 0 to 5, and a picture counts as a single character, so it stands at
    // 6.
    ASSERT_EQ(view->positionsOf(name), QList<int> { 6 });

    // Text before the picture moves it on; text after it does not.
    QTextCursor(view->document()).insertText(QStringLiteral("abc"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("!"));
    // Three characters went in before the picture, 6 + 3 = 9, and the one added at the end must
    // not count.
    EXPECT_EQ(view->positionsOf(name), QList<int> { 9 });
    // The stored positions are kept up to date edit by edit; findUrlPositions() serves as the
    // independent answer they have to agree with.
    EXPECT_EQ(view->positionsOf(name), view->findUrlPositions(name));
    // Removing text before it moves it back.
    QTextCursor removal(view->document());
    removal.setPosition(1);
    removal.setPosition(3, QTextCursor::KeepAnchor);
    removal.removeSelectedText();
    // Positions 1 to 3 cover two characters, so the picture moves from 9 back to 7.
    EXPECT_EQ(view->positionsOf(name), QList<int> { 7 });
    EXPECT_EQ(view->positionsOf(name), view->findUrlPositions(name));
    // A second copy inserted later is found as well.
    cursor.insertImage(path);
    EXPECT_EQ(view->positionsOf(name), view->findUrlPositions(name));
    // Guards against both lists being equal because both miss the new copy.
    EXPECT_EQ(view->positionsOf(name).size(), 2);

    // And it keeps animating.
    expectOneRefreshShowing(view->movieOf(name), name);
}

TEST_F(AnimateTextEdit, MovieGoesWithItsLastPictureAndComesBackWithTheNext)
{
    watchRefreshes();
    const QString path = gif(QStringLiteral("face.gif"));
    const QUrl name(path);
    QTextCursor cursor(view->document());
    cursor.insertText(QStringLiteral("x"));
    cursor.insertImage(path);
    layOut(*view);
    // A QPointer turns null when the movie is deleted, which lets the test tell a movie that is
    // forgotten from one that is really gone.
    QPointer<QMovie> first = view->movieOf(name);
    ASSERT_TRUE(first);

    // The text is a single "x" at position 0, so the picture is the character between 1 and 2.
    const auto removePicture = [&] {
        QTextCursor c(view->document());
        c.setPosition(1);
        c.setPosition(2, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    };
    const auto insertPicture = [&] {
        QTextCursor c(view->document());
        c.setPosition(1);
        c.insertImage(path);
        layOut(*view);
    };

    // Removed and inserted again at once, before the old movie is gone.
    removePicture();
    // The view forgets the movie at once, even if the object itself is deleted later from the
    // event loop.
    EXPECT_EQ(view->movieOf(name), nullptr);
    insertPicture();
    QPointer<QMovie> second = view->movieOf(name);
    ASSERT_TRUE(second);
    EXPECT_NE(second.data(), first.data());
    EXPECT_TRUE(kxtest::waitUntil([&] { return first.isNull(); }));
    // The late end of the first movie must not take the entry of the second with it, although both
    // were filed under the same name.
    EXPECT_EQ(view->movieOf(name), second.data());
    EXPECT_EQ(view->positionsOf(name), QList<int> { 1 });

    // Removed, its movie gone, and inserted again.
    removePicture();
    EXPECT_TRUE(kxtest::waitUntil([&] { return second.isNull(); }));
    EXPECT_EQ(view->movieCount(), 0);
    insertPicture();
    QMovie *third = view->movieOf(name);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(view->positionsOf(name), QList<int> { 1 });
    // Gets the refresh caused by the insertion out of the way.
    time.advance(1000);
    // This step and the one inside the next call happen without time between them, so the two
    // changes have to come out as one refresh showing the later frame.
    step(third);
    expectOneRefreshShowing(third, name);
}

TEST_F(AnimateTextEdit, MovieDeletedElsewhereIsForgotten)
{
    watchRefreshes();
    const QString path = gif(QStringLiteral("face.gif"));
    const QUrl name(path);
    QMovie *movie = insertAtStart(path);
    ASSERT_NE(movie, nullptr);
    // Leaves a refresh waiting for this movie, so the deletion that follows hits the view with
    // work still pending.
    step(movie);
    delete movie;
    EXPECT_EQ(view->movieOf(name), nullptr);
    EXPECT_EQ(view->movieCount(), 0);
    // The picture is still in the document; what is gone is the record of it, which hung on the
    // movie.
    EXPECT_TRUE(view->positionsOf(name).isEmpty());
    // The frame changed before is not refreshed from a movie that is gone.
    time.advance(100);
    EXPECT_TRUE(refreshedAt.isEmpty());

    // The next copy of the picture gets a movie again.
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(path);
    QMovie *again = view->movieOf(name);
    ASSERT_NE(again, nullptr);
    // The new movie takes over the old copy at 0 too, not just the one inserted now, because both
    // carry the same name.
    EXPECT_EQ(view->positionsOf(name), (QList<int> { 0, 1 }));
    time.advance(100);
    expectOneRefreshShowing(again, name);
}

TEST_F(AnimateTextEdit, HiddenItWaitsShownItRefreshesAtOnce)
{
    watchRefreshes();
    const QString path = gif(QStringLiteral("face.gif"));
    QMovie *movie = insertAtStart(path);
    ASSERT_NE(movie, nullptr);

    // Being hidden has to stop refreshes even though the picture lies within the part of the
    // document that would be visible.
    view->hide();
    for (int i = 0; i < 5; ++i) {
        step(movie);
        time.advance(100);
    }
    EXPECT_TRUE(refreshedAt.isEmpty());

    view->show();
    // Time does not move; advance(0) fires just the timers already due. The refresh must therefore
    // have been asked for without delay.
    time.advance(0);
    // The five frames missed while hidden give one refresh with the current picture and are not
    // made up for one by one.
    EXPECT_EQ(refreshedAt.size(), 1);
    EXPECT_EQ(shownColor(QUrl(path)), frameColor(movie->currentFrameNumber()));
}

TEST_F(AnimateTextEdit, RefreshesLeaveTheUndoHistoryAndTheTextAlone)
{
    watchRefreshes();
    // An editable document with undo enabled is the demanding case, since a refresh that edited
    // the text would leave a step in the history.
    view->setReadOnly(false);
    view->setUndoRedoEnabled(true);
    const QString a = gif(QStringLiteral("a.gif"));
    const QString b = gif(QStringLiteral("b.gif"));
    QTextCursor cursor(view->document());
    cursor.insertText(QStringLiteral("one "));
    cursor.insertImage(a);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("two "));
    cursor.insertImage(b);
    layOut(*view);
    const int undoSteps = view->document()->availableUndoSteps();
    // With an empty history the comparison at the end could hold for the wrong reason.
    ASSERT_GT(undoSteps, 0);
    const QString html = view->toHtml();
    // Inserting the content has marked the document as modified, so the flag is cleared to let a
    // later change show.
    view->document()->setModified(false);
    QSignalSpy textChanges(view.get(), &QTextEdit::textChanged);

    for (int i = 0; i < 10; ++i) {
        step(view->movieOf(QUrl(a)));
        step(view->movieOf(QUrl(b)));
        time.advance(100);
    }
    // Ten rounds with two changed pictures each; the 100 ms of a round are enough for its refresh
    // to come before the next step.
    EXPECT_EQ(refreshedAt.size(), 20);
    EXPECT_EQ(view->document()->availableUndoSteps(), undoSteps);
    EXPECT_FALSE(view->document()->isModified());
    EXPECT_EQ(textChanges.count(), 0);
    EXPECT_EQ(view->toHtml(), html);
    EXPECT_EQ(view->positionsOf(QUrl(a)), view->findUrlPositions(QUrl(a)));
    EXPECT_EQ(view->positionsOf(QUrl(b)), view->findUrlPositions(QUrl(b)));
}

TEST_F(AnimateTextEdit, QrcPictureAnimatesUnderItsDocumentName)
{
    watchRefreshes();
    // The document keeps the picture under the full qrc name, so the updated frame has to be
    // stored under that name too, whatever path the movie opens.
    const QUrl name(QStringLiteral("qrc:/kxtest/blink.gif"));
    QTextCursor cursor(view->document());
    cursor.insertText(QStringLiteral("face "));
    cursor.insertImage(name.toString());
    layOut(*view);
    QMovie *movie = view->movieOf(name);
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->isValid());
    // "face " fills positions 0 to 4.
    EXPECT_EQ(view->positionsOf(name), QList<int> { 5 });

    step(movie);
    time.advance(100);
    ASSERT_EQ(refreshedNames, QList<QUrl> { name });
    // A single step from the first frame leads to frame 1.
    EXPECT_EQ(shownColor(name), frameColor(1));
}

TEST_F(AnimateTextEdit, AddAnimationMakesMoviesFromFilesAndBytes)
{
    watchRefreshes();
    const QString path = gif(QStringLiteral("file.gif"));
    const QUrl fromFile(QStringLiteral("custom://file"));
    const QUrl fromBytes(QStringLiteral("custom://bytes"));
    QTextCursor cursor(view->document());
    // Neither name says where its data is, so it is the calls below that supply the file and the
    // bytes.
    cursor.insertImage(fromFile.toString());
    cursor.insertImage(fromBytes.toString());

    const QPixmap first = view->addAnimation(fromFile, path);
    EXPECT_EQ(first.toImage().pixel(0, 0), frameColor(0));
    EXPECT_EQ(
        view->addAnimation(fromBytes, kxtest::testGif()).toImage().pixel(0, 0), frameColor(0));
    // A number is neither a path nor picture data: the result is a null pixmap, and the count
    // below shows that no movie was filed for it.
    EXPECT_TRUE(view->addAnimation(QUrl(QStringLiteral("custom://other")), 42).isNull());
    EXPECT_EQ(view->movieCount(), 2);
    time.advance(100);
    // Drops what the start of the two movies reported, so that the last check sees the later step
    // alone.
    refreshedNames.clear();
    EXPECT_EQ(view->positionsOf(fromFile), QList<int> { 0 });
    EXPECT_EQ(view->positionsOf(fromBytes), QList<int> { 1 });

    // Asked again, the same movie's current frame.
    QMovie *movie = view->movieOf(fromBytes);
    step(movie);
    // An empty variant is enough here, since the name already has a movie and the data is not
    // looked at again. Frame 1 shows that the movie was not restarted.
    EXPECT_EQ(view->addAnimation(fromBytes, QVariant()).toImage().pixel(0, 0), frameColor(1));
    EXPECT_EQ(view->movieCount(), 2);
    time.advance(100);
    EXPECT_EQ(refreshedNames, QList<QUrl> { fromBytes });
}

TEST(AnimateTextEditLifetime, DestroyedWithRunningMoviesReachesNoSlot)
{
    // Declared before the view is made, and still installed when it is deleted below, because the
    // view's timer relies on it.
    FakeControlsTime time;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Held by a plain pointer so that the test decides the moment of deletion and can go on
    // checking afterwards.
    auto *view = new View;
    view->resize(300, 200);
    view->show();
    QTextCursor cursor(view->document());
    QList<QUrl> names;
    for (const char *name : { "one.gif", "two.gif", "three.gif" }) {
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(kxtest::writeFile(path, kxtest::testGif()));
        cursor.insertImage(path);
        names.append(QUrl(path));
    }
    layOut(*view);
    QList<QPointer<QMovie>> movies;
    int stillConnected = 0;
    for (const QUrl &name : names) {
        QMovie *movie = view->movieOf(name);
        ASSERT_NE(movie, nullptr);
        ASSERT_EQ(movie->state(), QMovie::Running);
        // Each movie gets a changed frame that is not refreshed yet, so the view is destroyed with
        // its timer still wanted.
        step(movie);
        movies.append(movie);
        // Runs after any earlier connection of the movie: by then none to the view may be left.
        QObject::connect(movie, &QObject::destroyed, [movie, view, &stillConnected] {
            // disconnect() returns true when it found something to remove, which makes it a test
            // for a remaining connection. The null slot matches any slot of the view.
            if (QObject::disconnect(movie, SIGNAL(destroyed(QObject *)), view, nullptr))
                ++stillConnected;
        });
    }
    delete view;
    // The movies belong to the view and have to be gone together with it, without waiting for the
    // event loop.
    for (const QPointer<QMovie> &movie : movies)
        EXPECT_TRUE(movie.isNull());
    // A connection still in place at that point would call into a view whose own members are
    // already destroyed.
    EXPECT_EQ(stillConnected, 0);
    // Nothing is left to fire.
    time.advance(1000);
}
