// The search box's sections over a core with every source: contacts, teams, the directory and
// service numbers in that order, the main window's sections a picker leaves out, hidden users in
// no section, a user in two sections, and the directory's cards reaching the rows.
#include "SearchX11.h"

#include "controls/CKxMenu.h"
#include "controls/CKxTreeListData.h"
#include "directory/org/CIMVCardModel.h"
#include "mainwindow/CKxOrganizationController.h"

#include <QTest>

using namespace kxwidgettest;

namespace {

class RosterSearchSectionsX11 : public SearchX11
{
protected:
    CKxRosterSearchEdit *box(int kind, CKxTreelist **list)
    {
        CKxRosterSearchEdit *edit = searchBoxIn(hostWindow(QSize(f(300), f(400))), f, kind, list);
        edit->setSearchReady(true);
        edit->setSearchPause(60 * 60 * 1000);
        return edit;
    }
};

const QString kContacts = QStringLiteral("@/contacts_title/");
const QString kTeams = QStringLiteral("@/group_title/");
const QString kOrganisation = QStringLiteral("@/organization_title/");
const QString kServiceNumbers = QStringLiteral("@/serviceno_title/");
const QString kDesk = QStringLiteral("service_no_9");

} // namespace

TEST_F(RosterSearchSectionsX11, EverySectionInOrderAndOnlyTheMainWindowsInAPicker)
{
    struct Row
    {
        const char *name;
        int kind;
        QStringList hidden;
        QStringList rows;
    };
    const QString team = QString::fromLatin1(kSearchTeam);
    const QString carol = QStringLiteral("carol");
    const Row rows[] = {
        // carol is both a contact and a directory user: one row in each section.
        { "main window", 2, {},
            { kContacts, carol, kTeams, team, kOrganisation, carol, kServiceNumbers, kDesk } },
        { "picker", 6, {}, { kContacts, carol, kOrganisation, carol } },
        // A hidden user is in no section, and a section left empty has no title.
        { "picker hiding carol", 6, { carol }, {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CKxTreelist *list = nullptr;
        CKxRosterSearchEdit *edit = box(row.kind, &list);
        QMap<QString, QString> hidden;
        for (const QString &jid : row.hidden)
            hidden.insert(jid, jid);
        edit->setHiddenItems(hidden);
        if (row.rows.isEmpty()) {
            edit->setText(QStringLiteral("car"));
            edit->OnTimerStartSearch();
            ASSERT_TRUE(kxtest::waitUntil([&] { return answersFor(edit) == 1; }));
            // Every handler of the answer has run once the bus delivered a later marker; the
            // rows are built as the answer is handled.
            ASSERT_TRUE(events->drain());
            EXPECT_EQ(jids(list), QStringList());
        } else {
            ASSERT_TRUE(search(edit, list, QStringLiteral("car"), row.rows.last()))
                << jids(list).join(QLatin1Char(',')).toStdString();
            ASSERT_TRUE(kxtest::waitUntil([&] { return jids(list).size() == row.rows.size(); }));
            EXPECT_EQ(jids(list), row.rows);
            EXPECT_EQ(list->currentIndex().row(), 1);
            kxtest::grabToFile(
                host.get(), QStringLiteral("search_sections_%1_%2").arg(row.kind).arg(suffix()));
        }
        host.reset();
    }
}

TEST_F(RosterSearchSectionsX11, DirectoryRowsCarryTheirCardsAndFollowAFreshOne)
{
    CKxTreelist *list = nullptr;
    CKxRosterSearchEdit *edit = box(2, &list);
    // Only the directory knows bob: no contact, team or service number matches.
    ASSERT_TRUE(search(edit, list, QStringLiteral("Builder"), QStringLiteral("bob")))
        << jids(list).join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(jids(list), (QStringList { kOrganisation, QStringLiteral("bob") }));
    const CKxTreeListData *row
        = CKxTreeListItem::listItemData(list->treeModel()->index(1, 0).data());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getText(), QStringLiteral("Bob Builder"));
    EXPECT_EQ(row->getDataType(), 7);

    // A card fetched later refreshes the row in place.
    CIMVCardModel *cards = hub()->getVCardModel();
    cards->fetchUserVCardInfo(QStringLiteral("bob"));
    ASSERT_TRUE(kxtest::waitUntil([&] {
        std::unique_ptr<CIMVCardParam> c(cards->getUserVCardInfo(QStringLiteral("bob"), false));
        return c != nullptr;
    }));
    edit->updateUserItem(QStringLiteral("bob"), 0);
    EXPECT_EQ(jids(list), (QStringList { kOrganisation, QStringLiteral("bob") }));
    // Only the box's answer: another value is not a card change.
    edit->updateUserItem(QStringLiteral("bob"), 1);
    EXPECT_EQ(jids(list).size(), 2);
}

TEST_F(RosterSearchSectionsX11, ARightClickReachesTheSectionsOwnMenu)
{
    CKxTreelist *list = nullptr;
    CKxRosterSearchEdit *edit = box(2, &list);
    ASSERT_TRUE(search(edit, list, QStringLiteral("car"), kDesk))
        << jids(list).join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(edit->isMenuShown());
    const QStringList rows = jids(list);
    // The directory row's menu is the organisation controller's.
    const QModelIndex orgRow
        = list->treeModel()->index(rows.lastIndexOf(QStringLiteral("carol")), 0);
    list->setCurrentIndex(orgRow);
    edit->showResultMenu(orgRow);
    EXPECT_TRUE(edit->isMenuShown());
    EXPECT_TRUE(edit->organizationController()->isMenuVisible());
    edit->organizationController()->menu()->hide();
    EXPECT_FALSE(edit->isMenuShown());
    // A section title has no menu.
    edit->showResultMenu(list->treeModel()->index(0, 0));
    EXPECT_FALSE(edit->isMenuShown());
}
