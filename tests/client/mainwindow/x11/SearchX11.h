#pragma once

// The search box over a core signed in as alice with every source of an answer: carol in her
// contacts and in the directory (a user in two sections), a directory of generated users under
// a listed root, alice's team "Car Pool" and her service number "Car Desk", so that "car" finds
// a row in each section.

#include "PopupsX11.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMSearchResult.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "session/user/CIMRosterHandler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace kxwidgettest {

inline const char kSearchTeam[] = "1000000000000021";

// The answers (event 600) among the recorded ones that went to the box.
inline int searchAnswersFor(const kxtest::EventLog &events, const CKxRosterSearchEdit *edit)
{
    int n = 0;
    for (const CIMSearchResultEvent &e : events.all<CIMSearchResultEvent>())
        n += edit->askerId().owns(e.getUserParam()) ? 1 : 0;
    return n;
}

// The jids of the list's top rows, in order; a row without data gives an empty one.
inline QStringList resultJids(CKxTreelist *list)
{
    QStringList out;
    CTreeModel *model = list->treeModel();
    for (int i = 0; i < model->rowCount(); ++i) {
        const CKxTreeListData *d = CKxTreeListItem::listItemData(model->index(i, 0).data());
        out << (d ? d->getJID() : QString());
    }
    return out;
}

// A box of the kind above its result list in the window, both shown.
inline CKxRosterSearchEdit *searchBoxIn(
    QWidget *window, const kxclienttest::ScreenFactor &f, int kind, CKxTreelist **list)
{
    auto *edit = new CKxRosterSearchEdit(window, kind);
    edit->setGeometry(0, 0, f(280), f(30));
    *list = new CKxTreelist(window);
    (*list)->setGeometry(0, f(40), f(280), f(340));
    edit->setResultList(*list);
    edit->show();
    (*list)->show();
    return edit;
}

inline QByteArray searchFixture()
{
    QJsonObject root = QJsonDocument::fromJson(kxtest::peerFixtureWith(kPopupExtras)).object();
    const QJsonObject more = QJsonDocument::fromJson(R"({
      "teams": [
        {"team_id": "1000000000000021", "name": "Car Pool", "type": "group",
         "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
      ],
      "serviceNumbers": {
        "numbers": [
          {"sid": 9, "title": "Car Desk", "icon": "xpm",
           "iconText": "/* XPM */\nstatic char *desk[] = {\"4 4 1 1\", \"a c #00FF00\", \"aaaa\", \"aaaa\", \"aaaa\", \"aaaa\"};\n"}
        ],
        "subscriptions": {"alice": [9]}
      },
      "directory": {
        "generate": {"departments": 12, "users": 400},
        "departments": [{"departmentNumber": "0", "departmentName": "Velka",
                         "displayName": "Velka", "parentId": "", "isRoot": "1",
                         "displayId": 0}],
        "users": [
          {"uid": "alice", "cn": "Alice Liddell", "departmentnumber": "3",
           "departmentname": "Platform", "positionname": "Lead",
           "mail": "alice@example.com", "empstatus": "1"},
          {"uid": "bob", "cn": "Bob Builder", "departmentnumber": "3",
           "departmentname": "Platform Services", "positionname": "Engineer",
           "mail": "bob@example.com", "empstatus": "1"},
          {"uid": "carol", "cn": "Carol", "departmentnumber": "4",
           "departmentname": "Sales", "positionname": "", "empstatus": "1"}
        ]
      }
    })")
                                 .object();
    for (auto it = more.begin(); it != more.end(); ++it)
        root.insert(it.key(), it.value());
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

class SearchX11 : public ClientWidgetsX11
{
protected:
    const char *fixture() const override
    {
        static const QByteArray json = searchFixture();
        return json.constData();
    }
    void SetUp() override
    {
        ClientWidgetsX11::SetUp();
        if (HasFatalFailure())
            return;
        settings->setSNServerUrl(servers->httpServer()->httpsUrl(QStringLiteral("/mpm-api")));
        login("alice", "alice-pass");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitForMembers(QString::fromLatin1(kSearchTeam), 2));
        ASSERT_TRUE(
            kxtest::waitUntil([&] { return handlers()->GetSNHandler()->isMySNListLoaded(); }));
        handlers()->GetRosterHandler()->fetchGroupList();
        ASSERT_TRUE(kxtest::waitUntil([] {
            const CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
            return roster && roster->findItemByUID(QStringLiteral("carol"));
        }));
        // The group list leaves the service-number group out: the subscriptions, asked again,
        // put the desk back into the roster.
        handlers()->GetSNHandler()->fetchMySNList();
        ASSERT_TRUE(kxtest::waitUntil([] {
            const CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
            return roster && roster->findItemByUID(QStringLiteral("service_no_9"));
        }));
        events->record<CIMSearchResultEvent>(600);
    }
    int answersFor(const CKxRosterSearchEdit *edit) const
    {
        return searchAnswersFor(*events, edit);
    }
    static QStringList jids(CKxTreelist *list) { return resultJids(list); }
    // Types the key and presses Enter; true once the box's answer is in the list, which ends
    // with `last`.
    bool search(
        CKxRosterSearchEdit *edit, CKxTreelist *list, const QString &key, const QString &last)
    {
        const int before = answersFor(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, key);
        QTest::keyClick(edit, Qt::Key_Return);
        if (!kxtest::waitUntil([&] { return answersFor(edit) > before; })) {
            ADD_FAILURE() << "no answer to " << key.toStdString() << " ("
                          << events->all<CIMSearchResultEvent>().size() << " answers in all)";
            return false;
        }
        return kxtest::waitUntil([&] {
            const QStringList rows = jids(list);
            return !rows.isEmpty() && rows.last() == last;
        });
    }

    kxclienttest::InstalledMainWindow mainWindow;
};

} // namespace kxwidgettest
