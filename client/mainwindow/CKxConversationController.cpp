/*
 * Turns the account's recent sessions into rows of the tree and keeps those rows current.
 * queueSession gathers what a row needs from the models into a SessionInputs snapshot and queues a
 * job; buildJob passes that job to buildSessionRow, which makes the pictures and the row data and
 * hands them to the tree. Once rows exist, updateSession changes them in place, and
 * scheduleRefresh merges bursts of such updates into one delayed pass. The context menu needs
 * createMenuActions to have run before prepareMenu can fill it, and its actions work on the tree's
 * current row.
 */
#include "mainwindow/CKxConversationController.h"

#include "controls/CKxMenu.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CDialogManager.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "input/EmojiText.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/ListActions.h"
#include "mainwindow/ListConfirm.h"
#include "mainwindow/TreeItemFactory.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CZevService.h"
#include "servicenumbers/handler/SNEvents.h"
#include "session/group/CIMGroupHandler.h"
#include "session/user/CIMUserHandler.h"
#include "shell/CAppInstance.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// Each key has two uses: as the current team id it selects a helper's own list, and as a jid it
// names the helper's row in the full list.
const QString kGroupHelper = QStringLiteral("group_helper_notice");
const QString kSnHelper = QStringLiteral("serviceNo_helper_notice");

// Null while there is no account, so callers test the result before use.
CRecentSessionManager *sessions()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getRecentSessionManager() : nullptr;
}

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

} // namespace

// What a session row's builder needs of the core and the skin, read when its job is queued.
struct CKxConversationController::SessionInputs
{
    CTreeItemStyle style;
    QString name;
    // 8 stays in force for a session type that no case of queueSession matches.
    int dataType = 8;
    // How the worker gets the head photo: 0 a person's (kind, path, grey), 1 a team's from a
    // reference, 2 a built-in picture only, 3 none.
    int photoWay = 3;
    // Passed on with photoPath to the head photo call that photoWay selects; ways 2 and 3 do not
    // read it.
    int photoKind = 0;
    QString photoPath;
    bool grey = false;
    // Index into the look's images, or -1 for none. From 0 up it replaces the head photo pointer
    // that photoWay produced.
    int imageIndex = -1;
    // Decides whether the session's extra string is also set on the finished row data.
    bool validService = false;
};

CKxConversationController::CKxConversationController(QObject *parent)
    : CKxBasicController(parent)
{
    // Sizes are scaled by the UI factor and cut to whole pixels: at a factor of 1.25 the row
    // height is 70 and the text size 17, from 17.5.
    const double f = CAppInstance::GetInstance()->getUIFactor();
    CTreeItemStyle &style = firstStyle();
    style.rowHeight = int(56 * f);
    style.indentation = int(12 * f);
    style.textPixelSize = int(14 * f);
    style.detailPixelSize = int(12 * f);
    // HandleEvent depends on this subscription to learn of service-number icons that arrive after
    // a row was built.
    subscribeEvent(IMEVENT_SN_ICON_GOT);
}

CKxConversationController::~CKxConversationController()
{
    // The worker has to stop here, while the object is still whole: buildJob is virtual, and after
    // this destructor a job could no longer reach this class's version.
    stopWorker();
}

bool CKxConversationController::isMuted(const QString &jid)
{
    return conversationMuted(jid);
}

bool CKxConversationController::loadSessions()
{
    if (!treeList())
        return false;
    ensureThread();
    // The old rows go before any job is queued, because the append jobs do not look for an
    // existing row of the same session. With no manager the list therefore ends up empty and the
    // result is false.
    clearRoot();
    CRecentSessionManager *manager = sessions();
    if (!manager)
        return false;
    const QString key = currentTeamId();
    const QList<CRecentSessionItem *> list = key == kGroupHelper
        ? manager->getGroupHelperRecentSessions()
        : key == kSnHelper ? manager->getSNHelperRecentSessions()
                           : manager->getAllRecentSessions();
    bool queued = false;
    for (CRecentSessionItem *session : list) {
        if (!session)
            continue;
        queueSession(session, GENDATA_JOB_SESSION_APPEND);
        queued = true;
    }
    // True means that jobs are waiting, not that rows are already in the tree; updateSession may
    // still find the root empty right after this call.
    return queued;
}

// Uses the same builder as loadSessions, but with the job kind that puts the row at position 0 and
// replaces, so a session that already has a row can be placed again. An unknown jid queues
// nothing.
void CKxConversationController::placeSession(const QString &jid)
{
    if (!treeList())
        return;
    ensureThread();
    CRecentSessionManager *manager = sessions();
    CRecentSessionItem *session = manager ? manager->getRecentSession(jid) : nullptr;
    if (session)
        queueSession(session, GENDATA_JOB_SESSION_FIRST);
}

// Reads the models, the account and the skin on the calling thread, so that the builder can work
// from the job alone. The job carries the session as a bare pointer, so the object must stay alive
// until the job has run.
void CKxConversationController::queueSession(CRecentSessionItem *session, int kind)
{
    CIMModels *hub = CIMModels::GetInstance();
    const QString jid = session->m_strJID;
    CIMVCardModel *cards = hub->getVCardModel();
    CIMVCardParam *card = cards ? cards->getUserVCardInfo(jid, false) : nullptr;
    auto *record = new CBasicControllerItem;
    record->m_jid = jid;
    record->m_status = 1;
    // The mute mark travels as the text "1" or "0"; buildSessionRow compares it with "1".
    record->m_muteText = isMuted(jid) ? QStringLiteral("1") : QStringLiteral("0");

    auto inputs = std::make_shared<SessionInputs>();
    inputs->style = firstStyle();
    inputs->name = hub->getDisplayNameByJID(jid, JID_TYPE(session->m_nType), true, true);
    // Follows from the status set above: with 1 there, grey comes out false.
    inputs->grey = record->m_status == 0;
    // The data types chosen here are the numbers prepareMenu branches on, so a new type needs a
    // matching case there or it gets the default person menu.
    switch (session->m_nType) {
    case JID_TYPE_USER:
        inputs->dataType = 8;
        inputs->photoWay = 0;
        inputs->photoPath = card ? card->photo() : QString();
        break;
    case JID_TYPE_GROUP:
        inputs->dataType = 9;
        inputs->photoWay = 1;
        inputs->photoKind = 7;
        inputs->photoPath = groupHeadReference(jid, 7, QString());
        break;
    case JID_TYPE_DISCUSSION:
        inputs->dataType = 10;
        inputs->photoWay = 1;
        inputs->photoKind = 8;
        inputs->photoPath = groupHeadReference(jid, 8, QString());
        break;
    case JID_TYPE_MYDEVICE:
        inputs->dataType = 11;
        inputs->photoWay = 0;
        inputs->photoKind = 27;
        break;
    case JID_TYPE_GROUP_NOTICE:
        inputs->dataType = 25;
        inputs->photoWay = 2;
        inputs->imageIndex = 38;
        break;
    // A service number gets two pictures: its own icon from the path, and built-in picture 38.
    // Both are handed to the row. The name comes from the service-number model if it knows the
    // number, else from the session itself.
    case JID_TYPE_SERVICE_NO: {
        inputs->dataType = 12;
        inputs->photoWay = 0;
        inputs->photoKind = 28;
        inputs->imageIndex = 38;
        if (CIMSNModel *sn = hub->getSNModel()) {
            const int sid = CIMSNModel::getSidFromJID(jid);
            inputs->photoPath = sn->getIconPath(sid);
            CSNListItemInfo info;
            inputs->name = sn->findSNInfo(sid, info) ? sn->getSNName(sid) : session->m_strName;
        }
        break;
    }
    case CRecentSessionItem::HelperType:
        inputs->dataType = 25;
        inputs->photoWay = 2;
        // The group helper takes picture 88; any other helper session takes 89.
        inputs->imageIndex = jid == kGroupHelper ? 88 : 89;
        break;
    default:
        // Types 4 to 13 that have no case above are looked up as services. An item of kind 1 gives
        // data type 19 and picture 40. Without an item the defaults stand: data type 8 and no
        // picture.
        if (session->m_nType >= 4 && session->m_nType <= 13) {
            CZevService *zev = hub->getZevService();
            const CServiceItem *item
                = zev ? zev->getServiceItem(JID_TYPE(session->m_nType)) : nullptr;
            if (item) {
                inputs->dataType = 18 + item->kind;
                inputs->photoWay = 2;
                inputs->imageIndex = 39 + item->kind;
            }
        }
        break;
    }
    // Asked for all session types, outside the switch, so the answer does not depend on which case
    // ran.
    if (CZevService *zev = hub->getZevService())
        inputs->validService = zev->isValidService(JID_TYPE(session->m_nType));

    CGenDataJob job;
    job.kind = kind;
    job.payload = session;
    job.parent = rootIndex();
    job.card = card;
    job.extra = record;
    job.inputs = inputs;
    queueJob(job);
}

// Takes the two session kinds; the rest, such as the rename job of refreshSessionName, belongs to
// the base class.
void CKxConversationController::buildJob(const CGenDataJob &job)
{
    if (job.kind == GENDATA_JOB_SESSION_APPEND || job.kind == GENDATA_JOB_SESSION_FIRST)
        buildSessionRow(job);
    else
        CKxBasicController::buildJob(job);
}

// Runs as a queued job, so it reads the snapshot and the look instead of the models, and leaves
// work on the widget to postToGui and handOverRow.
void CKxConversationController::buildSessionRow(const CGenDataJob &job)
{
    const auto *session = static_cast<const CRecentSessionItem *>(job.payload);
    const auto *record = static_cast<const CBasicControllerItem *>(job.extra);
    if (!hasTreeList() || !session || !job.inputs)
        return;
    // The cast yields a temporary shared_ptr, but the reference stays valid because job.inputs
    // holds the object for the whole call.
    const auto &in = *std::static_pointer_cast<const SessionInputs>(job.inputs);
    const CTreeItemLook &current = look();
    // Cut to whole pixels: a factor of 1.5 gives 16, from 16.5. The tree is fetched again inside
    // the posted function, since it may be gone by the time that runs.
    const int margin = int(11 * current.factor);
    postToGui(job.parent, [this, margin](const QModelIndex &) {
        if (CKxTreelist *list = treeList())
            list->setHeadphotoTextMargin(margin);
    });

    // Two results side by side: a pointer to a picture held elsewhere and an image held by value.
    // The row receives both, and for way 2 or 3 the image stays null.
    QImage *headPhoto = nullptr;
    QImage image;
    switch (in.photoWay) {
    case 0:
        getUserHeadPhoto(getHeadPhotoMutex(), session->m_strJID, in.photoKind, in.photoPath,
            in.grey, headPhoto, image);
        break;
    case 1:
        groupHeadPhotoFromReference(in.photoKind, in.photoPath, false, headPhoto, image);
        break;
    default:
        break;
    }
    // Replaces the pointer alone; an image loaded above is kept. For way 2 this is the one source
    // of a picture.
    if (in.imageIndex >= 0 && current.images)
        headPhoto = current.images->getImage(in.imageIndex);

    CTreeItemInfo info;
    info.m_jid = session->m_strJID;
    info.m_name = in.name;
    info.m_sign = parseEmotionText(session->m_strContent, nullptr, current.emotionWord);
    info.m_messageCount = QString::number(session->m_nUnreadCounts);
    info.m_time = session->m_strTime;
    info.m_headPhoto = headPhoto;
    info.m_userDefineHeadPhoto = image;
    info.m_style = in.style;
    info.m_extra = session->m_strExtra;
    info.m_dataType = in.dataType;
    // A job without a record counts as not muted.
    info.m_muted = record && record->m_muteText == QLatin1String("1");
    CKxTreeListData *data = createTreeListData(15, &info, current);
    if (data && in.validService)
        data->setExtraString(session->m_strExtra);
    // An append follows a cleared list, so a plain insert will do. A row for the top may already
    // exist further down, hence the replacing insert at 0.
    if (job.kind == GENDATA_JOB_SESSION_APPEND)
        handOverRow(-1, data, job.parent, 0, INSERT_ROW);
    else
        handOverRow(0, data, job.parent, 0, INSERT_REPLACING);
}

// Changes existing rows without queueing a job. A session that has no row is not added here; that
// is the work of placeSession or loadSessions.
void CKxConversationController::updateSession(const QString &jid)
{
    CKxTreelist *list = treeList();
    if (!list)
        return;
    const QString key = currentTeamId();
    // A helper's jid stands for a row of the full list, so there is nothing to update while that
    // helper's own list is shown. Leaving here also avoids a delayed refresh when that list is
    // empty.
    if ((key == kGroupHelper && jid == kGroupHelper) || (key == kSnHelper && jid == kSnHelper))
        return;
    // The rows may still be waiting in the job queue, so the update is put off. The later pass
    // covers all rows, not just this jid.
    if (childCount(rootIndex()) == 0) {
        scheduleRefresh();
        return;
    }
    CRecentSessionManager *manager = sessions();
    CTreeModel *model = list->treeModel();
    const QModelIndex root = rootIndex();
    const int rows = childCount(root);
    const QString word = listText("IDS_CHAT_REPLACE_EMOTION");
    for (int i = 0; i < rows; ++i) {
        const QModelIndex index = model->index(i, 0, root);
        // The cast fails for missing data and for rows of another type; these are just marked as
        // changed.
        auto *row = dynamic_cast<CKxConversationTreeListData *>(listRowData(index));
        if (!row) {
            model->setDataChange(index);
            continue;
        }
        const QString rowJid = row->getJID();
        // The loop does not stop at a match, so if a jid had several rows all of them would be
        // updated.
        if (!jid.isEmpty() && rowJid != jid)
            continue;
        // The object from getRecentSession belongs to the caller, and the unique_ptr frees it at
        // the end of each pass.
        const std::unique_ptr<CRecentSessionItem> session(
            manager ? manager->getRecentSession(rowJid) : nullptr);
        if (session) {
            row->setMessageCount(session->m_nUnreadCounts);
            row->setExtraString(session->m_strExtra);
            // The two modes refresh different texts: the pass over all rows renews the display
            // name, while a call for one jid renews the message line and leaves the name alone.
            if (jid.isEmpty())
                row->setText(CIMModels::GetInstance()->getDisplayNameByJID(
                    rowJid, JID_TYPE(session->m_nType), true, true));
            else
                row->setUserSign(parseEmotionText(session->m_strContent, nullptr, word));
        } else {
            // The session is no longer stored. The row stays with its name and message line, but
            // loses its unread count and extra string.
            row->setMessageCount(0);
            row->setExtraString(QString());
        }
        // Set for both branches, because the mute mark is looked up by jid and needs no session.
        row->setShowDisturb(isMuted(rowJid));
        model->setDataChange(index);
    }
}

void CKxConversationController::refreshSessionName(const QString &jid)
{
    CRecentSessionManager *manager = sessions();
    const std::unique_ptr<CRecentSessionItem> session(
        manager ? manager->getRecentSession(jid) : nullptr);
    if (!session || !treeList())
        return;
    // The name is resolved here, before queueing. The job carries this record rather than the
    // session, which is freed when the method returns.
    auto *record = new CBasicControllerItem;
    record->m_jid = jid;
    record->m_name = CIMModels::GetInstance()->getDisplayNameByJID(
        session->m_strJID, JID_TYPE(session->m_nType), true, true);
    CGenDataJob job;
    job.kind = GENDATA_JOB_RENAME;
    job.payload = record;
    job.parent = rootIndex();
    queueJob(job);
}

// Works on the calling thread without a job and changes the picture of an existing row. A result
// with no suitable row data is dropped before any picture is made.
void CKxConversationController::updateGroupHeadPhoto(
    const QString &groupJid, const QString &headInformation)
{
    const QModelIndex index = findItemIndex(groupJid, rootIndex());
    auto *row = dynamic_cast<CKxContactsTreeListData *>(listRowData(index));
    if (!row)
        return;
    QImage *headPhoto = nullptr;
    QImage image;
    getGroupHeadPhoto(getHeadPhotoMutex(), groupJid, 3, headInformation, false, headPhoto, image);
    row->setHeadPhotoUserDefineImg(image);
    updateTreeList(index);
}

// Joins calls together: three calls within the interval lead to one refresh. The timer is not
// restarted, so the delay counts from the first call. Passing this as context keeps the timer from
// firing into a destroyed controller.
void CKxConversationController::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(m_refreshIntervalMs, this, &CKxConversationController::refreshList);
}

void CKxConversationController::refreshList()
{
    updateSession(QString());
    // Cleared after the update on purpose. If the list is still empty, updateSession calls
    // scheduleRefresh, which sees the flag still set and returns; clearing it first would start a
    // new timer each interval for as long as the list stays empty.
    m_refreshPending = false;
}

void CKxConversationController::HandleEvent(CIMEvent *event)
{
    // Events of other classes give null here and are ignored.
    auto *icon = dynamic_cast<CIMSNIconGotEvent *>(event);
    if (!icon || !treeList())
        return;
    const QString jid = CIMSNModel::getServiceJID(icon->getSid());
    QImage *headPhoto = nullptr;
    QImage image;
    getUserHeadPhoto(getHeadPhotoMutex(), jid, 28, icon->getIconPath(), false, headPhoto, image);
    // An icon that yields no image leaves the row's present picture in place.
    if (image.width() > 0)
        slot_updateHeadPhoto(jid, image, nullptr, rootIndex());
}

// Builds the actions once; a set m_chat marks them as made, so further calls return at once. They
// are children of the tree and are deleted with it.
void CKxConversationController::createMenuActions()
{
    CKxTreelist *list = treeList();
    if (!list || m_chat)
        return;
    auto make = [list, this](QAction *&action, void (CKxConversationController::*slot)()) {
        action = new QAction(list);
        connect(action, &QAction::triggered, this, slot);
    };
    make(m_chat, &CKxConversationController::actionChat);
    make(m_history, &CKxConversationController::actionHistory);
    make(m_information, &CKxConversationController::actionInformation);
    make(m_addFriend, &CKxConversationController::actionAddFriend);
    make(m_top, &CKxConversationController::actionTop);
    make(m_delFromRecently, &CKxConversationController::actionDelFromRecently);
    make(m_exitDiscussion, &CKxConversationController::actionExitDiscussion);
    make(m_exitGroup, &CKxConversationController::actionExitGroup);
    make(m_removeGroup, &CKxConversationController::actionRemoveGroup);
    make(m_renameDiscussion, &CKxConversationController::actionRenameDiscussion);
    m_muteMenu = new CKxMenu(list, false);
    m_muteMenu->setBgImage(CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    // The three entries are checkable but not grouped, so nothing unchecks the others on a click;
    // prepareMenu sets all three marks whenever it adds this menu.
    for (QAction **action : { &m_muteNo, &m_muteNoAlarm, &m_muteHelper }) {
        *action = m_muteMenu->addAction(QString());
        (*action)->setCheckable(true);
    }
    // One connection on the menu serves all three entries; the slot tells them apart by the action
    // it receives.
    connect(m_muteMenu, &QMenu::triggered, this, &CKxConversationController::actionMuteGroup);
    retranslateMenu();
}

void CKxConversationController::retranslateMenu()
{
    // There is nothing to translate until createMenuActions has run, which itself calls this
    // method to supply the first texts.
    if (!m_chat)
        return;
    m_chat->setText(listText("IDS_MENU_CHAT"));
    m_history->setText(listText("IDS_TAB_HISTORY"));
    m_information->setText(listText("IDS_MENU_INFORMATION"));
    m_addFriend->setText(listText("IDS_MENU_ADDFRIEND"));
    m_top->setText(listText("IDS_MENU_CONVERSATION_TOP"));
    m_delFromRecently->setText(listText("IDS_MENU_CONVERSATION_REMOVE"));
    m_exitDiscussion->setText(listText("IDS_EXITDISCUSSION"));
    m_exitGroup->setText(listText("IDS_EXITGROUP"));
    m_removeGroup->setText(listText("IDS_DELGROUP"));
    m_renameDiscussion->setText(listText("IDS_MENU_DISCUSSION_MODIFY_SUBJECT"));
    // This title and the helper entry's text start with the group wording; prepareMenu swaps them
    // when the row is a service number.
    m_muteMenu->setTitle(listText("IDS_MENU_GROUP_MESSAGE_SETTING"));
    m_muteNo->setText(listText("IDS_SETTING_GROUP_MUTE_NO"));
    m_muteNoAlarm->setText(listText("IDS_SETTING_GROUP_MUTE_NOALARM"));
    m_muteHelper->setText(listText("IDS_SETTING_GROUP_MUTE_HELPER"));
}

void CKxConversationController::prepareMenu(const QModelIndex &index)
{
    // Cleared before the checks, so that an index without a row leaves an empty menu rather than
    // the previous row's entries.
    clearMenu();
    CKxMenu *menu = this->menu();
    const CKxTreeListData *row = listRowData(index);
    if (!menu || !row || !m_chat)
        return;
    CUserAccount *user = account();
    const QString jid = row->getJID();
    // Adds the mute menu with one entry checked: 0 no muting, 1 no alarm, 2 helper. Without an
    // account it shows 0. Marks and wording are set anew on each use, since teams and service
    // numbers share the same actions.
    auto addMute = [&](bool service) {
        const int type = !user ? 0
            : service          ? int(user->GetServiceNoMuteType(jid))
                               : int(user->GetGroupMuteType(jid));
        m_muteNo->setChecked(type == 0);
        m_muteNoAlarm->setChecked(type == 1);
        m_muteHelper->setChecked(type == 2);
        m_muteHelper->setText(listText(
            service ? "IDS_SETTING_SERVICENO_MUTE_HELPER" : "IDS_SETTING_GROUP_MUTE_HELPER"));
        m_muteMenu->setTitle(
            listText(service ? "IDS_SETTING_SERVICENO_HELPER" : "IDS_MENU_GROUP_MESSAGE_SETTING"));
        menu->addMenu(m_muteMenu);
    };
    switch (row->getDataType()) {
    case 10:
        menu->addAction(m_chat);
        menu->addAction(m_renameDiscussion);
        menu->addAction(m_history);
        menu->addAction(m_exitDiscussion);
        menu->addSeparator(m_exitDiscussion);
        menu->addAction(m_delFromRecently);
        break;
    case 9: {
        menu->addAction(m_chat);
        menu->addAction(m_history);
        CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
        // Member role 1 is treated as the owner, who may dismiss the team; others may leave it. If
        // the model or the account is absent, the entry is to leave.
        const bool owner = groups && user && groups->getMemberRole(jid, user->getUserId()) == 1;
        QAction *last = owner ? m_removeGroup : m_exitGroup;
        menu->addAction(last);
        menu->addSeparator(last);
        menu->addAction(m_delFromRecently);
        addMute(false);
        break;
    }
    case 12:
        menu->addAction(m_delFromRecently);
        addMute(true);
        break;
    case 17:
    case 18:
    case 19:
    case 25:
        menu->addAction(m_delFromRecently);
        break;
    default:
        menu->addAction(m_chat);
        // Type 11, the user's own device, can be neither added as a friend nor asked for its
        // history here.
        if (row->getDataType() != 11) {
            menu->addAction(m_addFriend);
            menu->addAction(m_history);
        }
        menu->addAction(m_information);
        menu->addSeparator(m_information);
        menu->addAction(m_delFromRecently);
        break;
    }
}

// Reads the row that is current when the action fires, not the index prepareMenu was given. An
// empty result covers a missing tree and a missing row alike, and the actions take it as nothing
// to do.
QString CKxConversationController::currentJid() const
{
    CKxTreelist *list = treeList();
    const CKxTreeListData *row = list ? listRowData(list->currentIndex()) : nullptr;
    return row ? row->getJID() : QString();
}

void CKxConversationController::actionChat()
{
    IMainWindowOps *ops = mainWindowOps();
    // A jid that is not empty also proves that the tree exists, which the next line relies on.
    if (ops && !currentJid().isEmpty())
        ops->openChatFromRow(treeList()->currentIndex());
}

void CKxConversationController::actionHistory()
{
    forCurrentRow(&IMainWindowOps::locateChatHistory);
}

void CKxConversationController::actionInformation()
{
    if (!currentJid().isEmpty())
        showCurrentItemInformation();
}

void CKxConversationController::actionAddFriend()
{
    forCurrentRow(&IMainWindowOps::addFriend);
}

void CKxConversationController::actionDelFromRecently()
{
    const QString jid = currentJid();
    CRecentSessionManager *manager = sessions();
    if (jid.isEmpty() || !manager)
        return;
    // The stored session goes first; a list rebuilt from the manager before that would bring the
    // row back.
    manager->removeRecentSession(jid);
    if (IMainWindowOps *ops = mainWindowOps())
        ops->removeConversationRow(jid, rootIndex());
}

void CKxConversationController::actionRenameDiscussion()
{
    forCurrentRow(&IMainWindowOps::showSubjectEditDialog);
}

// Shared by the leave and dismiss actions, which differ in question and request. The jid is read
// before the question is asked, so a change of the current row while the box is open cannot
// redirect the request. The row itself is not touched here.
void CKxConversationController::leaveOrDismiss(const QString &textKey, bool dismiss)
{
    const QString jid = currentJid();
    IMainWindowOps *ops = mainWindowOps();
    // Being online is checked before asking, so the user does not confirm something that cannot be
    // sent.
    if (jid.isEmpty() || !ops || !ops->checkOnline())
        return;
    if (!confirmListAction(ops, textKey))
        return;
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    if (!teams)
        return;
    if (dismiss)
        teams->dismissGroup(jid);
    else
        teams->leaveGroup(jid);
}

void CKxConversationController::actionExitDiscussion()
{
    leaveOrDismiss(QStringLiteral("IDS_EXIT_DISCUSS_QUESTION"), false);
}

void CKxConversationController::actionExitGroup()
{
    leaveOrDismiss(QStringLiteral("IDS_EXIT_GROUP_QUESTION"), false);
}

void CKxConversationController::actionRemoveGroup()
{
    leaveOrDismiss(QStringLiteral("IDS_DISMISS_GROUP_QUESTION"), true);
}

void CKxConversationController::actionMuteGroup(QAction *action)
{
    const QString jid = currentJid();
    CUserAccount *user = account();
    if (jid.isEmpty() || !user || !action)
        return;
    // Maps the clicked entry to the numbers prepareMenu uses for its check marks; an action from
    // elsewhere gives -1 and is ignored.
    const int type = action == m_muteNo ? 0
        : action == m_muteNoAlarm       ? 1
        : action == m_muteHelper        ? 2
                                        : -1;
    if (type < 0)
        return;
    const bool service = CIMSNModel::isServiceJID(jid);
    const int now
        = service ? int(user->GetServiceNoMuteType(jid)) : int(user->GetGroupMuteType(jid));
    // Choosing the type already in force sends no request: with type 1 set, a click on the
    // no-alarm entry ends here.
    if (type == now)
        return;
    CIMUserHandler *users = CIMBussHandlers::GetInstance()->GetUserHandler();
    if (!users)
        return;
    // Sends the request for the new type; the account's value and the row's mark are not changed
    // by this method.
    if (service)
        users->setServiceNOMute(jid, GROUP_MUTE_TYPE(type));
    else
        users->setGroupMute(jid, GROUP_MUTE_TYPE(type));
}
