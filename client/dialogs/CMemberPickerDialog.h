#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "runtime/CIMEventHandler.h"

#include <QHash>
#include <QMap>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

class CDialogManager;
class CKxContactsController;
class CKxInputEdit;
class CKxMutiClrBgWidget;
class CKxNewGroupController;
class CKxOrganizationController;
class CKxRosterSearchEdit;
class CKxTabWidget;
class CKxTreeListData;
class CKxTreelist;
class CUIPushButton;
class QLabel;
class QSplitter;
class QTimer;
class QTreeView;
class QVBoxLayout;

// The member picker window: people are chosen from the contacts, the organisation directory or
// a search on the left and listed on the right. The selection (`m_mapSelected`) is the one
// record of who is chosen; the selected list and the check marks of the source lists are kept
// in step with it. The new-group picker and the forward dialog are this window with another
// name area and another OK action. GUI thread.
class CMemberPickerDialog : public CKxGeneralDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    // A department checked may bring the selection to this many people at most; a group or a
    // discussion has at most this many.
    static constexpr int MaxMembers = 1000;
    // The section rows of the search results.
    static QString contactsTitleJid() { return QStringLiteral("@/contacts_title/"); }
    static QString organizationTitleJid() { return QStringLiteral("@/organization_title/"); }

    // What differs between the pickers.
    struct Behaviour
    {
        // A single outside user picked is refused with a warning (else ignored silently), and
        // outside users of a batch are left out with one warning (else taken).
        bool refuseOutsideUsers = true;
        // Department rows offer a check box only with the account's group-with-department
        // privilege (else always).
        bool departmentCheckByPrivilege = true;
        // The organisation tab opens the tree down to the user's department; the search tab
        // gives the search box the focus.
        bool locateOnTab = true;
    };

    ~CMemberPickerDialog() override;

    // Replaces the selection with the ids and rebuilds the selected list (every row a contact
    // row, in the given order); expandContacts: the contacts tree loads its top level too.
    void SetSelectedMembers(const QVector<QString> &ids, bool expandContacts);
    // The selected ids in id order.
    QVector<QString> selectedIds() const;
    int selectedCount() const { return m_mapSelected.size(); }

    void HandleEvent(CIMEvent *event) override;
    void OnSkinChanged() override;

    // The parts a test or the opener reaches.
    int mode() const { return m_nMode; }
    bool isCreate() const { return m_bCreate; }
    QString groupId() const { return m_strGroupId; }
    CKxTabWidget *tabWidget() const { return m_pTabWidget; }
    CKxTreelist *contactsList() const { return m_pContactsList; }
    CKxTreelist *organizationList() const { return m_pOrgList; }
    CKxTreelist *searchList() const { return m_pSearchList; }
    CKxTreelist *selectedList() const { return m_pSelectedList; }
    CKxContactsController *contactsController() const { return m_pContactsCtrl; }
    CKxOrganizationController *organizationController() const { return m_pOrgCtrl; }
    CKxContactsController *selectedContactsController() const { return m_pSelContactsCtrl; }
    CKxNewGroupController *menuController() const { return m_pMenuCtrl; }
    CKxRosterSearchEdit *searchEdit() const { return m_pSearchEdit; }
    CUIPushButton *okButton() const { return m_pOkButton; }
    CUIPushButton *closeButton() const { return m_pCloseButton; }
    QLabel *countLabel() const { return m_pCountLabel; }
    QLabel *selectedTitleLabel() const { return m_pSelectedTitle; }
    CDialogManager *noticeManager() const { return m_pDialogManager; }
    QTimer *checkTimer() const { return m_pCheckTimer; }
    // The ids whose selected row was built without a head photo.
    QStringList photoPending() const { return m_listPhotoPending; }
    // How many department answers the window still waits for.
    int pendingDepartmentRequests() const { return m_deptRequests.size(); }

signals:
    void selectedMember(QVector<QString> ids);

public slots:
    void listContactsClick(const QModelIndex &index);
    void listContactsDoubleClick(const QModelIndex &index);
    void listContactsRClick(const QModelIndex &index);
    void listContactsGroupCheckboxClick(const QModelIndex &index);
    void loadContactsListFinish();
    void listOrgClick(const QModelIndex &index);
    void listOrgDoubleClick(const QModelIndex &index);
    void listOrgRClick(const QModelIndex &index);
    void listOrgCheckboxClick(const QModelIndex &index);
    void listSearchClick(const QModelIndex &index);
    void listSearchDoubleClick(const QModelIndex &index);
    void listSearchRClick(const QModelIndex &index);
    void listSelectedMemberClick(const QModelIndex &index);
    void listSelectedMemberDoubleClick(const QModelIndex &index);
    void listSelectedMemberRClick(const QModelIndex &index);
    void OnclickClose();
    void tabIndexChange(int nIndex);
    void onRemoveSelectedClick(const QModelIndex &index);
    void slot_timerUpdateCheckMember();

protected:
    CMemberPickerDialog(
        QWidget *parent, int mode, bool create, const QString &groupId, const Behaviour &behaviour);

    // Ends the layout the constructor began with the name area (may be null), the gap after it
    // and the button row, then loads the contacts and starts the timer and the subscriptions.
    // The subclass's constructor calls it once its own widgets exist.
    void finishConstruction(QWidget *nameArea, bool gapAfterNameArea);
    // The name input of the name area, when there is one (the department name suggestion).
    void setNameEdit(CKxInputEdit *edit) { m_pNameEdit = edit; }
    CKxInputEdit *nameEdit() const { return m_pNameEdit; }

    // The window title and the texts of the labels and buttons.
    virtual void RetranslateUi();
    void changeEvent(QEvent *event) override;
    // Shows a notice box (the default title, OK only, 344 x 178) over the window.
    void showWarning(const QString &text);
    static QString translated(const char *key);
    // False (the main window said so) when offline; true without a main window to ask.
    static bool checkOnline();

    void toggleMember(const QModelIndex &index);
    void applyMemberBatch(const QMap<QString, QString> &batch, bool add);
    void syncCheckedSets();
    void updateMemberCount();
    QTreeView *visibleSourceList() const;
    void syncVisibleCheckMarks(QTreeView *view, const std::vector<QModelIndex> &indexes);
    void checkVisibleRows(QTreeView *view);
    void refreshUserRows(const QString &uid);
    void showRowMenu(const QModelIndex &index);

    int m_nMode = 0;
    bool m_bCreate = false;
    QString m_strGroupId;
    QMap<QString, QString> m_mapSelected;
    QStringList m_listPhotoPending;

    CUIPushButton *m_pOkButton = nullptr;
    CUIPushButton *m_pCloseButton = nullptr;

private:
    // A department check waiting for its people (event 206): kept under the request's number,
    // which alone travels with the request.
    struct DeptMembersRequest
    {
        QString departmentId;
        bool checked = false;
    };

    void buildSourcePane();
    void buildSelectedPane();
    void setTabTitles();
    void createTabs();
    void departmentChecked(const QModelIndex &index);
    void applyDepartmentAnswer(CIMEvent *event);
    void showGroupNotice(CIMEvent *event);
    bool isSourceList(QTreeView *view) const;

    Behaviour m_behaviour;
    QLabel *m_pContentFrame = nullptr;
    QVBoxLayout *m_pContentLayout = nullptr;
    QSplitter *m_pSplitter = nullptr;
    CKxTabWidget *m_pTabWidget = nullptr;
    CKxTreelist *m_pContactsList = nullptr;
    CKxTreelist *m_pOrgList = nullptr;
    CKxTreelist *m_pSearchList = nullptr;
    CKxTreelist *m_pSelectedList = nullptr;
    CKxMutiClrBgWidget *m_pSelectedHeader = nullptr;
    QLabel *m_pSelectedTitle = nullptr;
    QLabel *m_pCountLabel = nullptr;
    CKxInputEdit *m_pNameEdit = nullptr;
    CKxContactsController *m_pContactsCtrl = nullptr;
    CKxOrganizationController *m_pOrgCtrl = nullptr;
    CKxContactsController *m_pSelContactsCtrl = nullptr;
    CKxOrganizationController *m_pSelOrgCtrl = nullptr;
    CKxNewGroupController *m_pMenuCtrl = nullptr;
    CKxRosterSearchEdit *m_pSearchEdit = nullptr;
    CDialogManager *m_pDialogManager = nullptr;
    QTimer *m_pCheckTimer = nullptr;
    int m_nOkButtonType = -1;
    QHash<quint64, DeptMembersRequest> m_deptRequests;
    // The rows each view showed at the last tick: a view whose rows in view are the same is
    // skipped. One record per view of this window, so that the source list and the selected
    // list (and two pickers) never stand in for each other.
    QHash<const QTreeView *, std::vector<QPersistentModelIndex>> m_seenRows;
};
