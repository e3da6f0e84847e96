// The expression pages: their geometry at both factors, the loader filling them in order and
// without holes, reloads and additions, selection and manage mode, the custom pages' menu,
// deleting and moving, and a GIF playing while the pointer is over it.
#include "EmotionFixture.h"
#include "KxTestGif.h"
#include "KxWidgetEvents.h"
#include "controls/CKXClickLabel.h"
#include "controls/CKXEmotionLabel.h"
#include "controls/CKxMenu.h"

#include <QMovie>
#include <QSignalSpy>
#include <QTest>

using namespace emotiontest;

namespace {

// One case of FitImageSize: the image is to be shrunk into the box with its proportions kept, but
// not enlarged.
struct FitRow
{
    const char *name;
    QSize box;
    QSize image;
    QSize expected;
};

// The side that sticks out further sets the scale. A 30 x 90 picture in a 60 x 60 box is scaled by
// 60/90 to 20 x 60, although its width would have fitted. An empty picture has to come out empty.
TEST(FitImageSize, FitsWithoutEnlarging)
{
    const FitRow rows[] = {
        { "small picture keeps its size", QSize(60, 60), QSize(20, 20), QSize(20, 20) },
        { "wide picture fills the width", QSize(60, 60), QSize(120, 60), QSize(60, 30) },
        { "tall picture fills the height", QSize(60, 60), QSize(60, 120), QSize(30, 60) },
        { "preview of a wide picture", QSize(80, 80), QSize(200, 100), QSize(80, 40) },
        { "preview of a small square", QSize(80, 80), QSize(40, 40), QSize(40, 40) },
        { "exactly the box", QSize(60, 60), QSize(60, 60), QSize(60, 60) },
        { "one side fits, the other not", QSize(60, 60), QSize(30, 90), QSize(20, 60) },
        { "empty picture", QSize(60, 60), QSize(0, 0), QSize(0, 0) },
    };
    for (const FitRow &row : rows)
        EXPECT_EQ(FitImageSize(row.box, row.image), row.expected) << row.name;
}

// Adds a folder of its own to the shared fixture, because the loader reads real files from disk.
// Several tests name a local list files, which hides the member of that name; pictures() still
// writes through the member.
class EmotionPageTest : public EmotionTest
{
protected:
    // n pictures of 10 x 10 in a folder of the test, named 00.png, 01.png, ...
    QStringList pictures(int n, const QString &folder = QStringLiteral("pictures"))
    {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            // Padded to two digits so that the names sort in number order, 02 before 10.
            const QString path = files.filePath(
                folder + QStringLiteral("/%1.png").arg(i, 2, 10, QLatin1Char('0')));
            // EXPECT, because ASSERT can only be used in a function returning void.
            EXPECT_TRUE(writeImage(path, QSize(10, 10), QColor(i * 20 % 256, 90, 200)));
            paths << path;
        }
        return paths;
    }
    kxtest::TempDataRoot files;
};

// Cells, labels and the height of 202 grow by the factor. The width is 14 built-in or 7 custom
// cells plus 13 that do not grow: 14 * 32 + 13 = 461 and 14 * 48 + 13 = 685.
TEST_F(EmotionPageTest, PageAndCellSizesFollowTheFactor)
{
    struct Row
    {
        double factor;
        int type;
        QSize page;
        int cell;
        int label;
    };
    const Row rows[] = {
        { 1.0, CKXEMotionPanel::BuiltIn, QSize(461, 202), 32, 24 },
        { 1.0, CKXEMotionPanel::Custom, QSize(461, 202), 64, 60 },
        { 1.5, CKXEMotionPanel::BuiltIn, QSize(685, 303), 48, 36 },
        { 1.5, CKXEMotionPanel::Custom, QSize(685, 303), 96, 90 },
    };
    const QStringList files = pictures(1);
    for (const Row &row : rows) {
        // In force before the page is made, so that any size taken in its constructor follows the
        // factor too.
        KxClient::setUIFactor(row.factor);
        CKXEMotionPanel page(files, row.type);
        page.StartLoad();
        // The cells arrive after StartLoad has returned, so nothing about rows may be checked
        // before this wait.
        ASSERT_TRUE(waitLoaded(&page));
        EXPECT_EQ(page.size(), row.page) << row.factor << " " << row.type;
        ASSERT_EQ(page.rowCount(), 1);
        QWidget *cell = page.cellWidget(0, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->size(), QSize(row.cell, row.cell));
        auto *label = cell->findChild<CKXEmotionLabel *>();
        ASSERT_NE(label, nullptr);
        // A custom picture smaller than its box keeps its own size.
        const QSize expectedLabel
            = row.type == CKXEMotionPanel::Custom ? QSize(10, 10) : QSize(row.label, row.label);
        EXPECT_EQ(label->size(), expectedLabel) << row.factor << " " << row.type;
        EXPECT_EQ(page.columnCount(), row.type == CKXEMotionPanel::Custom ? 7 : 14);
    }
}

TEST_F(EmotionPageTest, AnEmptyListGivesAnEmptyPageOfFullSize)
{
    CKXEMotionPanel page(QStringList(), CKXEMotionPanel::Custom);
    EXPECT_FALSE(page.isLoadStarted());
    page.StartLoad();
    // A load without any file must still finish, or this wait would fail.
    ASSERT_TRUE(waitLoaded(&page));
    EXPECT_EQ(page.rowCount(), 0);
    EXPECT_EQ(page.size(), QSize(461, 202));
}

// A built-in page has 14 columns, so the picture with index 14 goes to row 1, column 0, and the
// place after it has no widget.
TEST_F(EmotionPageTest, FifteenPicturesFillOneRowAndStartAnother)
{
    const QStringList files = pictures(15);
    CKXEMotionPanel page(files, CKXEMotionPanel::BuiltIn);
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));
    ASSERT_EQ(page.rowCount(), 2);
    for (int column = 0; column < 14; ++column)
        EXPECT_NE(page.cellWidget(0, column), nullptr) << column;
    EXPECT_NE(page.cellWidget(1, 0), nullptr);
    EXPECT_EQ(page.cellWidget(1, 1), nullptr);
    EXPECT_EQ(shownPaths(&page), files);
}

TEST_F(EmotionPageTest, AMissingFileTakesNoPlace)
{
    QStringList files = pictures(10);
    // Gone from disk but still in the list given to the page, so it is the loader that finds out.
    QFile::remove(files.at(2));
    CKXEMotionPanel page(files, CKXEMotionPanel::Custom);
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));
    // Seven columns: 9 cells in rows of 7 and 2, the 4th file in the 3rd place.
    EXPECT_EQ(page.rowCount(), 2);
    EXPECT_EQ(page.cellPath(0, 2), files.at(3));
    // The last file has index 8 among the nine cells: 8 / 7 = 1 and 8 % 7 = 1.
    EXPECT_EQ(page.cellPath(1, 1), files.at(9));
    EXPECT_EQ(page.cellWidget(1, 2), nullptr);
    QStringList expected = files;
    expected.removeAt(2);
    EXPECT_EQ(shownPaths(&page), expected);
}

TEST_F(EmotionPageTest, CustomPicturesAreFittedIntoTheirBox)
{
    const QString small = files.filePath(QStringLiteral("small.png"));
    const QString wide = files.filePath(QStringLiteral("wide.png"));
    const QString broken = files.filePath(QStringLiteral("broken.png"));
    ASSERT_TRUE(writeImage(small, QSize(20, 20), Qt::red));
    ASSERT_TRUE(writeImage(wide, QSize(120, 60), Qt::blue));
    ASSERT_TRUE(writeBytes(broken, "not a picture"));
    CKXEMotionPanel page({ small, wide, broken }, CKXEMotionPanel::Custom);
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));
    // Gives null for a place without a cell, so a missing cell fails an ASSERT below instead of
    // crashing the test.
    const auto labelAt = [&page](int column) {
        QWidget *cell = page.cellWidget(0, column);
        return cell ? cell->findChild<CKXEmotionLabel *>() : nullptr;
    };
    ASSERT_NE(labelAt(0), nullptr);
    ASSERT_NE(labelAt(1), nullptr);
    ASSERT_NE(labelAt(2), nullptr);
    EXPECT_EQ(labelAt(0)->size(), QSize(20, 20));
    // 120 x 60 is halved to fit the width of 60.
    EXPECT_EQ(labelAt(1)->size(), QSize(60, 30));
    // A file that cannot be read still gets its cell, with an empty picture, in the full box.
    EXPECT_EQ(labelAt(2)->size(), QSize(60, 60));
    EXPECT_EQ(page.cellPath(0, 2), broken);
}

// StartLoad is called during a load and again after it. The number of loader starts is what proves
// the rule, since six cells would fit in one row of 14 just as three do.
TEST_F(EmotionPageTest, StartingTwiceStartsOneLoader)
{
    CKXEMotionPanel page(pictures(3), CKXEMotionPanel::BuiltIn);
    page.StartLoad();
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));
    page.StartLoad();
    EXPECT_EQ(page.loaderStarts(), 1);
    EXPECT_EQ(page.rowCount(), 1);
}

TEST_F(EmotionPageTest, AReloadWhileLoadingShowsOnlyTheNewList)
{
    // Many cells of the old list: the loader is still reading when the reload comes, or has
    // queued cells the reload must throw away.
    const QStringList first = pictures(1, QStringLiteral("first"));
    QStringList old;
    // One path repeated: plenty of work for the loader without writing 400 files.
    for (int i = 0; i < 400; ++i)
        old << first.first();
    const QStringList fresh = pictures(3, QStringLiteral("fresh"));
    CKXEMotionPanel page(old, CKXEMotionPanel::Custom);
    page.StartLoad();
    // No wait in between: the reload must start a second loader and drop what the first one has
    // read.
    page.Reload(fresh);
    EXPECT_EQ(page.loaderStarts(), 2);
    ASSERT_TRUE(waitLoaded(&page));
    EXPECT_EQ(shownPaths(&page), fresh);
    EXPECT_EQ(page.fileList(), fresh);
}

TEST_F(EmotionPageTest, APageGoingWhileItsLoaderRunsStopsIt)
{
    const QStringList one = pictures(1);
    QStringList many;
    for (int i = 0; i < 400; ++i)
        many << one.first();
    // Held by pointer so that the page can be destroyed while its loader is at work. The test
    // passes when reset() returns without a hang or a crash.
    auto page = std::make_unique<CKXEMotionPanel>(many, CKXEMotionPanel::BuiltIn);
    page->StartLoad();
    page.reset();
    SUCCEED();
}

TEST_F(EmotionPageTest, AFileAddedBeforeTheFirstShowingComesWithTheLoad)
{
    const QStringList files = pictures(3);
    CKXEMotionPanel page(files.mid(0, 2), CKXEMotionPanel::Custom);
    // Before the load this only lengthens the list; no cell is made until StartLoad.
    page.AddExpressionFile(files.at(2));
    EXPECT_EQ(page.rowCount(), 0);
    EXPECT_EQ(page.fileList(), files);
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));
    EXPECT_EQ(shownPaths(&page), files);

    // Once loaded, an added file shows at once, behind the others.
    const QString later = files.at(0);
    // The path is already in the list: duplicates are not filtered, and the fourth cell is there
    // when the call returns, without a wait.
    page.AddExpressionFile(later);
    EXPECT_EQ(page.cellPath(0, 3), later);
}

TEST_F(EmotionPageTest, ManageModeSelectsWithoutChoosing)
{
    const QStringList files = pictures(2);
    CKXEMotionPanel page(files, CKXEMotionPanel::Custom);
    page.show();
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));
    QSignalSpy chosen(&page, &CKXEMotionPanel::EmotionSelected);
    QWidget *cell = page.cellWidget(0, 1);
    ASSERT_NE(cell, nullptr);

    // The click goes to the widget in the cell, not to the table's viewport.
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), files.at(1));
    // The second argument is the kind of page, 1 for a custom one; the picker goes by it when it
    // calls its listener.
    EXPECT_EQ(chosen.at(0).at(1).toInt(), 1);
    // A cell already chosen is chosen again.
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    EXPECT_EQ(chosen.count(), 2);

    // The earlier clicks left the cell selected. Without clearing, the selection found below would
    // not show that the click in manage mode made it.
    page.clearSelection();
    page.m_bManageMode = true;
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    EXPECT_EQ(chosen.count(), 2);
    ASSERT_EQ(page.selectedItems().size(), 1);
    // The item beneath the widget carries the file path in its user role.
    EXPECT_EQ(page.selectedItems().first()->data(Qt::UserRole).toString(), files.at(1));

    page.m_bManageMode = false;
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    EXPECT_EQ(chosen.count(), 3);
}

TEST_F(EmotionPageTest, DeletingRemovesTheSelectedFilesOnly)
{
    const QStringList files = pictures(3);
    CKXEMotionPanel page(files, CKXEMotionPanel::Custom);
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));

    page.DeleteSelected();
    EXPECT_EQ(page.loaderStarts(), 1) << "nothing selected: no refill";
    for (const QString &path : files)
        EXPECT_TRUE(QFileInfo::exists(path));

    page.item(0, 1)->setSelected(true);
    page.SLOT_DeleteAction();
    // The file itself is gone from disk when the call returns; the page then refills, which needs
    // the wait below.
    EXPECT_FALSE(QFileInfo::exists(files.at(1)));
    ASSERT_TRUE(waitLoaded(&page));
    EXPECT_EQ(shownPaths(&page), QStringList({ files.at(0), files.at(2) }));
}

TEST_F(EmotionPageTest, OnlyCustomPagesHaveAMenu)
{
    const QStringList files = pictures(1);
    CKXEMotionPanel builtIn(files, CKXEMotionPanel::BuiltIn);
    QContextMenuEvent onBuiltIn(QContextMenuEvent::Mouse, QPoint(5, 5));
    // Sent to the viewport, where a scroll area gets its context menu events.
    QApplication::sendEvent(builtIn.viewport(), &onBuiltIn);
    EXPECT_EQ(builtIn.contextMenu(), nullptr);

    // Only Favorites: nothing to move to.
    CKXEMotionPanel favourites(files, CKXEMotionPanel::Custom);
    favourites.SetGroupName(ids("IDS_EXPRESSION_FAVOURITE"));
    favourites.m_strGroupFolder = kxexpressions::FavoritesFolder;
    QContextMenuEvent onCustom(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(favourites.viewport(), &onCustom);
    ASSERT_NE(favourites.contextMenu(), nullptr);
    EXPECT_FALSE(favourites.moveMenu()->isEnabled());
    EXPECT_EQ(
        favourites.contextMenu()->actions().first()->text(), ids("IDS_CHAT_HISTORY_DIALOG_DELETE"));
    EXPECT_EQ(favourites.moveMenu()->title(), ids("IDS_MOVE_TO"));
    favourites.contextMenu()->hide();

    // With more groups, every group but the page's own folder (not its shown name).
    makeGroups({ QStringLiteral("A"), QStringLiteral("b") });
    // The groups were created while the page existed: the move entries have to be built anew at
    // this opening to contain both.
    QApplication::sendEvent(favourites.viewport(), &onCustom);
    ASSERT_TRUE(favourites.moveMenu()->isEnabled());
    QStringList targets;
    for (QAction *action : favourites.moveMenu()->actions())
        targets << action->text();
    EXPECT_EQ(targets, QStringList({ QStringLiteral("A"), QStringLiteral("b") }));
    favourites.contextMenu()->hide();
}

TEST_F(EmotionPageTest, MovingOutOfFavouritesRefreshesBothFolders)
{
    makeGroups({ QStringLiteral("A") });
    QString rootFolder;
    QStringList groups;
    getCustomExpressionGroups(rootFolder, groups);
    const QString picture = groupFile(kxexpressions::FavoritesFolder, QStringLiteral("x.png"));
    ASSERT_TRUE(writeImage(picture, QSize(8, 8), Qt::green));
    CKXEMotionPanel page({ picture }, CKXEMotionPanel::Custom);
    page.SetGroupName(ids("IDS_EXPRESSION_FAVOURITE"));
    page.m_strGroupFolder = kxexpressions::FavoritesFolder;
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));
    QSignalSpy refresh(&page, &CKXEMotionPanel::eventReFlash);

    page.actionMoveExpression(QStringLiteral("A"));
    EXPECT_EQ(refresh.count(), 0) << "nothing selected, nothing announced";
    EXPECT_TRUE(QFileInfo::exists(picture));

    page.item(0, 0)->setSelected(true);
    page.actionMoveExpression(QStringLiteral("A"));
    EXPECT_FALSE(QFileInfo::exists(picture));
    EXPECT_TRUE(QFileInfo::exists(groupFile(QStringLiteral("A"), QStringLiteral("x.png"))));
    // Two signals, the target folder first and then the source, so that whoever shows either
    // folder can reload it.
    ASSERT_EQ(refresh.count(), 2);
    EXPECT_EQ(refresh.at(0).at(0).toString(), QStringLiteral("A"));
    EXPECT_EQ(refresh.at(1).at(0).toString(), kxexpressions::FavoritesFolder);
}

TEST_F(EmotionPageTest, AMoveOntoAnExistingNameKeepsTheSource)
{
    makeGroups({ QStringLiteral("A") });
    const QString picture = groupFile(kxexpressions::FavoritesFolder, QStringLiteral("x.png"));
    const QString taken = groupFile(QStringLiteral("A"), QStringLiteral("x.png"));
    // Different colours tell the two files apart: if the target is still red, it was not
    // overwritten.
    ASSERT_TRUE(writeImage(picture, QSize(8, 8), Qt::green));
    ASSERT_TRUE(writeImage(taken, QSize(8, 8), Qt::red));
    CKXEMotionPanel page({ picture }, CKXEMotionPanel::Custom);
    page.m_strGroupFolder = kxexpressions::FavoritesFolder;
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));
    page.item(0, 0)->setSelected(true);
    page.actionMoveExpression(QStringLiteral("A"));
    EXPECT_TRUE(QFileInfo::exists(picture));
    EXPECT_EQ(QImage(taken).pixelColor(0, 0), QColor(Qt::red));
}

// At rest the label shows a still picture of the first frame and has no movie. Enter gives it a
// running movie; Leave takes the movie away and brings the first frame back.
TEST_F(EmotionPageTest, AGifPlaysWhileThePointerIsOverIt)
{
    const QString gif = files.filePath(QStringLiteral("blink.gif"));
    ASSERT_TRUE(writeBytes(gif, kxtest::testGif()));
    const QList<QColor> colours = kxtest::testGifColors();
    ASSERT_GE(colours.size(), 2);
    CKXEMotionPanel page({ gif }, CKXEMotionPanel::Custom);
    page.show();
    page.StartLoad();
    ASSERT_TRUE(waitLoaded(&page));
    QWidget *cell = page.cellWidget(0, 0);
    ASSERT_NE(cell, nullptr);
    auto *label = cell->findChild<CKXEmotionLabel *>();
    ASSERT_NE(label, nullptr);
    // Reads whichever of the two the label shows at the moment. Qt::ReturnByValue picks the
    // overload of pixmap() that returns a QPixmap and not a pointer.
    const auto shown = [label] {
        const QPixmap pixmap
            = label->movie() ? label->movie()->currentPixmap() : label->pixmap(Qt::ReturnByValue);
        return pixmap.toImage().pixelColor(0, 0);
    };
    ASSERT_EQ(label->movie(), nullptr);
    EXPECT_EQ(shown(), colours.at(0));

    kxtest::sendHover(label, QEvent::Enter);
    QMovie *movie = label->movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->state(), QMovie::Running);
    // Each frame lasts a minute: the test steps them.
    ASSERT_TRUE(movie->jumpToNextFrame());
    EXPECT_EQ(shown(), colours.at(1));

    kxtest::sendHover(label, QEvent::Leave);
    // Read through the pointer kept from before, as the label no longer hands the movie out; the
    // object therefore has to outlive the Leave event.
    EXPECT_EQ(movie->state(), QMovie::NotRunning);
    EXPECT_EQ(label->movie(), nullptr);
    EXPECT_EQ(shown(), colours.at(0));
}

} // namespace
