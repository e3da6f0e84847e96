/*
 * Stands in for the main window behind IMainWindowOps: operations open nothing and become lines of
 * text in calls, which a test compares with what it expects. Rows go through row(), which reduces
 * a model index to its jid and passes it to call(). Questions are answered from the public members
 * online, tabIndex and window, which a test may set beforehand. InstalledMainWindow registers
 * itself for its lifetime, so code that reaches the main window through the interface finds it.
 */
#pragma once

// The main window as the list controllers and other client windows see it, for tests: it
// records every call in order, as "<operation>(<arguments>)". Only for tests that link the main
// window's library.

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "mainwindow/IMainWindowOps.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kxclienttest {

class RecordingMainWindow : public IMainWindowOps
{
public:
    QWidget *mainWindowWidget() override
    {
        // Asking for the widget counts as a call too, so an expected list has to include it. The
        // widget returned is a member and must not be deleted by the caller.
        calls << QStringLiteral("mainWindowWidget()");
        return &window;
    }
    void showInformationDialog(const QString &jid) override
    {
        calls << QStringLiteral("showInformationDialog(%1)").arg(jid);
    }

    // The contact lists' operations; rows are recorded by their jid.
    bool checkOnline() override
    {
        calls << QStringLiteral("checkOnline()");
        return online;
    }
    void openChatFromRow(const QModelIndex &index) override { row("openChatFromRow", index); }
    void listContactsDoubleClick(const QModelIndex &index) override
    {
        row("listContactsDoubleClick", index);
    }
    void listDiscusstionDoubleClick(const QModelIndex &index) override
    {
        row("listDiscusstionDoubleClick", index);
    }
    void listGroupDoubleClick(const QModelIndex &index) override
    {
        row("listGroupDoubleClick", index);
    }
    void listOrganizationDoubleClick(const QModelIndex &index) override
    {
        row("listOrganizationDoubleClick", index);
    }
    void locateChatHistory(const QString &jid) override { call("locateChatHistory", jid); }
    void addFriend(const QString &jid) override { call("addFriend", jid); }
    void showAddFriendDialog(int tab) override
    {
        call("showAddFriendDialog", QString::number(tab));
    }
    void removeConversationRow(const QString &jid, const QModelIndex &) override
    {
        // The row index is left out, so a test sees only which jid was removed.
        call("removeConversationRow", jid);
    }
    void showSubjectEditDialog(const QString &jid) override { call("showSubjectEditDialog", jid); }
    void sendFileTo(const QString &jid) override { call("sendFileTo", jid); }
    void showNewDiscussionDialog(const QStringList &members, const QStringList &fixed, int mode,
        const QString &text) override
    {
        // Semicolons part the arguments and commas the ids within a list: members a and b, fixed
        // a, mode 1 and text Hi give "showNewDiscussionDialog(a,b;a;1;Hi)". An empty list leaves
        // its place empty.
        calls << QStringLiteral("showNewDiscussionDialog(%1;%2;%3;%4)")
                     .arg(members.join(QLatin1Char(',')), fixed.join(QLatin1Char(',')))
                     .arg(mode)
                     .arg(text);
    }
    void showSendNoticeDialog(const QStringList &members) override
    {
        call("showSendNoticeDialog", members.join(QLatin1Char(',')));
    }
    void sendMail(const QStringList &addresses) override
    {
        call("sendMail", addresses.join(QLatin1Char(',')));
    }
    void addContactsGroup(const QString &name) override { call("addContactsGroup", name); }
    void showGroupSettingDialog(const QString &teamId) override
    {
        call("showGroupSettingDialog", teamId);
    }
    void showSearchGroupDialog() override { calls << QStringLiteral("showSearchGroupDialog()"); }
    void startOrgSync() override { calls << QStringLiteral("startOrgSync()"); }

    // The pop-ups and the personal information window.
    void openChatDialog(const QString &jid, const QString &selfId, int kind, int extra) override
    {
        calls
            << QStringLiteral("openChatDialog(%1,%2,%3,%4)").arg(jid, selfId).arg(kind).arg(extra);
    }
    void showChangeHeadPhotoDialog(const QString &path) override
    {
        calls << QStringLiteral("showChangeHeadPhotoDialog(%1)").arg(path);
    }
    void openNewMessage(const QString &key, int jidType, const QString &extra, int kind,
        bool openPortalPage) override
    {
        // The flag is written as 1 or 0 and an empty text leaves nothing between its commas: key
        // bob, type 0, no extra, kind 1 and true give "openNewMessage(bob,0,,1,1)".
        calls << QStringLiteral("openNewMessage(%1,%2,%3,%4,%5)")
                     .arg(key)
                     .arg(jidType)
                     .arg(extra)
                     .arg(kind)
                     .arg(openPortalPage ? 1 : 0);
    }
    void ignoreNewMessages(int mode) override
    {
        calls << QStringLiteral("ignoreNewMessages(%1)").arg(mode);
    }
    void openAllNewMessages(int mode, int extra) override
    {
        calls << QStringLiteral("openAllNewMessages(%1,%2)").arg(mode).arg(extra);
    }
    // Not recorded, unlike the other operations, so reading the tab does not disturb an expected
    // list.
    int mainTabIndex() override { return tabIndex; }
    void setMainTabIndex(int index) override
    {
        calls << QStringLiteral("setMainTabIndex(%1)").arg(index);
        // Kept so that a later mainTabIndex() returns it; the index is not checked against any
        // range.
        tabIndex = index;
    }
    void searchResultDoubleClick(const QModelIndex &index) override
    {
        row("searchResultDoubleClick", index);
    }
    // The main tab widget's index; -1: none.
    int tabIndex = 0;

    QStringList calls;
    // A real widget, so a QApplication must exist before this object is constructed.
    QWidget window;
    bool online = true;

private:
    void call(const char *name, const QString &argument)
    {
        // Both parts are filled in by one arg() call, so a "%2" inside the argument stays as it
        // is.
        calls << QStringLiteral("%1(%2)").arg(QLatin1String(name), argument);
    }
    void row(const char *name, const QModelIndex &index)
    {
        // An invalid index or a row without list data is recorded with an empty jid, for example
        // "openChatFromRow()", so a test can check that case as well.
        const CKxTreeListData *data
            = index.isValid() ? CKxTreeListItem::listItemData(index.data()) : nullptr;
        call(name, data ? data->getJID() : QString());
    }
};

// Installs a recording main window while it lives.
class InstalledMainWindow : public RecordingMainWindow
{
public:
    InstalledMainWindow() { IMainWindowOps::install(this); }
    // Runs before the base's members are destroyed, so the registration ends while they still
    // exist. It passes null instead of an earlier window, so only one of these should live at a
    // time.
    ~InstalledMainWindow() { IMainWindowOps::install(nullptr); }
};

} // namespace kxclienttest
