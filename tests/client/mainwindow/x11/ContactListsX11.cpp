/*
 * Signs a client core in as alice against a local server filled from JSON, hands controllers real
 * tree lists and reads back the rows they put there. SetUp takes the server's data from the
 * virtual fixture() and withDirectory(), so a derived suite changes the content and keeps the
 * sign-in. A test joins its controller to a list with bind(), waits with waitForRows() and
 * compares jids(), texts() or menuTexts() with string lists. TearDown takes back the process-wide
 * state that SetUp installed.
 */
#include "ContactListsX11.h"

#include "LocalHttpServer.h"
#include "controls/CKxMenu.h"
#include "foundation/Localizer.h"
#include "runtime/CSystemSettings.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kxliststest {

// The header's OPS, OTHER, CHAT, TALK and UNNAMED repeat the team ids given here, so both places
// change together. SetUp waits for a member count of 3 in Ops and in Other; adding or removing a
// member there means changing those waits too.
const char kListsFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "name": "Alice Liddell"}, "sign": "first words",
     "contacts": [
       {"id": 11, "name": "Friends", "type": 1, "members": ["bob", "carol"]},
       {"id": 12, "name": "Partners", "type": 2, "members": ["dora@partner"]},
       {"id": 13, "name": "Empty", "type": 2, "members": []}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "name": "Bob Builder"}},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token",
     "profile": {"uid": "carol", "name": "Carol Singer"}}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob", "role": 2},
                 {"account": "carol"}]},
    {"team_id": "1000000000000003", "name": "Other", "type": "group",
     "members": [{"account": "bob", "role": 1}, {"account": "alice"},
                 {"account": "carol", "role": 2}]},
    {"team_id": "10000000000000002", "name": "Chat", "type": "discussion",
     "members": [{"account": "bob", "role": 1}, {"account": "alice"}, {"account": "carol"}]},
    {"team_id": "10000000000000004", "name": "Talk", "type": "discussion",
     "members": [{"account": "alice", "role": 1}, {"account": "carol"}]},
    {"team_id": "10000000000000005", "name": "", "type": "discussion",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ],
  "serviceNumbers": {
    "numbers": [
      {"sid": 7, "title": "News Desk", "icon": "xpm",
       "iconText": "/* XPM */\nstatic char *desk[] = {\"4 4 1 1\", \"a c #FF0000\", \"aaaa\", \"aaaa\", \"aaaa\", \"aaaa\"};\n"}
    ],
    "subscriptions": {"alice": [7]}
  }
})";

QByteArray ContactListsX11::fixture() const
{
    return QByteArray(kListsFixture);
}

// Parses the base data and adds one key, so users, contacts and teams stay those of the base
// suite. The root department and alice are listed by hand beside the generated entries; her
// department number 13 puts her into a generated department.
QByteArray DirectoryListsX11::fixture() const
{
    QJsonObject root = QJsonDocument::fromJson(kListsFixture).object();
    root.insert("directory",
        QJsonObject { { "generate", QJsonObject { { "departments", 600 }, { "users", 20000 } } },
            { "departments",
                QJsonArray { QJsonObject { { "departmentNumber", "0" },
                    { "departmentName", "Velka" }, { "displayName", "Velka" }, { "parentId", "" },
                    { "isRoot", "1" }, { "displayId", 0 } } } },
            { "users",
                QJsonArray { QJsonObject { { "uid", "alice" }, { "cn", "Alice Liddell" },
                    { "departmentnumber", "13" }, { "departmentname", "部门2_部门13" },
                    { "positionname", "Tester" }, { "empstatus", "1" } } } } });
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void ContactListsX11::SetUp()
{
    // fixture() returns a temporary and the core is started from a bare pointer; the member keeps
    // the bytes alive for the whole test.
    m_fixture = fixture();
    startClientCore(m_fixture.constData());
    // A fatal assertion in a called function returns only from that function, so SetUp has to stop
    // by itself before it uses a core that did not start.
    if (HasFatalFailure())
        return;
    if (withDirectory())
        runPostLoginSteps();
    CKxControls::setFontName(KxClient::skinStyle()->getFontName());
    CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
    // Set before login(), because the sign-in itself fetches the service-number subscriptions.
    settings->setSNServerUrl(servers->httpServer()->httpsUrl(QStringLiteral("/mpm-api")));
    login("alice", "alice-pass");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForMembers(OPS, 3));
    ASSERT_TRUE(waitForMembers(OTHER, 3));
    window = std::make_unique<QWidget>();
    window->resize(f(300), f(600));
    IMainWindowOps::install(&ops);
}

void ContactListsX11::TearDown()
{
    IMainWindowOps::install(nullptr);
    window.reset();
    // Objects given to deleteLater() die only when this event is delivered, which has to happen
    // while the event instance and the skin style still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CUIEventInstance::Release();
    KxClient::releaseSkinStyle();
    CKxControls::setFontName(QStringLiteral("Arial"));
    CKxControls::setFontSize(12);
    ClientCoreTest::TearDown();
}

CKxTreelist *ContactListsX11::bind(CKxBasicController *controller, int mode)
{
    // The test window owns the list and deletes it in TearDown; the controller stays with the
    // caller and must not use the list after that.
    auto *list = new CKxTreelist(window.get());
    list->resize(window->size());
    controller->setListMode(mode);
    controller->setMainWindowOps(&ops);
    controller->setTreelist(list);
    controller->createMenuActions();
    return list;
}

void ContactListsX11::fetchRoster()
{
    // The subscriptions the sign-in fetched come first, so that the group list, which leaves
    // the service-number group out, is the last word.
    ASSERT_TRUE(kxtest::waitUntil([&] { return handlers()->GetSNHandler()->isMySNListLoaded(); }));
    // Recording starts before the request, so that a quick answer is not missed.
    events->record<CIMRosterGroupListFetechedEvent>(IMEVENT_ROSTER_GROUP_LIST_FETECHED);
    handlers()->GetRosterHandler()->fetchGroupList();
    ASSERT_TRUE(events->waitFor<CIMRosterGroupListFetechedEvent>());
}

bool ContactListsX11::waitForRows(CKxTreelist *list, int count, const QModelIndex &parent)
{
    // The count has to match exactly; waiting for 0 rows succeeds at once on a list that is not
    // filled yet.
    return kxtest::waitUntil([&] { return list->treeModel()->rowCount(parent) == count; });
}

CKxTreeListData *ContactListsX11::row(CKxTreelist *list, int i, const QModelIndex &parent)
{
    const QModelIndex index = list->treeModel()->index(i, 0, parent);
    return index.isValid() ? CKxTreeListItem::listItemData(index.data()) : nullptr;
}

QStringList ContactListsX11::jids(CKxTreelist *list, const QModelIndex &parent)
{
    QStringList out;
    // A row without data is skipped, so the result can be shorter than the row count and later
    // entries move up.
    for (int i = 0; i < list->treeModel()->rowCount(parent); ++i)
        if (const CKxTreeListData *data = row(list, i, parent))
            out << data->getJID();
    return out;
}

QStringList ContactListsX11::texts(CKxTreelist *list, const QModelIndex &parent)
{
    QStringList out;
    for (int i = 0; i < list->treeModel()->rowCount(parent); ++i)
        if (const CKxTreeListData *data = row(list, i, parent))
            out << data->getText();
    return out;
}

QStringList ContactListsX11::menuTexts(const CKxBasicController *controller)
{
    QStringList out;
    if (!controller->menu())
        return out;
    for (const QAction *action : controller->menu()->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

QStringList ContactListsX11::translated(const QStringList &keys)
{
    QStringList out;
    for (const QString &key : keys) {
        const QString text
            = key == QLatin1String("-") ? key : Localizer::GetInstance()->Translate(key);
        // Not fatal, so one run names each key that lacks a text. The empty text is still
        // appended, which keeps the result in step with the keys.
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        out << text;
    }
    return out;
}

void ContactListsX11::makeCurrent(CKxTreelist *list, int i, const QModelIndex &parent)
{
    list->setCurrentIndex(list->treeModel()->index(i, 0, parent));
}

} // namespace kxliststest
