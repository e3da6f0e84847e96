#pragma once

#include "mainwindow/CKxBasicController.h"
#include "runtime/CIMEventHandler.h"

#include <QHash>
#include <QMap>
#include <QPersistentModelIndex>
#include <QStringList>

class CIMOrgDeptParam;
class CIMOrgUserParam;
class CIMVCardParam;
class QAction;
class QTimer;

// The enterprise directory, loaded one level at a time: departments as expandable rows, users
// as person rows; the main window's tab (mode 0), a picker's tree (1) and chosen list (2), the
// search results (5, 6). It finds a user in the tree (a locate) and checks rows for pickers.
//
// A directory request carries an opaque number the controller keeps with the department it
// asked for (empty for the top level): an answer is taken only for a number still waited for,
// and its rows go under that department's row as it is now (found by id), or are dropped when
// the row is gone. Clearing a department or the list, and destruction, forget its numbers.
class CKxOrganizationController : public CKxBasicController, public CIMEventHandler
{
    Q_OBJECT
public:
    explicit CKxOrganizationController(QObject *parent = nullptr);
    ~CKxOrganizationController() override;

    bool expandItem(const QModelIndex &index, bool force) override;
    void reloadRoot() override;
    void clearRoot() override;
    void clearChildren(const QModelIndex &parent) override;
    void itemActivated(const QModelIndex &index) override;
    void prepareMenu(const QModelIndex &index) override;
    void createMenuActions() override;
    void retranslateMenu() override;
    void registerDeptItem(void *record, const QModelIndex &parent) override;
    void registerUserItem(void *record, const QModelIndex &parent) override;
    void HandleEvent(CIMEvent *event) override;

    void locateMember(const QString &uid, bool selectDepartment);
    void resetLocate();
    bool isLocating() const { return m_jumpTimer != nullptr; }
    // The locate's tick (200 ms) and how many ticks without progress end it (60 and one more).
    void setLocateInterval(int ms) { m_locateIntervalMs = ms; }
    void appendUserItem(CIMOrgUserParam *user, const CIMVCardParam *card, const QModelIndex &parent,
        bool showDepartment);
    void updateUserItem(const CIMVCardParam *card, const QModelIndex &parent, bool showDepartment,
        CBasicControllerItem *status);
    void refreshUser(const QString &uid);
    void setUsersChecked(const QStringList &jids, bool checked);
    void setUserChecked(const QString &jid, bool checked);
    void setDepartmentCheck(bool on) { m_departmentCheck = on; }
    // A search's list clears the last answer's rows while the directory's thread builds the
    // next answer; the records' texts were made on that thread, and freeing them then fights
    // it for its heap's lock. With this set, cleared records are kept until
    // releaseClearedRecords(), which the owner calls once the next answer is in.
    void setKeepClearedRecords(bool keep) { m_keepCleared = keep; }
    void releaseClearedRecords();

    // The row of a user or a department now in the tree; invalid when there is none.
    QModelIndex userIndex(const QString &uid) const;
    QModelIndex departmentIndex(const QString &departmentNumber) const;
    // A request number for a directory answer the owner asks for itself: the answer's rows go
    // under the department's row (the top level for an empty number).
    void *directoryRequest(const QString &departmentNumber) { return request(departmentNumber); }
    // How many directory answers the controller still waits for.
    int pendingRequests() const { return int(m_pending.size()); }
    QAction *action(const char *slotName) const;

public slots:
    void actionRefresh();
    void actionChat();
    void actionAddFriend();
    void actionInformation();
    void actionHistory();
    void actionNewDiscussion();
    void actionAddOrgToContacts();
    void slot_jumpToMember();
    void slot_TimerAddfriendWait();

protected:
    void buildJob(const CGenDataJob &job) override;
    void releaseUserData(int flags, void *userData) override;

private:
    struct RowInputs;

    void *request(const QString &departmentNumber);
    bool takeRequest(void *context, QModelIndex *parent);
    void forgetRequestsUnder(const QModelIndex &parent);
    void queueDepartment(const CIMOrgDeptParam &dept, const QModelIndex &parent);
    void queueUser(const CIMOrgUserParam &user, const QModelIndex &parent,
        std::shared_ptr<const RowInputs> *shared);
    std::shared_ptr<const RowInputs> inputsFor(const QModelIndex &parent, bool department) const;
    void buildDepartment(
        const CIMOrgDeptParam *dept, const QModelIndex &parent, const RowInputs &in);
    void buildUser(CIMOrgUserParam *user, const CIMVCardParam *card, const QModelIndex &parent,
        const RowInputs &in, bool showDepartment);
    void forgetRecords();
    void stopJumpTimer();
    QString currentJid(int *dataType = nullptr) const;

    QMap<QString, CIMOrgDeptParam *> m_depts;
    QMap<QString, QPersistentModelIndex> m_deptParents;
    // Hashes: a search registers up to fifty users at each key.
    QHash<QString, CIMOrgUserParam *> m_users;
    QHash<QString, QPersistentModelIndex> m_userParents;
    // Request numbers waited for, with the department each asked for.
    QHash<quint64, QString> m_pending;
    QHash<QString, QAction *> m_actions;
    bool m_departmentCheck = true;
    bool m_keepCleared = false;
    QList<CIMOrgDeptParam *> m_clearedDepts;
    QList<CIMOrgUserParam *> m_clearedUsers;

    QTimer *m_jumpTimer = nullptr;
    int m_locateIntervalMs = 200;
    int m_retries = 0;
    QStringList m_chain;
    QString m_target;
    bool m_selectDepartment = false;

    QTimer *m_waitTimer = nullptr;
    int m_waitTicks = 0;
    QString m_waitDepartment;
};
