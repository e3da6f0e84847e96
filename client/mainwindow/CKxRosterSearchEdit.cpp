/*
 * Carries a typed key from the field to the local search and brings the answer back as rows. A key
 * press restarts the pause timer or, with no pause, posts one queued call; both end in
 * OnTimerStartSearch(), which sends the request with this box's asker id. The answer returns as an
 * event, and HandleEvent() drops what it may not show before showSearchResults() builds the rows.
 * The section controllers are created at the first answer and write into one shared list at the
 * top level, so the order of the calls is the order of the sections. Keys and menus then act on
 * that list's rows.
 */
#include "mainwindow/CKxRosterSearchEdit.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMSearchHistoryModel.h"
#include "directory/org/CIMSearchResult.h"
#include "directory/org/CIMSearchResultHandler.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/Localizer.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/CCommonItemData.h"
#include "mainwindow/CKxCommonController.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxDiscusstionController.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/MainWindowLog.h"
#include "models/CIMSearchHistroyItem.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEvent.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CSNRecords.h"
#include "store/CUserAccount.h"

#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The underscore matters: inside a member function a plain tr() would find QObject::tr() and not
// this lookup by text id.
QString tr_(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

} // namespace

CKxRosterSearchEdit::CKxRosterSearchEdit(QWidget *parent, int kind)
    : CKxInputEdit(parent, kind)
{
    connect(this, &QLineEdit::textChanged, this, &CKxRosterSearchEdit::OnEditChanged);
    connect(this, &CKxLineEdit::focus_in, this, &CKxRosterSearchEdit::OnEditFocus);
    connect(this, &CKxLineEdit::focus_out, this, &CKxRosterSearchEdit::OnEditFocusOut);
    connect(this, &CKxLineEdit::key_press, this, &CKxRosterSearchEdit::slot_keyPress);
    // The subscription brings in the answers to other boxes' requests too, so HandleEvent() has to
    // sort them by asker id.
    subscribeEvent(IMEVENT_SEARCH_RESULT);
}

// The controllers are created without a parent, so nothing else deletes them. Deleting one that
// was never created is a delete of null and does nothing. A releaseClearedRecords() call still
// queued for the organization controller is dropped by Qt along with its receiver.
CKxRosterSearchEdit::~CKxRosterSearchEdit()
{
    delete m_pGroupController;
    delete m_pOrgController;
    delete m_pContactsController;
    delete m_pDiscussionController;
    delete m_pHistoryController;
}

// Kind 2 sends no search until this is called with true. A key typed before that stays in the
// field, and the call made here reads it from there and sends it, so nothing has to be typed
// again.
void CKxRosterSearchEdit::setSearchReady(bool ready)
{
    m_bReady = ready;
    if (ready)
        OnTimerStartSearch();
    else
        showBusy(true);
}

// Swaps the busy page against the list and the hint page, which show and hide together. Without a
// busy page nothing is swapped, and the list stays visible during a search.
void CKxRosterSearchEdit::showBusy(bool busy)
{
    if (!m_pBusyPage)
        return;
    m_pBusyPage->setVisible(busy);
    if (m_pResultList)
        m_pResultList->setVisible(!busy);
    if (m_pHintPage)
        m_pHintPage->setVisible(!busy);
}

void CKxRosterSearchEdit::OnEditChanged(const QString &strText)
{
    const QString text = strText.trimmed();
    IMainWindowOps *main = IMainWindowOps::installed();
    // Only the main window's field moves between tabs. With tab 1 open, the first key saves 1 and
    // opens SearchPage (4); further keys find 4 open and leave the saved 1 alone; emptying the
    // field goes back to 1. Saving while SearchPage is open would lose the way back.
    if (kind() == 2 && main) {
        const int tab = main->mainTabIndex();
        if (tab >= 0 && tab != SearchPage && !text.isEmpty()) {
            m_nSavedTab = tab;
            main->setMainTabIndex(SearchPage);
        } else if (tab == SearchPage && text.isEmpty()) {
            main->setMainTabIndex(m_nSavedTab);
        }
    }
    m_bTextChanged = true;
    // A timer already started is left running when the field is emptied. When it fires,
    // OnTimerStartSearch() finds an empty key, sends nothing and just removes the old rows.
    if (text.isEmpty())
        return;
    if (m_nSearchPauseMs <= 0) {
        queueSearch();
        return;
    }
    // A new timer for each change restarts the pause: with 5000 ms, keys at 0 and 3000 ms give one
    // search, at 8000 ms.
    delete m_pSearchTimer;
    m_pSearchTimer = new QTimer(this);
    m_pSearchTimer->setSingleShot(true);
    connect(m_pSearchTimer, &QTimer::timeout, this, &CKxRosterSearchEdit::OnTimerStartSearch);
    m_pSearchTimer->start(m_nSearchPauseMs);
}

void CKxRosterSearchEdit::queueSearch()
{
    // Without a pause the search still waits for the keys of this pass of the event loop, but
    // not behind the field's repaint, which a timer would wait for: the field then repaints
    // while the directory is searched.
    m_bSearchQueued = true;
    // One posted call serves all keys that arrive before it runs. It reads the field only when it
    // starts, so it searches the latest text.
    if (m_bSearchPosted)
        return;
    m_bSearchPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the search, so that a later key can post again. The queued flag is
            // already false when Enter has run the search in the meantime, and the same key is
            // then not searched twice.
            m_bSearchPosted = false;
            if (m_bSearchQueued)
                OnTimerStartSearch();
        },
        Qt::QueuedConnection);
}

// The single place where a search starts, reached from the timer, the queued call, Enter and
// setSearchReady(). It first drops what is still pending, so a search started by hand is not
// followed by the timer's.
void CKxRosterSearchEdit::OnTimerStartSearch()
{
    m_bSearchQueued = false;
    if (m_pSearchTimer) {
        m_pSearchTimer->stop();
        // This may be running inside the timer's own timeout signal, so the timer must outlive the
        // call. The pointer is cleared at once because isSearchPending() and slot_keyPress() read
        // it as a search still to come.
        m_pSearchTimer->deleteLater();
        m_pSearchTimer = nullptr;
    }
    const QString key = text().trimmed();
    const bool searching = (kind() != 2 || m_bReady) && !key.isEmpty();
    if (searching) {
        // From here Enter acts on the current row instead of searching again. While kind 2 is not
        // ready the flag stays set, since nothing has been sent for this text.
        m_bTextChanged = false;
        CIMSearchResultHandler *search = CIMBussHandlers::GetInstance()->GetSearchResultHandler();
        if (search)
            search->doSearch(key, 50, m_asker.toParam());
        else
            qCWarning(lcKxMainWindow) << "no search handler: the search is dropped";
    }
    // The busy page and the last rows' removal come while the directory's search runs: its
    // answer is handled on this thread, after this.
    if (searching)
        showBusy(true);
    // This runs for an empty key as well, so clearing the field also removes its results. Before
    // the first answer there is no controller and no result row to remove.
    if (m_pOrgController)
        m_pOrgController->clearRoot();
}

void CKxRosterSearchEdit::HandleEvent(CIMEvent *event)
{
    const auto *answer = eventAs<CIMSearchResultEvent>(event);
    // Only the answers to this box's own requests: a picker's box and the main window's box
    // never show each other's results.
    if (!answer || !m_asker.owns(answer->getUserParam()))
        return;
    if ((kind() == 2 && !m_bReady) || !m_pResultList)
        return;
    showSearchResults(answer->getInfo());
}

// Runs once, at the first answer, when the result list is known to be set. The hidden items are
// handed to the controllers only here; a later setHiddenItems() reaches just the filters in
// showSearchResults().
void CKxRosterSearchEdit::createSectionControllers()
{
    if (m_pOrgController)
        return;
    m_pOrgController = new CKxOrganizationController;
    m_pGroupController = new CKxGroupController;
    m_pContactsController = new CKxContactsController;
    m_pDiscussionController = new CKxDiscusstionController;
    m_pOrgController->setKeepClearedRecords(true);
    for (CKxBasicController *c : std::initializer_list<CKxBasicController *> { m_pOrgController,
             m_pGroupController, m_pContactsController, m_pDiscussionController }) {
        c->setHiddenItems(m_hidden);
        c->setNoDuplicateRemoval(true);
        c->setListMode(kind() == 6 ? 6 : 5);
        c->setTreelist(m_pResultList);
        c->createMenuActions();
    }
}

void CKxRosterSearchEdit::showSearchResults(const CIMSearchResultParam &result)
{
    createSectionControllers();
    m_pOrgController->clearRoot();
    const QModelIndex root;
    // A picker leaves its hidden users out; a section they would leave empty gets no title.
    const bool picker = kind() == 6;
    QList<CIMRosterItem> contacts = result.GetUserResultObj();
    // The erase works on this function's own list. QList detaches before it changes, so the
    // answer, which other receivers of the event may read, keeps all its users.
    if (picker)
        contacts.erase(
            std::remove_if(contacts.begin(), contacts.end(),
                [this](const CIMRosterItem &c) { return m_hidden.contains(c.getUID()); }),
            contacts.end());
    if (!contacts.isEmpty()) {
        m_pGroupController->addGroupRow(
            QStringLiteral("@/contacts_title/"), tr_("IDS_CONTACTS_MYFRIEND"), root);
        for (const CIMRosterItem &item : qAsConst(contacts))
            m_pContactsController->addContact(item.getUID(), root);
    }
    const QList<CTeamParam> teams = result.GeGroupResultObj();
    // Groups, like the service numbers further down, are shown in the main window's results only;
    // a picker skips both sections.
    if (kind() == 2 && !teams.isEmpty()) {
        m_pGroupController->addGroupRow(
            QStringLiteral("@/group_title/"), tr_("IDS_GROUP_MYGROUP"), root);
        for (const CTeamParam &team : teams) {
            CBasicControllerItem record;
            record.m_jid = QString::fromStdString(team.getTeamId());
            record.m_name = QString::fromStdString(team.getName());
            m_pGroupController->createGroupItem(&record, root, -1);
        }
    }
    QList<CIMOrgUserParam> users = result.GetOrgResultObj();
    if (picker)
        users.erase(std::remove_if(users.begin(), users.end(),
                        [this](const CIMOrgUserParam &u) { return m_hidden.contains(u.uid()); }),
            users.end());
    if (!users.isEmpty()) {
        m_pGroupController->addGroupRow(
            QStringLiteral("@/organization_title/"), tr_("IDS_ORGANIZATION_TITLE"), root);
        // The rows' cards in one read: a directory search shows up to fifty users at a key.
        // The lists are read as const: they share their items with the answer, and a non-const
        // loop would copy every user.
        QStringList uids;
        uids.reserve(users.size());
        for (const CIMOrgUserParam &user : qAsConst(users))
            uids << user.uid();
        // Without a card model the vector stays empty, and the users are still listed, each with a
        // null card.
        CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
        std::vector<std::unique_ptr<CIMVCardParam>> found;
        if (cards)
            found = cards->getUserVCardInfos(uids);
        // The section's rows go into the list as one insertion.
        const CKxBasicController::RowBatch batch(m_pOrgController);
        for (int i = 0; i < users.size(); ++i) {
            // Users and cards are paired by position, so uids must keep the order of users. The
            // cards belong to this block's vector and are freed at its end; a user beyond the
            // vector's size gets null.
            const CIMVCardParam *card = size_t(i) < found.size() ? found[size_t(i)].get() : nullptr;
            m_pOrgController->appendUserItem(new CIMOrgUserParam(users.at(i)), card, root, true);
        }
    }
    const QList<CSNListItemInfo> numbers = result.GetServiceNoResultObj();
    if (kind() == 2 && !numbers.isEmpty()) {
        m_pGroupController->addGroupRow(
            QStringLiteral("@/serviceno_title/"), tr_("IDS_DIALOG_NUMBER_SERVICE_ID"), root);
        for (const CSNListItemInfo &number : numbers)
            m_pContactsController->addContact(CIMSNModel::getServiceJID(number.getSid()), root);
    }
    // Row 0 is the title of the first section, so the first result is row 1. With fewer than two
    // rows there is no result to select.
    if (m_pResultList->treeModel()->rowCount() > 1)
        setCurrentRow(1);
    showBusy(false);
    // The directory's thread is done with this answer: the last one's records go now.
    QMetaObject::invokeMethod(
        m_pOrgController, &CKxOrganizationController::releaseClearedRecords, Qt::QueuedConnection);
}

// The row must exist in the model. The callers see to that: one checks for more than one row
// first, the arrow keys clamp to 0 and the last row.
void CKxRosterSearchEdit::setCurrentRow(int row)
{
    CTreeModel *model = m_pResultList->treeModel();
    m_pResultList->setCurrentIndex(model->index(row, 0));
}

// Fills the result list with a prompt row, the stored searches and, only when there are some, a
// row to clear them. Without an account or a history model just the prompt row appears.
void CKxRosterSearchEdit::showSearchHistory()
{
    if (!m_pResultList)
        return;
    if (!m_pHistoryController) {
        m_pHistoryController = new CKxCommonController(18);
        m_pHistoryController->setTreelist(m_pResultList);
    }
    m_pHistoryController->clearRoot();
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CIMSearchHistoryModel *model = CIMModels::GetInstance()->getSearchHistoryModel();
    QList<CIMSearchHistroyItem> history;
    if (account && model)
        history = model->getSearchHistory(
            account->getUserId(), QString(), SEARCHHISTORY_MODEL_TYPE_ORG);
    const QModelIndex root;
    CCommonItemData prompt;
    prompt.m_id = QStringLiteral("&want_search&");
    prompt.m_name = tr_("IDS_USER_WANT_INPUT");
    m_pHistoryController->createItem(&prompt, root, -1);
    for (const CIMSearchHistroyItem &entry : history) {
        CCommonItemData row;
        // The suffix marks the row as a search to repeat: an entry with id 12 becomes
        // "12&want_search&", while the prompt row carries the bare suffix.
        row.m_id = entry.getId() + QStringLiteral("&want_search&");
        row.m_name = entry.getSearchKey();
        m_pHistoryController->createItem(&row, root, -1);
    }
    if (!history.isEmpty()) {
        CCommonItemData clear;
        clear.m_id = QStringLiteral("&clear_search&");
        clear.m_name = tr_("IDS_MAINUI_SEARCH_CLEAR");
        clear.m_flag = true;
        m_pHistoryController->createItem(&clear, root, -1);
    }
}

// Refreshes a shown user from the stored card. Any value other than 0 is ignored, as is a hidden
// list. The card is freed on return, so it is lent to the controller for the call only.
void CKxRosterSearchEdit::updateUserItem(const QString &uid, quintptr value)
{
    if (value != 0 || !m_pResultList || !m_pResultList->isVisible() || !m_pOrgController)
        return;
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    std::unique_ptr<CIMVCardParam> card(cards ? cards->getUserVCardInfo(uid, false) : nullptr);
    if (card)
        m_pOrgController->updateUserItem(card.get(), QModelIndex(), true, nullptr);
}

void CKxRosterSearchEdit::showResultMenu(const QModelIndex &index)
{
    const CKxTreeListData *data
        = index.isValid() ? CKxTreeListItem::listItemData(index.data()) : nullptr;
    if (!data)
        return;
    // The row's data type picks the controller that opens the menu, and types 7 and 23 share one.
    // The controllers may still be null here, because the list can hold history rows before any
    // answer has come.
    switch (data->getDataType()) {
    case 2:
        if (m_pGroupController)
            m_pGroupController->showContextMenu(index);
        break;
    case 4:
        if (m_pDiscussionController)
            m_pDiscussionController->showContextMenu(index);
        break;
    case 7:
    case 23:
        if (m_pOrgController)
            m_pOrgController->showContextMenu(index);
        break;
    case 14:
        if (m_pContactsController)
            m_pContactsController->showContextMenu(index);
        break;
    default:
        break;
    }
}

bool CKxRosterSearchEdit::isMenuShown() const
{
    for (const CKxBasicController *c : std::initializer_list<const CKxBasicController *> {
             m_pGroupController, m_pOrgController, m_pContactsController, m_pDiscussionController })
        if (c && c->isMenuVisible())
            return true;
    return isMenuVisible();
}

void CKxRosterSearchEdit::OnEditFocus()
{
    // An unarmed field lets one focus pass without opening the search page and arms itself for the
    // next one.
    if (!m_bFocusArmed) {
        m_bFocusArmed = true;
        return;
    }
    if (kind() != 2 || !m_pResultList)
        return;
    IMainWindowOps *main = IMainWindowOps::installed();
    const int tab = main ? main->mainTabIndex() : -1;
    if (tab >= 0 && tab != SearchPage) {
        m_nSavedTab = tab;
        main->setMainTabIndex(SearchPage);
    }
    if (text().trimmed().isEmpty()) {
        showSearchHistory();
        if (m_pHintPage)
            m_pHintPage->hide();
    }
}

void CKxRosterSearchEdit::OnEditFocusOut()
{
}

void CKxRosterSearchEdit::slot_keyPress(int key)
{
    if (!m_pResultList)
        return;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter on changed text searches at once, without waiting out the pause. This comes before the
    // row count check, because the list may still be empty.
    if (enter && !text().isEmpty() && m_bTextChanged) {
        OnTimerStartSearch();
        return;
    }
    CTreeModel *model = m_pResultList->treeModel();
    const int rows = model->rowCount();
    if (rows < 2)
        return;
    const int current
        = m_pResultList->currentIndex().isValid() ? m_pResultList->currentIndex().row() : 0;
    if (enter) {
        // A timer is still pending here when the field was emptied during the pause. Enter then
        // runs it early, which removes the old rows.
        if (m_pSearchTimer) {
            OnTimerStartSearch();
        } else if (kind() == 6) {
            const QModelIndex index = m_pResultList->currentIndex();
            // In a picker Enter is passed on as a mouse release on the current row, so whatever
            // handles a click there handles the key too.
            emit m_pResultList->mouseRelease(index);
            model->setDataChange(index);
        } else if (IMainWindowOps *main = IMainWindowOps::installed()) {
            main->searchResultDoubleClick(m_pResultList->currentIndex());
        }
    } else if (key == Qt::Key_Up) {
        setCurrentRow(std::max(current - 1, 0));
    } else if (key == Qt::Key_Down) {
        // Movement stops at the ends: with 5 rows, Down on row 4 stays on 4 and Up on row 0 stays
        // on 0. Without a current row, counting starts at 0.
        setCurrentRow(std::min(current + 1, rows - 1));
    }
}
