// The create-group and forward windows as a person sees them, at the UI factor of the screen:
// sizes, the panes and buttons where the layout puts them, and pictures under the build folder.
#include "PickerTestSupport.h"

#include "KxGrab.h"
#include "KxTestLoop.h"
#include "controls/CKxTabWidget.h"
#include "dialogs/CNewGroupDialog.h"
#include "dialogs/SNRetransmissionDialog.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "mainwindow/CKxInputEdit.h"
#include "mainwindow/CKxRosterSearchEdit.h"

#include <QLabel>

using namespace pickertest;

namespace {

class PickerLook : public PickerTest
{
protected:
    QString suffix() const { return QString::number(f.factor()); }
    // The widget's rectangle in the window's coordinates.
    static QRect in(const QWidget *window, const QWidget *widget)
    {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    }
    void checkButtons(CMemberPickerDialog *picker)
    {
        const QRect ok = in(picker, picker->okButton());
        const QRect close = in(picker, picker->closeButton());
        EXPECT_EQ(ok.size(), QSize(f(177), f(30)));
        EXPECT_EQ(close.size(), QSize(f(177), f(30)));
        EXPECT_EQ(close.left() - ok.right() - 1, f(21));
        // Centred, 20 above the bottom of the content.
        EXPECT_NEAR((ok.left() + close.right()) / 2.0, picker->width() / 2.0, f(2) + 1);
        const QRect lists = in(picker, picker->tabWidget());
        EXPECT_LT(lists.bottom(), ok.top());
    }
};

} // namespace

TEST_F(PickerLook, CreateGroupWindow)
{
    auto *picker = show(new CNewGroupDialog(nullptr, 0, true, QString()));
    picker->SetSelectedMembers({ "alice", "bob", "carol" }, true);
    openContactGroup(picker, FRIENDS);
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); }));
    // English texts make the window 100 wider.
    EXPECT_EQ(picker->size(), QSize(f(698), f(499)));
    EXPECT_EQ(picker->windowTitle(), text("IDS_ADDGROUP"));
    EXPECT_EQ(picker->okButton()->text(), text("IDS_CREATE"));
    EXPECT_EQ(picker->closeButton()->text(), text("IDS_BTN_CLOSE_TOOLTIP"));
    EXPECT_TRUE(picker->everyoneOption()->isChecked());
    EXPECT_FALSE(picker->verifyOption()->isChecked());
    EXPECT_TRUE(picker->allowInviteBox()->isChecked());
    checkButtons(picker);
    // The name area lies between the panes and the buttons.
    const QRect name = in(picker, picker->nameInput());
    EXPECT_GT(name.top(), in(picker, picker->selectedList()).bottom());
    EXPECT_LT(name.bottom(), in(picker, picker->okButton()).top());
    EXPECT_EQ(picker->tabWidget()->count(), 3);
    EXPECT_EQ(picker->selectedTitleLabel()->text(), text("IDS_SELECTED_MEMBER"));

    const QImage shot = kxtest::grabToFile(picker, QStringLiteral("create-group-") + suffix());
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), picker->size() * picker->devicePixelRatioF());
}

TEST_F(PickerLook, ForwardWindow)
{
    SNRetransmissionDialog *forward = SNRetransmissionDialog::GetInstance();
    show(forward);
    openContactGroup(forward, FRIENDS);
    forward->listContactsClick(find(
        forward->contactsList(), "bob", find(forward->contactsList(), QString::number(FRIENDS))));
    ASSERT_TRUE(kxtest::waitUntil([&] { return forward->isVisible(); }));
    EXPECT_EQ(forward->windowTitle(), text("IDS_SN_MENU_SENDTOFRIEND"));
    EXPECT_EQ(forward->okButton()->text(), text("IDS_NETDISK_TRANSFER"));
    EXPECT_EQ(forward->closeButton()->text(), text("IDS_Button_Cancel"));
    checkButtons(forward);
    const QImage shot = kxtest::grabToFile(forward, QStringLiteral("forward-") + suffix());
    ASSERT_FALSE(shot.isNull());
    // The search page: the box above its results.
    forward->tabWidget()->SetCurrentIndex(2);
    forward->tabIndexChange(2);
    const QImage search = kxtest::grabToFile(forward, QStringLiteral("forward-search-") + suffix());
    ASSERT_FALSE(search.isNull());
    EXPECT_LT(
        in(forward, forward->searchEdit()).bottom(), in(forward, forward->searchList()).top());
}
