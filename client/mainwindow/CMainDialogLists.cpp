// The main window: the pages of the conversation tab, the rows' clicks, the tab switch and the
// slow timers.
#include "mainwindow/CMainDialog.h"

#include "mainwindow/CMainDialogShared.h"

#include "controls/CKxLabel.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "directory/org/CIMSearchHistoryModel.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxConversationController.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "mainwindow/CKxUserInformation.h"
#include "mainwindow/IMainWindowFactory.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "session/user/CIMRosterHandler.h"
#include "session/user/CIMUserHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"

#include <QDateTime>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using KxClient::scaled;

namespace {

using mainwin::ids;
CUserAccount *account()
{
    return mainwin::signedInAccount();
}

// The row's data pointer travels inside the model's display role. An invalid index, such as a
// click on empty space, gives null, so the click handlers below test the result before using it.
CKxTreeListData *rowOf(const QModelIndex &index)
{
    return index.isValid() ? CKxTreeListItem::listItemData(index.data(Qt::DisplayRole)) : nullptr;
}

// Shared by the whole program, as the expansion's retries are.
int g_expandRetries = 0;

// Both markers are carried in a search row's JID field, so search handlers must test for them
// before treating that field as the address of a chat partner.
constexpr char kWantSearch[] = "&want_search&";
constexpr char kClearSearch[] = "&clear_search&";

} // namespace

// Builds the list and its empty-state page in one layout and returns the page to the caller. The
// conversation controller must already exist, because the new list is handed to it before its menu
// actions are created and before any click is connected.
QWidget *CMainDialog::createConversationPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pConversationList = new CKxTreelist(page);
    m_pConversationCtrl->setTreelist(m_pConversationList);
    m_pConversationCtrl->createMenuActions();
    connect(
        m_pConversationList, &CKxTreelist::mouseRelease, this, &CMainDialog::listConversationClick);
    connect(m_pConversationList, &CKxTreelist::doubleClick, this,
        &CMainDialog::listConversationDoubleClick);
    connect(m_pConversationList, &CKxTreelist::mouseRClickRelease, this,
        &CMainDialog::listConversationRClick);
    connect(m_pConversationList, &CKxTreelist::mouseMoveHeadPhoto, this,
        &CMainDialog::slot_mouseMoveHeadPhoto);
    layout->addWidget(m_pConversationList);

    m_pEmptyPage = new QWidget(page);
    auto *empty = new QVBoxLayout(m_pEmptyPage);
    empty->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one after the text share the spare height, which keeps the picture and
    // caption vertically centred.
    empty->addStretch();
    auto *picture = new QLabel(m_pEmptyPage);
    picture->setFixedSize(scaled(150), scaled(150));
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(KxClient::skinPath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/Image_NoShareFile.png"))));
    empty->addWidget(picture, 0, Qt::AlignHCenter);
    m_pEmptyText = new QLabel(m_pEmptyPage);
    m_pEmptyText->setStyleSheet(
        QStringLiteral("QLabel { background-color : rgba(0,0,0, 0); color : rgb(168,168,168); "
                       "font-size:%1px; font-family:%2;}")
            .arg(14)
            .arg(CSkinStyle::getFontName()));
    m_pEmptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_pEmptyText, 0, Qt::AlignHCenter);
    empty->addStretch();
    layout->addWidget(m_pEmptyPage);
    // The empty page starts hidden. tabIndexChange decides whether it is needed once the
    // controller has tried to load sessions.
    m_pEmptyPage->hide();
    return page;
}

// Builds the helper page: a bar with a back button and a title above a second session list. That
// list has its own controller, which must exist before this call, but its double-clicks open chats
// through the same path as the main list.
QWidget *CMainDialog::createHelperPage()
{
    auto *page = new QWidget(this);
    page->setStyleSheet(QStringLiteral("background:rgb(255,255,255)"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QWidget(page);
    top->setFixedHeight(scaled(30));
    top->setObjectName(QStringLiteral("GrouphelperTopWidget"));
    // The selector names this one widget by its object name. A bare QWidget rule would also reach
    // the widgets inside the bar and draw the bottom border on them.
    top->setStyleSheet(
        QStringLiteral("QWidget#%1{background-color: rgb(255,255,255); border-bottom-width:1px; "
                       "border-style: solid; border-color:rgb(224,228,231); }")
            .arg(top->objectName()));
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(5, 5, 5, 5);
    m_pHelperBack = new CKxPushButtonEx(top);
    m_pHelperBack->setFixedSize(scaled(50), scaled(18));
    m_pHelperBack->setIconSize(QSize(scaled(10), scaled(5)));
    const int font = KxClient::skinStyle()->getFontSize();
    m_pHelperBack->SetTextColorAndSize(
        VL_BTN_NORMAL, QStringLiteral("rgb(0,147,240)"), font, false);
    m_pHelperBack->SetTextColorAndSize(
        VL_BTN_HOVER, QStringLiteral("rgb(30,167,240)"), font, false);
    m_pHelperBack->SetStyleToControl();
    connect(m_pHelperBack, &QAbstractButton::clicked, this, &CMainDialog::slot_GobackFromHelper);
    bar->addWidget(m_pHelperBack);
    bar->addStretch();
    m_pHelperTitle = new CKxLabel(top);
    m_pHelperTitle->setStyleSheet(
        QStringLiteral("QLabel{padding:0px; font-size:%1px;  font-family:%2;color:%3;}")
            .arg(scaled(12))
            .arg(CSkinStyle::getFontName(), QStringLiteral("rgb(0,0,0)")));
    m_pHelperTitle->setText(ids("IDS_TAB_TITLE_GROUPHELPER"));
    bar->addWidget(m_pHelperTitle);
    layout->addWidget(top);
    m_pHelperList = new CKxTreelist(page);
    m_pHelperCtrl->setTreelist(m_pHelperList);
    m_pHelperCtrl->createMenuActions();
    connect(m_pHelperList, &CKxTreelist::doubleClick, this, &CMainDialog::listHelperDoubleClick);
    connect(m_pHelperList, &CKxTreelist::mouseRClickRelease, this, &CMainDialog::listHelperRClick);
    layout->addWidget(m_pHelperList);
    return page;
}

// Gives -1 while the tab widget does not exist, a value that matches no real tab.
int CMainDialog::mainTabIndex()
{
    return m_pMainTab ? m_pMainTab->CurrentIndex() : -1;
}

// The change handler is called directly after the switch, so asking for tab 0 while it is already
// current still reloads the conversations.
void CMainDialog::setMainTabIndex(int index)
{
    if (!m_pMainTab)
        return;
    m_pMainTab->SetCurrentIndex(index);
    tabIndexChange(index);
}

// Only tab 0 needs work here. Its sessions are reloaded on each arrival, and a load that returns
// false brings up the empty page.
void CMainDialog::tabIndexChange(int index)
{
    if (index != 0)
        return;
    if (m_pConversationCtrl)
        showEmpty(!m_pConversationCtrl->loadSessions());
    // The helper list is reloaded only when it is the inner page on show, which is index 1 of the
    // stack. Index 0 is the conversation list.
    if (m_pHelperCtrl && m_pConvStack && m_pConvStack->currentIndex() == 1)
        m_pHelperCtrl->loadSessions();
}

// Leaves the helper list for the conversation list. The order matters: the helper's key is read
// first, its unread state is cleared next, and its row in the main list is updated last so that it
// reflects the cleared state.
void CMainDialog::slot_GobackFromHelper()
{
    if (!m_pConvStack)
        return;
    const QString key = m_pHelperCtrl ? m_pHelperCtrl->currentTeamId() : QString();
    // Only the two helper keys have unread state to clear. Without a signed-in account this step
    // is skipped, but the page still switches back.
    if (CUserAccount *a = account()) {
        if (key == QLatin1String("group_helper_notice"))
            a->getRecentSessionManager()->clearGroupHelperUnreaded();
        else if (key == QLatin1String("serviceNo_helper_notice"))
            a->getRecentSessionManager()->clearSNHelperUnreaded();
    }
    m_pConvStack->setCurrentIndex(0);
    if (m_pConversationCtrl && !key.isEmpty())
        m_pConversationCtrl->updateSession(key);
}

// Common path for double-clicks in the conversation and helper lists. The row's kind is translated
// to a JID type first, since openNewMessage works with JID types and not with row kinds.
void CMainDialog::openChatFromRow(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (!row)
        return;
    openNewMessage(
        row->getJID(), rowKindToJidType(row->getDataType()), row->getExtraString(), 1, false);
}

void CMainDialog::listConversationDoubleClick(const QModelIndex &index)
{
    openChatFromRow(index);
}

void CMainDialog::listHelperDoubleClick(const QModelIndex &index)
{
    openChatFromRow(index);
}

void CMainDialog::listConversationRClick(const QModelIndex &index)
{
    if (m_pConversationCtrl)
        m_pConversationCtrl->showContextMenu(index);
}

void CMainDialog::listHelperRClick(const QModelIndex &index)
{
    if (m_pHelperCtrl)
        m_pHelperCtrl->showContextMenu(index);
}

// Kind 13 rows respond to a single click and the other kinds to a double-click, so the two contact
// handlers never both act on the same row.
void CMainDialog::listContactsClick(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (row && row->getDataType() == 13)
        m_pContactsCtrl->itemActivated(index);
}

void CMainDialog::listContactsDoubleClick(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (!row || row->getDataType() == 13 || !account())
        return;
    const QString jid = row->getJID();
    // The user's own JID is tested first. Otherwise it would fall through to the last branch and
    // open an ordinary chat with oneself.
    if (jid == myId())
        openMyPhoneChat();
    else if (CIMSNModel::isServiceJID(jid))
        openServiceNumberChat(jid);
    else
        openChatDialog(jid, myId(), 0, 0);
}

void CMainDialog::listContactsRClick(const QModelIndex &index)
{
    m_pContactsCtrl->showContextMenu(index);
}

// The row kind picks the last two arguments of openChatDialog: kind 2 passes 1 and 1, while kind 3
// passes 0 and 0, as for a single contact. The user's own kind 3 row opens nothing, and neither
// does a row with an empty JID.
void CMainDialog::listGroupDoubleClick(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (!row || row->getJID().isEmpty() || !account())
        return;
    if (row->getDataType() == 2)
        openChatDialog(row->getJID(), myId(), 1, 1);
    else if (row->getDataType() == 3 && row->getJID() != myId())
        openChatDialog(row->getJID(), myId(), 0, 0);
}

// Works like the group list with different kinds: 4 opens with 2 and 1, and 5 opens with 0 and 0
// unless the row is the user's own.
void CMainDialog::listDiscusstionDoubleClick(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (!row || row->getJID().isEmpty() || !account())
        return;
    if (row->getDataType() == 4)
        openChatDialog(row->getJID(), myId(), 2, 1);
    else if (row->getDataType() == 5 && row->getJID() != myId())
        openChatDialog(row->getJID(), myId(), 0, 0);
}

void CMainDialog::listGroupRClick(const QModelIndex &index)
{
    if (m_pGroupsCtrl)
        m_pGroupsCtrl->showContextMenu(index);
}

// A row whose expand flag is off is ignored, so the controller is asked to act only on rows marked
// as open.
void CMainDialog::listOrganizationClick(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (row && row->getExpand())
        m_pOrgCtrl->itemActivated(index);
}

void CMainDialog::listOrganizationDoubleClick(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (!row || !account())
        return;
    if (row->getDataType() == 7 || row->getDataType() == 23)
        openChatDialog(row->getJID(), myId(), 0, 0);
}

void CMainDialog::listOrganizationRClick(const QModelIndex &index)
{
    m_pOrgCtrl->showContextMenu(index);
}

void CMainDialog::listSearchClick(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (!row)
        return;
    const QString jid = row->getJID();
    // A JID such as "&want_search&abc" carries more than the marker, so the row's text is put back
    // into the search box. The bare marker "&want_search&" matches neither branch, and clicking it
    // does nothing.
    if (jid.contains(QLatin1String(kWantSearch)) && jid != QLatin1String(kWantSearch)) {
        m_pSearchEdit->setText(row->getText());
    } else if (jid == QLatin1String(kClearSearch)) {
        if (CIMSearchHistoryModel *history = CIMModels::GetInstance()->getSearchHistoryModel())
            history->clearHistory(myId(), SEARCHHISTORY_MODEL_TYPE_ORG);
        // The history is shown again after clearing, so the list does not keep entries that have
        // just been removed.
        m_pSearchEdit->showSearchHistory();
    }
}

void CMainDialog::listSearchDoubleClick(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (!row)
        return;
    const QString jid = row->getJID();
    // Marker rows are passed to the single-click handler and stop here, which keeps them out of
    // the saved history and away from the chat dialogs.
    if (jid.contains(QLatin1String(kWantSearch)) || jid == QLatin1String(kClearSearch)) {
        listSearchClick(index);
        return;
    }
    // The row's text is remembered before the chat is chosen, so the search is recorded even when
    // the row's kind opens nothing.
    if (CIMSearchHistoryModel *history = CIMModels::GetInstance()->getSearchHistoryModel())
        history->setSearchKey(myId(), row->getText(), SEARCHHISTORY_MODEL_TYPE_ORG);
    if (!account())
        return;
    const int kind = row->getDataType();
    // The service test comes before the kinds, so a service JID gets its own chat whatever kind
    // its row has. Kinds 4 and 2 use the same arguments as in their own lists, and kind 0 opens
    // nothing.
    if (CIMSNModel::isServiceJID(jid))
        openServiceNumberChat(jid);
    else if (kind == 4)
        openChatDialog(jid, myId(), 2, 1);
    else if (kind == 2)
        openChatDialog(jid, myId(), 1, 1);
    else if (kind != 0)
        openChatDialog(jid, myId(), 0, 0);
}

void CMainDialog::listSearchRClick(const QModelIndex &index)
{
    m_pSearchEdit->showResultMenu(index);
}

// Runs after a group name has been edited in place: the row's text already holds the new name and
// its pre-text the old one. With no row, only the open add-contact dialogs are refreshed.
void CMainDialog::onContactsGroupEdit(const QModelIndex &index)
{
    CKxTreeListData *row = rowOf(index);
    if (!row) {
        reloadAddFriendRequestGroups();
        return;
    }
    bool ok = false;
    // A group row keeps its number as text in the JID field. Text that is not a number, or the
    // group -2, ends the edit without a rename request.
    const int groupId = row->getJID().toInt(&ok);
    if (!ok || groupId == -2)
        return;
    const QString name = row->getText();
    // Names of up to 30 UTF-16 units are accepted, so 30 passes and 31 is refused. For group 7 the
    // request is tagged "contacts_group_rename_flat&&7", which ties it to that group.
    if (name.size() < 31) {
        if (CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated())
            if (CIMRosterHandler *roster = handlers->GetRosterHandler())
                roster->renameGroup(groupId, name,
                    QStringLiteral("contacts_group_rename_flat&&") + QString::number(groupId));
        reloadAddFriendRequestGroups();
        return;
    }
    // A refused name is rolled back in the row and the tree is told to redraw before the message
    // is raised.
    row->setText(row->getPreText());
    emit m_pContactsCtrl->updateTreeList(index);
    ShowMessageBox(QStringLiteral("error"), ids("IDS_CONTACTS_GROUP_NAME_TOO_LONG"), nullptr, 0, 0,
        scaled(344), scaled(178));
}

void CMainDialog::reloadAddFriendRequestGroups()
{
    CDialogManager *add = registry(KxClient::AddContactRegistry);
    if (!add)
        return;
    // The cast skips registry entries that are missing or are not a CKxGeneralDialog.
    for (const QString &key : add->keys())
        if (auto *dialog = qobject_cast<CKxGeneralDialog *>(add->dialogOf(key)))
            m_factory->reloadAddFriendRequestGroups(dialog);
}

// A move is dropped if the roster model is missing, or if it reports either the target group or
// the dragged contact as static.
void CMainDialog::slot_dragContactsListItem(const QString &jid, const QString &groupId)
{
    CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
    if (!roster || roster->isStaticGroup(groupId.toInt()) || roster->isStaticItem(jid))
        return;
    m_pContactsCtrl->moveContact(jid, groupId.toInt());
}

void CMainDialog::slot_addFriendSelectGroup(const QString &jid, const QString &groupId)
{
    if (CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated())
        if (CIMRosterHandler *roster = handlers->GetRosterHandler())
            roster->addRoster(jid, groupId.toInt());
}

// Meant to be called repeatedly until the default group's row exists. Six failed calls return
// early with the counter going from 0 to 6; the seventh gives up, resets the counter and removes
// the timer. A valid row ends the attempts at once.
void CMainDialog::slot_ExpandContactsGroup()
{
    CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
    const QModelIndex row = roster && m_pContactsList
        ? m_pContactsCtrl->findGroupIndex(roster->getDefaultGroupId())
        : QModelIndex();
    if (!row.isValid() && g_expandRetries < 6) {
        ++g_expandRetries;
        return;
    }
    g_expandRetries = 0;
    if (m_pExpandTimer) {
        m_pExpandTimer->stop();
        m_pExpandTimer->deleteLater();
        m_pExpandTimer = nullptr;
    }
    // After giving up, the index is invalid and rowOf returns null, so nothing is expanded. On
    // success the flag in the row's data and the state of the view are both set, because they are
    // stored separately.
    if (CKxTreeListData *data = rowOf(row)) {
        data->setExpand(true);
        m_pContactsList->expand(row);
        m_pContactsCtrl->itemActivated(row);
    }
}

void CMainDialog::slot_CreateGroupOrDiscussion()
{
    if (m_pGroupsList && m_pGroupsList->isVisible())
        actionNewGroup();
}

void CMainDialog::slot_SignEditFocus(bool focus)
{
    m_pSearchEdit->setFocusArmed(focus);
}

// The flag lets the animated refresh run once. Later calls return at once for as long as it stays
// set.
void CMainDialog::slot_updateContactsHeadphotoAnimate()
{
    if (m_bContactsAnimated)
        return;
    m_bContactsAnimated = true;
    m_pContactsCtrl->refreshItem(QModelIndex(), true);
}

void CMainDialog::slot_updateGroupHeadphotoAnimate()
{
    if (m_bGroupsAnimated)
        return;
    m_bGroupsAnimated = true;
    m_pGroupsCtrl->refreshItem(QModelIndex(), true);
}

// Writes the message and session caches to the database on each run, then logs in again if the
// time stamp kept in the system settings is more than an hour old.
void CMainDialog::slot_timerSaveDB()
{
    CUserAccount *a = account();
    if (!a)
        return;
    a->getMessageHistoryManager()->saveCacheToDB();
    a->getRecentSessionManager()->saveCacheToDB();
    CSystemSettings *system = CIMModels::GetInstance()->getSystemSettings();
    // The clock is cut to 32 bits, so it wraps about every 49.7 days. Unsigned subtraction still
    // gives the right age: a stamp of 4294967000 and a current value of 704 differ by 1000 ms.
    // Without system settings the stamp equals now, the age is 0 and no login follows.
    const quint32 now = quint32(QDateTime::currentMSecsSinceEpoch());
    const quint32 stamp = system ? system->getSecrectGotTime() : now;
    if (now - stamp > 3600000u)
        if (CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated())
            if (CIMUserHandler *users = handlers->GetUserHandler())
                users->autoLogin();
}

// Takes at most one entry from each pending map per tick, which spreads a burst of presence or
// card changes over time instead of repainting for all of them at once.
void CMainDialog::slot_timerPresenceVcardFetch()
{
    CUserAccount *a = account();
    if (!a)
        return;
    // firstKey requires a non-empty map, hence the test. Taking the entry out also makes the next
    // tick move on to another user.
    if (!m_presenceMap.isEmpty()) {
        const QString uid = m_presenceMap.firstKey();
        const quintptr value = m_presenceMap.take(uid);
        if (a->getMessageHistoryManager()->getJidType(uid) == JID_TYPE_USER) {
            m_pContactsCtrl->updateItem(uid);
            // Conversation rows are touched only while their tab is on show. Returning to the tab
            // reloads them through tabIndexChange.
            if (m_pMainTab->CurrentIndex() == 0 && m_pConversationCtrl)
                m_pConversationCtrl->refreshSessionName(uid);
        }
        m_pOrgCtrl->refreshUser(uid);
        m_pSearchEdit->updateUserItem(uid, value);
    }
    if (!m_cardMap.isEmpty()) {
        const QString uid = m_cardMap.firstKey();
        m_cardMap.remove(uid);
        // The user's own card is removed from the queue without a contact refresh.
        if (uid != myId())
            m_pContactsCtrl->updateItem(uid);
    }
}

// deleteLater is needed because slot_showInformation calls this while handling the timer's own
// timeout, and deleting a sender during its signal is unsafe. The pointer is cleared so that a
// second call does nothing.
void CMainDialog::stopHoverTimer()
{
    if (!m_pHoverTimer)
        return;
    m_pHoverTimer->stop();
    m_pHoverTimer->deleteLater();
    m_pHoverTimer = nullptr;
}

// Entering a photo starts a delay before the card appears; leaving it cancels the delay and hides
// the card. Service numbers are ignored, and only user JIDs in rows of kind 7, 8, 14 or 23 get a
// card.
void CMainDialog::slot_mouseMoveHeadPhoto(const QModelIndex &index, bool enter, QRect rect)
{
    CKxTreeListData *row = rowOf(index);
    if (!row || CIMSNModel::isServiceJID(row->getJID()))
        return;
    m_hoverJid = row->getJID();
    CUserAccount *a = account();
    const int kind = row->getDataType();
    if (enter && a && a->getMessageHistoryManager()->getJidType(m_hoverJid) == JID_TYPE_USER
        && (kind == 7 || kind == 8 || kind == 14 || kind == 23)) {
        m_hoverRect = rect;
        // The previous timer is dropped first, so moving quickly across several photos leaves one
        // countdown, for the last of them.
        stopHoverTimer();
        m_pHoverTimer = new QTimer(this);
        m_pHoverTimer->setSingleShot(true);
        connect(m_pHoverTimer, &QTimer::timeout, this, &CMainDialog::slot_showInformation);
        m_pHoverTimer->start(m_intervals.hoverCard);
        return;
    }
    stopHoverTimer();
    if (m_pUserCard && m_pUserCard->isVisible())
        m_pUserCard->hide();
}

void CMainDialog::slot_showInformation()
{
    stopHoverTimer();
    // The pointer may have left the window during the delay, in which case no card is shown.
    if (!frameGeometry().contains(m_desktop.cursor()))
        return;
    // The card is created on first use and then reused, so the signal is connected only once.
    if (!m_pUserCard) {
        m_pUserCard = new CKxUserInformation();
        connect(m_pUserCard, &CKxUserInformation::buttonPress, this,
            &CMainDialog::slot_userInformatinButtonPress);
    }
    m_pUserCard->setUser(m_hoverJid, false);
    // The anchor is the photo's left edge at mid-height. For a photo with top 100 and height 40,
    // QRect's bottom is 139, which gives 119.5; dividing by 2.0 keeps the half.
    m_pUserCard->ShowPopup(
        false, QPointF(m_hoverRect.left(), (m_hoverRect.top() + m_hoverRect.bottom()) / 2.0));
}

void CMainDialog::slot_userInformatinButtonPress()
{
    stopHoverTimer();
    if (m_pUserCard && m_pUserCard->isVisible())
        m_pUserCard->hide();
}

// The card stays open while the pointer is over it, so the user can move from the list onto the
// card and press its buttons.
void CMainDialog::slot_contactsListLeaveEnter()
{
    stopHoverTimer();
    if (m_pUserCard && m_pUserCard->isVisible()
        && !m_pUserCard->frameGeometry().contains(m_desktop.cursor()))
        m_pUserCard->hide();
}
