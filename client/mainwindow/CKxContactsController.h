#pragma once

#include "mainwindow/CKxBasicController.h"
#include "runtime/CIMEventHandler.h"

#include <QHash>
#include <QList>
#include <QStringList>

class CIMRosterItem;
class CIMVCardParam;
class CKxMenu;
class QAction;
class QSignalMapper;

// The personal contacts: one row per contact group at the top level and the group's contacts
// under it. One class for the main window's tab (mode 0), the pickers' candidates (1) and
// selection (2), the search results (5, 6) and the rows of factory type 17 (7).
class CKxContactsController : public CKxBasicController, public CIMEventHandler
{
    Q_OBJECT
public:
    explicit CKxContactsController(QObject *parent = nullptr);
    ~CKxContactsController() override;

    void setAllGroups(bool all) { m_allGroups = all; }
    bool allGroups() const { return m_allGroups; }
    void setMyPhoneImage(bool on) { m_myPhoneImage = on; }

    bool expandItem(const QModelIndex &parent, bool force) override;
    void itemActivated(const QModelIndex &index) override;
    void reloadRoot() override { expandItem(rootIndex(), true); }
    void updateItem(const QString &jid) override;
    void updateItemState(
        const QString &jid, const QModelIndex &parent, bool animate, int count) override;
    void refreshItem(const QModelIndex &parent, bool show) override;
    void prepareMenu(const QModelIndex &index) override;
    void createMenuActions() override;
    void retranslateMenu() override;
    void HandleEvent(CIMEvent *event) override;

    // Asks the core for a new contact group; a name of more than 30 characters gets a box.
    void addContactsGroup(const QString &name, bool startEdit);
    // The row of a new contact group (event 306), kept above the service-number group.
    void insertGroupRow(int groupId, const QString &name, bool startEdit);
    // Builds one contact row on the calling thread (the worker's jobs 4 to 6 and the pickers).
    void createContactItem(int row, const CIMRosterItem *rosterItem, const CIMVCardParam *vCard,
        const QModelIndex &parent, int flags);
    // The row of a jid at the end of the parent at once.
    void addContact(const QString &jid, const QModelIndex &parent);
    void queueContactItem(const CIMRosterItem *rosterItem, const QModelIndex &parent);
    QModelIndex findContactIndex(const QString &jid, int groupId) const;
    QModelIndex findGroupIndex(int groupId) const;
    // Asks the core to move a contact to another group.
    void moveContact(const QString &jid, int groupId);
    // Moves a contact's row between group rows (event 303).
    void moveContactRow(const QString &jid, int newGroupId, int oldGroupId);
    void updateContactPresence(const QString &jid);
    void getGroupContacts(QStringList &result, int groupId, bool checked);
    void updateContactItem(const QString &jid, bool checked);
    bool isContactsGroupNameUsed(const QString &name) const;
    CTreeItemStyle getGroupItemMetrics() { return secondStyle(); }
    // The name actionNewGroup proposes.
    QString proposedGroupName() const;

    QAction *action(const char *slotName) const;
    CKxMenu *moveMenu() const { return m_moveMenu; }
    CKxMenu *muteMenu() const { return m_muteMenu; }

public slots:
    void actionAdd();
    void actionRemove();
    void actionChat();
    void acitonAddFriendFromStranger();
    void actionHistory();
    void actionInformation();
    void actionSendFile();
    void actionCreateDiscussion();
    void actionAddDiscussion();
    void actionRename();
    void actionDelGroup();
    void actionSendNotice();
    void actionMoveContacts(const QString &groupId);
    void actionSendEmail();
    void actionSubSerialNO();
    void actionMuteGroup(QAction *pAction);
    void actionNewGroup();

protected:
    void buildJob(const CGenDataJob &job) override;

private:
    struct ContactInputs;

    std::shared_ptr<const ContactInputs> contactInputs(const CIMRosterItem *item) const;
    void buildContactRow(int row, const CIMRosterItem *item, const CIMVCardParam *card,
        const QModelIndex &parent, int flags, const ContactInputs &in);
    void queueContact(int kind, const CIMRosterItem *item, const QModelIndex &parent, int row);
    void loadGroupContacts(const QModelIndex &index);
    QList<int> groupIds(bool all) const;
    QStringList groupContactIds(int groupId) const;
    QString currentJid(int *dataType = nullptr) const;
    bool ask(const QString &textKey) const;

    bool m_allGroups = false;
    bool m_myPhoneImage = true;
    QHash<QString, QAction *> m_actions;
    CKxMenu *m_moveMenu = nullptr;
    CKxMenu *m_muteMenu = nullptr;
    QAction *m_mute[3] = {};
    QSignalMapper *m_mapper = nullptr;
};
