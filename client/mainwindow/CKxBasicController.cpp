/*
 * Keeps the rows of a tree list in step with jobs that a worker thread builds. queueJob stamps a
 * job with its parent row and that parent's generation; the worker calls runJob, and the results
 * return through handOverRow or postToGui, reaching the GUI thread only as long as the stamp still
 * resolves. There CreateUIHandle applies each row according to its flags, or batchRow collects
 * plain appends for one insertion. Clearing children or changing the list advances the generation,
 * so late results for old contents fall away. The model, the tickets and the jid index belong to
 * the GUI thread; builders must not touch them.
 */
#include "mainwindow/CKxBasicController.h"

#include "controls/CKxMenu.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/CGenDataItemThread.h"
#include "mainwindow/CRowJidIndex.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/MainWindowLog.h"
#include "mainwindow/TreeItemFactory.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "shell/CAppInstance.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QMetaMethod>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// Null for an invalid index as well as for a row without data, so callers can pass the result of a
// search straight in and test once.
CKxTreeListData *rowData(const QModelIndex &index)
{
    return index.isValid() ? CKxTreeListItem::listItemData(index.data(Qt::DisplayRole)) : nullptr;
}

} // namespace

CKxBasicController::CKxBasicController(QObject *parent)
    : QObject(parent)
    , m_jidIndex(new CRowJidIndex(this))
{
    // Signals that carry a QModelIndex between threads are queued, and queuing needs the type
    // registered under this name.
    qRegisterMetaType<QModelIndex>("QModelIndex");
    connect(this, &CKxBasicController::updateUI, this, &CKxBasicController::updateTreeList);
    connect(
        this, &CKxBasicController::ui_create_message, this, &CKxBasicController::CreateUIHandle);
    // Set only after the object has connected ui_create_message to its own slot. connectNotify
    // counts listeners while this flag is on, so the own connection stays out of the count and
    // deliverRow can tell when it is the sole one.
    m_ownHandOver = true;
    connect(this, &CKxBasicController::updateHeadPhoto, this,
        &CKxBasicController::slot_updateHeadPhoto);
    connect(this, &CKxBasicController::list_finish, this, &CKxBasicController::slot_listFinish);
}

CKxBasicController::~CKxBasicController()
{
    stopWorker();
}

// Stops the worker first, then empties what it handed over and what is still queued, and detaches
// it so it no longer refers to this object. Clearing m_worker last makes a second call return at
// once. The destructor relies on this.
void CKxBasicController::stopWorker()
{
    if (!m_worker)
        return;
    m_worker->stop();
    // What the worker handed over and the jobs still queued are let go now, while the objects
    // they point at are still known; the thread object goes later, as queued calls to it may.
    m_worker->dropHandOvers();
    m_worker->cancelAllJobs();
    m_worker->detachController();
    m_worker->deleteLater();
    m_worker = nullptr;
}

// Makes another list the target. Pending batched rows are flushed first, while m_treeList is still
// the list they were meant for. Raising the root generation outdates jobs for the top level, and
// clearing the tickets does so for jobs under rows: m_nextTicket isn't reset, so an old ticket
// can't match a new parent.
void CKxBasicController::setTreelist(CKxTreelist *treeList)
{
    if (treeList == m_treeList)
        return;
    flushRowBatch();
    const bool first = !m_menu;
    // Jobs on their way to the rows of another list are not wanted in this one.
    ++m_rootGeneration;
    m_parents.clear();
    m_ticketOfNode.clear();
    m_treeList = treeList;
    m_hasTreeList = treeList != nullptr;
    m_jidIndex->setModel(treeList ? treeList->treeModel() : nullptr);
    if (first && treeList)
        ensureMenu(treeList);
}

// The parent counts only on the first call, which creates the menu; later calls return the same
// one whatever they pass.
CKxMenu *CKxBasicController::ensureMenu(QWidget *parent)
{
    if (!m_menu) {
        m_menu = new CKxMenu(parent, false);
        m_menu->setBgImage(CAppInstance::GetInstance()->getSkinPath(
            QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    }
    return m_menu;
}

IMainWindowOps *CKxBasicController::mainWindowOps() const
{
    return m_mainWindow ? m_mainWindow : IMainWindowOps::installed();
}

void CKxBasicController::setItemMarginRight(int margin)
{
    setTreelistItemMarginRight(m_treeList, margin);
}

void CKxBasicController::ensureThread()
{
    if (!m_worker) {
        // The pictures are loaded on the GUI thread before any builder asks for them.
        CAppInstance::GetInstance()->getImageCache();
        m_worker = new CGenDataItemThread(this);
    }
    // Also covers a worker that exists but isn't running, which is started again rather than
    // replaced.
    if (!m_worker->isRunning())
        m_worker->start();
}

std::shared_ptr<const CTreeItemLook> CKxBasicController::lookForQueue()
{
    // Read once per pass of the event loop for every list of the thread: a burst of jobs, and
    // the sections of one search answer, share it; a skin or language change in a later pass
    // reaches the jobs queued after it.
    struct PassLook
    {
        std::shared_ptr<const CTreeItemLook> look;
        bool fresh = false;
    };
    thread_local PassLook pass;
    if (!pass.fresh || !pass.look) {
        pass.look = std::make_shared<const CTreeItemLook>(CTreeItemLook::current());
        pass.fresh = true;
        // A zero timer fires when control is back in the event loop, which ends the pass. Only the
        // flag is cleared; jobs queued meanwhile share ownership of the look, so it lives until
        // the last of them lets go, even after a newer one is read.
        QTimer::singleShot(0, [] { pass.fresh = false; });
    }
    return pass.look;
}

// Must run on the GUI thread, since the stamp is read from the ticket tables here. A job stamped
// with generation 3 loses its results once clearChildren has moved that parent to 4. A look the
// caller has set is kept.
bool CKxBasicController::queueJob(CGenDataJob job)
{
    ensureThread();
    job.stamp = stampFor(job.parent);
    if (!job.look)
        job.look = lookForQueue();
    return m_worker->addJob(job);
}

// Compares with the thread this object lives in, so any other thread counts as the worker,
// including one that runs no job; handOverRow and postToGui catch that case through m_building.
bool CKxBasicController::onWorker() const
{
    return QThread::currentThread() != thread();
}

QModelIndex CKxBasicController::rootIndex() const
{
    return m_treeList ? m_treeList->rootIndex() : QModelIndex();
}

bool CKxBasicController::isRootIndex(const QModelIndex &index) const
{
    return index == rootIndex();
}

int CKxBasicController::childCount(const QModelIndex &parent) const
{
    if (!m_treeList)
        return 0;
    if (!parent.isValid())
        return m_treeList->getRootIndexRowCount();
    return m_treeList->treeModel()->rowCount(parent);
}

// Turns a parent into a value that can cross threads, as an index can't. Ticket 0 means the top
// level, so m_nextTicket must never hand it out. Other parents get one ticket each, found again by
// their node's address: a first request may give ticket 7 with generation 0, and after one
// clearing the same parent gives 7 with generation 1.
CListStamp CKxBasicController::stampFor(const QModelIndex &parent)
{
    if (!parent.isValid())
        return { 0, m_rootGeneration };
    const void *node = parent.internalPointer();
    const auto known = m_ticketOfNode.constFind(node);
    if (known != m_ticketOfNode.constEnd()) {
        // The address alone proves nothing, because a freed node's memory can be used for a new
        // one. The kept persistent index must still be valid and equal to this parent before its
        // ticket is used again.
        const auto slot = m_parents.constFind(known.value());
        if (slot != m_parents.constEnd() && slot->index.isValid() && slot->index == parent)
            return { known.value(), slot->generation };
        // A node that went and whose place a new one took: a new ticket.
        m_parents.remove(known.value());
    }
    const quint64 ticket = m_nextTicket++;
    m_parents.insert(ticket, { QPersistentModelIndex(parent), 0 });
    m_ticketOfNode.insert(node, ticket);
    return { ticket, 0 };
}

// The reverse of stampFor, for use at delivery. It fails when the generation has moved on or the
// parent row is gone, and writes to parent only on success. The index returned is the current one,
// even if the row has moved since the job was queued.
bool CKxBasicController::resolveStamp(const CListStamp &stamp, QModelIndex *parent) const
{
    if (stamp.ticket == 0) {
        if (stamp.generation != m_rootGeneration)
            return false;
        *parent = QModelIndex();
        return true;
    }
    const auto slot = m_parents.constFind(stamp.ticket);
    if (slot == m_parents.constEnd() || slot->generation != stamp.generation
        || !slot->index.isValid())
        return false;
    *parent = slot->index;
    return true;
}

void CKxBasicController::advanceGeneration(const QModelIndex &parent)
{
    if (!parent.isValid()) {
        ++m_rootGeneration;
        return;
    }
    const auto known = m_ticketOfNode.constFind(parent.internalPointer());
    // A parent without a ticket has had no job stamped for it, so there is nothing to outdate.
    if (known == m_ticketOfNode.constEnd())
        return;
    auto slot = m_parents.find(known.value());
    if (slot != m_parents.end())
        ++slot->generation;
}

// Run after rows are removed. Persistent indexes of removed rows turn invalid, which marks their
// tickets as gone; this includes rows deeper down that went with their parent. Both tables must be
// cleaned, as the second is keyed by addresses of nodes that no longer exist, and then the queued
// jobs of those tickets are cancelled.
void CKxBasicController::purgeGoneParents()
{
    QSet<quint64> gone;
    for (auto slot = m_parents.begin(); slot != m_parents.end();) {
        if (slot->index.isValid()) {
            ++slot;
            continue;
        }
        gone.insert(slot.key());
        slot = m_parents.erase(slot);
    }
    if (gone.isEmpty())
        return;
    for (auto node = m_ticketOfNode.begin(); node != m_ticketOfNode.end();) {
        if (gone.contains(node.value()))
            node = m_ticketOfNode.erase(node);
        else
            ++node;
    }
    if (m_worker)
        m_worker->cancelJobsForTickets(gone);
}

QModelIndex CKxBasicController::findItemIndex(const QString &jid, const QModelIndex &parent) const
{
    // An invalid parent is accepted only when the list's own root is invalid as well. With a valid
    // root, an invalid index would mean a level the list doesn't show.
    if (!m_treeList || !(parent.isValid() || isRootIndex(parent)))
        return QModelIndex();
    // Most rows are new: the jid index says so without a scan.
    if (!m_jidIndex->mayHold(jid, parent))
        return QModelIndex();
    const QModelIndex found
        = findIndexByJid(jid, m_treeList->treeModel(), childCount(parent), parent);
    // The index said the jid might be there and the scan found nothing. Forgetting the entry
    // spares the next search the same scan.
    if (!found.isValid())
        m_jidIndex->forget(jid, parent);
    return found;
}

void CKxBasicController::removeItem(const QString &jid, const QModelIndex &parent)
{
    const QModelIndex found = findItemIndex(jid, parent);
    // The qualified name binds the call to this class's removal, whatever a subclass declares
    // under the same name.
    if (found.isValid())
        CKxBasicController::removeIndex(found);
}

// Looks among the top-level rows only. A renamed user or group that sits under another row isn't
// found, and nothing happens.
void CKxBasicController::updateItemName(CBasicControllerItem *item)
{
    if (!item)
        return;
    const QModelIndex index = findItemIndex(item->m_jid, rootIndex());
    CKxTreeListData *row = rowData(index);
    if (!row)
        return;
    row->setText(item->m_name);
    emit updateUI(index);
}

void CKxBasicController::updateTreeList(const QModelIndex &index)
{
    if (m_treeList && index.isValid())
        m_treeList->treeModel()->setDataChange(index);
}

void CKxBasicController::addCheckedItems(const QMap<QString, QString> &items)
{
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        if (!m_checked.contains(it.key()))
            m_checked.insert(it.key(), it.value());
}

void CKxBasicController::removeCheckedItems(const QMap<QString, QString> &items)
{
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        m_checked.remove(it.key());
}

void CKxBasicController::addGroupRow(
    const QString &jid, const QString &name, const QModelIndex &parent)
{
    CTreeItemInfo info;
    info.m_jid = jid;
    info.m_name = name;
    info.m_dataType = 0;
    // The fraction is cut off, not rounded: a factor of 1.25 gives 37.5 and so a height of 37.
    // look() supplies the factor on either thread, and handOverRow takes the row from either.
    const int height = int(30 * look().factor);
    info.m_style.rowHeight = height;
    info.m_style.selectRowHeight = height;
    info.m_style.indentation = 0;
    handOverRow(-1, createTreeListData(3, &info, look()), parent, 0, INSERT_ROW);
}

// Sends the removal through the worker like the rows themselves: buildJob passes the jid to
// postRemoveItem, and CreateUIHandle looks for the row. The jid is copied because the job outlives
// the caller's string.
void CKxBasicController::queueRemoveItem(const QString &jid, const QModelIndex &parent)
{
    if (!m_treeList)
        return;
    CGenDataJob job;
    job.kind = GENDATA_JOB_REMOVE;
    job.payload = new QString(jid);
    job.parent = parent;
    queueJob(job);
}

void CKxBasicController::postRemoveItem(const QString &jid, const QModelIndex &parent)
{
    // The row is looked for on the GUI thread, where the model is.
    handOverRow(-1, nullptr, parent, 0, REMOVE_BY_JID, new QString(jid));
}

void CKxBasicController::loadHeadPhoto(
    CBasicControllerItem *item, const QString &photoPath, const QModelIndex &parent)
{
    if (!item)
        return;
    QImage *defaultImage = nullptr;
    QImage image;
    getUserHeadPhoto(
        getHeadPhotoMutex(), item->m_jid, 0, photoPath, item->m_status == 0, defaultImage, image);
    const QString jid = item->m_jid;
    // Everything is captured by value, as the item may be gone when this runs on the GUI thread.
    // The index used there is the one passed in at delivery, not the parent captured when the job
    // was queued.
    postToGui(parent, [this, jid, image, defaultImage](const QModelIndex &now) {
        emit updateHeadPhoto(jid, image, defaultImage, now);
    });
}

// Counts the steps up to the list's root: 0 for the root itself, 1 for a top-level row, 2 for a
// row below that.
int CKxBasicController::indexLevel(const QModelIndex &index) const
{
    int level = 0;
    for (QModelIndex at = index; at.isValid() && !isRootIndex(at); at = at.parent())
        ++level;
    return level;
}

QString CKxBasicController::composeOrgUserName(
    const QString &uid, const QString &name, const QString &departmentName)
{
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    if (account && account->getUserId() == uid)
        return name;
    // Trimmed before the test, so a segment of blanks adds no dangling dash. The name Ann with the
    // segment " Sales " becomes "Ann - Sales"; the own user's name is returned bare above.
    const QString segment = lastUnderscoreSegment(departmentName).trimmed();
    return segment.isEmpty() ? name : name + QStringLiteral(" - ") + segment;
}

bool CKxBasicController::isMenuVisible() const
{
    return m_menu && m_menu->isVisible();
}

void CKxBasicController::clearMenu()
{
    if (!m_menu)
        return;
    // actions() returns a copy of the list, so removing from the menu doesn't disturb the loop.
    // Removing an action doesn't delete it.
    for (QAction *action : m_menu->actions())
        m_menu->removeAction(action);
    m_menu->clearSeparator();
}

void CKxBasicController::showCurrentItemInformation()
{
    if (!m_treeList)
        return;
    const CKxTreeListData *row = rowData(m_treeList->currentIndex());
    IMainWindowOps *ops = mainWindowOps();
    if (row && ops)
        ops->showInformationDialog(row->getJID());
}

QString CKxBasicController::currentRowJid() const
{
    const CKxTreeListData *row = m_treeList ? rowData(m_treeList->currentIndex()) : nullptr;
    return row ? row->getJID() : QString();
}

// Calls the given main window operation with the current row's jid. No list, no current row, an
// empty jid or no main window each make it do nothing.
void CKxBasicController::forCurrentRow(void (IMainWindowOps::*operation)(const QString &))
{
    const QString jid = currentRowJid();
    IMainWindowOps *ops = mainWindowOps();
    if (ops && !jid.isEmpty())
        (ops->*operation)(jid);
}

// The result tells the caller whether loading is left to do. True means no list, or children
// already there and no force; false means the old children are cleared and the worker runs, so the
// caller can queue its jobs.
bool CKxBasicController::expandItem(const QModelIndex &index, bool force)
{
    if (!m_treeList)
        return true;
    if (!force && m_treeList->treeModel()->rowCount(index) > 0)
        return true;
    clearChildren(index);
    ensureThread();
    return false;
}

void CKxBasicController::updateItem(const QString &)
{
}

bool CKxBasicController::expandAndLoad(const QModelIndex &index, bool force)
{
    CKxBasicController::expandItem(index, force);
    return true;
}

void CKxBasicController::clearForReload()
{
    if (!m_treeList)
        return;
    ensureThread();
    clearRoot();
}

void CKxBasicController::clearRoot()
{
    if (m_treeList)
        clearChildren(rootIndex());
}

// The order matters: batched rows go in first so they are counted and removed, then queued jobs
// are cancelled, then the generation is advanced for results already under way, and the rows go
// last. An invalid parent other than the list's root is ignored, though pending rows are still
// flushed.
void CKxBasicController::clearChildren(const QModelIndex &parent)
{
    flushRowBatch();
    if (!m_treeList)
        return;
    if (m_worker)
        m_worker->cancelJobs(parent);
    int count = 0;
    if (!parent.isValid() && isRootIndex(parent))
        count = m_treeList->getRootIndexRowCount();
    else if (parent.isValid())
        count = m_treeList->treeModel()->rowCount(parent);
    else
        return;
    // Rows still being built for this parent are not wanted either.
    advanceGeneration(parent);
    if (count > 0)
        m_treeList->treeModel()->removeRows(0, count, parent);
    purgeGoneParents();
}

// Cancels the jobs of the row itself before it goes; jobs for rows below it are caught by
// purgeGoneParents, once their persistent indexes have turned invalid along with it.
void CKxBasicController::removeIndex(const QModelIndex &index)
{
    flushRowBatch();
    if (!m_treeList)
        return;
    if (m_worker)
        m_worker->cancelJobs(index);
    if (index.isValid())
        m_treeList->treeModel()->removeRows(index.row(), 1, index.parent());
    purgeGoneParents();
}

void CKxBasicController::itemActivated(const QModelIndex &)
{
}

void CKxBasicController::showContextMenu(const QModelIndex &index)
{
    if (!m_menu)
        return;
    // Fills the menu for this row just before it opens; the version in this class adds nothing.
    // There is no menu until a list has been set or ensureMenu called.
    prepareMenu(index);
    IMainWindowOps *ops = mainWindowOps();
    m_menu->showInCurrentPos(ops ? ops->mainWindowWidget() : nullptr);
}

void CKxBasicController::prepareMenu(const QModelIndex &)
{
}

// Marks the row as online and queues its photo. The flag also works as a guard: a second call
// finds it set and queues nothing. Rows of data type 15 get the flag but no photo job.
void CKxBasicController::updateHeadPhotos(const QString &jid, const QModelIndex &parent, int)
{
    if (!m_treeList)
        return;
    const QModelIndex index = findItemIndex(jid, parent);
    CKxTreeListData *row = rowData(index);
    // The row counts as online whatever the caller says.
    if (!row || row->getOnlineType() == 1)
        return;
    row->setOnlineType(1);
    if (row->getDataType() == 15)
        return;
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    auto *item = new CBasicControllerItem;
    item->m_jid = jid;
    item->m_status = 1;
    CGenDataJob job;
    job.kind = GENDATA_JOB_HEAD_PHOTO;
    job.payload = item;
    job.parent = parent;
    job.card = cards ? cards->getUserVCardInfo(jid, false) : nullptr;
    queueJob(job);
}

// Applies a loaded photo on the GUI thread. The row is searched again by jid, since it may have
// moved or gone while the picture was loading. History rows are refused before the contact test,
// and other kinds without contact data are left alone.
void CKxBasicController::slot_updateHeadPhoto(
    QString strJID, QImage userDefineHeadPhoto, QImage *headPhoto, const QModelIndex &parentIndex)
{
    if (!m_treeList)
        return;
    qCDebug(lcKxMainWindow, "slot_updateHeadPhoto:%s\r\n", qUtf8Printable(strJID));
    if (!(parentIndex.isValid() || isRootIndex(parentIndex)))
        return;
    const QModelIndex index = findItemIndex(strJID, parentIndex);
    CKxTreeListData *row = rowData(index);
    if (!row || dynamic_cast<CKxHistoryTreeListData *>(row))
        return;
    auto *contact = dynamic_cast<CKxContactsTreeListData *>(row);
    if (!contact)
        return;
    // For a conversation row an empty picture keeps the user image it has. Other contact rows take
    // the empty one, which clears theirs.
    if (!dynamic_cast<CKxConversationTreeListData *>(row)
        || (userDefineHeadPhoto.width() > 0 && userDefineHeadPhoto.height() > 0))
        contact->setHeadPhotoUserDefineImg(userDefineHeadPhoto);
    contact->setHeadPhotoImgPixmap(headPhoto, 0);
    updateTreeList(index);
}

void CKxBasicController::updateItemState(
    const QString &jid, const QModelIndex &parent, bool animate, int count)
{
    if (!m_treeList || !(parent.isValid() || isRootIndex(parent)))
        return;
    const QModelIndex index = findItemIndex(jid, parent);
    auto *contact = dynamic_cast<CKxContactsTreeListData *>(rowData(index));
    if (!contact)
        return;
    contact->setHeadPhotoAnimate(animate);
    if (auto *group = dynamic_cast<CKxGroupTreeListData *>(contact)) {
        group->setShowMessageCount(true);
        group->setMessageCount(count);
    }
    updateTreeList(index);
}

// Without show, each contact row stops animating and the groups hide their counts. With show, only
// rows that have new messages change, and groups follow their own setting: an alert group animates
// and shows its count, a silent one shows the count only, and the remaining types do neither.
void CKxBasicController::refreshItem(const QModelIndex &parent, bool show)
{
    if (!m_treeList || !(parent.isValid() || isRootIndex(parent)))
        return;
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // Stays null without show or without an account. A row gets past the check in the loop only
    // when this is set, so account can be used further down without another test.
    CMessageNotificationManager *notices
        = show && account ? account->getMessageNotificationManager() : nullptr;
    CTreeModel *model = m_treeList->treeModel();
    const int rows = childCount(parent);
    for (int i = 0; i < rows; ++i) {
        const QModelIndex index = model->index(i, 0, parent);
        auto *contact = dynamic_cast<CKxContactsTreeListData *>(rowData(index));
        if (!contact)
            continue;
        auto *group = dynamic_cast<CKxGroupTreeListData *>(contact);
        if (!show) {
            contact->setHeadPhotoAnimate(false);
            if (group)
                group->setShowMessageCount(false);
            continue;
        }
        const QString jid = contact->getJID();
        if (!notices || !notices->checkNewMessageExist(jid, true, true))
            continue;
        contact->setHeadPhotoAnimate(true);
        if (!group)
            continue;
        const GroupChatShowType type = account->getUserSettings()->getGroupChatShowType(jid);
        bool showCount = false;
        if (type == GROUPCHAT_SHOW_ALERT) {
            showCount = true;
        } else if (type == GROUPCHAT_SHOW_SILENT) {
            contact->setHeadPhotoAnimate(false);
            showCount = true;
        } else {
            contact->setHeadPhotoAnimate(false);
        }
        if (showCount) {
            group->setShowMessageCount(true);
            const std::unique_ptr<CMessageNotificationItem> item(
                notices->getNewMessage(jid, 1, true));
            group->setMessageCount(item ? item->m_nCount : 0);
        }
    }
}

// Hook for rows flagged REGISTER_DEPT, called from CreateUIHandle and flushRowBatch after the
// insertion was tried. It gets the user data as passed and does nothing here; registerUserItem is
// its counterpart for REGISTER_USER.
void CKxBasicController::registerDeptItem(void *, const QModelIndex &)
{
}

void CKxBasicController::registerUserItem(void *, const QModelIndex &)
{
}

void CKxBasicController::slot_timerHeadPhotoShakeInit()
{
    emit finished();
}

// Runs when a list has been filled. If shaking is enabled, finished is emitted after the set
// delay; otherwise it isn't emitted from here at all.
void CKxBasicController::slot_listFinish()
{
    if (m_shakeEnabled)
        QTimer::singleShot(m_shakeDelayMs, this, &CKxBasicController::slot_timerHeadPhotoShakeInit);
}

// m_building lets look, handOverRow and postToGui find the job without passing it through each
// builder. It points at the caller's object, so it must be cleared before returning. A result
// handed over later is dropped with a warning.
void CKxBasicController::runJob(const CGenDataJob &job)
{
    m_building = &job;
    buildJob(job);
    m_building = nullptr;
}

void CKxBasicController::buildJob(const CGenDataJob &job)
{
    switch (job.kind) {
    case GENDATA_JOB_RENAME: {
        const auto *item = static_cast<const CBasicControllerItem *>(job.payload);
        if (!item)
            return;
        // The row is renamed where the model is.
        CBasicControllerItem copy = *item;
        postToGui(job.parent, [this, copy](const QModelIndex &) mutable { updateItemName(&copy); });
        break;
    }
    case GENDATA_JOB_REMOVE:
        if (const auto *jid = static_cast<const QString *>(job.payload))
            postRemoveItem(*jid, job.parent);
        break;
    case GENDATA_JOB_HEAD_PHOTO: {
        const auto *card = static_cast<const CIMVCardParam *>(job.card);
        loadHeadPhoto(static_cast<CBasicControllerItem *>(job.payload),
            card ? card->photo() : QString(), job.parent);
        break;
    }
    default:
        break;
    }
}

const CTreeItemLook &CKxBasicController::look() const
{
    if (onWorker()) {
        // Only what the job brought: the worker reads nothing of the skin or the localizer.
        static const CTreeItemLook none;
        return m_building && m_building->look ? *m_building->look : none;
    }
    // The look of this pass of the event loop, as jobs queued now get it.
    return *const_cast<CKxBasicController *>(this)->lookForQueue();
}

void CKxBasicController::freeRowData(CKxTreeListData *data) const
{
    CKxTreeListItem::deleteListItemData(data);
}

// Only a REMOVE_BY_JID hand-over owns its user data. With other flags the pointer is left alone,
// as the type behind it isn't known here.
void CKxBasicController::releaseUserData(int flags, void *userData)
{
    if ((flags & REMOVE_BY_JID) && userData)
        delete static_cast<QString *>(userData);
}

// The one way for row data to reach the model. On the GUI thread it is delivered at once; on the
// worker it is passed on with the job's stamp. Ownership of data goes along, so a rejected row is
// freed here and the caller must not touch it again.
void CKxBasicController::handOverRow(int row, CKxTreeListData *data, const QModelIndex &parent,
    int column, int flags, void *userData)
{
    if (!onWorker()) {
        deliverRow(row, data, parent, column, flags, userData);
        return;
    }
    if (!m_building || !m_worker || !(parent == m_building->parent)) {
        qCWarning(lcKxMainWindow) << "a row handed over outside its job or for another parent "
                                     "than its job's; dropped";
        freeRowData(data);
        releaseUserData(flags, userData);
        return;
    }
    m_worker->handOverRow(m_building->stamp, row, data, column, flags, userData);
}

void CKxBasicController::connectNotify(const QMetaMethod &signal)
{
    if (m_ownHandOver && signal == QMetaMethod::fromSignal(&CKxBasicController::ui_create_message))
        ++m_createListeners;
}

// Keeps the count of outside listeners honest and errs on the careful side. With one such
// listener, its disconnection brings the count to 0; one more disconnection can only be the own
// connection, so the flag goes off and deliverRow emits from then on.
void CKxBasicController::disconnectNotify(const QMetaMethod &signal)
{
    // An invalid method: every connection of the object went, the own one too.
    if (!signal.isValid()) {
        m_ownHandOver = false;
        return;
    }
    if (signal != QMetaMethod::fromSignal(&CKxBasicController::ui_create_message))
        return;
    // Which connection went is not told: once the count runs out, the own one may be gone.
    if (m_createListeners > 0)
        --m_createListeners;
    else
        m_ownHandOver = false;
}

void CKxBasicController::deliverRow(int row, CKxTreeListData *data, const QModelIndex &parent,
    int column, int flags, void *userData)
{
    const QVariant value = QVariant::fromValue(static_cast<void *>(data));
    // With no listener but the own slot, a direct call does what the signal would, without the
    // cost of an emission for each row. Otherwise the signal is emitted, and the own slot runs
    // through its connection if that still exists.
    if (m_ownHandOver && m_createListeners == 0)
        CreateUIHandle(row, value, parent, column, flags, userData);
    else
        emit ui_create_message(row, value, parent, column, flags, userData);
}

// Runs apply with a usable parent index: immediately on the GUI thread, or later through the
// worker, which gets the job's stamp for checking. If the call is refused, drop runs instead, so
// whatever apply would have taken over must be released there.
void CKxBasicController::postToGui(const QModelIndex &parent,
    std::function<void(const QModelIndex &)> apply, std::function<void()> drop)
{
    if (!onWorker()) {
        if (apply)
            apply(parent);
        return;
    }
    if (!m_building || !m_worker) {
        qCWarning(lcKxMainWindow) << "a hand-over from another thread outside a build job; dropped";
        if (drop)
            drop();
        return;
    }
    if (!(parent == m_building->parent)) {
        // Stamps know the job's parent only: a row for another parent could not be checked.
        qCWarning(lcKxMainWindow) << "a builder handed over a row for another parent than its "
                                     "job's; dropped";
        if (drop)
            drop();
        return;
    }
    m_worker->handOver(m_building->stamp, std::move(apply), std::move(drop));
}

// Rows left from earlier are flushed before batching starts, so they keep their place ahead of the
// new ones. The scopes aren't counted: the end of an inner one also ends batching for the outer.
CKxBasicController::RowBatch::RowBatch(CKxBasicController *controller)
    : m_controller(controller)
{
    if (m_controller) {
        m_controller->flushRowBatch();
        m_controller->m_batching = true;
    }
}

CKxBasicController::RowBatch::~RowBatch()
{
    if (m_controller) {
        // Switched off before the flush, so rows that the registration hooks deliver meanwhile go
        // straight into the model instead of into a new batch.
        m_controller->m_batching = false;
        m_controller->flushRowBatch();
    }
}

bool CKxBasicController::batchRow(int row, const QVariant &value, const QModelIndex &parent,
    int column, int flags, void *userData)
{
    // The two register flags don't stop a row from being batched, since flushRowBatch calls their
    // hooks. INSERT_ROW with REGISTER_USER is taken; INSERT_REPLACING, a given position or another
    // column is not. Duplicate removal must be off too, as a batch never looks for rows with the
    // same jid.
    const int plain = flags & ~(REGISTER_DEPT | REGISTER_USER);
    if (!m_batching || !m_noDuplicateRemoval || !m_treeList || row != -1 || column != 0
        || plain != INSERT_ROW || !CKxTreeListItem::listItemData(value))
        return false;
    // A batch holds rows of one parent. A row for another one sends the collected rows off first
    // and starts a new batch.
    if (!m_batchRows.empty() && QModelIndex(m_batchParent) != parent)
        flushRowBatch();
    if (m_batchRows.empty()) {
        m_batchParent = parent;
        // Remembered separately, because a persistent index whose row has gone is invalid and
        // would look just like the top level. Without this the rows of a removed parent would land
        // there.
        m_batchUnderRow = parent.isValid();
    }
    m_batchRows.push_back(BatchedRow { value, flags, userData });
    return true;
}

void CKxBasicController::flushRowBatch()
{
    if (m_batchRows.empty())
        return;
    std::vector<BatchedRow> rows;
    // The member is emptied before anything is inserted. A call that comes back here from the
    // insertion or from a hook finds no rows and returns, so none is placed twice.
    rows.swap(m_batchRows);
    const QModelIndex parent = m_batchParent;
    // A parent row gone meanwhile: each row is let go as a failed insertion is.
    const bool parentHolds = m_batchUnderRow ? parent.isValid() : true;
    m_batchParent = QPersistentModelIndex();
    bool placed = false;
    if (m_treeList && parentHolds) {
        QVector<QVariant> values;
        values.reserve(int(rows.size()));
        for (const BatchedRow &row : rows)
            values.append(row.value);
        m_jidIndex->setQuiet(true);
        // All rows go in with one insertion at the end of the parent, in the order they were
        // collected. It succeeds or fails for the whole batch, so placed decides for every row
        // below.
        placed = m_treeList->treeModel()->insertRowValues(childCount(parent), values, parent);
        m_jidIndex->setQuiet(false);
    }
    for (const BatchedRow &row : rows) {
        CKxTreeListData *data = CKxTreeListItem::listItemData(row.value);
        if (placed) {
            m_jidIndex->noteRow(parent, data->getJID());
        } else {
            qCWarning(lcKxMainWindow)
                << "a row could not be placed at" << -1 << "; its data is freed";
            freeRowData(data);
        }
        if (row.flags & REGISTER_DEPT)
            registerDeptItem(row.userData, parent);
        if (row.flags & REGISTER_USER)
            registerUserItem(row.userData, parent);
    }
}

// Applies one hand-over on the GUI thread: it first removes what the flags ask for, then inserts,
// then calls the hooks. The row data belongs to this method until it is placed; if it isn't, it is
// freed. Anything that can't be batched flushes the batch first, so rows appear in the order they
// were delivered.
void CKxBasicController::CreateUIHandle(int insertRowIndex, QVariant value,
    const QModelIndex &index, int column, int type, void *pUserData)
{
    if (batchRow(insertRowIndex, value, index, column, type, pUserData))
        return;
    flushRowBatch();
    CKxTreeListData *data = CKxTreeListItem::listItemData(value);
    // True for the flags that hand over row data to keep. Only then is data freed when it finds no
    // place; with other flags it is left alone.
    const bool places = type & (INSERT_ROW | INSERT_REPLACING | SET_ROW);
    if (!m_treeList) {
        if (places)
            freeRowData(data);
        releaseUserData(type & REMOVE_BY_JID, pUserData);
        return;
    }
    CTreeModel *model = m_treeList->treeModel();
    QModelIndex found;
    bool handled = false;
    bool placed = false;
    // The tests exclude each other, so with several flags set the first in this order wins. A case
    // that was handled also skips the duplicate search below, which leaves that search to plain
    // hand-overs.
    if (type & REMOVE_BY_JID) {
        if (pUserData) {
            const std::unique_ptr<QString> jid(static_cast<QString *>(pUserData));
            found = findItemIndex(*jid, index);
            handled = true;
        }
    } else if (type & INSERT_REPLACING) {
        if (data)
            found = findItemIndex(data->getJID(), index);
        handled = true;
    } else if (type & CLEAR_CHILDREN) {
        clearChildren(index);
        handled = true;
    } else if (type & SET_ROW) {
        placed = model->setRows(index, insertRowIndex, data);
        handled = true;
    }

    if (found.isValid()) {
        removeIndex(found);
    } else if (!m_noDuplicateRemoval && !handled && data) {
        // A plain insertion replaces an older row with the same jid under this parent, unless
        // duplicate removal is switched off, as it is for lists that batch.
        found = findItemIndex(data->getJID(), index);
        if (found.isValid())
            removeIndex(found);
    }

    if (type & (INSERT_ROW | INSERT_REPLACING)) {
        // Counted after the removal above, so -1 appends correctly: with 5 rows of which one was
        // replaced, the count is 4 and the new row goes to position 4. A given position is used as
        // it stands.
        const int row = insertRowIndex == -1 ? childCount(index) : insertRowIndex;
        // A hand-over without row data inserts no empty row.
        // The jid index learns of the row from here, not by reading it back.
        m_jidIndex->setQuiet(true);
        if (data && model->insertRows(row, 1, index)) {
            model->setData(model->index(row, column, index), value, Qt::DisplayRole);
            placed = true;
        }
        m_jidIndex->setQuiet(false);
        if (placed)
            m_jidIndex->noteRow(index, data->getJID());
    }
    if (places && !placed) {
        if (data)
            qCWarning(lcKxMainWindow)
                << "a row could not be placed at" << insertRowIndex << "; its data is freed";
        freeRowData(data);
    }

    if (type & REGISTER_DEPT)
        registerDeptItem(pUserData, index);
    if (type & REGISTER_USER)
        registerUserItem(pUserData, index);
}
