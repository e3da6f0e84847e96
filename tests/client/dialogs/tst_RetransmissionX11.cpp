// The forward-to-members dialog: what differs from the member picker, and what it hands to
// the page window's share.
#include "PickerTestSupport.h"

#include "KxTestLoop.h"
#include "dialogs/CNewGroupDialog.h"
#include "dialogs/IMemberShareTarget.h"
#include "dialogs/SNRetransmissionDialog.h"
#include "foundation/CDialogManager.h"
#include "foundation/CUIPushButton.h"
#include "mainwindow/CKxOrganizationController.h"
#include "models/hub/CIMModels.h"
#include "store/CUserAccount.h"
#include "teams/TeamEvents.h"

#include <QCoreApplication>

#include <json/json.h>

using namespace pickertest;

namespace {

// Installs itself as the share target for as long as it lives, and its destructor leaves no target
// installed. Each share appends its whole id list as one entry, so shares.size() counts the calls
// and not the people.
class RecordingShareTarget : public IMemberShareTarget
{
public:
    RecordingShareTarget() { install(this); }
    ~RecordingShareTarget() { install(nullptr); }
    void shareToMembers(const QVector<QString> &ids) override { shares.append(ids); }
    QList<QVector<QString>> shares;
};

class RetransmissionX11 : public PickerTest
{
protected:
    void TearDown() override
    {
        // GetInstance() hands back the same window while one exists, so a leftover would bring its
        // selection into the next test. existingInstance() may be null here, which delete accepts.
        delete SNRetransmissionDialog::existingInstance();
        PickerTest::TearDown();
    }
    SNRetransmissionDialog *forward()
    {
        SNRetransmissionDialog *dialog = SNRetransmissionDialog::GetInstance();
        dialog->show();
        EXPECT_TRUE(kxtest::waitUntil([&] { return dialog->isVisible(); }));
        return dialog;
    }
    // The flag goes in as the string "1" or "0". The account is reached through the CIMModels
    // singleton, not the dialogs, so a change applies to both dialogs a test opens.
    static void setDepartmentPrivilege(bool on)
    {
        Json::Value privileges;
        privileges["GROUP_WITH_DEPART_ACCESS"] = on ? "1" : "0";
        CIMModels::GetInstance()->getUserAccount()->GetUserPrivileges().getFromJson(privileges);
    }
};

} // namespace

TEST_F(RetransmissionX11, TransmitHandsTheIdsOnAndKeepsTheWindow)
{
    RecordingShareTarget share;
    SNRetransmissionDialog *dialog = forward();
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    const QModelIndex friends = openContactGroup(dialog, FRIENDS);
    // dave is picked before bob, so the expected { bob, dave } further down can only come from
    // sorting by id, not from the order of the clicks.
    dialog->listContactsClick(find(dialog->contactsList(), "dave", friends));
    dialog->listContactsClick(find(dialog->contactsList(), "bob", friends));

    struct Row
    {
        const char *name;
        bool online;
        int shares;
        bool hidden;
    };
    // Both rows use one dialog and one selection, so their order matters: the offline attempt must
    // leave the window open for the online one. The shares column is the running total, 0 and then
    // 1.
    const Row rows[] = {
        { "offline: nothing is sent", false, 0, false },
        { "online: the ids in id order", true, 1, true },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ops.online = r.online;
        dialog->OnclickTransmit();
        EXPECT_EQ(share.shares.size(), r.shares);
        EXPECT_EQ(dialog->isHidden(), r.hidden);
    }
    ops.online = true;
    EXPECT_EQ(share.shares.last(), QVector<QString>({ "bob", "dave" }));
    // Send-to-friend again: the same window with the same people.
    EXPECT_EQ(forward(), dialog);
    EXPECT_EQ(selection(dialog), QStringList({ "bob", "dave" }));

    // Without a page window to share from nothing is sent and the window stays.
    IMemberShareTarget::install(nullptr);
    // The connection is up and two people are still selected, so the absent target is the one
    // thing that can hold the window open.
    dialog->OnclickTransmit();
    EXPECT_TRUE(dialog->isVisible());
    IMemberShareTarget::install(&share);

    // Cancel deletes it; the next one starts empty.
    dialog->closeButton()->click();
    // Delivers a pending deferred delete at once; without it the old window could still be there
    // when existingInstance() is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SNRetransmissionDialog::existingInstance(), nullptr);
    EXPECT_EQ(forward()->selectedCount(), 0);
}

TEST_F(RetransmissionX11, OutsideUsersGoInSilentlyByGroupOnly)
{
    SNRetransmissionDialog *dialog = forward();
    const QModelIndex partners = openContactGroup(dialog, PARTNERS);
    // Clicking the outsider's own row selects nobody and raises no box, while the check box of the
    // whole group takes the same user in with the others.
    dialog->listContactsClick(find(dialog->contactsList(), OUTSIDER, partners));
    EXPECT_EQ(dialog->selectedCount(), 0);
    EXPECT_EQ(takeBoxes(), QStringList());
    clickCheckBox(dialog->contactsList(), partners);
    EXPECT_EQ(selection(dialog), QStringList({ "erin", CROSS_APP, OUTSIDER }));
    EXPECT_EQ(takeBoxes(), QStringList());
}

TEST_F(RetransmissionX11, DepartmentsAlwaysCheckableStillLimited)
{
    setDepartmentPrivilege(false);
    // The member picker is the control: with the privilege off its staff row cannot be checked,
    // while the same row in the forward dialog can.
    auto *picker = show(new CNewGroupDialog(nullptr, 0, true, QString()));
    openDirectory(picker);
    // A fatal assertion inside a helper only returns from that helper, so the test has to stop
    // itself.
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(row(picker->organizationController()->departmentIndex(STAFF))->getEnableCheck());

    SNRetransmissionDialog *dialog = forward();
    openDirectory(dialog);
    if (HasFatalFailure())
        return;
    const QModelIndex staff = dialog->organizationController()->departmentIndex(STAFF);
    EXPECT_TRUE(row(staff)->getEnableCheck());
    clickCheckBox(dialog->organizationList(), staff);
    // The members of a checked department arrive as answers to requests, so the count means
    // something only after this wait.
    ASSERT_TRUE(waitForAnswers(dialog));
    EXPECT_EQ(dialog->selectedCount(), 5);
    // 5 + 1000 is over the limit of a department check.
    clickCheckBox(
        dialog->organizationList(), dialog->organizationController()->departmentIndex(BIG));
    // No request is pending, so the refusal came before the members were asked for, and the five
    // already selected stay.
    EXPECT_EQ(dialog->pendingDepartmentRequests(), 0);
    EXPECT_EQ(takeBoxes(), QStringList({ text("IDS_ADDGROUP_MEMBER_COUNT_ERROR") }));
    EXPECT_EQ(dialog->selectedCount(), 5);
    setDepartmentPrivilege(true);
}

TEST_F(RetransmissionX11, HiddenItStillShowsCreationNotices)
{
    SNRetransmissionDialog *dialog = forward();
    dialog->hide();
    CIMGroupCreateEvent event;
    event.setGroupId("g1");
    event.setErrorCode(0);
    // The event is handed straight to the dialog instead of going through the bus, so the notice
    // can be looked up on the next line under the group id and 12.
    dialog->HandleEvent(&event);
    EXPECT_NE(dialog->noticeManager()->dialogOf(CDialogManager::makeKey("g1", 12)), nullptr);
}
