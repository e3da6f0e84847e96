/*
 * Shows the roster as a tree of groups with their contacts beneath, and serves its context menu.
 * Expanding queues the group rows, and activating a group queues its contacts; buildJob then makes
 * the row data from inputs copied at queueing time. Menu actions act on the list's current row and
 * pass roster changes to the handlers, while insertGroupRow and moveContactRow are the steps that
 * alter the rows for them. createMenuActions has to run before prepareMenu can offer anything.
 */
#include "mainwindow/CKxContactsController.h"

#include "controls/CKxMenu.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/ListActions.h"
#include "mainwindow/TreeItemFactory.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "servicenumbers/handler/SNEvents.h"
#include "session/user/CIMRosterHandler.h"
#include "session/user/CIMUserHandler.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"

#include <QAction>
#include <QSignalMapper>

#include <memory>

namespace {

// Reserved group ids, kept below zero. They are compared with the number parsed from a group row's
// jid to decide which menu entries the group gets and where its row goes.
constexpr int kMyDeviceGroup = -1;
constexpr int kServiceGroup = -2;
// Data type of a group row. Contact rows carry 14 or 16, so this value tells whether a row's jid
// holds a group number or a contact id.
constexpr int kGroupRow = 13;

CIMRosterModel *roster()
{
    return CIMModels::GetInstance()->GetRosterModel();
}

CIMRosterHandler *rosterHandler()
{
    return CIMBussHandlers::GetInstance()->GetRosterHandler();
}

QString ownUserId()
{
    // Without an account the id is empty; callers compare it with contact ids and make no separate
    // test.
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

// The menu's actions by their slots, in the order they are made; the actions of
// actionAddDiscussion and actionSendNotice have no text, as no menu of the list shows them.
const ListActionTable kActions = {
    { "actionAdd", "IDS_ADDFRIEND_TITLE" },
    { "actionRemove", "IDS_DELFRIEND" },
    { "actionChat", "IDS_MENU_CHAT" },
    { "acitonAddFriendFromStranger", "IDS_MENU_ADDFRIEND" },
    { "actionHistory", "IDS_TAB_HISTORY" },
    { "actionInformation", "IDS_MENU_INFORMATION" },
    { "actionSendFile", "IDS_MENU_SEND_FILE" },
    { "actionCreateDiscussion", "IDS_MENU_NEW_DISCUSSION" },
    { "actionAddDiscussion", nullptr },
    { "actionRename", "IDS_MENU_RENAME" },
    { "actionDelGroup", "IDS_MENU_DEL_GROUP" },
    { "actionSendNotice", nullptr },
    { "actionSendEmail", "IDS_SEND_EMAIL" },
    { "actionSubSerialNO", "IDS_SN_BUTTON_UNSUB" },
    { "actionNewGroup", "IDS_MENU_NEW_GROUP" },
};

} // namespace

// What a contact row's builder reads of the controller and the core, copied when its job is
// queued.
struct CKxContactsController::ContactInputs
{
    // Already adjusted to the list mode by contactInputs, so the builder uses it as it stands.
    CTreeItemStyle style;
    int mode = 0;
    bool myPhoneImage = true;
    // Matters in modes 1 and 6 only, where a hidden contact gets no row. The same two modes use
    // preselected as the initial check mark.
    bool hidden = false;
    bool preselected = false;
    bool ownUser = false;
    bool myPhone = false;
    bool service = false;
    bool isStatic = false;
    // Filled for service ids only, and left empty when there is no service number model.
    QString iconPath;
};

CKxContactsController::CKxContactsController(QObject *parent)
    : CKxBasicController(parent)
{
    const double f = CAppInstance::GetInstance()->getUIFactor();
    // The first style belongs to group rows and the second to contacts. The second is only a
    // starting point: contactInputs copies it and changes height and indentation by list mode.
    CTreeItemStyle &group = firstStyle();
    group.rowHeight = int(35 * f);
    group.indentation = int(12 * f);
    group.textPixelSize = int(14 * f);
    CTreeItemStyle &contact = secondStyle();
    contact.rowHeight = int(56 * f);
    contact.indentation = int(12 * f);
    contact.textPixelSize = int(14 * f);
    contact.detailPixelSize = int(12 * f);
    subscribeEvent(IMEVENT_SN_ICON_GOT);
}

CKxContactsController::~CKxContactsController()
{
    // The worker runs this class's buildJob, so it must stop before any member is destroyed.
    stopWorker();
    // The mapper is created without a parent, so no QObject tree would delete it.
    delete m_mapper;
}

QList<int> CKxContactsController::groupIds(bool all) const
{
    QList<int> out;
    if (CIMRosterModel *model = roster())
        model->getAllGroupIds(out, all);
    return out;
}

QStringList CKxContactsController::groupContactIds(int groupId) const
{
    QStringList out;
    QVector<CIMRosterItem *> items;
    if (CIMRosterModel *model = roster())
        model->getGroupItems(groupId, items);
    for (const CIMRosterItem *item : qAsConst(items))
        out << item->getUID();
    return out;
}

// Queues one job for each group, unless the base class has already answered the call with true.
// The result is true on every path, also without a roster model.
bool CKxContactsController::expandItem(const QModelIndex &parent, bool force)
{
    if (CKxBasicController::expandItem(parent, force))
        return true;
    CIMRosterModel *model = roster();
    if (!model)
        return true;
    for (int id : groupIds(m_allGroups)) {
        // Mode 1 leaves out groups without contacts; the other modes show them as empty groups.
        if (listMode() == 1) {
            QVector<CIMRosterItem *> items;
            if (model->getGroupItems(id, items) == 0)
                continue;
        }
        auto *record = new CBasicControllerItem;
        record->m_jid = QString::number(id);
        record->m_name = model->getGroupName(id);
        CGenDataJob job;
        job.kind = GENDATA_JOB_CONTACT_GROUP;
        job.payload = record;
        job.parent = parent;
        // buildJob reads the inputs of this job kind back as exactly this pair of style and list
        // mode. The type here and the cast there have to change together.
        job.inputs
            = std::make_shared<const std::pair<CTreeItemStyle, int>>(firstStyle(), listMode());
        queueJob(job);
    }
    return true;
}

void CKxContactsController::itemActivated(const QModelIndex &index)
{
    // An invalid index is accepted only if it equals the root index.
    if (!index.isValid() && index != rootIndex())
        return;
    loadGroupContacts(index);
}

// Brings the contact rows of one group in line with the roster. Rows whose jid is not a number are
// ignored, as they cannot be groups.
void CKxContactsController::loadGroupContacts(const QModelIndex &index)
{
    const CKxTreeListData *row = listRowData(index);
    CIMRosterModel *model = roster();
    if (!row || !model || !treeList())
        return;
    bool number = false;
    const int groupId = row->getJID().toInt(&number);
    if (!number)
        return;
    QVector<CIMRosterItem *> items;
    const int count = model->getGroupItems(groupId, items);
    // Equal counts are taken to mean the group is loaded: with 5 contacts and 5 rows nothing
    // happens, with 5 contacts and 4 rows all rows are cleared and queued again. Clearing first
    // keeps the 4 from appearing twice. An empty group goes on to the clearing and queues nothing.
    if (count > 0 && childCount(index) == count)
        return;
    clearChildren(index);
    for (const CIMRosterItem *item : qAsConst(items))
        queueContactItem(item, index);
}

// Takes a snapshot of the controller and model state that one contact row depends on, so the
// builder need not ask the roster or the selection lists from the worker. The item must not be
// null.
std::shared_ptr<const CKxContactsController::ContactInputs> CKxContactsController::contactInputs(
    const CIMRosterItem *item) const
{
    auto in = std::make_shared<ContactInputs>();
    const double f = CAppInstance::GetInstance()->getUIFactor();
    // secondStyle() has no const form to call here; the cast serves only to copy the style, which
    // is not changed through it.
    in->style = const_cast<CKxContactsController *>(this)->secondStyle();
    in->mode = listMode();
    // At a factor of 1.5 the unadjusted style has rows of 84 pixels and an indentation of 18. Mode
    // 6 turns that into 51 and 15, mode 5 into 84 and 15, and mode 1 changes the height alone.
    switch (in->mode) {
    case 1:
        in->style.rowHeight = int(34 * f);
        break;
    case 2:
        in->style.rowHeight = int(34 * f);
        in->style.indentation = int(4 * f);
        in->style.noHighlight = true;
        break;
    case 5:
        in->style.indentation = int(10 * f);
        break;
    case 6:
        in->style.rowHeight = int(34 * f);
        in->style.indentation = int(10 * f);
        break;
    default:
        break;
    }
    in->myPhoneImage = m_myPhoneImage;
    const QString uid = item->getUID();
    in->hidden = hiddenItems().contains(uid);
    in->preselected = preselectedItems().contains(uid);
    in->ownUser = uid == ownUserId();
    in->myPhone = item->isMyphone();
    in->service = CIMSNModel::isServiceJID(uid);
    in->isStatic = item->isStatic() != 0;
    if (in->service)
        if (CIMSNModel *sn = CIMModels::GetInstance()->getSNModel())
            in->iconPath = sn->getIconPath(CIMSNModel::getSidFromJID(uid));
    return in;
}

// Common path of all queued contact rows. The kind decides in buildJob whether the row is
// inserted, overwritten or replaced; a null item or a missing list queues nothing.
void CKxContactsController::queueContact(
    int kind, const CIMRosterItem *item, const QModelIndex &parent, int row)
{
    if (!item || !treeList())
        return;
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    CGenDataJob job;
    job.kind = kind;
    // The job gets its own clone, because the roster may change or drop the item before the worker
    // reaches it.
    job.payload = item->clone();
    // The card may be null; the builder then shows the uid as the name and leaves sign and
    // department empty.
    job.card = cards ? cards->getUserVCardInfo(item->getUID(), false) : nullptr;
    job.parent = parent;
    job.row = row;
    job.inputs = contactInputs(item);
    queueJob(job);
}

void CKxContactsController::queueContactItem(
    const CIMRosterItem *rosterItem, const QModelIndex &parent)
{
    queueContact(GENDATA_JOB_CONTACT, rosterItem, parent, -1);
}

void CKxContactsController::buildJob(const CGenDataJob &job)
{
    switch (job.kind) {
    case GENDATA_JOB_CONTACT_GROUP: {
        const auto *record = static_cast<const CBasicControllerItem *>(job.payload);
        if (!hasTreeList() || !record || !job.inputs)
            return;
        const auto &in
            = *std::static_pointer_cast<const std::pair<CTreeItemStyle, int>>(job.inputs);
        const CTreeItemLook &current = look();
        const int margin = int(11 * current.factor);
        // The margin belongs to the list widget, which the worker must not touch, so the call is
        // posted to the GUI thread. The list is fetched again there, as it may be gone by then.
        postToGui(job.parent, [this, margin](const QModelIndex &) {
            if (CKxTreelist *list = treeList())
                list->setHeadphotoTextMargin(margin);
        });
        CTreeItemInfo info;
        info.m_jid = record->m_jid;
        info.m_dataType = kGroupRow;
        info.m_name = record->m_name;
        info.m_style = in.first;
        handOverRow(-1, createTreeListData(in.second == 1 ? 22 : 1, &info, current), job.parent, 0,
            INSERT_ROW);
        break;
    }
    case GENDATA_JOB_CONTACT:
    case GENDATA_JOB_CONTACT_SET:
    case GENDATA_JOB_CONTACT_REPLACE: {
        if (!job.inputs)
            return;
        // Each kind maps to one way of placing the row: a new row, an overwrite of the row at
        // job.row, or an insertion that replaces.
        const int flags = job.kind == GENDATA_JOB_CONTACT ? INSERT_ROW
            : job.kind == GENDATA_JOB_CONTACT_SET         ? SET_ROW
                                                          : INSERT_REPLACING;
        // Plain contacts go to the end whatever job.row says; the two other kinds need the
        // position their sender stored.
        const int row = job.kind == GENDATA_JOB_CONTACT ? -1 : job.row;
        buildContactRow(row, static_cast<const CIMRosterItem *>(job.payload),
            static_cast<const CIMVCardParam *>(job.card), job.parent, flags,
            *std::static_pointer_cast<const ContactInputs>(job.inputs));
        break;
    }
    default:
        CKxBasicController::buildJob(job);
        break;
    }
}

// Builds the row at once on the calling thread with freshly taken inputs, so it does not wait
// behind jobs already queued. Item and card are only read and stay with the caller.
void CKxContactsController::createContactItem(int row, const CIMRosterItem *rosterItem,
    const CIMVCardParam *vCard, const QModelIndex &parent, int flags)
{
    if (!rosterItem)
        return;
    buildContactRow(row, rosterItem, vCard, parent, flags, *contactInputs(rosterItem));
}

void CKxContactsController::buildContactRow(int row, const CIMRosterItem *item,
    const CIMVCardParam *card, const QModelIndex &parent, int flags, const ContactInputs &in)
{
    if (!hasTreeList() || !item)
        return;
    const CTreeItemLook &current = look();
    const QString uid = item->getUID();
    // The name on the card wins over the bare uid, but a static item's own roster name wins over
    // both. With "Ann" on the card and "Desk" in the roster, a static item shows "Desk" and any
    // other shows "Ann".
    QString name = card && !card->cn().isEmpty() ? card->cn() : uid;
    if (in.isStatic && !item->getName().isEmpty())
        name = item->getName();
    QImage *headPhoto = nullptr;
    QImage photo;
    // The first matching case decides the picture. A phone item whose image is switched off falls
    // through to the service test and then to the photo on its card.
    if (in.myPhone && in.myPhoneImage)
        getUserHeadPhoto(getHeadPhotoMutex(), uid, 27, QString(), false, headPhoto, photo);
    else if (in.service)
        getUserHeadPhoto(getHeadPhotoMutex(), uid, 28, in.iconPath, false, headPhoto, photo);
    else
        getUserHeadPhoto(
            getHeadPhotoMutex(), uid, 0, card ? card->photo() : QString(), false, headPhoto, photo);
    const QString sign = card && !in.myPhone ? card->sign() : QString();
    const QString segment
        = card ? lastUnderscoreSegment(card->departmentname()).trimmed() : QString();
    // The dash is added only to a segment that has text: "Sales" becomes " - Sales", while a blank
    // one adds nothing, so no lone dash follows the name.
    const QString department = segment.isEmpty() ? QString() : QStringLiteral(" - ") + segment;

    CTreeItemInfo info;
    info.m_jid = uid;
    info.m_dataType = in.service ? 16 : 14;
    info.m_name = name;
    info.m_sign = sign;
    info.m_userDefineHeadPhoto = photo;
    info.m_headPhoto = headPhoto;
    info.m_style = in.style;
    int factory = 0;
    switch (in.mode) {
    case 1:
    case 6:
        // Leaving here means no row is handed over, so in these modes a group can hold fewer rows
        // than the roster has contacts.
        if (in.hidden)
            return;
        info.m_checkable = true;
        info.m_checked = in.preselected;
        factory = 21;
        break;
    case 2:
        info.m_extendString = department;
        // The user's own row gets no image button, and neither does any row when the look has no
        // image cache.
        if (!in.ownUser && current.images) {
            info.m_imageButton = current.images->getImage(61);
            info.m_imageButtonHover = current.images->getImage(62);
        }
        factory = 21;
        break;
    case 5:
        // This mode shows the department in place of the personal sign, without the leading dash.
        info.m_sign = segment;
        factory = 0;
        break;
    default:
        // Static items show no department in these modes.
        if (!in.isStatic)
            info.m_extendString = department;
        factory = in.mode == 7 ? 17 : 0;
        break;
    }
    // The lists have one column.
    handOverRow(row, createTreeListData(factory, &info, current), parent, 0, flags);
}

// Adds one contact directly rather than through the queue. An id the roster does not know is
// ignored.
void CKxContactsController::addContact(const QString &jid, const QModelIndex &parent)
{
    CIMRosterModel *model = roster();
    const CIMRosterItem *item = model ? model->findItemByUID(jid) : nullptr;
    if (!item)
        return;
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    // The caller owns the card it gets from the model. The row builder only reads it, so it can be
    // released when this method returns.
    const std::unique_ptr<CIMVCardParam> card(
        cards ? cards->getUserVCardInfo(jid, false) : nullptr);
    createContactItem(-1, item, card.get(), parent, INSERT_ROW);
}

QModelIndex CKxContactsController::findGroupIndex(int groupId) const
{
    return findItemIndex(QString::number(groupId), rootIndex());
}

// Searches only below the group's row, so the result is invalid when the group has no row or its
// contacts have not been loaded.
QModelIndex CKxContactsController::findContactIndex(const QString &jid, int groupId) const
{
    const QModelIndex group = findGroupIndex(groupId);
    return group.isValid() ? findItemIndex(jid, group) : QModelIndex();
}

// Rebuilds a contact's row in place with current roster and card data. A contact without a row
// needs nothing, because its data is read anew when its group is loaded. The user's own id is
// skipped.
void CKxContactsController::updateItem(const QString &jid)
{
    CIMRosterModel *model = roster();
    const CIMRosterItem *item = model ? model->findItemByUID(jid) : nullptr;
    if (!item || jid == ownUserId())
        return;
    const QModelIndex index = findContactIndex(jid, item->getGroupId());
    if (index.isValid())
        queueContact(GENDATA_JOB_CONTACT_SET, item, index.parent(), index.row());
}

void CKxContactsController::updateContactPresence(const QString &jid)
{
    CIMRosterModel *model = roster();
    const CIMRosterItem *item = model ? model->findItemByUID(jid) : nullptr;
    if (!item || jid == ownUserId())
        return;
    const QModelIndex index = findContactIndex(jid, item->getGroupId());
    CKxTreeListData *row = listRowData(index);
    // Every contact is shown online.
    if (!row || row->getOnlineType() == 1)
        return;
    // Marked before the job is queued, so a second notice that arrives while the worker is still
    // busy stops at the test above and queues no second replacement.
    row->setOnlineType(1);
    // Position 0 rather than the present row: the contact is placed at the top of its group.
    queueContact(GENDATA_JOB_CONTACT_REPLACE, item, index.parent(), 0);
}

// Narrows the search from the given parent to the contact's group and leaves the rest to the base
// class, which then looks among that group's rows. Nothing happens if the group has no row below
// the parent.
void CKxContactsController::updateItemState(
    const QString &jid, const QModelIndex &parent, bool animate, int count)
{
    CIMRosterModel *model = roster();
    const CIMRosterItem *item = model ? model->findItemByUID(jid) : nullptr;
    if (!item || !(parent.isValid() || parent == rootIndex()))
        return;
    const QModelIndex group = findItemIndex(QString::number(item->getGroupId()), parent);
    if (group.isValid())
        CKxBasicController::updateItemState(jid, group, animate, count);
}

// Applies the base refresh group by group, since the contacts sit one level below the given
// parent. Groups without a row are passed over.
void CKxContactsController::refreshItem(const QModelIndex &parent, bool show)
{
    if (!(parent.isValid() || parent == rootIndex()))
        return;
    for (int id : groupIds(false)) {
        const QModelIndex group = findItemIndex(QString::number(id), parent);
        if (group.isValid())
            CKxBasicController::refreshItem(group, show);
    }
}

bool CKxContactsController::isContactsGroupNameUsed(const QString &name) const
{
    CIMRosterModel *model = roster();
    if (!model)
        return false;
    for (int id : groupIds(false))
        if (model->getGroupName(id) == name)
            return true;
    return false;
}

// Appends "_1" until no group has the name: if "New" and "New_1" are taken, the result is
// "New_1_1". The loop ends because every round makes the name longer and the groups are finite in
// number. Without a roster model the plain text is returned.
QString CKxContactsController::proposedGroupName() const
{
    QString name = listText("IDS_CONTACTS_UNNAME");
    while (isContactsGroupNameUsed(name))
        name += QStringLiteral("_1");
    return name;
}

void CKxContactsController::addContactsGroup(const QString &name, bool startEdit)
{
    // The size counts UTF-16 units: 30 are accepted, 31 bring up the message and no request is
    // sent.
    if (name.size() > 30) {
        const double f = CAppInstance::GetInstance()->getUIFactor();
        ShowMessageBox(QStringLiteral("error"), listText("IDS_CONTACTS_GROUP_NAME_TOO_LONG"),
            nullptr, 0, 0, int(344 * f), int(178 * f));
        return;
    }
    // Only the request is made here, with startEdit passed along; the row itself is the work of
    // insertGroupRow.
    if (CIMRosterHandler *handler = rosterHandler())
        handler->addGroup(ownUserId(), name, startEdit);
}

void CKxContactsController::insertGroupRow(int groupId, const QString &name, bool startEdit)
{
    CKxTreelist *list = treeList();
    if (!list)
        return;
    const QModelIndex root = rootIndex();
    int row = childCount(root);
    // A new group goes in front of the last row, so that row keeps its place at the end. With 4
    // rows it lands at position 3, while the service group would be appended at 4. With one row or
    // none every group is appended.
    if (groupId != kServiceGroup && row > 1)
        --row;
    CTreeItemInfo info;
    info.m_jid = QString::number(groupId);
    info.m_name = name;
    info.m_dataType = kGroupRow;
    info.m_style = firstStyle();
    // Built here and not queued, because the next lines look the row up to select it, scroll to it
    // and perhaps open its editor.
    handOverRow(row, createTreeListData(1, &info), root, 0, INSERT_ROW);
    const QModelIndex index = findGroupIndex(groupId);
    if (!index.isValid())
        return;
    list->setCurrentIndex(index);
    if (startEdit)
        list->edit(index);
    list->scrollTo(index);
    emit list->preEditFinish(index);
    emit list->editFinish(index);
}

// Asks the handler to move the contact and leaves the rows alone; moveContactRow changes those. A
// move into the group the contact is already in sends nothing.
void CKxContactsController::moveContact(const QString &jid, int groupId)
{
    CIMRosterModel *model = roster();
    const CIMRosterItem *item = model ? model->findItemByUID(jid) : nullptr;
    if (!item || item->getGroupId() == groupId)
        return;
    if (CIMRosterHandler *handler = rosterHandler())
        handler->moveRoster(jid, groupId, item->getGroupId());
}

// Takes the old group from the caller, as the roster item may already name the new one. The old
// row is removed first; if the new group has no row, the contact is then no longer listed.
void CKxContactsController::moveContactRow(const QString &jid, int newGroupId, int oldGroupId)
{
    CIMRosterModel *model = roster();
    const CIMRosterItem *item = model ? model->findItemByUID(jid) : nullptr;
    if (!item)
        return;
    const QModelIndex old = findContactIndex(jid, oldGroupId);
    if (old.isValid())
        removeIndex(old);
    const QModelIndex group = findGroupIndex(newGroupId);
    // A group not yet loaded now holds this single row. If it has more contacts, the counts differ
    // at its next activation and loadGroupContacts fills it completely.
    if (group.isValid())
        queueContactItem(item, group);
}

// Appends the ids of a whole group to the result, without clearing it, and sets the check mark on
// those contacts that have rows. Contacts without a row are still reported, but a group without a
// row adds nothing.
void CKxContactsController::getGroupContacts(QStringList &result, int groupId, bool checked)
{
    const QModelIndex group = findGroupIndex(groupId);
    if (!group.isValid())
        return;
    for (const QString &uid : groupContactIds(groupId)) {
        result << uid;
        const QModelIndex index = findItemIndex(uid, group);
        if (CKxTreeListData *row = listRowData(index)) {
            row->setCheck(checked);
            updateTreeList(index);
        }
    }
}

// Sets the check mark of one contact and repaints its row. Without a row the state is not kept
// anywhere, so a later row starts from preselectedItems() again.
void CKxContactsController::updateContactItem(const QString &jid, bool checked)
{
    CIMRosterModel *model = roster();
    const CIMRosterItem *item = model ? model->findItemByUID(jid) : nullptr;
    if (!item)
        return;
    const QModelIndex index = findContactIndex(jid, item->getGroupId());
    if (CKxTreeListData *row = listRowData(index)) {
        row->setCheck(checked);
        updateTreeList(index);
    }
}

void CKxContactsController::HandleEvent(CIMEvent *event)
{
    // The cast gives null for any other kind of event, which is then ignored.
    auto *icon = dynamic_cast<CIMSNIconGotEvent *>(event);
    if (!icon || !treeList())
        return;
    const QModelIndex group = findGroupIndex(kServiceGroup);
    if (!group.isValid())
        return;
    // The event names the service by its number, while rows are found by jid, so the number is
    // converted first. The picture comes from the path in the event, not from the service number
    // model.
    const QString jid = CIMSNModel::getServiceJID(icon->getSid());
    QImage *headPhoto = nullptr;
    QImage image;
    getUserHeadPhoto(getHeadPhotoMutex(), jid, 28, icon->getIconPath(), false, headPhoto, image);
    slot_updateHeadPhoto(jid, image, headPhoto, group);
}

// The keys are the slot names in kActions, spelled exactly as there. A name that is not in the
// table gives null and no compile error.
QAction *CKxContactsController::action(const char *slotName) const
{
    return m_actions.value(QString::fromLatin1(slotName));
}

// Does its work once: a filled action table ends later calls, so menus and connections are not
// made twice. Without a tree list nothing is made, and a later call can still succeed.
void CKxContactsController::createMenuActions()
{
    CKxTreelist *list = treeList();
    if (!list || !m_actions.isEmpty())
        return;
    m_actions = createListActions(list, this, kActions);
    const QString background = CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png"));
    m_moveMenu = new CKxMenu(list, false);
    m_moveMenu->setBgImage(background);
    // One mapper serves all entries of the move menu. Each entry is mapped to its group id as
    // text, and that text arrives in actionMoveContacts.
    m_mapper = new QSignalMapper;
    connect(
        m_mapper, &QSignalMapper::mappedString, this, &CKxContactsController::actionMoveContacts);
    m_muteMenu = createMuteMenu(list, m_mute);
    connect(m_muteMenu, &QMenu::triggered, this, &CKxContactsController::actionMuteGroup);
    retranslateMenu();
}

void CKxContactsController::retranslateMenu()
{
    // The move and mute menus are made together with the actions, so this test also covers the
    // pointers used below.
    if (m_actions.isEmpty())
        return;
    retranslateListActions(m_actions, kActions);
    m_moveMenu->setTitle(listText("IDS_MOVE_CONTACTS_TO"));
    retranslateMuteMenu(m_muteMenu, m_mute);
}

// Empties the menu and fills it for the kind of row at the index: none, group, service number or
// contact. The group test must come before the others, since a group's jid is a number and not a
// contact id.
void CKxContactsController::prepareMenu(const QModelIndex &index)
{
    clearMenu();
    CKxMenu *menu = this->menu();
    if (!menu || m_actions.isEmpty())
        return;
    const CKxTreeListData *row = listRowData(index);
    if (!row) {
        menu->addAction(action("actionNewGroup"));
        return;
    }
    const QString jid = row->getJID();
    CIMRosterModel *model = roster();
    if (row->getDataType() == kGroupRow) {
        const int id = jid.toInt();
        menu->addAction(action("actionNewGroup"));
        // The default group offers a new group and mail, the device and service groups only a new
        // group. Every other group can also be renamed and deleted.
        if (model && (id == model->getDefaultGroupId() || id == kMyDeviceGroup)) {
            if (id != kMyDeviceGroup)
                menu->addAction(action("actionSendEmail"));
        } else if (id != kServiceGroup) {
            menu->addAction(action("actionRename"));
            menu->addAction(action("actionDelGroup"));
            menu->addAction(action("actionSendEmail"));
        }
        return;
    }
    if (CIMSNModel::isServiceJID(jid)) {
        menu->addAction(action("actionSubSerialNO"));
        m_muteMenu->setTitle(listText("IDS_SETTING_SERVICENO_HELPER"));
        m_mute[2]->setText(listText("IDS_SETTING_SERVICENO_MUTE_HELPER"));
        const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        // Without an account the first choice is shown as checked. The position in m_mute is the
        // mute type, an order actionMuteGroup relies on too.
        const int type = account ? int(account->GetServiceNoMuteType(jid)) : 0;
        for (int i = 0; i < 3; ++i)
            m_mute[i]->setChecked(i == type);
        menu->addMenu(m_muteMenu);
        return;
    }
    const CIMRosterItem *item = model ? model->findItemByUID(jid) : nullptr;
    const bool isStatic = model && model->isStaticItem(jid);
    // The move entries are made anew each time, because the groups and the contact's own group may
    // have changed. actions() returns a copy, so removing entries does not disturb the loop.
    for (QAction *old : m_moveMenu->actions()) {
        // The mapping goes before the action does, so the mapper keeps no entry for a removed
        // action.
        m_mapper->removeMappings(old);
        m_moveMenu->removeAction(old);
        old->deleteLater();
    }
    const QList<int> listed = groupIds(false);
    for (int id : listed) {
        // The group the contact is already in is no target.
        if (item && id == item->getGroupId())
            continue;
        QAction *move = m_moveMenu->addAction(model ? model->getGroupName(id) : QString());
        connect(move, SIGNAL(triggered()), m_mapper, SLOT(map()));
        m_mapper->setMapping(move, QString::number(id));
    }
    menu->addAction(action("actionChat"));
    if (!isStatic)
        menu->addAction(action("actionSendFile"));
    menu->addAction(action("actionNewGroup"));
    // Static contacts end here with chat and a new group: they cannot be moved or removed, and
    // history and information are not offered.
    if (isStatic)
        return;
    // With a single listed group there is nowhere to move the contact.
    if (listed.size() > 1)
        menu->addMenu(m_moveMenu);
    menu->addAction(action("actionRemove"));
    menu->addSeparator(action("actionRemove"));
    menu->addAction(action("actionHistory"));
    menu->addAction(action("actionInformation"));
}

// Gives an empty jid and the type -1 when there is no list or no current row. The actions take the
// empty jid as a sign to do nothing.
QString CKxContactsController::currentJid(int *dataType) const
{
    CKxTreelist *list = treeList();
    const CKxTreeListData *row = list ? listRowData(list->currentIndex()) : nullptr;
    if (dataType)
        *dataType = row ? row->getDataType() : -1;
    return row ? row->getJID() : QString();
}

// True only for an explicit yes; closing the box in any other way counts as a refusal.
bool CKxContactsController::ask(const QString &textKey) const
{
    const double f = CAppInstance::GetInstance()->getUIFactor();
    IMainWindowOps *ops = mainWindowOps();
    return ShowMessageBox(QString(), Localizer::GetInstance()->Translate(textKey),
               ops ? ops->mainWindowWidget() : nullptr, KX_MESSAGEBOX_YESNO, 0, int(344 * f),
               int(178 * f))
        == KX_MESSAGEBOX_YES;
}

void CKxContactsController::actionAdd()
{
    if (IMainWindowOps *ops = mainWindowOps())
        ops->showAddFriendDialog(0);
}

void CKxContactsController::actionRemove()
{
    // Read before the question is asked, so the answer applies to this contact even if the current
    // row changes while the box is open.
    const QString jid = currentJid();
    if (jid.isEmpty() || !ask(QStringLiteral("IDS_DELFRIEND_PROMPT")))
        return;
    if (CIMRosterHandler *handler = rosterHandler())
        handler->removeRoster(jid);
}

void CKxContactsController::actionChat()
{
    IMainWindowOps *ops = mainWindowOps();
    // A jid that is not empty proves that the list exists, so treeList() needs no test of its own.
    if (ops && !currentJid().isEmpty())
        ops->listContactsDoubleClick(treeList()->currentIndex());
}

void CKxContactsController::acitonAddFriendFromStranger()
{
    forCurrentRow(&IMainWindowOps::addFriend);
}

void CKxContactsController::actionHistory()
{
    forCurrentRow(&IMainWindowOps::locateChatHistory);
}

void CKxContactsController::actionInformation()
{
    if (!currentJid().isEmpty())
        showCurrentItemInformation();
}

void CKxContactsController::actionSendFile()
{
    forCurrentRow(&IMainWindowOps::sendFileTo);
}

void CKxContactsController::actionCreateDiscussion()
{
    int type = -1;
    const QString jid = currentJid(&type);
    IMainWindowOps *ops = mainWindowOps();
    if (jid.isEmpty() || !ops)
        return;
    // A group row stands for all its roster contacts, loaded as rows or not; a contact row stands
    // for itself.
    const QStringList members
        = type == kGroupRow ? groupContactIds(jid.toInt()) : QStringList { jid };
    ops->showNewDiscussionDialog(members, QStringList(), 1, QString());
}

void CKxContactsController::actionAddDiscussion()
{
    if (IMainWindowOps *ops = mainWindowOps())
        ops->showNewDiscussionDialog(QStringList(), QStringList(), 1, QString());
}

// Only opens the editor in the row; nothing is sent to the roster from here.
void CKxContactsController::actionRename()
{
    CKxTreelist *list = treeList();
    if (list && !currentJid().isEmpty())
        list->edit(list->currentIndex());
}

void CKxContactsController::actionDelGroup()
{
    int type = -1;
    const QString jid = currentJid(&type);
    // The type test keeps contact rows out: toInt() turns a jid that is not a number into 0, which
    // would then be taken for a group id.
    if (type != kGroupRow || !ask(QStringLiteral("IDS_DEL_CONTACGTS_GROUP_TIP")))
        return;
    if (CIMRosterHandler *handler = rosterHandler())
        handler->removeGroup(jid.toInt());
}

void CKxContactsController::actionSendNotice()
{
    int type = -1;
    const QString jid = currentJid(&type);
    IMainWindowOps *ops = mainWindowOps();
    if (jid.isEmpty() || !ops)
        return;
    ops->showSendNoticeDialog(
        type == kGroupRow ? groupContactIds(jid.toInt()) : QStringList { jid });
}

// The group id arrives as the text stored in the mapper by prepareMenu, and the contact is the
// current row at the moment of the click.
void CKxContactsController::actionMoveContacts(const QString &groupId)
{
    const QString jid = currentJid();
    if (!jid.isEmpty())
        moveContact(jid, groupId.toInt());
}

// Writes to all contacts of the current group, and does nothing for a contact row. Contacts
// without a card or mail address are left out, and if no address remains no mail is started.
void CKxContactsController::actionSendEmail()
{
    int type = -1;
    const QString jid = currentJid(&type);
    IMainWindowOps *ops = mainWindowOps();
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    if (type != kGroupRow || !ops || !cards)
        return;
    QStringList addresses;
    for (const QString &uid : groupContactIds(jid.toInt())) {
        const std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(uid, true));
        if (card && !card->mail().isEmpty())
            addresses << card->mail();
    }
    if (!addresses.isEmpty())
        ops->sendMail(addresses);
}

void CKxContactsController::actionSubSerialNO()
{
    const int sid = CIMSNModel::getSidFromJID(currentJid());
    CIMServiceNumberHandler *handler = CIMBussHandlers::GetInstance()->GetSNHandler();
    // Sent without a question first, unlike the removal of a contact.
    if (sid > 0 && handler)
        handler->cancalSubSN(sid);
}

void CKxContactsController::actionMuteGroup(QAction *pAction)
{
    const QString jid = currentJid();
    int type = -1;
    // The position of the clicked action is its mute type; an action that is not among the three
    // leaves -1 and ends the call below.
    for (int i = 0; i < 3; ++i)
        if (pAction == m_mute[i])
            type = i;
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CIMUserHandler *users = CIMBussHandlers::GetInstance()->GetUserHandler();
    if (type < 0 || jid.isEmpty() || !account || !users)
        return;
    // Choosing the type already in force sends no request.
    if (type != int(account->GetServiceNoMuteType(jid)))
        users->setServiceNOMute(jid, GROUP_MUTE_TYPE(type));
}

void CKxContactsController::actionNewGroup()
{
    // The proposed name is not yet in use, and the flag asks for the new row to be opened for
    // editing.
    addContactsGroup(proposedGroupName(), true);
}
