// The expression picker: its tabs and pages at start, showing for one window after another,
// the choices it hands on, its setting menu and manage mode, and the custom groups it follows
// (added pictures, new and deleted groups, moves).
#include "EmotionFixture.h"
#include "KxTestGif.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/KxDesktop.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "input/CKXEMotionTab.h"
#include "input/CKXGroupSelectDlg.h"
#include "input/CKxFaceCreategroupDlg.h"
#include "input/CKxPanelObject.h"
#include "input/CustomExpressions.h"
#include "input/EmojiTable.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "resources/KxClientResources.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace emotiontest;

namespace {

// Works on the one shared picker. It reads the group folders when it is first asked for, so a test
// that needs groups at the start makes them before its first call of picker(), showFor() or
// another helper that uses it.
class EmotionPickerTest : public EmotionTest
{
protected:
    static CKXEmotionToolbar *picker() { return CKXEmotionToolbar::GetInstance(); }
    // Shows the picker for an opener, as the chat window does.
    static void showFor(RecordingOpener *opener, QPointF at = QPointF(600, 500))
    {
        // The listener goes in before ShowPopup, which tells it that the showing has begun and
        // hides the popup once on the way; that inner hide must not count as an end.
        CKXEmotionToolbar *p = picker();
        p->SetListener(opener);
        p->SetArrowDirect(POPUP_ARROW_BOTTOM);
        p->SetArrowOffset(-9);
        p->ShowPopup(false, at);
    }
    static QString tabText(int key)
    {
        auto *button = qobject_cast<QPushButton *>(picker()->tabBar()->button(key));
        // A marker for a missing button, as an empty text is a valid result of its own.
        return button ? button->text() : QStringLiteral("<none>");
    }
    // The keys of the row's tab buttons in their order.
    static QList<int> rowKeys()
    {
        CKXEMotionTab *bar = picker()->tabBar();
        QList<int> keys;
        // Goes by place first and key second, so the result follows the layout and not the order
        // of the keys. The stretch and the setting button match no key and drop out.
        for (int i = 0; i < bar->tabRow()->count(); ++i)
            for (int key : bar->keys())
                if (bar->tabRow()->itemAt(i)->widget() == bar->button(key))
                    keys << key;
        return keys;
    }
    // A picture in a group folder, with the picker's page, if any, not told.
    static QString addPicture(const QString &group, const QString &name, QColor colour)
    {
        const QString path = groupFile(group, name);
        EXPECT_TRUE(writeImage(path, QSize(16, 16), colour));
        return path;
    }
    // Holds source pictures outside the group folders; those already in a group are written by
    // addPicture().
    kxtest::TempDataRoot files;
};

TEST_F(EmotionPickerTest, AFirstStartMakesFavoritesAndItsTab)
{
    // Shows that nothing has made the folder yet, so the Favorites folder found below is the
    // picker's work.
    ASSERT_FALSE(QFileInfo::exists(root()));
    CKXEmotionToolbar *p = picker();
    EXPECT_TRUE(QFileInfo(groupFile(kxexpressions::FavoritesFolder, QString())).isDir());
    // Keys 0 to 4 are the emoji classes and 5 is Favorites; further groups count on from 6.
    EXPECT_EQ(p->pageKeys(), QList<int>({ 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(p->nextGroupKey(), 6);
    // No page is current before a showing or a tab change.
    EXPECT_EQ(p->currentKey(), -1);
    EXPECT_EQ(p->size(), QSize(489, 296));
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(p->page(c)->expressionType(), CKXEMotionPanel::BuiltIn);
        EXPECT_EQ(p->page(c)->fileList().size(),
            emojiClassCodes(c).size() - emojiClassCodes(c).count(QString()));
        EXPECT_TRUE(tabText(c).isEmpty());
        EXPECT_FALSE(p->page(c)->isLoadStarted()) << "pages load on their first showing";
    }
    EXPECT_EQ(p->page(0)->GetGroupName(), ids("IDS_EXPRESSION_DEFAULT"));
    EXPECT_EQ(p->tabBar()->button(4)->toolTip(), ids("IDS_EXPRESSION_4"));
    EXPECT_EQ(p->page(5)->GetGroupName(), ids("IDS_EXPRESSION_FAVOURITE"));
    EXPECT_EQ(p->page(5)->m_strGroupFolder, kxexpressions::FavoritesFolder);
    // The shown favourites name is not the folder's: its tab carries its number.
    EXPECT_EQ(tabText(5), QStringLiteral("0"));
    EXPECT_FALSE(p->pageFrame(5)->deleteGroupButton()->isEnabled());
    EXPECT_EQ(p->settingButton()->toolTip(), ids("IDS_MENU_EXPRESSION_SETTING"));
    // After the tabs: a stretch, then the setting button.
    QHBoxLayout *row = p->tabBar()->tabRow();
    EXPECT_EQ(row->itemAt(row->count() - 1)->widget(), p->settingButton());
    EXPECT_NE(row->itemAt(row->count() - 2)->spacerItem(), nullptr);
}

TEST_F(EmotionPickerTest, GroupsComeByNameAfterFavorites)
{
    // Made out of order, and one with a leading dot, to show that the names are sorted and that
    // hidden folders count as groups.
    makeGroups({ QStringLiteral("b"), QStringLiteral("A"), QStringLiteral(".hidden") });
    const QString picture = addPicture(QStringLiteral("b"), QStringLiteral("x.png"), Qt::red);
    CKXEmotionToolbar *p = picker();
    EXPECT_EQ(rowKeys(), QList<int>({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(p->page(6)->m_strGroupFolder, QStringLiteral(".hidden"));
    EXPECT_EQ(p->page(7)->m_strGroupFolder, QStringLiteral("A"));
    EXPECT_EQ(p->page(8)->m_strGroupFolder, QStringLiteral("b"));
    EXPECT_EQ(p->page(8)->GetGroupName(), QStringLiteral("b"));
    EXPECT_EQ(tabText(5), QStringLiteral("0"));
    // The number is the group's place after Favorites, its key less 5: key 7 gives 2 and key 8
    // gives 3.
    EXPECT_EQ(tabText(7), QStringLiteral("2"));
    EXPECT_EQ(tabText(8), QStringLiteral("3"));
    EXPECT_EQ(p->page(8)->fileList(), QStringList({ picture }));
    EXPECT_TRUE(p->pageFrame(8)->deleteGroupButton()->isEnabled());
    EXPECT_EQ(p->nextGroupKey(), 9);
}

TEST_F(EmotionPickerTest, FavouritesNamedAsTheirFolderHaveNoNumber)
{
    // After these two calls the favourites name equals the folder name, which the ASSERT below
    // makes sure of. They have to come before the first tabText(), which creates the picker and
    // with it the tabs.
    CIMModels::GetInstance()->SetLocalizer(nullptr);
    ASSERT_TRUE(install.useLanguage(0));
    ASSERT_EQ(kxexpressions::text("IDS_EXPRESSION_FAVOURITE"), kxexpressions::FavoritesFolder);
    makeGroups({ QStringLiteral("A") });
    // Favorites is then left without a number, while the groups after it are counted as before.
    EXPECT_TRUE(tabText(5).isEmpty());
    EXPECT_EQ(tabText(6), QStringLiteral("1"));
}

TEST_F(EmotionPickerTest, TheFirstShowingSelectsTheFirstPage)
{
    RecordingOpener opener;
    showFor(&opener);
    CKXEmotionToolbar *p = picker();
    EXPECT_EQ(p->currentKey(), 0);
    EXPECT_EQ(p->tabBar()->currentKey(), 0);
    EXPECT_TRUE(p->page(0)->isLoadStarted());
    EXPECT_FALSE(p->page(1)->isLoadStarted());
    ASSERT_FALSE(opener.calls.isEmpty());
    EXPECT_EQ(opener.calls.first(), QStringLiteral("checked 1"));
    EXPECT_FALSE(opener.calls.contains(QStringLiteral("checked 0")))
        << "the hide inside ShowPopup ends no showing";
    EXPECT_EQ(p->listener(), &opener);
    ASSERT_TRUE(waitLoaded(p->page(0)));
    // Division rounded up to whole rows of 14: 189 files give (189 + 13) / 14 = 14.
    EXPECT_EQ(p->page(0)->rowCount(), (p->page(0)->fileList().size() + 13) / 14);
}

TEST_F(EmotionPickerTest, OneWindowAfterAnother)
{
    RecordingOpener first;
    RecordingOpener second;
    showFor(&first);
    CKXEmotionToolbar *p = picker();
    ASSERT_TRUE(p->tabBar()->SetCurrentTab(2));
    // A hide ends the showing: the opener is told and then let go, but the selected tab stays.
    p->hide();
    EXPECT_EQ(first.calls.last(), QStringLiteral("checked 0"));
    EXPECT_EQ(p->listener(), nullptr);

    showFor(&second);
    EXPECT_EQ(p->currentKey(), 2) << "the tab survives the hide";
    const QString file = p->page(2)->fileList().first();
    // Emptied so that any later call to the first opener would show.
    first.calls.clear();
    p->page(2)->SLOT_SelectEmotion(file);
    EXPECT_TRUE(first.calls.isEmpty());
    EXPECT_EQ(second.calls.last(), "emotion " + QUrl::fromLocalFile(file).toString());

    // Escape hides without a close event: the showing ends all the same.
    QSignalSpy closed(p, &CKXBubblePopup::PopupClosed);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(p, &escape);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(second.calls.last(), QStringLiteral("checked 0"));
    EXPECT_EQ(p->listener(), nullptr);
    // With the listener gone the choice is dropped, so the last call is still the end of the
    // showing.
    p->page(2)->SLOT_SelectEmotion(file);
    EXPECT_EQ(second.calls.last(), QStringLiteral("checked 0"));
}

TEST_F(EmotionPickerTest, ChoicesGoByPageTypeAndGiveTheirCodeBack)
{
    RecordingOpener opener;
    CKXEmotionToolbar *p = picker();
    const QString code = QStringLiteral("1f604");
    const QString emoji
        = KxPlatform::knownFolders()->applicationDir() + QStringLiteral("/emotion/emoji_1f604.png");
    // The second argument decides the call: 0 reaches the listener as an emotion, 1 as an
    // expression. Both carry a file URL instead of the path handed in.
    p->SLOT_SelectEmotion(emoji, 0);
    EXPECT_TRUE(opener.calls.isEmpty()) << "no listener: dropped";

    p->SetListener(&opener);
    p->SLOT_SelectEmotion(emoji, 0);
    const QString custom = groupFile(kxexpressions::FavoritesFolder, QStringLiteral("a.png"));
    p->SLOT_SelectEmotion(custom, 1);
    ASSERT_EQ(opener.calls.size(), 2);
    const QString url = opener.calls.at(0).mid(QStringLiteral("emotion ").size());
    EXPECT_EQ(url, CKXEmotionToolbar::GetEmotionPath(code));
    EXPECT_EQ(CKXEmotionToolbar::GetEmotionCode(url), code);
    EXPECT_EQ(opener.calls.at(1), "expression " + QUrl::fromLocalFile(custom).toString());
    // 11 is the length of the recorder's prefix, the word expression and a space.
    EXPECT_EQ(QUrl(opener.calls.at(1).mid(11)).toLocalFile(), custom);
}

TEST_F(EmotionPickerTest, AListenerDestroyedWhileShownIsNeverCalled)
{
    auto opener = std::make_unique<RecordingOpener>();
    showFor(opener.get());
    CKXEmotionToolbar *p = picker();
    // The test makes no call to take the listener away; its destruction alone has to clear the
    // picker's reference.
    opener.reset();
    EXPECT_EQ(p->listener(), nullptr);
    ASSERT_TRUE(waitLoaded(p->page(0)));
    // A choice and a hide would both call a listener; neither may reach the destroyed object. A
    // crash here is the failure.
    p->page(0)->SLOT_SelectEmotion(p->page(0)->fileList().first());
    p->hide();
    SUCCEED();
}

TEST_F(EmotionPickerTest, TheSettingMenuByPage)
{
    RecordingOpener opener;
    showFor(&opener);
    CKXEmotionToolbar *p = picker();
    CKxMenu *menu = p->settingMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), ids("IDS_MENU_ADD_EXPRESSION"));
    EXPECT_EQ(p->manageAction()->text(), ids("IDS_MENU_MANAGER_EXPRESSION"));

    // Opened on an emoji page, where there is nothing to manage, so that entry is off.
    p->SLOT_SettingMenuClicked();
    EXPECT_FALSE(p->manageAction()->isEnabled());
    EXPECT_EQ(p->settingMenuPlacements(), 2) << "the first showing is placed twice";
    // The menu's lower right corner lies on the point 24, 24 of the button. QRect::bottomRight()
    // is the last pixel inside the rectangle, so 1 is added each way to get the edge.
    const QPoint corner = p->settingButton()->mapToGlobal(QPoint(24, 24));
    EXPECT_EQ(menu->geometry().bottomRight() + QPoint(1, 1), corner);
    menu->hide();

    ASSERT_TRUE(p->tabBar()->SetCurrentTab(5));
    p->SLOT_SettingMenuClicked();
    EXPECT_TRUE(p->manageAction()->isEnabled());
    EXPECT_EQ(p->settingMenuPlacements(), 3);
    menu->hide();

    // A right click opens nothing, but sets the entry by the page.
    ASSERT_TRUE(p->tabBar()->SetCurrentTab(1));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20));
    QApplication::sendEvent(p, &rightClick);
    EXPECT_FALSE(p->manageAction()->isEnabled());
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(EmotionPickerTest, ManageModeOnlyOnGroupPages)
{
    CKXEmotionToolbar *p = picker();
    ASSERT_TRUE(p->tabBar()->SetCurrentTab(0));
    p->SLOT_ManagerExpression();
    EXPECT_FALSE(p->pageFrame(0)->isInManageMode());

    ASSERT_TRUE(p->tabBar()->SetCurrentTab(5));
    p->SLOT_ManagerExpression();
    CKxPanelObject *frame = p->pageFrame(5);
    EXPECT_TRUE(frame->isInManageMode());
    // isHidden() tells whether the widget itself was hidden. The picker is not shown in this test,
    // so isVisible() would be false for both widgets in either mode.
    EXPECT_TRUE(frame->titleLabel()->isHidden());
    EXPECT_FALSE(frame->manageRow()->isHidden());
    // Switching tabs does not end it.
    ASSERT_TRUE(p->tabBar()->SetCurrentTab(0));
    EXPECT_TRUE(frame->isInManageMode());
    frame->OnButtonExitManger();
    EXPECT_FALSE(frame->isInManageMode());
    EXPECT_FALSE(frame->titleLabel()->isHidden());
    EXPECT_TRUE(frame->manageRow()->isHidden());
}

TEST_F(EmotionPickerTest, PlacedAboveItsPointInsideAWideDesktop)
{
    // A fixed width makes the result independent of the real screen. The old source is put back at
    // the end for the tests that follow.
    const auto previous = KxControls::setDesktopWidthSource([] { return 1920; });
    RecordingOpener opener;
    CKXEmotionToolbar *p = picker();
    showFor(&opener, QPointF(1900, 500));
    // Centred on 1900 the popup would start at 1900 - 244 = 1656 and end at 2145, 225 past the
    // desktop, so it moves left to 1431. Its lower edge lies on the given point: 500 - 296 = 204.
    EXPECT_EQ(p->pos(), QPoint(1920 - 489, 500 - 296));
    ASSERT_NE(p->arrowFrame(), nullptr);
    // The arrow moves right within the popup by the same 225, so that it still points at 1900.
    const int arrowX = (489 - p->arrowSize().width()) / 2 + (1900 - 244 + 489 - 1920);
    EXPECT_EQ(p->arrowFrame()->x(), arrowX);
    // The 9 is the arrow offset set in showFor().
    EXPECT_EQ(p->arrowFrame()->y(), 296 - p->arrowSize().height() - 9);
    p->hide();
    showFor(&opener, QPointF(600, 500));
    EXPECT_EQ(p->pos(), QPoint(600 - 244, 500 - 296));
    KxControls::setDesktopWidthSource(previous);
}

TEST_F(EmotionPickerTest, TheSizeLimitOfAPicture)
{
    // A real picture of few bytes, filled up with zeros to the wanted size; bytes after the end of
    // the PNG data do not stop it from loading.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    const QString fits = files.filePath(QStringLiteral("fits.png"));
    const QString over = files.filePath(QStringLiteral("over.png"));
    const QString text = files.filePath(QStringLiteral("notes.png"));
    // 2097152 is 2 * 1024 * 1024: a file of just this size is accepted, one byte more is refused.
    ASSERT_TRUE(writeBytes(fits, png + QByteArray(2097152 - png.size(), '\0')));
    ASSERT_TRUE(writeBytes(over, png + QByteArray(2097153 - png.size(), '\0')));
    ASSERT_TRUE(writeBytes(text, QByteArray("just some words")));
    CKXEmotionToolbar *p = picker();

    p->AddCustomExpression(over);
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen.first().text, ids("IDS_EXPRESSION_FILE_ERROR"));
    EXPECT_FALSE(boxes.seen.first().yesNo) << "a notice";
    EXPECT_TRUE(boxes.seen.first().modal);
    EXPECT_EQ(p->groupChooser(), nullptr);

    // The content decides, not the .png ending. Unlike a file that is too large, one that is no
    // picture or is missing is passed over without a message.
    p->AddCustomExpression(text);
    p->AddCustomExpression(files.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(p->groupChooser(), nullptr) << "no picture, no chooser";
    EXPECT_EQ(boxes.seen.size(), 1);

    p->AddCustomExpression(fits);
    ASSERT_NE(p->groupChooser(), nullptr);
    EXPECT_TRUE(p->groupChooser()->isVisible());
    EXPECT_EQ(p->groupChooser()->sourceFile(), fits);
    p->groupChooser()->hide();
}

TEST_F(EmotionPickerTest, TheAddEntryOffersTheChosenFile)
{
    auto dialogs = std::make_shared<FakeFileDialogs>();
    KxPlatform::ScopedOverride<IFileDialogs> scope(&KxPlatform::setFileDialogs, dialogs);
    CKXEmotionToolbar *p = picker();
    // No file has been chosen in the fake yet, so this call counts as a cancelled dialog.
    p->SLOT_AddExpression();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests().first().mode, FileDialogRequest::OpenFile);
    EXPECT_EQ(dialogs->requests().first().owner, p);
    const QString filter = dialogs->requests().first().filter;
    EXPECT_TRUE(filter.startsWith(
        QStringLiteral("Image Files(*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico)")));
    EXPECT_TRUE(filter.contains(QStringLiteral("All (*.*)")));
    EXPECT_EQ(p->groupChooser(), nullptr) << "cancelled: nothing offered";

    const QString picture = files.filePath(QStringLiteral("chosen.png"));
    ASSERT_TRUE(writeImage(picture, QSize(12, 12), Qt::cyan));
    dialogs->choose({ picture });
    p->SLOT_AddExpression();
    ASSERT_NE(p->groupChooser(), nullptr);
    EXPECT_EQ(p->groupChooser()->sourceFile(), picture);
    p->groupChooser()->hide();
}

TEST_F(EmotionPickerTest, APictureAddedToANewGroupShowsAtOnce)
{
    // The stored file name starts with the time, so the clock has to stand still for the name to
    // be known.
    kxtest::FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    makeGroups({ QStringLiteral("A") });
    const QString picture = files.filePath(QStringLiteral("smile.png"));
    ASSERT_TRUE(writeImage(picture, QSize(30, 30), Qt::magenta));
    RecordingOpener opener;
    showFor(&opener);
    CKXEmotionToolbar *p = picker();
    ASSERT_TRUE(p->tabBar()->SetCurrentTab(6));
    p->AddCustomExpression(picture);
    CKXGroupSelectDlg *chooser = p->groupChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->groupBox()->currentText(), QStringLiteral("A")) << "the shown group";

    // Gives the chooser the name of a new group. The group gets its tab at once, with key 7 and so
    // the number 2, but the current page stays until the choice is confirmed.
    chooser->OnReturnText(QStringLiteral("new"));
    EXPECT_EQ(p->pageKeys(), QList<int>({ 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(tabText(7), QStringLiteral("2"));
    EXPECT_EQ(rowKeys(), QList<int>({ 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(p->currentKey(), 6) << "a new group is not selected";
    EXPECT_EQ(p->page(7)->GetGroupName(), QStringLiteral("new"));
    QHBoxLayout *row = p->tabBar()->tabRow();
    EXPECT_EQ(row->itemAt(row->count() - 1)->widget(), p->settingButton());

    chooser->OnButtonConfirm();
    EXPECT_EQ(p->currentKey(), 7);
    EXPECT_TRUE(p->isVisible()) << "shown again where it was";
    const QString stored
        = groupFile(QStringLiteral("new"), QStringLiteral("2026-03-04 05-06-07smile.png"));
    ASSERT_TRUE(QFileInfo::exists(stored));
    ASSERT_TRUE(waitLoaded(p->page(7)));
    EXPECT_EQ(shownPaths(p->page(7)), QStringList({ stored }));

    // Added again, to the group now shown: the cell comes at once.
    clock.advanceMs(1000);
    // One second later the copy gets 05-06-08 in its name and does not meet the first one.
    p->AddCustomExpression(picture);
    EXPECT_EQ(chooser->groupBox()->currentText(), QStringLiteral("new"));
    chooser->OnButtonConfirm();
    // No wait: the page has been loaded, so the added cell is made within the call.
    EXPECT_EQ(shownPaths(p->page(7)).size(), 2);
}

TEST_F(EmotionPickerTest, ManageModeDeletesPictures)
{
    const QString a = addPicture(kxexpressions::FavoritesFolder, QStringLiteral("a.png"), Qt::red);
    const QString b = addPicture(kxexpressions::FavoritesFolder, QStringLiteral("b.png"), Qt::blue);
    RecordingOpener opener;
    showFor(&opener);
    CKXEmotionToolbar *p = picker();
    ASSERT_TRUE(p->tabBar()->SetCurrentTab(5));
    ASSERT_TRUE(waitLoaded(p->page(5)));
    p->SLOT_ManagerExpression();
    // Selects the item directly; the button then deletes the selected file of its own page from
    // disk and the page refills.
    p->page(5)->item(0, 0)->setSelected(true);
    p->pageFrame(5)->deleteButton()->click();
    EXPECT_FALSE(QFileInfo::exists(a));
    ASSERT_TRUE(waitLoaded(p->page(5)));
    EXPECT_EQ(shownPaths(p->page(5)), QStringList({ b }));
}

TEST_F(EmotionPickerTest, DeletingGroupsAndTheTabSelectedAfter)
{
    makeGroups({ QStringLiteral("A"), QStringLiteral("b") });
    addPicture(QStringLiteral("A"), QStringLiteral("x.png"), Qt::red);
    CKXEmotionToolbar *p = picker();
    ASSERT_TRUE(p->tabBar()->SetCurrentTab(6));

    // No answers no.
    boxes.queue({ KX_MESSAGEBOX_NO });
    // The queued No is for this box alone; a box without a queued answer gets Yes, as the second
    // click shows.
    p->pageFrame(7)->deleteGroupButton()->click();
    EXPECT_TRUE(p->pageKeys().contains(7));
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen.first().text, ids("IDS_DELETE_GROUP_WARN"));
    EXPECT_TRUE(boxes.seen.first().yesNo);
    EXPECT_TRUE(boxes.seen.first().modal);
    EXPECT_EQ(boxes.seen.first().size, QSize(344, 178));

    // The greatest key: the first emoji class comes next.
    p->pageFrame(7)->deleteGroupButton()->click();
    EXPECT_EQ(boxes.seen.size(), 2) << "answered Yes";
    EXPECT_FALSE(p->pageKeys().contains(7));
    EXPECT_EQ(p->tabBar()->button(7), nullptr);
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/b")));
    // Group 7 was not the current page, yet its deletion changes the selection: no greater key is
    // left, so it goes from 6 to 0.
    EXPECT_EQ(p->currentKey(), 0);

    // A group in the middle: the next group.
    p->OnNewCustomExpression(QStringLiteral("c"));
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/c")));
    // Key 7 was used by the deleted b, so c gets 8.
    ASSERT_TRUE(p->pageKeys().contains(8)) << "keys are never reused";
    // Becomes null when the frame is destroyed. That may come after the call has returned, hence
    // the wait below.
    QPointer<CKxPanelObject> frame = p->pageFrame(6);
    p->SLOT_OnDeleteGroup(QStringLiteral("A"));
    // From 6 the next greater key is 8, so c is selected, although page 0 was the current one.
    EXPECT_EQ(p->currentKey(), 8);
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/A")));
    EXPECT_TRUE(kxtest::waitUntil([&frame] { return frame.isNull(); }));
    EXPECT_EQ(p->pageKeys(), QList<int>({ 0, 1, 2, 3, 4, 5, 8 }));

    // Names no group page carries: an emoji class's, favourites' folder, none.
    p->SLOT_OnDeleteGroup(ids("IDS_EXPRESSION_1"));
    p->SLOT_OnDeleteGroup(kxexpressions::FavoritesFolder);
    p->SLOT_OnDeleteGroup(QString());
    EXPECT_EQ(p->pageKeys(), QList<int>({ 0, 1, 2, 3, 4, 5, 8 }));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/Favorites")).isDir());
}

TEST_F(EmotionPickerTest, AGroupWithAHiddenFileKeepsItsFolder)
{
    makeGroups({ QStringLiteral("A") });
    // The dot file is listed on the page but not deleted with the group, so the folder is not
    // empty and stays. The tab goes all the same.
    ASSERT_TRUE(writeBytes(groupFile(QStringLiteral("A"), QStringLiteral(".keep")), "x"));
    addPicture(QStringLiteral("A"), QStringLiteral("x.png"), Qt::red);
    CKXEmotionToolbar *p = picker();
    EXPECT_EQ(p->page(6)->fileList().size(), 2) << "hidden files count";
    p->SLOT_OnDeleteGroup(QStringLiteral("A"));
    EXPECT_FALSE(p->pageKeys().contains(6));
    EXPECT_TRUE(QFileInfo::exists(groupFile(QStringLiteral("A"), QStringLiteral(".keep"))));
    EXPECT_FALSE(QFileInfo::exists(groupFile(QStringLiteral("A"), QStringLiteral("x.png"))));
}

TEST_F(EmotionPickerTest, MovingOutOfFavouritesRefreshesBothPages)
{
    makeGroups({ QStringLiteral("A") });
    const QString picture
        = addPicture(kxexpressions::FavoritesFolder, QStringLiteral("x.png"), Qt::red);
    CKXEmotionToolbar *p = picker();
    // A page loads on its first visit, so both tabs are opened once; otherwise one of them would
    // have no finished load to refresh.
    ASSERT_TRUE(p->tabBar()->SetCurrentTab(6));
    ASSERT_TRUE(p->tabBar()->SetCurrentTab(5));
    ASSERT_TRUE(waitLoaded(p->page(5)));
    ASSERT_TRUE(waitLoaded(p->page(6)));
    p->page(5)->item(0, 0)->setSelected(true);
    p->page(5)->actionMoveExpression(QStringLiteral("A"));
    // Moving starts a reload on both pages, and each has its own load to wait for.
    ASSERT_TRUE(waitLoaded(p->page(5)));
    ASSERT_TRUE(waitLoaded(p->page(6)));
    EXPECT_TRUE(shownPaths(p->page(5)).isEmpty());
    EXPECT_EQ(shownPaths(p->page(6)),
        QStringList({ groupFile(QStringLiteral("A"), QStringLiteral("x.png")) }));
    EXPECT_FALSE(QFileInfo::exists(picture));
}

// One picture of the skin: skinPath() takes the resource prefix and the path separately.
struct SkinRow
{
    const char *prefix;
    const char *path;
    QSize size;
};

TEST(EmotionPictures, EverySkinPictureLoadsAtItsSize)
{
    const SkinRow rows[] = {
        { ":/BaseDialog", "/BaseDialog/popupackground.png", QSize(40, 40) },
        { ":/BaseDialog", "/BaseDialog/DialogArrowD.png", QSize(12, 15) },
        { ":/BaseDialog", "/BaseDialog/DialogArrowU.png", QSize(12, 9) },
        { ":/emotion", "/emotion/emotionclass_1.png", QSize(24, 24) },
        { ":/emotion", "/emotion/emotionclass_2.png", QSize(24, 24) },
        { ":/emotion", "/emotion/emotionclass_3.png", QSize(24, 24) },
        { ":/emotion", "/emotion/emotionclass_4.png", QSize(24, 24) },
        { ":/emotion", "/emotion/emotionclass_5.png", QSize(24, 24) },
        { ":/emotion", "/emotion/Favourite.png", QSize(24, 24) },
        { ":/Main", "/main/setting.png", QSize(22, 22) },
        { ":/Menu", "/menu/menu2.png", QSize(60, 60) },
    };
    // The resources have to be registered before the first picture is read from them.
    KxInitClientResources();
    for (const SkinRow &row : rows) {
        const QString path = KxClient::skinPath(QLatin1String(row.prefix), QLatin1String(row.path));
        const QImage image(path);
        // EXPECT lets the loop go on, so one run names each picture that is missing or has the
        // wrong size.
        EXPECT_FALSE(image.isNull()) << row.path;
        EXPECT_EQ(image.size(), row.size) << row.path;
    }
}

} // namespace
