// The subject and name editor, the friend-request dialog and the bulletin editor against the
// local server: what each sends, what it refuses, and their boxes.
#include "GroupDialogsX11.h"

#include "KxTestPeerProcess.h"
#include "LocalImServer.h"
#include "LocalUserService.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "dialogs/CAddFriendRequestDialog.h"
#include "dialogs/CBulletinEditDlg.h"
#include "dialogs/CSubjectEditDlg.h"
#include "dialogs/GroupDialogOpeners.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "mainwindow/CKxDiscusstionController.h"
#include "mainwindow/CKxInputEdit.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMRosterHandler.h"
#include "teams/CTeamParam.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace groupdialogs;

namespace {

// The helpers read the two ends a dialog's request passes through: the requests the local server
// has recorded, and the model on the client, which changes only when the server's notice comes
// back. The request counts keep growing during a test, so a check compares with an earlier count
// or starts from none.
class ContactDialogsX11 : public GroupDialogsX11
{
protected:
    // Read from the client's own model, so after a rename it keeps giving the old name until the
    // server's notice has been handled.
    QString discussionName() const
    {
        CTeamParam team;
        hub()->GetGroupModel()->findGroupByID(CHAT, team);
        return QString::fromStdString(team.getName());
    }
    int updates() const { return teamServer().receivedOf(QStringLiteral("update_team")).size(); }
    int bulletins() const
    {
        return teamServer().receivedOf(QStringLiteral("add_team_bulletin")).size();
    }
    // Texts in index order, so that the list can be compared with the roster's and a position in
    // one used in the other.
    QStringList comboTexts(CAddFriendRequestDialog *dialog) const
    {
        QStringList out;
        for (int i = 0; i < dialog->groupBox()->count(); ++i)
            out << dialog->groupBox()->itemText(i);
        return out;
    }
    // The members of alice's contact group of that name on the server; empty without one.
    QStringList serverGroupMembers(const QString &name) const
    {
        // The marker "#group" tells a group without members, which gives one entry, from no group
        // at all, which gives none. Suppliers holding carol gives "#group", "carol"; a second
        // group of the same name would add a second marker.
        QStringList out;
        for (const QJsonValue &g :
            servers->userService()->contactGroupsOf(QStringLiteral("alice"))) {
            const QJsonObject group = g.toObject();
            if (group.value("name").toString() != name)
                continue;
            out << QStringLiteral("#group");
            for (const QJsonValue &m : group.value("contactsesList").toArray())
                out << m.toObject().value("fUid").toString();
        }
        return out;
    }
};

} // namespace

using KX_CONTACTS_SUITE = ContactDialogsX11;

// One editor is used for all rows, and each row starts from the name the row before left behind:
// Chat, chat, " chat ", three blanks, Planning. Moving or dropping a row changes what "unchanged"
// means for the next.
TEST_F(KX_CONTACTS_SUITE, DiscussionSubjectSentAsTypedAndOnlyWhenChanged)
{
    signInAlice();
    // A fatal assertion inside a helper leaves only that helper, so the test has to ask and stop
    // here itself; otherwise it would go on without a signed-in user.
    ASSERT_FALSE(HasFatalFailure());
    // The fourth argument picks what is edited: 0 the subject of a discussion, 1 the name of a
    // contact group, each with its own title and prompt.
    CSubjectEditDlg dialog(nullptr, QString(), QString(), 0, (*f)(344), (*f)(178));
    EXPECT_EQ(dialog.windowTitle(), "Change Subject");
    dialog.InitDiscussionSubject(CHAT);
    // InitDiscussionSubject() shows the window itself, unlike InitGroupName(), which leaves that
    // to its caller.
    ASSERT_TRUE(kxtest::waitUntil([&] { return dialog.isVisible(); }));
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.GetText(), "Chat");
    EXPECT_EQ(dialog.prompt()->text(), "Enter the new subject of the discussion:");
    EXPECT_EQ(dialog.size(), QSize((*f)(344), (*f)(178)));
    grab(&dialog, QStringLiteral("subject_discussion"));

    // A change goes to the server as typed; one that is not sent shows as the next row's
    // request being the only new one.
    const struct
    {
        const char *name;
        // What is typed, and for a row that is sent also the exact name the server and then the
        // model must hold.
        QString text;
        // What the main window's online check answers for this row.
        bool online;
        bool sent;
    } rows[] = {
        { "unchanged", QStringLiteral("Chat"), true, false },
        { "letter case only", QStringLiteral("chat"), true, true },
        { "offline", QStringLiteral("Later"), false, false },
        { "surrounding blanks stay", QStringLiteral(" chat "), true, true },
        { "unchanged with its blanks", QStringLiteral(" chat "), true, false },
        { "blanks only", QStringLiteral("   "), true, true },
        { "a new name", QStringLiteral("Planning"), true, true },
    };
    int expected = updates();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString before = discussionName();
        // Shows the editor again after the last row's OK closed it, and takes the model's present
        // name as the start text. This is why a sent row waits at its end until the model has the
        // new name.
        dialog.InitDiscussionSubject(CHAT);
        EXPECT_EQ(dialog.startText(), before);
        dialog.edit()->setText(row.text);
        mainWindow->online = row.online;
        mainWindow->calls.clear();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        // The online check is made for an unchanged name too, so it doesn't depend on there being
        // something to send.
        EXPECT_EQ(mainWindow->calls, QStringList({ "checkOnline()" }));
        EXPECT_FALSE(dialog.isVisible()) << "closed either way";
        // The result is Accepted even when nothing went out, so a caller cannot tell from it
        // whether the name was sent.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        if (!row.sent) {
            // Read at once, without a wait; a request that was still on its way would be caught by
            // the exact count in the next sent row.
            EXPECT_EQ(discussionName(), before);
            continue;
        }
        ++expected;
        ASSERT_TRUE(kxtest::waitUntil([&] { return updates() >= expected; }));
        // The wait above ends at the expected count or beyond it. This equality is what fails when
        // a row sent two requests or an earlier one sent any.
        EXPECT_EQ(updates(), expected);
        const QJsonObject sent = teamServer()
                                     .receivedOf(QStringLiteral("update_team"))
                                     .last()
                                     .data.value("team")
                                     .toObject();
        // Compared with the blanks in place: a subject is not trimmed, whereas the name of a
        // contact group is.
        EXPECT_EQ(sent.value("name").toString(), row.text);
        EXPECT_EQ(sent.value("team_id").toString(), CHAT);
        // The server's notice renames it in the model the lists are built from.
        ASSERT_TRUE(kxtest::waitUntil([&] { return discussionName() == row.text; }))
            << discussionName().toStdString();
    }
    // The discussion list built from the model shows the new name.
    CKxTreelist list;
    // Declared after the list it is given a pointer to, so it is destroyed first.
    CKxDiscusstionController discussions;
    discussions.setListMode(5);
    discussions.setMainWindowOps(mainWindow.get());
    discussions.setTreelist(&list);
    discussions.reloadRoot();
    ASSERT_TRUE(kxtest::waitUntil([&] { return list.treeModel()->rowCount(QModelIndex()) == 1; }));
    // The list's first column carries the row's data object, from which the id and the shown text
    // are read.
    const CKxTreeListData *row
        = CKxTreeListItem::listItemData(list.treeModel()->index(0, 0, QModelIndex()).data());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getJID(), CHAT);
    EXPECT_EQ(row->getText(), "Planning");
    mainWindow->online = true;
}

TEST_F(KX_CONTACTS_SUITE, ADiscussionTheModelDoesNotHoldGetsNoWindow)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    // As the main window's opener makes it: a discussion it holds shows at once.
    std::unique_ptr<CSubjectEditDlg> known(KxDialogs::openSubjectEditDialog(CHAT));
    ASSERT_TRUE(kxtest::waitUntil([&] { return known->isVisible(); }));
    EXPECT_EQ(known->GetText(), "Chat");
    // The opener makes the same kind as the constructor's fourth argument 0.
    EXPECT_EQ(known->kind(), 0);
    // The opener returns an editor even for an id the model lacks, and the caller owns it. Such an
    // editor shows itself by staying hidden and having an empty subject id, not by a null pointer.
    std::unique_ptr<CSubjectEditDlg> missing(
        KxDialogs::openSubjectEditDialog(QStringLiteral("10000000000000099")));
    // Gives a show that was merely queued the chance to happen, without which the check for a
    // hidden window would prove little.
    QApplication::processEvents();
    EXPECT_FALSE(missing->isVisible());
    EXPECT_TRUE(missing->subjectId().isEmpty());
    // OK on such a window sends nothing.
    missing->OnclickOk();
    // A request needs time to reach the server, so a count of zero read straight after OK would
    // pass too easily.
    ASSERT_TRUE(settle());
    EXPECT_EQ(updates(), 0);
}

// While the proposed name is taken, "_1" is appended to it; the number does not count up. With
// "New Group" and "New Group_1" in use the steps are New Group, New Group_1, New Group_1_1. A gap
// is used: when only New Group_1 exists, the default name itself is free.
TEST_F(KX_CONTACTS_SUITE, ContactGroupNameProposedFree)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    CIMRosterModel *roster = hub()->GetRosterModel();
    const struct
    {
        const char *name;
        QStringList groups;
        const char *proposed;
    } rows[] = {
        { "no group of the default name", {}, "New Group" },
        { "the default name in use", { "New Group" }, "New Group_1" },
        { "the default and _1 in use", { "New Group", "New Group_1" }, "New Group_1_1" },
        { "only _1 in use", { "New Group_1" }, "New Group" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Ids are given out from 900 upward, so a row with two groups uses 900 and 901, and the
        // loop at the end of the row removes just those. They must not meet an id the signed-in
        // roster already uses.
        int id = 900;
        for (const QString &name : row.groups)
            roster->addGroup(id++, name, ROSTER_GROUP_CUSTOM);
        CSubjectEditDlg dialog(nullptr, QString(), QString(), 1, (*f)(344), (*f)(178));
        // The proposal is worked out from the roster during this call, so the row's groups have to
        // be in the model before it.
        dialog.InitGroupName();
        EXPECT_EQ(dialog.windowTitle(), "New Contact Group");
        EXPECT_EQ(dialog.GetText(), row.proposed);
        EXPECT_EQ(dialog.prompt()->text(), "Enter the name of the contact group:");
        EXPECT_FALSE(dialog.isVisible()) << "the caller runs it";
        // Left in place, these groups would spoil the following rows: "only _1 in use" expects New
        // Group, which the row before it has taken.
        for (int i = 900; i < id; ++i)
            roster->removeGroup(i);
    }
}

// The name is trimmed for the check and for the call to the main window, but the editor goes on
// holding what was typed. A refusal only shows a box; the editor still closes as accepted.
TEST_F(KX_CONTACTS_SUITE, ContactGroupNameCheckedAndAddedTrimmed)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    // A group without a name is what makes blanks a name in use. "  " is trimmed to nothing,
    // matches this group, and the box then speaks of an empty name instead of an existing one.
    hub()->GetRosterModel()->addGroup(901, QString(), ROSTER_GROUP_CUSTOM);
    const struct
    {
        const char *name;
        QString typed;
        // The calls the main window must get, with the trimmed name as argument; an empty list for
        // a refused name.
        QStringList calls;
        const char *box; // null: none
    } rows[] = {
        { "a free name, added trimmed", QStringLiteral("  Team A  "),
            { "addContactsGroup(Team A)" }, nullptr },
        { "a name in use", QStringLiteral("Partners"), {}, "A group of this name exists already." },
        { "in use once trimmed", QStringLiteral(" Partners "), {},
            "A group of this name exists already." },
        { "the empty name in use", QStringLiteral("  "), {},
            "The name of a contact group cannot be empty." },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CSubjectEditDlg dialog(nullptr, QString(), QString(), 1, (*f)(344), (*f)(178));
        dialog.InitGroupName();
        dialog.show();
        dialog.edit()->setText(row.typed);
        mainWindow->calls.clear();
        // Has to exist before the click: the box is modal and opens during it, so the click
        // returns only after the box has been answered.
        kxclienttest::BoxAnswers answers(10);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        EXPECT_EQ(mainWindow->calls, row.calls);
        if (row.box) {
            // Fatal, because the lines below read the first entry.
            ASSERT_EQ(answers.seen.size(), 1);
            EXPECT_EQ(answers.seen[0].text, row.box);
            EXPECT_EQ(answers.seen[0].title, "Notice");
            EXPECT_TRUE(answers.seen[0].modal);
            EXPECT_EQ(answers.seen[0].size, QSize((*f)(344), (*f)(178)));
        } else {
            EXPECT_TRUE(answers.seen.isEmpty());
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "accepted either way";
        EXPECT_EQ(dialog.GetText(), row.typed) << "untrimmed";
    }
    // From here on no group matches the empty name, so the same input that was refused in the last
    // row passes the check.
    hub()->GetRosterModel()->removeGroup(901);
    // With no group of the empty name it goes to the main window, which handles it.
    CSubjectEditDlg dialog(nullptr, QString(), QString(), 1, (*f)(344), (*f)(178));
    dialog.InitGroupName();
    dialog.edit()->setText(QString());
    mainWindow->calls.clear();
    dialog.OnclickOk();
    // Nothing between the parentheses: the empty name was handed on as the argument.
    EXPECT_EQ(mainWindow->calls, QStringList({ "addContactsGroup()" }));
}

// The list keeps the roster's order and each item carries its group's id as text. OK reports the
// contact id and that text through changeItem; the dialog files nobody itself.
TEST_F(KX_CONTACTS_SUITE, FriendRequestOffersTheRosterGroupsAndReportsTheChoice)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    QList<int> ids;
    hub()->GetRosterModel()->getAllGroupIds(ids, false);
    QStringList names;
    QStringList idTexts;
    for (int id : qAsConst(ids)) {
        names << hub()->GetRosterModel()->getGroupName(id);
        idTexts << QString::number(id);
    }
    ASSERT_TRUE(names.contains("Partners")) << names.join(',').toStdString();

    // The dialog deletes itself when closed. The guarded pointer turns null then, which the waits
    // below rely on, and an owning pointer would delete it a second time.
    QPointer<CAddFriendRequestDialog> dialog
        = KxDialogs::newFriendRequestDialog(QStringLiteral("carol"));
    EXPECT_EQ(dialog->m_strJid, "carol");
    EXPECT_FALSE(dialog->isVisible()) << "the main window's registry shows it";
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Add Contact");
    EXPECT_EQ(dialog->size(), QSize((*f)(300), (*f)(150)));
    EXPECT_EQ(comboTexts(dialog), names);
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(dialog->groupBox()->itemData(i).toString(), idTexts.at(i));
    EXPECT_EQ(dialog->groupBox()->currentIndex(), 0);
    grab(dialog, QStringLiteral("friend_request"));
    QSignalSpy chosen(dialog.data(), &CAddFriendRequestDialog::changeItem);
    // A position in the roster's names serves as a position in the list, since both were just
    // found equal; that Partners is among them was asserted at the start.
    const int partners = names.indexOf("Partners");
    dialog->groupBox()->setCurrentIndex(partners);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "carol");
    EXPECT_EQ(chosen.at(0).at(1).toString(), idTexts.at(partners));
    ASSERT_TRUE(kxtest::waitUntil([&] { return dialog.isNull(); })) << "deleted when closed";

    // Without a contact id OK only closes.
    dialog = new CAddFriendRequestDialog;
    // The spy is set up after the dialog is made without a contact id, so it would catch any
    // report that OK made.
    QSignalSpy none(dialog.data(), &CAddFriendRequestDialog::changeItem);
    dialog->show();
    dialog->OnclickOk();
    EXPECT_EQ(none.count(), 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return dialog.isNull(); }));

    // Without contact groups OK reports an empty group id.
    hub()->GetRosterModel()->clear();
    // A fresh dialog, because the list has to be built after the roster was cleared; the count
    // below shows it empty.
    dialog = new CAddFriendRequestDialog;
    dialog->m_strJid = QStringLiteral("carol");
    QSignalSpy empty(dialog.data(), &CAddFriendRequestDialog::changeItem);
    EXPECT_EQ(dialog->groupBox()->count(), 0);
    dialog->OnclickOk();
    ASSERT_EQ(empty.count(), 1);
    EXPECT_EQ(empty.at(0).at(1).toString(), "");
    // Cancel sends nothing.
    dialog = new CAddFriendRequestDialog;
    // With a contact id set, OK would report here, so the silence below is due to Cancel and not
    // to a missing id.
    dialog->m_strJid = QStringLiteral("carol");
    QSignalSpy cancelled(dialog.data(), &CAddFriendRequestDialog::changeItem);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return dialog.isNull(); }));
}

// Follows one contact through three windows: the request dialog opens the name editor, the editor
// may open a box, and the choice made at the end is filed on the server. The editor runs inside
// the click on the new group button, so whatever closes it must be set up before that click.
TEST_F(KX_CONTACTS_SUITE, ANewContactFiledIntoAGroupNamedInTheEditor)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    mainWindow->filing = true;
    QPointer<CAddFriendRequestDialog> dialog = new CAddFriendRequestDialog;
    dialog->m_strJid = QStringLiteral("carol");
    // What the main window's slot does with the choice.
    QObject::connect(dialog.data(), &CAddFriendRequestDialog::changeItem,
        [this](const QString &jid, const QString &groupId) {
            // The id travels as text and is turned back here. An empty text, as reported when
            // there are no groups, would become 0.
            handlers()->GetRosterHandler()->addRoster(jid, groupId.toInt());
        });
    dialog->show();

    // Cancel keeps the choice and names nothing.
    {
        OnShow cancel("CSubjectEditDlg",
            [](QWidget *w) { static_cast<CSubjectEditDlg *>(w)->OnclickCancel(); });
        QTest::mouseClick(dialog->newGroupButton(), Qt::LeftButton);
        // Shows that the editor really appeared; without this, a button that did nothing would
        // pass the check after it.
        EXPECT_EQ(cancel.count, 1);
    }
    // The calls are joined into one text so that a call counts whatever its argument, even an
    // empty one.
    EXPECT_FALSE(mainWindow->calls.join(' ').contains("addContactsGroup"));
    // A name in use is refused by the editor, and the dialog takes it as the choice.
    {
        // Two helpers are nested here: the editor's handler presses OK, the refusal box opens
        // inside that OK, and it must be answered before the handler, the editor and the click can
        // return in turn.
        kxclienttest::BoxAnswers answers(10);
        OnShow used("CSubjectEditDlg", [this](QWidget *w) {
            auto *editor = static_cast<CSubjectEditDlg *>(w);
            // The proposal is the plain default name because the roster has no group called that.
            EXPECT_EQ(editor->GetText(), "New Group");
            grab(editor, QStringLiteral("subject_contact_group"));
            editor->edit()->setText(QStringLiteral("Partners"));
            editor->OnclickOk();
        });
        QTest::mouseClick(dialog->newGroupButton(), Qt::LeftButton);
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(answers.seen[0].text, "A group of this name exists already.");
    }
    // The editor closes as accepted even after a refusal, and its text names a group the list
    // already has, so that group becomes current.
    EXPECT_EQ(dialog->groupBox()->currentText(), "Partners");
    // A new name: added by the main window, the choice unchanged until the roster has it.
    dialog->groupBox()->setCurrentIndex(0);
    {
        OnShow named("CSubjectEditDlg", [](QWidget *w) {
            auto *editor = static_cast<CSubjectEditDlg *>(w);
            editor->edit()->setText(QStringLiteral(" Suppliers "));
            editor->OnclickOk();
        });
        QTest::mouseClick(dialog->newGroupButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(mainWindow->calls.contains("addContactsGroup(Suppliers)"));
    // Suppliers is not in the list yet, so there is nothing to select and the first group set
    // above stays current.
    EXPECT_EQ(dialog->groupBox()->currentIndex(), 0);
    // The list is refilled from the roster model, so refilling before the new group has arrived
    // there would not offer it.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return contactGroupId(QStringLiteral("Suppliers")) >= 0; }));
    // The main window refills on the roster's change: the first group is current again.
    dialog->LoadContactGroups();
    EXPECT_EQ(dialog->groupBox()->currentIndex(), 0);
    const int suppliers = dialog->groupBox()->findText(QStringLiteral("Suppliers"));
    // findText() gives -1 for a text it does not find, and setting that index would leave the list
    // without a choice.
    ASSERT_GE(suppliers, 0);
    dialog->groupBox()->setCurrentIndex(suppliers);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The exact list is awaited: one group of that name, holding carol and nobody else.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return serverGroupMembers(QStringLiteral("Suppliers"))
            == QStringList({ "#group", "carol" });
    })) << serverGroupMembers(QStringLiteral("Suppliers")).join(',').toStdString();
}

// The limit is on the plain text, where a line break counts as one character. 149 + 1 + 1 makes
// 151 and is refused, 74 + 1 + 75 makes 150 and goes out. There is no lower limit, so an empty
// text is sent as well.
TEST_F(KX_CONTACTS_SUITE, BulletinLimitCountsCharactersAndLineBreaks)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    const struct
    {
        const char *name;
        QString text;
        bool sent;
    } rows[] = {
        { "150 characters", QString(150, QLatin1Char('a')), true },
        { "151 characters", QString(151, QLatin1Char('a')), false },
        { "a line break counts",
            QString(149, QLatin1Char('b')) + QLatin1Char('\n') + QLatin1Char('c'), false },
        { "150 with line breaks",
            QString(74, QLatin1Char('x')) + QLatin1Char('\n') + QString(75, QLatin1Char('y')),
            true },
        { "markup arrives as text", QStringLiteral("<b>bold</b> & <i>x</i> &amp;"), true },
        { "empty", QString(), true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CBulletinEditDlg dialog(OPS, QString());
        dialog.show();
        // Set as plain text; otherwise the editor could read the markup row as formatting, and the
        // tags would be gone before anything was sent.
        dialog.editor()->setPlainText(row.text);
        const int before = bulletins();
        kxclienttest::BoxAnswers answers(10);
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        if (row.sent) {
            EXPECT_TRUE(answers.seen.isEmpty());
            // The dialog ends with a message box's button value, not with QDialog::Accepted.
            EXPECT_EQ(dialog.result(), QMessageBox::Ok);
            EXPECT_FALSE(dialog.isVisible());
            ASSERT_TRUE(kxtest::waitUntil([&] { return bulletins() == before + 1; }));
            const QJsonObject sent
                = teamServer().receivedOf(QStringLiteral("add_team_bulletin")).last().data;
            EXPECT_EQ(sent.value("id").toString(), OPS);
            EXPECT_EQ(sent.value("team_bulletin").toObject().value("content").toString(), row.text);
            EXPECT_EQ(sent.value("team_bulletin").toObject().value("subject").toString(), "");
        } else {
            ASSERT_EQ(answers.seen.size(), 1);
            EXPECT_EQ(answers.seen[0].text, "An announcement holds at most 150 characters.");
            EXPECT_EQ(answers.seen[0].size, QSize((*f)(344), (*f)(178)));
            EXPECT_TRUE(dialog.isVisible()) << "stays open";
            EXPECT_EQ(dialog.editor()->toPlainText(), row.text) << "keeps the text";
            // The refused text gets time to reach the server before the count is read; otherwise a
            // wrongly sent one could be missed.
            ASSERT_TRUE(settle());
            EXPECT_EQ(bulletins(), before);
        }
    }
}

// exec() returns message box button values: 1024 is QMessageBox::Ok and 4194304 is
// QMessageBox::Cancel. A caller that compares with QDialog::Accepted, which is 1, would take a
// confirmed text for a cancelled one.
TEST_F(KX_CONTACTS_SUITE, BulletinEditorRunsModallyWithItsResults)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    // The initial text is plain text, grey.
    CBulletinEditDlg shown(OPS, QStringLiteral("<b>Meeting</b> at 10"));
    // The tags come back as typed, so the initial text was not read as markup.
    EXPECT_EQ(shown.editor()->toPlainText(), "<b>Meeting</b> at 10");
    EXPECT_EQ(shown.editor()->textColor(), QColor(140, 140, 140));
    EXPECT_EQ(shown.windowTitle(), "Edit Announcement");
    EXPECT_EQ(shown.size(), QSize((*f)(344), (*f)(178)));
    shown.show();
    grab(&shown, QStringLiteral("bulletin"));
    // Hidden before the next dialogs run, as the handlers below look for a window by class name
    // and this one has the same class.
    shown.hide();

    {
        CBulletinEditDlg dialog(OPS, QStringLiteral("Lunch at noon"));
        // Set up before exec(), which does not return until something closes the dialog.
        OnShow confirm("CBulletinEditDlg",
            [](QWidget *w) { static_cast<CBulletinEditDlg *>(w)->OnButtonConfirm(); });
        EXPECT_EQ(dialog.exec(), 1024);
    }
    // The confirmed text must have arrived before the second dialog runs, or a late arrival could
    // not be told from a text that Cancel let through.
    ASSERT_TRUE(kxtest::waitUntil([&] { return bulletins() == 1; }));
    {
        CBulletinEditDlg dialog(OPS, QStringLiteral("never sent"));
        OnShow cancel("CBulletinEditDlg", [](QWidget *w) {
            QTest::mouseClick(static_cast<CBulletinEditDlg *>(w)->closeButton(), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), 4194304);
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(bulletins(), 1);
}

TEST_F(KX_CONTACTS_SUITE, ABulletinReachesAnotherMember)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    // Declared before the peer, so that the folder with his data is destroyed after the peer that
    // uses it.
    kxtest::TempDataRoot bobRoot;
    kxtest::TestPeer bob;
    ASSERT_TRUE(startPeer(bob, bobRoot.path(), QStringLiteral("bob"), QStringLiteral("bob-pass")))
        << bob.errors().toStdString();
    // bob has the team's members before the bulletin comes: its owner must have sent it.
    ASSERT_FALSE(bob.waitFor(
                        [](const QJsonObject &line) {
                            // Both the event number and the team are compared, as the same event
                            // may come for another of bob's teams. An empty object is what the
                            // check takes for no such line in time.
                            return line.value("event").toInt() == 109
                                && line.value("team").toString() == OPS;
                        },
                        20000)
                     .isEmpty());

    // Angle brackets, an ampersand and a line break are what would change if the text were treated
    // as markup at any step between the two users.
    const QString text = QStringLiteral("Fire drill <today> & tomorrow\nbring shoes");
    CBulletinEditDlg dialog(OPS, QString());
    dialog.show();
    dialog.editor()->setPlainText(text);
    dialog.OnButtonConfirm();
    const QJsonObject updated = bob.waitFor([](const QJsonObject &line) {
        // Awaited before the list is asked for; a question sent earlier could be answered with the
        // state before the new text.
        return line.value("event").toInt() == 126 && line.value("team").toString() == OPS;
    });
    ASSERT_FALSE(updated.isEmpty()) << bob.errors().toStdString();
    bob.send({ { "cmd", "getBulletins" }, { "team", OPS } });
    // The list comes back as an event of its own, so the command is sent first and the answer then
    // awaited.
    const QJsonObject listed = bob.waitForEvent(128);
    EXPECT_EQ(listed.value("announcement").toString(), text);
    EXPECT_TRUE(bob.quit());
}
