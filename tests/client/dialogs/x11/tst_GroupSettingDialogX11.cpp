// The group settings window against the local server: its modes, the name edited in place,
// the QR code read back, exit and dismiss, the photo by role and the settings page's saving.
#include "GroupDialogsX11.h"

#include "KxTestPeerProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalTeamServer.h"
#include "controls/CKXClickLabel.h"
#include "controls/CKxRadioButton.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "dialogs/CChangeHeadphotoDialog.h"
#include "dialogs/CGroupSettingDialog.h"
#include "dialogs/DialogServices.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CUIPushButton.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CSystemSettings.h"
#include "store/CUserAccount.h"
#include "teams/CTeamParam.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace groupdialogs;

namespace {

// What zbarimg reads from a picture; empty when it finds no code.
QByteArray decode(const QString &png)
{
    // Needs the zbarimg program on the machine. If it cannot be started or takes longer than a
    // minute, the result is empty, just as for a picture without a code, so a failing comparison
    // may also mean that the tool is absent.
    QProcess zbar;
    // With --raw the text comes without the code type in front, so it can be compared as it is.
    zbar.start(QStringLiteral("zbarimg"),
        { QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("--nodbus"), png });
    if (!zbar.waitForFinished(60000))
        return QByteArray();
    QByteArray out = zbar.readAllStandardOutput();
    // Takes off the one line end the program puts after the code, and no more, so that the text
    // itself is left whole.
    if (out.endsWith('\n'))
        out.chop(1);
    return out;
}

// Keeps one settings window at a time and follows it through a guarded pointer, because the window
// deletes itself when closed. The other helpers read the three places a name can be found: the
// request last sent, the server's record and the client's model.
class GroupSettingX11 : public GroupDialogsX11
{
protected:
    // The window goes before the base class takes down what it works with. Deleting a null pointer
    // does nothing, so a test that already closed its window needs no special case.
    void TearDown() override
    {
        delete m_dialog.data();
        GroupDialogsX11::TearDown();
    }
    // Replaces the window opened before. The returned pointer is good until the next open() or
    // until the window closes; a test that goes on after either has to ask m_dialog.
    CGroupSettingDialog *open(const QString &group, int mode)
    {
        delete m_dialog.data();
        m_dialog = new CGroupSettingDialog(nullptr, group, mode);
        m_dialog->show();
        return m_dialog;
    }
    int sent(const char *cid) const
    {
        return teamServer().receivedOf(QString::fromLatin1(cid)).size();
    }
    // Needs at least one request of that kind, as it reads the last entry unchecked. The callers
    // first wait for sent() to grow, which also makes sure that they don't read an older request.
    QJsonObject lastSent(const char *cid) const
    {
        return teamServer()
            .receivedOf(QString::fromLatin1(cid))
            .last()
            .data.value(QStringLiteral("team"))
            .toObject();
    }
    // The name in the server's own record, for a team the server is known to hold.
    QString serverName(const QString &team) const
    {
        return teamServer().team(team)->info.value(QStringLiteral("name")).toString();
    }
    // The name in the client's model. It follows serverName() after a delay, once the server's
    // notice has been handled.
    QString modelName(const QString &team) const
    {
        CTeamParam record;
        hub()->GetGroupModel()->findGroupByID(team, record);
        return QString::fromStdString(record.getName());
    }
    // Saves a name through Edit, as typed.
    void saveName(CGroupSettingDialog *dialog, const QString &name)
    {
        // The Edit button both starts the editing and saves. After a refused name the editing is
        // still on, so another first click would save the old text. Being hidden is asked, rather
        // than not being visible, because the name's page may itself be covered by another page,
        // which makes its buttons invisible without ending the editing.
        if (dialog->cancelButton()->isHidden())
            QTest::mouseClick(dialog->editButton(), Qt::LeftButton);
        dialog->nameEdit()->setText(name);
        QTest::mouseClick(dialog->editButton(), Qt::LeftButton);
    }

    QPointer<CGroupSettingDialog> m_dialog;
};

using KX_GROUPSETTING_SUITE = GroupSettingX11;

// Four modes lead to three pages, as 2 and 3 both open the settings page. OK and Close belong to
// that page, so they must follow each switch and not just the mode the window was opened with.
TEST_F(KX_GROUPSETTING_SUITE, ModesOpenTheirPageAndButtons)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    struct Row
    {
        int mode;
        int page;
        bool buttons;
    };
    const Row rows[] = { { 0, 0, false }, { 1, 1, false }, { 2, 2, true }, { 3, 2, true } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mode);
        auto *dialog = open(OPS, row.mode);
        EXPECT_EQ(dialog->tabs()->CurrentIndex(), row.page);
        EXPECT_EQ(dialog->okButton()->isVisible(), row.buttons);
        EXPECT_EQ(dialog->closeButton()->isVisible(), row.buttons);
        EXPECT_EQ(dialog->size(), QSize((*f)(420), (*f)(640)));
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
        // Switching pages shows the buttons on the settings page only.
        for (int page : { 0, 2, 1 }) {
            // The order 0, 2, 1 makes the buttons go off, on and off again, so both directions of
            // the change are covered.
            dialog->tabIndexChange(page);
            EXPECT_EQ(dialog->okButton()->isVisible(), page == 2);
        }
    }
    // The owner's view: the name is read-only until Edit is pressed, and the exit button offers to
    // dismiss the group instead of leaving it.
    auto *dialog = open(OPS, 0);
    EXPECT_TRUE(dialog->isOwner());
    EXPECT_EQ(dialog->nameEdit()->text().toStdString(), "Ops");
    EXPECT_EQ(dialog->accountEdit()->text(), OPS);
    EXPECT_EQ(dialog->ownerEdit()->text(),
        hub()->getDisplayNameByJID(QStringLiteral("alice"), JID_TYPE_USER));
    EXPECT_TRUE(dialog->nameEdit()->isReadOnly());
    EXPECT_TRUE(dialog->editButton()->isVisible());
    EXPECT_EQ(dialog->exitButton()->text(), KxDialogs::translated("IDS_DELGROUP"));
    EXPECT_EQ(dialog->headName()->text().toStdString(), "Ops");
    grab(dialog, QStringLiteral("groupsetting-information"));
    dialog = open(OPS, 2);
    grab(dialog, QStringLiteral("groupsetting-settings"));
    // A plain member: no Edit, the exit button, the access rules disabled.
    dialog = open(BAND, 2);
    EXPECT_FALSE(dialog->isOwner() || dialog->isAdmin());
    // Asked relative to the window and not with isVisible() alone, because the button is on a page
    // that is not the open one.
    EXPECT_FALSE(dialog->editButton()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->exitButton()->text(), KxDialogs::translated("IDS_EXITGROUP"));
    // The access rules are the group's and closed to a plain member; the notification choice below
    // is his own and stays open to him.
    EXPECT_FALSE(dialog->joinModeButton(0)->isEnabled());
    EXPECT_FALSE(dialog->inviteButton(true)->isEnabled());
    EXPECT_TRUE(dialog->muteButton(1)->isEnabled());
}

// Names as the server receives them, or the notice that keeps the editing going.
TEST_F(KX_GROUPSETTING_SUITE, NameEditedInPlace)
{
    // A refused name keeps the editing going, so the row after it starts in the middle of an edit.
    // All rows share one window to cover this, and saveName() copes with either state.
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    struct Row
    {
        const char *name;
        QString typed;
        // The trimmed name, which the server gets and the window's heading later shows.
        QString sent; // empty: a notice instead
        const char *notice;
    };
    // The length is taken after trimming. The first row types 18 characters of which 14 are left,
    // and passes; 16 are refused; the last row has exactly 15, the longest name accepted.
    const Row rows[] = {
        { "15 characters", QStringLiteral("  Fifteen chars!  "), QStringLiteral("Fifteen chars!"),
            nullptr },
        { "16 characters", QStringLiteral("Sixteen chars!!!"), QString(),
            "IDS_PROMPT_GROUP_NAME_TOOLONG" },
        { "blanks only", QStringLiteral("   "), QString(), "IDS_NEWGROUP_NAME_EMPTY" },
        { "15 exactly", QStringLiteral("Ops renamed 15!"), QStringLiteral("Ops renamed 15!"),
            nullptr },
    };
    auto *dialog = open(OPS, 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so that its list of boxes starts empty and a count of 1 means
        // this row's notice.
        kxclienttest::BoxAnswers answers(10);
        const int before = sent("update_team");
        saveName(dialog, row.typed);
        if (row.sent.isEmpty()) {
            ASSERT_EQ(answers.seen.size(), 1);
            // The notice has a place for the limit, which has to be filled in before the texts can
            // match.
            EXPECT_EQ(answers.seen.first().text,
                KxDialogs::translated(row.notice)
                    .replace(QLatin1String("%1"), QLatin1String("15")));
            EXPECT_EQ(answers.seen.first().size, QSize((*f)(344), (*f)(178)));
            // Cancel showing and the field writable are the signs that the editing goes on.
            EXPECT_TRUE(dialog->cancelButton()->isVisible());
            EXPECT_FALSE(dialog->nameEdit()->isReadOnly());
            QApplication::processEvents();
            EXPECT_EQ(sent("update_team"), before);
        } else {
            EXPECT_TRUE(answers.seen.isEmpty());
            ASSERT_TRUE(kxtest::waitUntil([&] { return sent("update_team") > before; }));
            EXPECT_EQ(lastSent("update_team").value(QStringLiteral("name")).toString(), row.sent);
            // The editing ends as soon as the name is sent; the heading changes later, when the
            // server's event arrives, and is therefore awaited.
            EXPECT_TRUE(dialog->nameEdit()->isReadOnly());
            EXPECT_FALSE(dialog->cancelButton()->isVisible());
            // Event 119 brings the new name, in full.
            EXPECT_TRUE(kxtest::waitUntil([&] { return dialog->headName()->text() == row.sent; }));
        }
    }
    // Cancel after a save restores the name read at construction.
    QTest::mouseClick(dialog->editButton(), Qt::LeftButton);
    dialog->nameEdit()->setText(QStringLiteral("typed"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->nameEdit()->text().toStdString(), "Ops");
    EXPECT_TRUE(dialog->nameEdit()->isReadOnly());
}

// Checked in two steps: first the text of the card for fixed values, then the picture in the
// window, read by a separate program and compared with the text for the real values. A fault in
// the text and one in the drawing thus fail at different places.
TEST_F(KX_GROUPSETTING_SUITE, QrCodeCarriesTheGroupCard)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    // The identity line joins the system's identity, "#groupchat#" and the group's id, here
    // velka#groupchat#1000000000000001.
    EXPECT_EQ(CGroupSettingDialog::qrText(QStringLiteral("velka"), OPS, QStringLiteral("Ops")),
        QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Ops\nX-IDENTITY:velka#groupchat#"
                       "1000000000000001\nEND:VCARD"));
    auto *dialog = open(OPS, 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return dialog->qrLabel()->isVisible(); }));
    EXPECT_EQ(dialog->qrLabel()->size(), QSize((*f)(170), (*f)(170)));
    // The folder and the picture in it are removed when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString png = folder.filePath(QStringLiteral("qr.png"));
    // Enlarged by a whole factor and without smoothing, so that the edges of the code stay sharp
    // for the reader; blended edges would make it harder to read.
    ASSERT_TRUE(
        dialog->qrLabel()
            ->grab()
            .toImage()
            .scaled(dialog->qrLabel()->size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(png));
    // Taken from the settings, since the window builds its card for the real identity and not for
    // the fixed one used above.
    const QString identity = hub()->getSystemSettings()->getXIdentity();
    EXPECT_EQ(QString::fromUtf8(decode(png)).toStdString(),
        CGroupSettingDialog::qrText(identity, OPS, QStringLiteral("Ops")).toStdString());
}

// The rows with No come first because the ones with Yes really take alice out of BAND and dismiss
// OPS; after that these groups are no use for another row.
TEST_F(KX_GROUPSETTING_SUITE, ExitOrDismissAsked)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    struct Row
    {
        const char *name;
        QString group;
        // The button value given to the question: 10 is Yes, 11 is No.
        int answer;
        const char *question;
        // Null for a row answered with No, which must send neither command and leave the window
        // open.
        const char *command; // sent on Yes
    };
    const Row rows[] = {
        { "owner, No", OPS, 11, "IDS_DISMISS_GROUP_QUESTION", nullptr },
        { "member, No", BAND, 11, "IDS_EXIT_GROUP_QUESTION", nullptr },
        { "member, Yes", BAND, 10, "IDS_EXIT_GROUP_QUESTION", "leave_team" },
        { "owner, Yes", OPS, 10, "IDS_DISMISS_GROUP_QUESTION", "dismiss_team" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *dialog = open(row.group, 0);
        const int leaves = sent("leave_team");
        const int dismissals = sent("dismiss_team");
        kxclienttest::BoxAnswers answers(row.answer);
        QTest::mouseClick(dialog->exitButton(), Qt::LeftButton);
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(answers.seen.first().text, KxDialogs::translated(row.question));
        EXPECT_TRUE(answers.seen.first().yesNo);
        if (!row.command) {
            EXPECT_TRUE(dialog->isVisible());
            QApplication::processEvents();
            // The sum covers both commands, so that the wrong one going out would be noticed as
            // well.
            EXPECT_EQ(sent("leave_team") + sent("dismiss_team"), leaves + dismissals);
            continue;
        }
        // Yes closes the window, and closing deletes it. The local pointer is invalid from here
        // on, and only m_dialog may be asked.
        EXPECT_TRUE(kxtest::waitUntil([&] { return m_dialog.isNull(); }));
        // More than none is enough, as each of the two commands is expected from a single row.
        ASSERT_TRUE(kxtest::waitUntil([&] { return sent(row.command) > 0; }));
        EXPECT_EQ(
            teamServer().receivedOf(QString::fromLatin1(row.command)).last().user.toStdString(),
            "alice");
    }
    // Offline: no question at all.
    mainWindow->online = false;
    // A third group, because alice has left BAND and dismissed OPS by now.
    auto *dialog = open(LONGNAME, 0);
    kxclienttest::BoxAnswers answers(10);
    QTest::mouseClick(dialog->exitButton(), Qt::LeftButton);
    // Being offline is found out before anything is asked, so the user never confirms something
    // that cannot be sent.
    EXPECT_TRUE(answers.seen.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

// A click on the photo opens the photo dialog for the owner and does nothing for a plain member.
// The window holds one photo dialog at a time and drops its pointer when that one closes.
TEST_F(KX_GROUPSETTING_SUITE, PhotoClickByRole)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    auto *member = open(BAND, 0);
    QTest::mouseClick(member->headPhoto(), Qt::LeftButton);
    EXPECT_EQ(member->changePhotoDialog(), nullptr);
    auto *owner = open(OPS, 0);
    QTest::mouseClick(owner->headPhoto(), Qt::LeftButton);
    ASSERT_NE(owner->changePhotoDialog(), nullptr);
    // Guarded, so that the test can see the first dialog being deleted by the second click without
    // touching freed memory.
    QPointer<CChangeHeadphotoDialog> first = owner->changePhotoDialog();
    EXPECT_EQ(owner->changePhotoDialog()->groupJid(), OPS);
    // A second click replaces the first photo dialog; closing it forgets it.
    QTest::mouseClick(owner->headPhoto(), Qt::LeftButton);
    EXPECT_TRUE(first.isNull());
    owner->changePhotoDialog()->OnclickClose();
    // Awaited, because the photo dialog need not be gone at the moment its close slot returns.
    EXPECT_TRUE(kxtest::waitUntil([&] { return owner->changePhotoDialog() == nullptr; }));
}

// What OK sends: nothing without a change, the notification alone, the access rules with the
// record as the server holds it, and the long-name stop.
TEST_F(KX_GROUPSETTING_SUITE, SettingsSavedWithOk)
{
    // The two settings take separate ways: the notification choice belongs to the account and goes
    // out without update_team, while the access rules are the group's and need it. Each row opens
    // a new window but shares the account and the server, so values saved by one row are still
    // there for the next.
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    struct Row
    {
        const char *name;
        QString group;
        int mute; // -1: unchanged
        int join; // -1: unchanged
        bool online;
        bool update; // update_team sent
        // Whether OK ends the window. It stays open when the user is offline and when the stored
        // name is too long.
        bool closes;
        const char *notice;
    };
    // The offline row asks for the same notification value as the one after it, so if it were
    // stored while offline, its own check would fail there, before the later row sets it.
    const Row rows[] = {
        { "no change", OPS, -1, -1, true, false, true, nullptr },
        { "offline", OPS, 1, 2, false, false, false, nullptr },
        { "notification only, owner", OPS, 1, -1, true, false, true, nullptr },
        { "need verification to reject all", OPS, -1, 2, true, true, true, nullptr },
        { "a member: notification only", BAND, 2, -1, true, false, true, nullptr },
        { "a stored name of 16 characters", LONGNAME, 2, 0, true, false, false,
            "IDS_PROMPT_GROUP_NAME_TOOLONG" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        mainWindow->online = row.online;
        auto *dialog = open(row.group, 2);
        CUserAccount *account = hub()->getUserAccount();
        // Read before the clicks, as the value that must still stand when nothing is to be saved.
        const int muteBefore = int(account->GetGroupMuteType(row.group));
        const int updates = sent("update_team");
        if (row.mute >= 0)
            QTest::mouseClick(dialog->muteButton(row.mute), Qt::LeftButton);
        if (row.join >= 0)
            QTest::mouseClick(dialog->joinModeButton(row.join), Qt::LeftButton);
        // Leaving the page and coming back keeps the choice.
        dialog->tabIndexChange(1);
        dialog->tabIndexChange(2);
        if (row.join >= 0) {
            EXPECT_TRUE(dialog->joinModeButton(row.join)->isChecked());
        }
        kxclienttest::BoxAnswers answers(10);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (row.notice) {
            ASSERT_EQ(answers.seen.size(), 1);
            EXPECT_EQ(answers.seen.first().text,
                KxDialogs::translated(row.notice)
                    .replace(QLatin1String("%1"), QLatin1String("15")));
        }
        // The null check has to come first: closing deletes the window, so neither m_dialog nor
        // the local pointer may be used before it is known to exist.
        EXPECT_EQ(m_dialog.isNull() || !m_dialog->isVisible(), row.closes);
        // The notification choice is stored even when the access rules are stopped. In the last
        // row the name of 16 characters prevents update_team and keeps the window open, yet the
        // value 2 is expected; in the offline row the former value stays.
        const int muteWanted = row.online && row.mute >= 0 ? row.mute : muteBefore;
        EXPECT_TRUE(kxtest::waitUntil(
            [&] { return int(account->GetGroupMuteType(row.group)) == muteWanted; }));
        if (row.update) {
            ASSERT_TRUE(kxtest::waitUntil([&] { return sent("update_team") > updates; }));
            const QJsonObject data = lastSent("update_team");
            // Choice 2 is sent as "rejectAll". The request carries the whole record, so the name
            // goes along although nobody touched it.
            EXPECT_EQ(
                data.value(QStringLiteral("join_mode")).toString().toStdString(), "rejectAll");
            EXPECT_EQ(data.value(QStringLiteral("name")).toString().toStdString(), "Ops");
        } else {
            QApplication::processEvents();
            EXPECT_EQ(sent("update_team"), updates);
        }
    }
}

// A rename in the window, then the access rules saved: the server keeps the new name.
TEST_F(KX_GROUPSETTING_SUITE, SavingAfterARenameKeepsTheNewName)
{
    // Saving the access rules sends the name as well, so a name remembered from the opening of the
    // window would undo the rename. The test makes the two changes in one window to show that the
    // current name is taken.
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    auto *dialog = open(OPS, 3);
    saveName(dialog, QStringLiteral("Ops renamed"));
    // Both places are awaited, the server's record and then the client's model, so that the second
    // save starts when the new name is known everywhere.
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverName(OPS) == QLatin1String("Ops renamed"); }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return modelName(OPS) == QLatin1String("Ops renamed"); }));
    // Counted after the rename, which has itself sent an update_team; an earlier count would let
    // the wait below end on that one.
    const int updates = sent("update_team");
    QTest::mouseClick(dialog->joinModeButton(2), Qt::LeftButton);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(kxtest::waitUntil([&] { return sent("update_team") > updates; }));
    EXPECT_EQ(lastSent("update_team").value(QStringLiteral("name")).toString().toStdString(),
        "Ops renamed");
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return teamServer().team(OPS)->info.value(QStringLiteral("join_mode")).toString()
            == QLatin1String("rejectAll");
    }));
    // Read after the new access rule has arrived, so it is the name as the second request left it.
    EXPECT_EQ(serverName(OPS).toStdString(), "Ops renamed");
}

} // namespace

namespace {

// Adds what the members page needs: finding a person's row, reading which buttons are offered and
// opening Crew with its list filled. The row has to be selected before the buttons are read,
// because they depend on it.
class GroupMembersX11 : public GroupSettingX11
{
protected:
    // Makes the member's row current, as a click does; false when the list has none.
    bool select(CGroupSettingDialog *dialog, const QString &id)
    {
        QAbstractItemModel *model = dialog->memberList()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, 0);
            // A row may come without data, so the pointer is checked before the id is read.
            const CKxTreeListData *row = CKxTreeListItem::listItemData(index.data(Qt::DisplayRole));
            if (row && row->getJID() == id) {
                // Setting the current row in code does not count as a click in Qt, so the slot
                // that reacts to clicks is called as well.
                dialog->memberList()->setCurrentIndex(index);
                dialog->listGroupClick(index);
                return true;
            }
        }
        return false;
    }
    int rows(CGroupSettingDialog *dialog) const
    {
        return dialog->memberList()->model()->rowCount();
    }
    // One digit for each button, in the order set administrator, transfer, remove, add; "0001"
    // means that adding is all that is offered. Visibility is asked relative to the window, so the
    // answer does not depend on the window itself being on the screen.
    static QString buttons(CGroupSettingDialog *dialog)
    {
        QString out;
        for (QWidget *button : std::initializer_list<QWidget *> { dialog->setAdminButton(),
                 dialog->transferButton(), dialog->removeButton(), dialog->addMemberButton() })
            out += button->isVisibleTo(dialog) ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }
    // Waits first for the model to have the 12 members and then for the list to show them, so that
    // a test can pick any row at once. Its assertions leave only this method, so callers have to
    // check for a fatal failure themselves.
    void openCrew()
    {
        ASSERT_TRUE(waitForMembers(CREW, 12));
        m_crew = open(CREW, 1);
        ASSERT_TRUE(kxtest::waitUntil([&] { return rows(m_crew) == 12; }));
    }
    // Null until openCrew() has run, and invalid once the window closes or open() is called again,
    // since it is not guarded as m_dialog is.
    CGroupSettingDialog *m_crew = nullptr;
};

using KX_GROUPMEMBERS_SUITE = GroupMembersX11;

// The buttons depend on the user's own role and on the selected row. Crew's owner can do
// everything to others but can only add members while her own row is selected; for an
// administrator's row the first button turns from appointing into cancelling.
TEST_F(KX_GROUPMEMBERS_SUITE, ButtonsByOwnRoleAndRow)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    openCrew();
    ASSERT_FALSE(HasFatalFailure());
    // Administrators before the slash, members after it: appointing one more makes it 3/12, and
    // removing a member changes the second number.
    EXPECT_EQ(m_crew->countLine()->text(),
        KxDialogs::translated("IDS_TITLE_GROUP_MANAGER") + QStringLiteral("2/12"));
    struct Row
    {
        const char *name;
        QString member;
        const char *shown; // set admin, transfer, remove, add
        // Null where the button is hidden and its text does not matter.
        const char *setAdminText;
    };
    // "no row" has to stay first, because selecting a member is not undone and later rows would no
    // longer start without one.
    const Row rows[] = {
        { "no row", QString(), "1111", "IDS_GROUP_SETTING_SET_ADMINISTRATOR" },
        { "own row", QStringLiteral("alice"), "0001", nullptr },
        { "an administrator", QStringLiteral("bob"), "1111",
            "IDS_BUTTON_GROUP_SETTING_CANCEL_ADMIN" },
        { "a member", QStringLiteral("dave"), "1111", "IDS_GROUP_SETTING_SET_ADMINISTRATOR" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.member.isEmpty()) {
            ASSERT_TRUE(select(m_crew, row.member));
        }
        EXPECT_EQ(buttons(m_crew).toStdString(), row.shown);
        if (row.setAdminText) {
            EXPECT_EQ(m_crew->setAdminButton()->text(), KxDialogs::translated(row.setAdminText));
        }
    }
    grab(m_crew, QStringLiteral("groupsetting-members"));
    // A plain member sees none of them.
    auto *band = open(BAND, 1);
    // Opening BAND has deleted the Crew window, so m_crew must not be used any more.
    EXPECT_EQ(buttons(band).toStdString(), "0000");
}

// One long sequence in which each step needs the one before it: dave makes three administrators,
// erin would be the fourth, cancelling bob goes back to two, then frank is removed and carol
// becomes the owner. The transfer comes last because it takes away alice's right to do the rest.
TEST_F(KX_GROUPMEMBERS_SUITE, AdministratorLimitTransferAndRemoval)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    openCrew();
    ASSERT_FALSE(HasFatalFailure());
    auto *dialog = m_crew;
    // A text that is missing would come back empty here; compared with an empty box text it would
    // match, so this is ruled out first.
    for (const char *key :
        { "IDS_PROMPT_GROUP_ADMIN_TOOMANY", "IDS_MESSAGE_CONFIRM_REMOVEGROUPMEMBER",
            "IDS_PROMPT_CANNOT_DELETE_GROUP_OWNER", "IDS_TIP_GROUP_TRANSFER" })
        ASSERT_FALSE(KxDialogs::translated(key).isEmpty()) << key;
    // One helper serves the whole test and its list grows, which is why the later checks look at
    // the last entry.
    kxclienttest::BoxAnswers answers(10);
    // The third administrator is taken, the fourth refused here with nothing sent.
    ASSERT_TRUE(select(dialog, QStringLiteral("dave")));
    QTest::mouseClick(dialog->setAdminButton(), Qt::LeftButton);
    // The limit is tested next, so the window has to know of the third administrator before the
    // fourth is tried.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return dialog->countLine()->text().endsWith(QLatin1String("3/12")); }));
    ASSERT_TRUE(select(dialog, QStringLiteral("erin")));
    const int adds = sent("add_team_managers");
    QTest::mouseClick(dialog->setAdminButton(), Qt::LeftButton);
    // Just one box so far, which also shows that appointing dave raised none.
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen.last().text, KxDialogs::translated("IDS_PROMPT_GROUP_ADMIN_TOOMANY"));
    QApplication::processEvents();
    EXPECT_EQ(sent("add_team_managers"), adds);
    // Cancelling an administrator at the limit goes out.
    ASSERT_TRUE(select(dialog, QStringLiteral("bob")));
    QTest::mouseClick(dialog->setAdminButton(), Qt::LeftButton);
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return dialog->countLine()->text().endsWith(QLatin1String("2/12")); }));
    // Remove with no row asks, then does nothing; the owner's row is refused.
    dialog->memberList()->setCurrentIndex(QModelIndex());
    // One count covers both attempts below, the one without a row and the one on the owner.
    const int removals = sent("remove_team_members");
    QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
    // The confirmation is asked before the selection is looked at, so it appears even with no row.
    EXPECT_EQ(
        answers.seen.last().text, KxDialogs::translated("IDS_MESSAGE_CONFIRM_REMOVEGROUPMEMBER"));
    ASSERT_TRUE(select(dialog, QStringLiteral("alice")));
    // Called directly, because the remove button is hidden while alice's own row is selected.
    dialog->OnDelGroupMember();
    EXPECT_EQ(
        answers.seen.last().text, KxDialogs::translated("IDS_PROMPT_CANNOT_DELETE_GROUP_OWNER"));
    QApplication::processEvents();
    EXPECT_EQ(sent("remove_team_members"), removals);
    // A member removed leaves the list through its event.
    ASSERT_TRUE(select(dialog, QStringLiteral("frank")));
    QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
    // The row goes when the server's event arrives and not on the click, hence the wait for 11.
    EXPECT_TRUE(kxtest::waitUntil([&] { return rows(dialog) == 11; }));
    EXPECT_TRUE(dialog->countLine()->text().endsWith(QLatin1String("/11")));
    // Transfer to carol: asked, sent, and the list reloaded with her as owner.
    ASSERT_TRUE(select(dialog, QStringLiteral("carol")));
    QTest::mouseClick(dialog->transferButton(), Qt::LeftButton);
    EXPECT_EQ(answers.seen.last().text, KxDialogs::translated("IDS_TIP_GROUP_TRANSFER"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return sent("transfer_managers") == 1; }));
    // Role 1 is the owner's. The model learns of it through the server, after the request was
    // counted.
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return hub()->GetGroupModel()->getMemberRole(CREW, QStringLiteral("carol")) == 1; }));
    // The open window follows the change: alice is no longer the owner and loses the transfer
    // button without reopening it.
    EXPECT_TRUE(kxtest::waitUntil([&] { return !dialog->transferButton()->isVisibleTo(dialog); }));
}

} // namespace

namespace {

using KX_GROUPPEER_SUITE = GroupMembersX11;

// The owner manages the group in the window; each change reaches bob's group model.
TEST_F(KX_GROUPPEER_SUITE, ChangesReachAnotherMember)
{
    // Each change is made in alice's window and then looked for in the model of bob, who runs as a
    // peer of his own. This proves what the server passes on, not just what the window sent.
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    // Declared before the peer, so that his data folder is still there while he is being shut
    // down.
    kxtest::TempDataRoot bobRoot;
    kxtest::TestPeer bob;
    ASSERT_TRUE(startPeer(bob, bobRoot.path(), QStringLiteral("bob"), QStringLiteral("bob-pass")))
        << bob.errors().toStdString();
    // bob's record of Crew as his model holds it, once the condition holds.
    const auto bobSees = [&](const std::function<bool(const QJsonObject &)> &holds) {
        // Asks bob anew on every try, for up to 20 seconds, and stops at the first answer for
        // which the condition holds. The condition may run many times, so one that writes to a
        // captured variable leaves the value of the last try there.
        return kxtest::waitUntil(
            [&] {
                const QJsonArray teams = bob.call({ { "cmd", "teamModel" }, { "team", CREW } })
                                             .value("teams")
                                             .toArray();
                return !teams.isEmpty() && holds(teams.first().toObject());
            },
            20000);
    };
    const auto roleOf = [](const QJsonObject &team, const char *account) {
        for (const QJsonValue &m : team.value("members").toArray())
            if (m.toObject().value("account").toString() == QLatin1String(account))
                return m.toObject().value("role").toInt();
        // 0 means that the account is not among the members, which is how a removal is recognised;
        // an administrator has 2.
        return 0;
    };
    // The full list must be there before anything is changed. With members still absent, a role of
    // 0 for erin would look like a removal that has not happened.
    ASSERT_TRUE(
        bobSees([](const QJsonObject &t) { return t.value("members").toArray().size() == 12; }));

    openCrew();
    ASSERT_FALSE(HasFatalFailure());
    auto *dialog = m_crew;
    kxclienttest::BoxAnswers answers(10);
    // The window was opened on the members page; the name is edited and the code is shown on the
    // first one.
    dialog->tabs()->SetCurrentIndex(0);
    saveName(dialog, QStringLiteral("Crew renamed"));
    EXPECT_TRUE(bobSees([](const QJsonObject &t) {
        return t.value("name").toString() == QLatin1String("Crew renamed");
    }));
    // The QR code of the window reads back as the group's card.
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(
        dialog->qrLabel()->grab().toImage().scaled(dialog->qrLabel()->size() * 2).save(png));
    // Only the group's part is compared, as the whole card is checked in the test of the QR code.
    EXPECT_TRUE(QString::fromUtf8(decode(png)).contains(QStringLiteral("#groupchat#") + CREW));

    dialog->tabs()->SetCurrentIndex(1);
    ASSERT_TRUE(select(dialog, QStringLiteral("dave")));
    QTest::mouseClick(dialog->setAdminButton(), Qt::LeftButton);
    // Awaited before erin's removal, so that the two changes are checked one at a time.
    EXPECT_TRUE(bobSees([&](const QJsonObject &t) { return roleOf(t, "dave") == 2; }));
    ASSERT_TRUE(select(dialog, QStringLiteral("erin")));
    QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(bobSees([&](const QJsonObject &t) { return roleOf(t, "erin") == 0; }));

    dialog->tabs()->SetCurrentIndex(2);
    // This slot is what shows OK on the settings page, so it is called explicitly before OK is
    // clicked.
    dialog->tabIndexChange(2);
    QTest::mouseClick(dialog->joinModeButton(2), Qt::LeftButton);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The earlier rename has to survive this save, so the rule and the name are checked in the
    // same record.
    EXPECT_TRUE(bobSees([](const QJsonObject &t) {
        return t.value("join_mode").toString() == QLatin1String("rejectAll")
            && t.value("name").toString() == QLatin1String("Crew renamed");
    }));

    // OK closed the window. A system picture becomes the group's portrait; bob fetches the same
    // bytes.
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_dialog.isNull(); }));
    // A new window, since the former one was deleted by closing and its pointer cannot be used
    // again.
    dialog = open(CREW, 0);
    QTest::mouseClick(dialog->headPhoto(), Qt::LeftButton);
    ASSERT_NE(dialog->changePhotoDialog(), nullptr);
    CChangeHeadphotoDialog *photo = dialog->changePhotoDialog();
    photo->SLOT_SystemImageClick(0);
    // The chosen path and the bytes are read before OK, as the photo dialog may be gone
    // afterwards.
    QFile picture(photo->selectedPath());
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QByteArray bytes = picture.readAll();
    QTest::mouseClick(photo->okButton(), Qt::LeftButton);
    QString head;
    ASSERT_TRUE(bobSees([&](const QJsonObject &t) {
        // Keeps the value from the try that succeeded; it is needed below to ask for the picture's
        // file.
        head = t.value("headinfo").toString();
        return !head.isEmpty();
    }));
    QString path
        = bob.call({ { "cmd", "portraitPath" }, { "team", CREW }, { "head", head }, { "type", 7 } })
              .value("path")
              .toString();
    // Two cases: bob already has the file, or it is still being fetched and its path comes with an
    // event. Asking only for the path, or only waiting for the event, would cover one of them.
    if (path.isEmpty() || !QFile::exists(path)) {
        const QJsonObject fetched = bob.waitFor(
            [](const QJsonObject &line) {
                return line.value("event").toInt() == 123 && line.value("team").toString() == CREW;
            },
            20000);
        path = fetched.value("path").toString();
    }
    QFile fetched(path);
    // If no event came in time the path is empty, opening fails, and the test stops here with the
    // path in the message.
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly)) << path.toStdString();
    // Equal bytes show that the picture was passed on as it was and not converted on the way.
    EXPECT_EQ(fetched.readAll(), bytes);
    EXPECT_TRUE(bob.quit());
}

} // namespace
