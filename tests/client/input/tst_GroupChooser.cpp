// The group chooser and the new-group dialog: the entries and the preview, the time-stamped
// copy, the group limit and the names refused.
#include "EmotionFixture.h"
#include "KxTestGif.h"
#include "controls/CKxLabel.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "input/CKXGroupSelectDlg.h"
#include "input/CKxFaceCreategroupDlg.h"

#include "foundation/CKxLineEdit.h"
#include <QApplication>
#include <QEvent>
#include <QSignalSpy>

using namespace emotiontest;

namespace {

// Files a picture into a group through the chooser and makes groups through the dialog it opens,
// working on real folders. SetUp writes the 200 by 100 GIF used as the picture, makeGroups
// prepares the folders, and groups() reads them back as the list the chooser takes. Confirming the
// chooser copies the picture and emits eventUpdateCustomExpression; an accepted new name makes a
// folder, becomes the current entry and emits eventNewCustomExpression. A refused name only raises
// a notice, which the tests read from boxes.
class GroupChooserTest : public EmotionTest
{
protected:
    void SetUp() override
    {
        EmotionTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        picture = files.filePath(QStringLiteral("smile.gif"));
        ASSERT_TRUE(writeBytes(picture, kxtest::makeGif(QSize(200, 100), { Qt::yellow }, 10)));
    }
    QStringList groups()
    {
        QString rootFolder;
        QStringList list;
        // Fills both arguments; the root folder is dropped, as the tests take it from root().
        getCustomExpressionGroups(rootFolder, list);
        return list;
    }
    QStringList entries(const CKXGroupSelectDlg &dialog) const
    {
        QStringList texts;
        for (int i = 0; i < dialog.groupBox()->count(); ++i)
            texts << dialog.groupBox()->itemText(i);
        return texts;
    }
    kxtest::TempDataRoot files;
    QString picture;
};

TEST_F(GroupChooserTest, EntriesPreviewAndPreselection)
{
    makeGroups({ QStringLiteral("A"), QStringLiteral("b") });
    CKXGroupSelectDlg dialog(QStringLiteral("b"), groups(), picture, nullptr);
    EXPECT_EQ(entries(dialog),
        QStringList({ ids("IDS_EXPRESSION_FAVOURITE"), QStringLiteral("A"), QStringLiteral("b") }));
    // The favourites entry holds index 0, so the groups count from 1: A is 1 and b is 2.
    EXPECT_EQ(dialog.groupBox()->currentIndex(), 2);
    // Shrunk by 2.5 with its proportions kept, while the 40 by 40 picture further down keeps its
    // size.
    EXPECT_EQ(dialog.preview()->size(), QSize(80, 40));
    EXPECT_EQ(dialog.newGroupButton()->text(), ids("IDS_MENU_NEW_GROUP"));
    EXPECT_EQ(dialog.okButton()->text(), ids("IDS_Button_OK"));
    EXPECT_EQ(dialog.cancelButton()->text(), ids("IDS_Button_Cancel"));
    EXPECT_EQ(dialog.size(), QSize(344, 178));
    EXPECT_TRUE(dialog.newGroupButton()->isEnabled());

    // From the favourites page (its shown name) or an emoji page, the first entry.
    const QString small = files.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(writeImage(small, QSize(40, 40), Qt::red));
    // Neither name is a group in the list. The first pass starts with b selected, so it also shows
    // that SetExpressionData moves an earlier selection back to the first entry.
    for (const QString &from : { ids("IDS_EXPRESSION_FAVOURITE"), ids("IDS_EXPRESSION_1") }) {
        dialog.SetExpressionData(from, groups(), small);
        EXPECT_EQ(dialog.groupBox()->currentIndex(), 0) << from.toStdString();
        EXPECT_EQ(dialog.preview()->size(), QSize(40, 40));
        EXPECT_EQ(dialog.sourceFile(), small);
    }
}

// Both windows are painted general dialogs with only a close button, which hides them, as do
// their Cancel buttons. The chooser follows the UI factor throughout; the new-group dialog only
// in its window size and its buttons' corners.
TEST_F(GroupChooserTest, TheWindowsAtEachFactor)
{
    struct Row
    {
        const char *name;
        double factor;
    };
    for (const Row &row : { Row { "factor 1.0", 1.0 }, Row { "factor 1.5", 1.5 } }) {
        SCOPED_TRACE(row.name);
        KxClient::setUIFactor(row.factor);
        // The cast cuts off the fraction: at 1.5 a width of 69 gives 103.5 and so 103, while 344
        // gives 516 exactly.
        const auto f = [&row](int pixels) { return int(pixels * row.factor); };
        CKXGroupSelectDlg dialog(QString(), groups(), picture, nullptr);
        dialog.Slot_OnAddNewGroup();
        CKxFaceCreategroupDlg *ask = dialog.newGroupDialog();
        ASSERT_NE(ask, nullptr);
        // As a child, the new-group dialog is destroyed with the chooser, so the test must not
        // delete it.
        EXPECT_EQ(ask->parent(), &dialog);
        // The casts give both elements one type, without which the braced list could not be
        // deduced.
        for (CKxGeneralDialog *window :
            { static_cast<CKxGeneralDialog *>(&dialog), static_cast<CKxGeneralDialog *>(ask) }) {
            EXPECT_EQ(window->size(), QSize(f(344), f(178)));
            EXPECT_TRUE(window->IsPaintedFrame());
            ASSERT_NE(window->GetCloseButton(), nullptr);
            EXPECT_EQ(window->GetMinButton(), nullptr);
            EXPECT_EQ(window->GetMaxButton(), nullptr);
            EXPECT_EQ(window->GetPinButton(), nullptr);
        }
        EXPECT_EQ(dialog.okButton()->colorType(), 0);
        EXPECT_EQ(dialog.cancelButton()->colorType(), 1);
        EXPECT_EQ(dialog.newGroupButton()->colorType(), 0);
        EXPECT_EQ(dialog.okButton()->size(), QSize(f(69), f(24)));
        EXPECT_EQ(dialog.newGroupButton()->size(), QSize(f(70), f(24)));
        EXPECT_EQ(ask->okButton()->colorType(), 0);
        EXPECT_EQ(ask->cancelButton()->colorType(), 1);
        EXPECT_EQ(ask->okButton()->size(), QSize(f(69), f(24)));
        EXPECT_EQ(ask->cancelButton()->size(), QSize(f(69), f(24)));

        dialog.show();
        ask->show();
        ask->GetCloseButton()->click();
        EXPECT_FALSE(ask->isVisible());
        // Shown again before each way of closing, since a window already hidden would pass the
        // next check without the button doing anything.
        ask->show();
        ask->cancelButton()->click();
        EXPECT_FALSE(ask->isVisible());
        dialog.GetCloseButton()->click();
        EXPECT_FALSE(dialog.isVisible());
        dialog.show();
        dialog.cancelButton()->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.newGroupDialog(), ask) << "hidden, not deleted";
    }
}

TEST_F(GroupChooserTest, ALanguageChangeTranslatesTheButtonsAgain)
{
    CKXGroupSelectDlg dialog(QString(), groups(), picture, nullptr);
    dialog.Slot_OnAddNewGroup();
    CKxFaceCreategroupDlg *ask = dialog.newGroupDialog();
    ASSERT_NE(ask, nullptr);
    // The constructor has already set the right texts, so they are overwritten first; only the
    // handling of the event can bring them back.
    for (CUIPushButton *button : { dialog.okButton(), dialog.cancelButton(),
             dialog.newGroupButton(), ask->okButton(), ask->cancelButton() })
        button->setText(QStringLiteral("stale"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once and does not take ownership, so one event on the stack serves
    // both dialogs, and the texts can be checked right after.
    QApplication::sendEvent(&dialog, &change);
    QApplication::sendEvent(ask, &change);
    EXPECT_EQ(dialog.okButton()->text(), ids("IDS_Button_OK"));
    EXPECT_EQ(dialog.cancelButton()->text(), ids("IDS_Button_Cancel"));
    EXPECT_EQ(dialog.newGroupButton()->text(), ids("IDS_MENU_NEW_GROUP"));
    EXPECT_EQ(ask->okButton()->text(), ids("IDS_Button_OK"));
    EXPECT_EQ(ask->cancelButton()->text(), ids("IDS_Button_Cancel"));
    ask->hide();
}

TEST_F(GroupChooserTest, TheFirstEntryCopiesIntoFavoritesUnderTheTime)
{
    // The stored name contains the time, so the clock is fixed to make that name predictable.
    kxtest::FakeClock clock(QDateTime(QDate(2015, 6, 1), QTime(10, 20, 30)));
    CKXGroupSelectDlg dialog(QString(), groups(), picture, nullptr);
    dialog.show();
    QSignalSpy updated(&dialog, &CKXGroupSelectDlg::eventUpdateCustomExpression);
    dialog.OnButtonConfirm();
    // 10:20:30 is written with dashes, and the source's own file name follows the stamp without a
    // separator.
    const QString stored
        = groupFile(kxexpressions::FavoritesFolder, QStringLiteral("2015-06-01 10-20-30smile.gif"));
    EXPECT_TRUE(QFileInfo::exists(stored));
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(0).toString(), kxexpressions::FavoritesFolder);
    EXPECT_EQ(updated.at(0).at(1).toString(), stored);
    EXPECT_FALSE(dialog.isVisible());

    // The same second again: the file there is kept, the announcement made all the same.
    const QString other = files.filePath(QStringLiteral("other/smile.gif"));
    ASSERT_TRUE(writeBytes(other, kxtest::makeGif(QSize(10, 10), { Qt::blue }, 10)));
    // Another folder but the same file name, so with the same second the target path is the same
    // as before.
    dialog.SetExpressionData(QString(), groups(), other);
    dialog.OnButtonConfirm();
    // The size tells which picture is stored: 200 by 100 is the first, 10 by 10 would be the
    // second.
    EXPECT_EQ(QImage(stored).size(), QSize(200, 100));
    EXPECT_EQ(updated.count(), 2);
}

TEST_F(GroupChooserTest, TheFifthGroupDisablesTheButton)
{
    makeGroups({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    CKXGroupSelectDlg dialog(QString(), groups(), picture, nullptr);
    // The limit counts the favourites entry too: three groups make four entries and leave the
    // button enabled, and D as the fifth disables it.
    ASSERT_EQ(dialog.groupBox()->count(), 4);
    EXPECT_TRUE(dialog.newGroupButton()->isEnabled());
    QSignalSpy created(&dialog, &CKXGroupSelectDlg::eventNewCustomExpression);

    dialog.Slot_OnAddNewGroup();
    CKxFaceCreategroupDlg *ask = dialog.newGroupDialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(ask->isVisible());
    EXPECT_EQ(ask->promptLabel()->text(), ids("IDS_GROUP_NAME"));
    ask->nameEdit()->setText(QStringLiteral("D"));
    ask->OnButtonConfirm();
    EXPECT_FALSE(ask->isVisible());

    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/D")).isDir());
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created.at(0).at(0).toString(), QStringLiteral("D"));
    // The new group becomes the current entry, which is why the confirmation at the end of this
    // test copies into D without a further choice.
    EXPECT_EQ(dialog.groupBox()->currentText(), QStringLiteral("D"));
    EXPECT_FALSE(dialog.newGroupButton()->isEnabled());

    // The same dialog again, emptied.
    dialog.Slot_OnAddNewGroup();
    EXPECT_EQ(dialog.newGroupDialog(), ask);
    EXPECT_TRUE(ask->nameEdit()->text().isEmpty());

    // A confirmed picture goes into the new group.
    dialog.OnButtonConfirm();
    EXPECT_EQ(QDir(root() + QStringLiteral("/D")).entryList(QDir::Files).size(), 1);
}

TEST_F(GroupChooserTest, NamesThatAreNoPlainNewFolderAreRefused)
{
    makeGroups({ QStringLiteral("A") });
    // A plain file in the root, to show that a name is taken by a file as well as by a folder.
    ASSERT_TRUE(writeBytes(root() + QStringLiteral("/file"), "x"));
    struct Row
    {
        QString name;
        const char *notice;
    };
    // Two notices are told apart: dot names and names with either kind of slash get the first, an
    // empty name or one already in use gets the second.
    const Row rows[] = {
        { QStringLiteral("."), "IDS_GROUP_NAME_ERROR" },
        { QStringLiteral(".."), "IDS_GROUP_NAME_ERROR" },
        { QStringLiteral("a/b"), "IDS_GROUP_NAME_ERROR" },
        { QStringLiteral("a\\b"), "IDS_GROUP_NAME_ERROR" },
        { QStringLiteral("../escape"), "IDS_GROUP_NAME_ERROR" },
        { QString(), "IDS_NEW_CONTACTS_GROUP_ERROR" },
        { QStringLiteral("A"), "IDS_NEW_CONTACTS_GROUP_ERROR" },
        { QStringLiteral("file"), "IDS_NEW_CONTACTS_GROUP_ERROR" },
    };
    CKXGroupSelectDlg dialog(QString(), groups(), picture, nullptr);
    QSignalSpy created(&dialog, &CKXGroupSelectDlg::eventNewCustomExpression);
    // Taken before the attempts and compared afterwards, so a folder made or removed by a refused
    // name would show.
    const QStringList before = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const Row &row : rows) {
        const int shown = boxes.seen.size();
        dialog.OnReturnText(row.name);
        // Exactly one notice for each name. Stopping here on a mismatch keeps last() from reading
        // an empty list or the notice of an earlier row.
        ASSERT_EQ(boxes.seen.size(), shown + 1) << row.name.toStdString();
        EXPECT_EQ(boxes.seen.last().text, ids(row.notice)) << row.name.toStdString();
    }
    EXPECT_EQ(created.count(), 0);
    // Still the favourites entry and A.
    EXPECT_EQ(dialog.groupBox()->count(), 2);
    EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // This name would lead to a folder beside the root, where the comparison of the root's entries
    // could not see it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root()).absolutePath() + QStringLiteral("/escape")));
}

} // namespace
