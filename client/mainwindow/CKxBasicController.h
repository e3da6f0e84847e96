#pragma once

#include "mainwindow/CGenDataJob.h"
#include "mainwindow/CTreeItemInfo.h"

#include <QHash>
#include <QImage>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CBasicControllerItem;
class CGenDataItemThread;
class CKxMenu;
class CKxTreeListData;
class CKxTreelist;
class CRowJidIndex;
class IMainWindowOps;
class QWidget;
struct CTreeItemLook;

// The base of every list controller: it fills one tree list, owns the list's item-building
// thread (CGenDataItemThread), the context menu, three row styles and three jid sets, and is the
// one way by which rows built on the worker reach the model.
//
// Threads: the worker builds plain row data and reads nothing of the model, the widgets or the
// core's GUI-only models; what a builder needs of those is read when its job is queued
// (queueJob) and travels with the job, the skin's look included (CTreeItemLook). What it builds
// it hands over (handOverRow, postToGui); on the GUI thread the rows come through
// ui_create_message to CreateUIHandle, which alone changes the model. A row built for a parent
// that was cleared or removed after its job was queued is dropped there and its data freed.
//
// Subclasses build the rows of their job kinds in buildJob, call the base for the others, and
// stop the worker in their own destructor (stopWorker) when their builders use their members.
class CKxBasicController : public QObject
{
    Q_OBJECT
public:
    // Hand-over flags of ui_create_message.
    enum HandOverFlag {
        INSERT_ROW = 0x1, // insert (replacing a row of the same jid unless no-duplicate-removal)
        INSERT_REPLACING = 0x2, // insert, always replacing a row of the same jid first
        REMOVE_BY_JID = 0x4, // remove the row of the jid the user data holds (a heap QString)
        CLEAR_CHILDREN = 0x8, // remove the parent's rows
        SET_ROW = 0x10, // put the row data in place of the row at the insert row
        REGISTER_DEPT = 0x20, // registerDeptItem (user data, parent)
        REGISTER_USER = 0x40, // registerUserItem (user data, parent)
    };

    explicit CKxBasicController(QObject *parent = nullptr);
    ~CKxBasicController() override;

    // The list filled (not owned). The first call also creates the context menu over it.
    void setTreelist(CKxTreelist *treeList);
    // GUI thread; builders on the worker ask hasTreeList.
    CKxTreelist *treeList() const { return m_treeList; }
    bool hasTreeList() const { return m_hasTreeList.load(); }
    // The main window the controller reaches (not owned); without one, the one installed.
    void setMainWindowOps(IMainWindowOps *ops) { m_mainWindow = ops; }
    IMainWindowOps *mainWindowOps() const;

    void setItemMarginRight(int margin);
    // Creates the worker when there is none and starts it unless it runs.
    void ensureThread();
    CGenDataItemThread *worker() const { return m_worker; }
    // Queues a build job for the worker (ensureThread first): the job takes its parent's stamp
    // and the look of now. Its objects belong to the job from here on.
    bool queueJob(CGenDataJob job);

    // The first row under the parent whose row data has the jid; invalid without a tree list,
    // for a parent that is neither valid nor the root, and when there is none.
    QModelIndex findItemIndex(const QString &jid, const QModelIndex &parent) const;
    void removeItem(const QString &jid, const QModelIndex &parent);
    // The row of the record's jid under the root takes the record's name. Null record or no
    // row: nothing.
    void updateItemName(CBasicControllerItem *item);
    void addCheckedItems(const QMap<QString, QString> &items);
    void removeCheckedItems(const QMap<QString, QString> &items);
    // A section header row (factory type 3, data type 0) appended under the parent.
    void addGroupRow(const QString &jid, const QString &name, const QModelIndex &parent);
    // Queues the removal of the jid's row under the parent (job 20).
    void queueRemoveItem(const QString &jid, const QModelIndex &parent);
    // 0 for the root, 1 for a top-level row, one more per level below.
    int indexLevel(const QModelIndex &index) const;
    // The user's name, or the name, " - " and the department name's last segment.
    static QString composeOrgUserName(
        const QString &uid, const QString &name, const QString &departmentName);
    bool isMenuVisible() const;
    void clearMenu();
    CKxMenu *menu() const { return m_menu; }
    void showCurrentItemInformation();
    // The jid of the tree list's current row; empty without one.
    QString currentRowJid() const;
    // Calls the main window's operation with the current row's jid, when there are both.
    void forCurrentRow(void (IMainWindowOps::*operation)(const QString &));

    int listMode() const { return m_listMode; }
    void setListMode(int mode) { m_listMode = mode; }
    const QMap<QString, QString> &preselectedItems() const { return m_preselected; }
    void setPreselectedItems(const QMap<QString, QString> &items) { m_preselected = items; }
    const QMap<QString, QString> &hiddenItems() const { return m_hidden; }
    void setHiddenItems(const QMap<QString, QString> &items) { m_hidden = items; }
    const QMap<QString, QString> &checkedItems() const { return m_checked; }
    int memberListFlag() const { return m_memberListFlag; }
    void setMemberListFlag(int flag) { m_memberListFlag = flag; }
    bool shakeEnabled() const { return m_shakeEnabled; }
    void setShakeEnabled(bool enabled) { m_shakeEnabled = enabled; }
    int shakeDelayMs() const { return m_shakeDelayMs; }
    void setShakeDelayMs(int ms) { m_shakeDelayMs = ms; }
    QString currentTeamId() const { return m_currentTeamId; }
    void setCurrentTeamId(const QString &id) { m_currentTeamId = id; }
    bool noDuplicateRemoval() const { return m_noDuplicateRemoval; }
    void setNoDuplicateRemoval(bool on) { m_noDuplicateRemoval = on; }
    CTreeItemStyle &firstStyle() { return m_styles[0]; }
    CTreeItemStyle &secondStyle() { return m_styles[1]; }
    CTreeItemStyle &thirdStyle() { return m_styles[2]; }

    // Virtual operations of every list.
    virtual bool expandItem(const QModelIndex &index, bool force);
    virtual void reloadRoot() { }
    virtual void updateItem(const QString &jid);
    virtual void clearRoot();
    virtual void clearChildren(const QModelIndex &parent);
    virtual void removeIndex(const QModelIndex &index);
    virtual void itemActivated(const QModelIndex &index);
    virtual void showContextMenu(const QModelIndex &index);
    virtual void prepareMenu(const QModelIndex &index);
    virtual void createMenuActions() { }
    virtual void retranslateMenu() { }
    virtual void updateHeadPhotos(const QString &jid, const QModelIndex &parent, int onlineType);
    virtual void updateItemState(
        const QString &jid, const QModelIndex &parent, bool animate, int count);
    virtual void refreshItem(const QModelIndex &parent, bool show);
    virtual void registerDeptItem(void *record, const QModelIndex &parent);
    virtual void registerUserItem(void *record, const QModelIndex &parent);

    // Rows handed over on the GUI thread while a batch is open, each appended (row -1, column
    // 0, insert flag) to one parent by a controller that keeps duplicates, go into the model
    // together and in their order when the batch ends, as one insertion: a search shows its
    // fifty users at each key. Any other hand-over, clear or removal of the controller puts
    // them in first. GUI thread; not nested.
    class RowBatch
    {
    public:
        explicit RowBatch(CKxBasicController *controller);
        ~RowBatch();
        RowBatch(const RowBatch &) = delete;
        RowBatch &operator=(const RowBatch &) = delete;

    private:
        CKxBasicController *m_controller;
    };

    // The worker's entry: runs the builder of one job. Not for other callers.
    void runJob(const CGenDataJob &job);
    // Whether rows stamped so are still wanted, and their parent as it is now. GUI thread.
    bool resolveStamp(const CListStamp &stamp, QModelIndex *parent) const;

signals:
    void ui_create_message(int insertRowIndex, QVariant value, const QModelIndex &index, int column,
        int type, void *pUserData);
    void updateUI(const QModelIndex &index);
    void updateHeadPhoto(QString strJID, QImage userDefineHeadPhoto, QImage *headPhoto,
        const QModelIndex &parentIndex);
    void finished();
    void list_finish();

public slots:
    void updateTreeList(const QModelIndex &index);
    // The row hand-over: the controller takes over the row data in the value and the user
    // data of flags 4; row data it could not place is freed.
    void CreateUIHandle(int insertRowIndex, QVariant value, const QModelIndex &index, int column,
        int type, void *pUserData);
    void slot_updateHeadPhoto(QString strJID, QImage userDefineHeadPhoto, QImage *headPhoto,
        const QModelIndex &parentIndex);
    void slot_timerHeadPhotoShakeInit();
    void slot_listFinish();
    void slot_threadFinish() { }

protected:
    // The builders of the base's jobs: 8 (rename), 20 (remove) and 23 (head photo); a subclass
    // builds its own kinds and calls this for the rest.
    virtual void buildJob(const CGenDataJob &job);
    // Job 20 on the worker: hands the removal of the jid's row to the GUI thread.
    void postRemoveItem(const QString &jid, const QModelIndex &parent);
    // Job 23 on the worker: the person's default picture and photo (kind 0, grey when offline).
    void loadHeadPhoto(
        CBasicControllerItem *item, const QString &photoPath, const QModelIndex &parent);

    // Hands a built row to the model: on the GUI thread at once, from the worker through the
    // GUI thread (dropped with its data when its parent went meanwhile). The row data passes on.
    void handOverRow(int row, CKxTreeListData *data, const QModelIndex &parent, int column,
        int flags, void *userData = nullptr);
    // Runs `apply` on the GUI thread with the job's parent as it is then (at once when called
    // there); `drop` instead when the parent went. From the worker the parent must be the
    // job's.
    void postToGui(const QModelIndex &parent, std::function<void(const QModelIndex &)> apply,
        std::function<void()> drop = {});
    // The job being built (worker only; null elsewhere).
    const CGenDataJob *buildingJob() const { return m_building; }
    // The look a builder reads: the job's, or the look of now on the GUI thread.
    const CTreeItemLook &look() const;
    // Frees what a dropped hand-over carried in its user data, by flags. The base frees the jid
    // copy of flags 4; subclasses that register records (0x20, 0x40) free theirs.
    virtual void releaseUserData(int flags, void *userData);
    // The lists their owner fills row by row: expanding answers true whatever the base decided,
    // reloading clears the rows with the worker running.
    bool expandAndLoad(const QModelIndex &index, bool force);
    void clearForReload();
    // The context menu over the parent widget, made when there is none yet.
    CKxMenu *ensureMenu(QWidget *parent);
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;
    // Stops the worker and lets go of what it handed over; a subclass whose builders use its
    // own members calls it first in its destructor.
    void stopWorker();
    QModelIndex rootIndex() const;
    int childCount(const QModelIndex &parent) const;

private:
    friend class CGenDataItemThread;

    struct ParentSlot
    {
        QPersistentModelIndex index;
        quint32 generation = 0;
    };

    // A row the worker handed over, to ui_create_message (straight to CreateUIHandle while
    // nothing else listens to the signal).
    void deliverRow(int row, CKxTreeListData *data, const QModelIndex &parent, int column,
        int flags, void *userData);
    bool isRootIndex(const QModelIndex &index) const;
    bool onWorker() const;
    CListStamp stampFor(const QModelIndex &parent);
    // Clearing a parent's rows drops what is on its way to it.
    void advanceGeneration(const QModelIndex &parent);
    // Forgets parents that are gone and drops their queued jobs.
    void purgeGoneParents();
    std::shared_ptr<const CTreeItemLook> lookForQueue();
    void freeRowData(CKxTreeListData *data) const;
    // Whether a hand-over joins the open batch, and the batch's rows put into the model.
    bool batchRow(int row, const QVariant &value, const QModelIndex &parent, int column, int flags,
        void *userData);
    void flushRowBatch();

    CKxTreelist *m_treeList = nullptr;
    std::atomic<bool> m_hasTreeList { false };
    CGenDataItemThread *m_worker = nullptr;
    CKxMenu *m_menu = nullptr;
    int m_listMode = 0;
    QMap<QString, QString> m_preselected;
    QMap<QString, QString> m_hidden;
    QMap<QString, QString> m_checked;
    int m_memberListFlag = 0;
    bool m_shakeEnabled = true;
    int m_shakeDelayMs = 1000;
    QString m_currentTeamId;
    bool m_noDuplicateRemoval = false;
    CTreeItemStyle m_styles[3];

    IMainWindowOps *m_mainWindow = nullptr;
    CRowJidIndex *m_jidIndex = nullptr;
    // Stamps: the parents jobs were queued for, by ticket; the root is ticket 0.
    QHash<quint64, ParentSlot> m_parents;
    QHash<const void *, quint64> m_ticketOfNode;
    quint64 m_nextTicket = 1;
    quint32 m_rootGeneration = 0;
    // Connections to ui_create_message beside the controller's own, and whether its own holds.
    int m_createListeners = 0;
    bool m_ownHandOver = false;
    // The open batch's rows, in their order, and their parent.
    struct BatchedRow
    {
        QVariant value;
        int flags;
        void *userData;
    };
    bool m_batching = false;
    QPersistentModelIndex m_batchParent;
    bool m_batchUnderRow = false;
    std::vector<BatchedRow> m_batchRows;
    // Worker only.
    const CGenDataJob *m_building = nullptr;
};
