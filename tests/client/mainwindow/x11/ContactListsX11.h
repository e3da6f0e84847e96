#pragma once

// The contact lists bound to a core signed in to the local server as alice, on an X server of
// their own at the UI factor of its screen: alice's contact groups (one empty), her teams and
// discussion, and the rows the controllers put into real tree lists.

#include "KxClientCoreTest.h"
#include "KxClientWindows.h"
#include "KxRecordingMainWindow.h"
#include "KxTestLoop.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "mainwindow/CKxBasicController.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMRosterHandler.h"
#include "session/user/RosterEvents.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace kxliststest {

// alice: groups Friends (11: bob, carol), Partners (12: dora@partner) and Empty (13); she owns
// Ops (bob administrator, carol member), belongs to Other (bob's, carol administrator) and to
// the discussions Chat (bob's, with alice and carol), Talk and an unnamed one (alice's).
extern const char kListsFixture[];
inline const QString OPS = QStringLiteral("1000000000000001");
inline const QString OTHER = QStringLiteral("1000000000000003");
inline const QString CHAT = QStringLiteral("10000000000000002");
// Talk, alice's own discussion with carol, and a discussion without a name.
inline const QString TALK = QStringLiteral("10000000000000004");
inline const QString UNNAMED = QStringLiteral("10000000000000005");

class ContactListsX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The server's data; the directory's suites add theirs.
    virtual QByteArray fixture() const;
    // Whether the directory is downloaded after the sign-in, as the client does.
    virtual bool withDirectory() const { return false; }

    // A tree list in the test window, bound to the controller, with the recording main window.
    CKxTreelist *bind(CKxBasicController *controller, int mode = 0);
    // Asks the server for alice's contact groups and waits until the roster holds them.
    void fetchRoster();
    // Waits until the parent has `count` rows.
    bool waitForRows(CKxTreelist *list, int count, const QModelIndex &parent = QModelIndex());
    static QStringList jids(CKxTreelist *list, const QModelIndex &parent = QModelIndex());
    static QStringList texts(CKxTreelist *list, const QModelIndex &parent = QModelIndex());
    static CKxTreeListData *row(
        CKxTreelist *list, int i, const QModelIndex &parent = QModelIndex());
    // The texts of the menu's actions in order, separators as "-".
    static QStringList menuTexts(const CKxBasicController *controller);
    // The English texts of the keys ("-" stays); a key without translation fails the test.
    static QStringList translated(const QStringList &keys);
    // Makes the row current, as a click on it does.
    static void makeCurrent(CKxTreelist *list, int i, const QModelIndex &parent = QModelIndex());
    QString suffix() const { return QString::number(f.factor()); }

    kxclienttest::ScreenFactor f;
    kxclienttest::RecordingMainWindow ops;
    std::unique_ptr<QWidget> window;
    QByteArray m_fixture;
};

// The same with a directory of 20,000 generated users downloaded after the sign-in: the
// listed top department 0 > 1 > 2 > 13 (generated) hold alice four levels down.
class DirectoryListsX11 : public ContactListsX11
{
protected:
    QByteArray fixture() const override;
    bool withDirectory() const override { return true; }
};

} // namespace kxliststest
