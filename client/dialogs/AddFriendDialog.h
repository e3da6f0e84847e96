#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "foundation/CKxMessageBox.h"
#include "runtime/CIMEventHandler.h"
#include "teams/CTeamParam.h"

#include <QHash>
#include <QModelIndex>
#include <QPointer>
#include <QString>

class CDialogManager;
class CKxGroupController;
class CKxInputEdit;
class CKxLineEdit;
class CKxLoading;
class CKxTabWidget;
class CKxTreelist;
class CUIPushButton;
class CUIPushButtonEx;
class QFrame;
class QStandardItemModel;
class QTreeView;
class QWidget;

// The search window the main window opens from its menus: tab 0 finds service numbers by
// keyword, tab 1 finds groups by name and asks to join one. Searches go to the core's handlers;
// their results come back on the bus (110 groups, 1209 service numbers) and fill the tab's list,
// but only while the window is visible. The window grows once from its first height to show
// results (320 for groups, 600 for service numbers), never when the user resized it. A join
// request leaves one corner notice per group. Top-level, deletes itself when closed (sigDelete
// tells the opener). GUI thread.
class AddFriendDialog : public CKxGeneralDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    // Where a service-number result row keeps its record.
    enum ServiceNumberRole { SidRole = Qt::UserRole + 1, SubscribedRole, SummaryRole };

    explicit AddFriendDialog(QWidget *parent = nullptr);
    ~AddFriendDialog() override;

    // 0 service numbers, 1 groups.
    void setCurrentTab(int index);
    void HandleEvent(CIMEvent *event) override;
    void OnSkinChanged() override;

    CKxTabWidget *tabs() const { return m_pTabs; }
    CKxLineEdit *keywordEdit() const { return m_pKeywordEdit; }
    CUIPushButtonEx *serviceSearchButton() const { return m_pServiceSearch; }
    QWidget *serviceSearching() const { return m_pServiceSearching; }
    QFrame *serviceResults() const { return m_pServiceFrame; }
    QTreeView *serviceList() const { return m_pServiceList; }
    QStandardItemModel *serviceModel() const { return m_pServiceModel; }
    CKxLineEdit *groupNameEdit() const { return m_pGroupEdit; }
    CUIPushButton *groupSearchButton() const { return m_pGroupSearch; }
    QWidget *groupSearching() const { return m_pGroupSearching; }
    QFrame *groupResults() const { return m_pGroupFrame; }
    QWidget *groupStrip() const { return m_pGroupStrip; }
    CKxTreelist *groupList() const { return m_pGroupList; }
    CKxGroupController *groupController() const { return m_pGroupController; }
    CDialogManager *notices() const { return m_pNotices; }
    CKxMessageBoxEx *lastNotice() const { return m_pLastNotice; }

public slots:
    void OnclickClose();
    void numberServiceSearch();
    void groupSearch();
    void onAddGroupClick(const QModelIndex &index);
    void OnCheckInClicked(const QModelIndex &index);
    void tabIndexChange(int index);

private:
    QWidget *buildServicePage();
    QWidget *buildGroupPage();
    QWidget *buildSearching(QWidget *parent);
    void applySkinColors();
    void showNotice(const char *key);
    void onGroupsFound(const std::list<CTeamParam> &teams);
    void onServiceNumbersFound(CIMEvent *event);
    // From the first height to the results' height; a resized window keeps its size.
    void growTo(int height);

    CKxTabWidget *m_pTabs = nullptr;
    QWidget *m_pServicePage = nullptr;
    QWidget *m_pGroupPage = nullptr;
    CKxLineEdit *m_pKeywordEdit = nullptr;
    CUIPushButtonEx *m_pServiceSearch = nullptr;
    QWidget *m_pServiceSearching = nullptr;
    QFrame *m_pServiceFrame = nullptr;
    QTreeView *m_pServiceList = nullptr;
    QStandardItemModel *m_pServiceModel = nullptr;
    CKxLineEdit *m_pGroupEdit = nullptr;
    CUIPushButton *m_pGroupSearch = nullptr;
    QWidget *m_pGroupSearching = nullptr;
    QFrame *m_pGroupFrame = nullptr;
    QWidget *m_pGroupStrip = nullptr;
    CKxTreelist *m_pGroupList = nullptr;
    CKxGroupController *m_pGroupController = nullptr;
    CDialogManager *m_pNotices = nullptr;
    QPointer<CKxMessageBoxEx> m_pLastNotice;
    // The teams of the last group search by id: what a join request knows of a group the user
    // is not in.
    QHash<QString, CTeamParam> m_foundTeams;
};
