/*
 * Brings up a client core signed in as alice against local servers filled from one JSON fixture,
 * and gives the dialog tests their shared tools. SetUp builds the screen factor and the main
 * window, but a test must call signInAlice() itself before it relies on teams, service numbers or
 * contact groups. That call starts the servers, signs in and then waits for each kind of data in
 * turn. The remaining helpers act on modal dialogs as they show, start a second member in a
 * process of its own, and save window pictures.
 */
#include "GroupDialogsX11.h"

#include "KxGrab.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "controls/CKxControls.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "session/user/CIMRosterHandler.h"
#include "session/user/RosterEvents.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QImage>
#include <QMetaObject>

namespace groupdialogs {

// Tests depend on these exact values. The team ids match the constants in the header, and the
// letter "o" occurs in just three team names (Ops, Open Kitchen, Ops Closed), so a new name
// containing it would change the result of a search for "o". The two News entries differ in that
// alice already subscribes to 7 and not to 8.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "name": "Alice Liddell"},
     "contacts": [
       {"id": 11, "name": "Friends", "type": 1, "members": ["bob"]},
       {"id": 12, "name": "Partners", "type": 2, "members": []}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "name": "Bob Builder"}},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token",
     "profile": {"uid": "carol", "name": "Carol Singer"}}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group", "intro": "the ops team",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]},
    {"team_id": "1000000000000003", "name": "Open Kitchen", "type": "group",
     "intro": "lunch", "join_mode": "needVerify",
     "members": [{"account": "bob", "role": 1}, {"account": "carol"}]},
    {"team_id": "1000000000000005", "name": "Ops Closed", "type": "group",
     "join_mode": "rejectAll", "inviterule": 2,
     "members": [{"account": "bob", "role": 1}]},
    {"team_id": "1000000000000007", "name": "Bass Line", "type": "group",
     "members": [{"account": "bob", "role": 1}, {"account": "alice"}]},
    {"team_id": "1000000000000009", "name": "Sixteen letters!", "type": "group",
     "join_mode": "noVerify",
     "members": [{"account": "alice", "role": 1}, {"account": "carol"}]},
    {"team_id": "1000000000000011", "name": "Crew", "type": "group", "max_admin_count": 3,
     "members": [{"account": "alice", "role": 1}, {"account": "bob", "role": 2},
       {"account": "carol", "role": 2}, {"account": "dave"}, {"account": "erin"},
       {"account": "frank"}, {"account": "grace"}, {"account": "heidi"}, {"account": "ivan"},
       {"account": "judy"}, {"account": "mike"}, {"account": "nina"}]},
    {"team_id": "10000000000000002", "name": "Chat", "type": "discussion",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ],
  "serviceNumbers": {
    "numbers": [
      {"sid": 7, "title": "News Desk", "summary": "What happens in the company"},
      {"sid": 8, "title": "News Archive", "summary": "Older news"},
      {"sid": 9, "title": "Canteen", "summary": "Today's menu"}
    ],
    "subscriptions": {"alice": [7]}
  }
})";

// The call is recorded in either mode; the roster handler is reached only with filing on, so by
// default no group is created.
void FilingMainWindow::addContactsGroup(const QString &name)
{
    InstalledMainWindow::addContactsGroup(name);
    if (!filing)
        return;
    CIMBussHandlers::GetInstance()->GetRosterHandler()->addGroup(
        CIMModels::GetInstance()->getUserAccount()->getUserId(), name, false);
}

OnShow::OnShow(const char *className, std::function<void(QWidget *)> action)
    : m_className(className)
    , m_action(std::move(action))
{
    // A filter on the application sees the events of its objects before they do, so the dialog
    // need not exist yet when the watcher is made.
    qApp->installEventFilter(this);
}

OnShow::~OnShow()
{
    qApp->removeEventFilter(this);
}

// inherits() also accepts subclasses of the named class. Each matching show raises count and
// queues one call of the action, so a dialog shown twice is handled twice. Returning false lets
// the widget get its show event as usual.
bool OnShow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()
        && watched->inherits(m_className.constData())) {
        ++count;
        // The dialog may be gone before the queued call runs, hence the guarded pointer. With this
        // object as the context, the call is also dropped if the watcher is destroyed first.
        QPointer<QWidget> widget = static_cast<QWidget *>(watched);
        QMetaObject::invokeMethod(
            this,
            [this, widget] {
                if (widget)
                    m_action(widget);
            },
            Qt::QueuedConnection);
    }
    return false;
}

void GroupDialogsX11::SetUp()
{
    kxclienttest::ClientCoreTest::SetUp();
    f = std::make_unique<kxclienttest::ScreenFactor>();
    mainWindow = std::make_unique<FilingMainWindow>();
}

// The main window goes first, while the core is still up, and the screen factor goes last, after
// the core has been torn down.
void GroupDialogsX11::TearDown()
{
    mainWindow.reset();
    kxclienttest::ClientCoreTest::TearDown();
    f.reset();
}

void GroupDialogsX11::signInAlice()
{
    startClientCore(kFixture);
    if (HasFatalFailure())
        return;
    CKxControls::setFontName(KxClient::skinStyle()->getFontName());
    CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
    // Set before the sign-in, because the wait for alice's service-number list further down needs
    // the local server's address.
    settings->setSNServerUrl(servers->httpServer()->httpsUrl(QStringLiteral("/mpm-api")));
    signIn("alice", "alice-pass");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForMembers(OPS, 2));
    ASSERT_TRUE(kxtest::waitUntil([&] { return handlers()->GetSNHandler()->isMySNListLoaded(); }));
    // Recording starts before the fetch so that a quick answer cannot be missed.
    events->record<CIMRosterGroupListFetechedEvent>(IMEVENT_ROSTER_GROUP_LIST_FETECHED);
    handlers()->GetRosterHandler()->fetchGroupList();
    ASSERT_TRUE(events->waitFor<CIMRosterGroupListFetechedEvent>());
    ASSERT_GE(contactGroupId(QStringLiteral("Partners")), 0);
}

int GroupDialogsX11::contactGroupId(const QString &name) const
{
    CIMRosterModel *roster = hub()->GetRosterModel();
    QList<int> ids;
    roster->getAllGroupIds(ids, false);
    // With two groups of one name, the first id in the roster's list wins.
    for (int id : qAsConst(ids))
        if (roster->getGroupName(id) == name)
            return id;
    return -1;
}

bool GroupDialogsX11::startPeer(
    kxtest::TestPeer &peer, const QString &root, const QString &user, const QString &password)
{
    kxtest::TestPeer::Options o;
    o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
    o.imPort = servers->imServer()->port();
    o.httpsPort = servers->httpServer()->httpsPort();
    o.user = user;
    o.password = password;
    o.root = root;
    o.caFile = s_ca->caPath();
    // An event without a code reads as -1 and so counts as a failed sign-in; only an explicit 0
    // passes.
    return peer.start(o) && peer.waitForEvent(50, 20000).value("code").toInt(-1) == 0;
}

void GroupDialogsX11::grab(QWidget *window, const QString &name)
{
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->isVisible(); }));
    QApplication::processEvents();
    // The factor goes into the file name times ten, so 1.5 gives "name_15" and runs at different
    // factors do not overwrite each other.
    const QImage image
        = kxtest::grabToFile(window, QStringLiteral("%1_%2").arg(name).arg(int(f->factor() * 10)));
    // The image is in device pixels: at a pixel ratio of 2, a 460 x 182 window must give 920 x
    // 364.
    EXPECT_EQ(image.size(), window->size() * window->devicePixelRatioF()) << name.toStdString();
}

} // namespace groupdialogs
