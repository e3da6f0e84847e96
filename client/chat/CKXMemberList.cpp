/*
 * Shows the members of one group or discussion beside a chat, with a member tree, a search result
 * tree and a no-result page switched in a stack. The panel's kind is chosen at construction and
 * decides which pair of controllers fills the trees. Membership and role events reload the member
 * tree, while single-member changes are queued and applied one per timer tick. Other timers fetch
 * contact cards for the rows on screen, delay the search while the user types, and register the
 * members for presence updates. The window must withdraw that registration when it closes.
 */
#include "chat/CKXMemberList.h"

#include "chat/ChatLog.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/CKxDiscusstionController.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "runtime/IMEventType.h"
#include "teams/CTeamParam.h"
#include "teams/TeamEvents.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

// The rows seen by the last contact card check, one record for all panels. Rows from trees with
// different models never compare equal, since sameIndexes also looks at the model pointer.
std::vector<QModelIndex> CKXMemberList::s_lastVisibleIndexes;

namespace {

// Function-local, so the value exists on first use whatever the order of static initialisation. It
// is returned by reference because setDefaultTimings writes through it.
CKXMemberList::Timings &defaults()
{
    static CKXMemberList::Timings timings;
    return timings;
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

QString skin(const char *file)
{
    return KxClient::skinPath(QStringLiteral(":/ChatDialog"), QString::fromLatin1(file));
}

// Null while the models object does not exist, so callers check the result before using it.
CIMGroupModel *groupModel()
{
    CIMModels *models = CIMModels::GetInstance();
    return models ? models->GetGroupModel() : nullptr;
}

// The style call fills both colours at once; only the darker one is wanted, for the scrollbar
// handle.
QString darkerItemColour()
{
    QString lighter;
    QString darker;
    KxClient::skinStyle()->getItemColorStrings(lighter, darker);
    return darker;
}

const QString TitleFrameName = QStringLiteral("memberlisttitleframe");
const QString Transparent = QStringLiteral("rgba(0,0,0,0)");

// The team id of the membership and role events the panel follows; empty for others.
QString teamIdOf(CIMEvent *event)
{
    // The event classes name their id getters differently, so each one is cast to its concrete
    // type. A type with no branch here yields an empty id, and HandleEvent then ignores it.
    if (auto *added = dynamic_cast<CIMGroupDBGroupMemberAddedEvent *>(event))
        return QString::fromStdString(added->getGroupId());
    if (auto *removed = dynamic_cast<CIMGroupDBGroupMemberRemovedEvent *>(event))
        return QString::fromStdString(removed->getGroupId());
    if (auto *fetched = dynamic_cast<CIMGroupDBGroupMemberFetchedEvent *>(event))
        return QString::fromStdString(fetched->getGroupId());
    if (auto *transfered = dynamic_cast<CIMGroupTransferedEvent *>(event))
        return QString::fromStdString(transfered->getTeamID());
    if (auto *managerAdded = dynamic_cast<CIMGroupManagerAddedEvent *>(event))
        return QString::fromStdString(managerAdded->getTeamID());
    if (auto *managerRemoved = dynamic_cast<CIMGroupManagerRemovedEvent *>(event))
        return QString::fromStdString(managerRemoved->getTeamID());
    return QString();
}

// Order counts: the same rows in another order are a change. Only the values stored in the indexes
// are read and the model is never called, so the comparison also works for rows that have been
// removed since.
bool sameIndexes(const std::vector<QModelIndex> &a, const std::vector<QModelIndex> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].row() != b[i].row() || a[i].column() != b[i].column()
            || a[i].internalPointer() != b[i].internalPointer() || a[i].model() != b[i].model())
            return false;
    return true;
}

} // namespace

// Affects panels created afterwards. Those already built keep the vCard, presence and status
// intervals their timers were started with.
void CKXMemberList::setDefaultTimings(const Timings &timings)
{
    defaults() = timings;
}

CKXMemberList::Timings CKXMemberList::defaultTimings()
{
    return defaults();
}

// The order of the steps matters. The title builders add to layout(), so the main layout comes
// first; updateMemberCount writes to the title label; buildPages wraps the trees made by
// buildTrees; and retranslate needs the label made by buildPages.
CKXMemberList::CKXMemberList(bool bIsGroup, QWidget *parent, const QString &strGroupId)
    : QFrame(parent)
    , m_bIsGroup(bIsGroup)
    , m_strGroupId(strGroupId)
    , m_timings(defaults())
{
    setStyleSheet(
        QStringLiteral("QFrame { background-color: %1;}").arg(CSkinStyle::getBackgroundColor()));
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    if (m_bIsGroup)
        buildGroupTitle();
    else
        buildDiscussionTitle();
    buildTrees();
    updateMemberCount();
    buildPages();

    m_pVcardTimer = new QTimer(this);
    m_pVcardTimer->setInterval(m_timings.vcardCheckMs);
    connect(m_pVcardTimer, &QTimer::timeout, this, &CKXMemberList::slot_UpdateMemberVcard);
    m_pVcardTimer->start();
    m_pPresenceTimer = new QTimer(this);
    m_pPresenceTimer->setInterval(m_timings.presenceTickMs);
    connect(m_pPresenceTimer, &QTimer::timeout, this, &CKXMemberList::slot_UpdateMemberPresence);
    m_pPresenceTimer->start();
    // A timer of its own rather than a bare single shot, so a window closed before it fires
    // can drop the add.
    m_pStatusAddTimer = new QTimer(this);
    // Single shot: the members are registered once, after the delay, while the other two timers
    // keep ticking for the panel's life.
    m_pStatusAddTimer->setSingleShot(true);
    m_pStatusAddTimer->setInterval(m_timings.statusAddDelayMs);
    connect(
        m_pStatusAddTimer, &QTimer::timeout, this, &CKXMemberList::addMembersToStatusUpdateList);
    m_pStatusAddTimer->start();

    // Subscribed once the trees and controllers exist, as HandleEvent reloads through them.
    // Following a further event takes three changes: a subscription here, a cast in teamIdOf and a
    // case in HandleEvent.
    subscribeEvent(IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED);
    subscribeEvent(IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED);
    subscribeEvent(IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED);
    subscribeEvent(IMEVENT_GROUP_MANAGER_ADDED);
    subscribeEvent(IMEVENT_GROUP_MANAGER_REMOVED);
    subscribeEvent(IMEVENT_GROUP_TRANSFERED);
    retranslate();
}

// Only the pair of controllers for this panel's kind was created; the other pair is null and
// deleting it does nothing. The trees are child widgets and go later, in the base class
// destructor.
CKXMemberList::~CKXMemberList()
{
    // The rows' builders first: their worker must not deliver into trees being destroyed.
    delete m_pGroupController;
    delete m_pGroupSearchController;
    delete m_pDiscussionController;
    delete m_pDiscussionSearchController;
}

void CKXMemberList::buildGroupTitle()
{
    using KxClient::scaled;
    const QString fontName = CSkinStyle::getFontName();
    m_pTitleFrame = new QFrame(this);
    m_pTitleFrame->setObjectName(TitleFrameName);
    // Selected by object name, so the transparent background applies to this frame alone and not
    // to the frames inside it.
    m_pTitleFrame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2;}").arg(TitleFrameName, Transparent));
    auto *titleLayout = new QVBoxLayout(m_pTitleFrame);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);

    auto *titleRow = new QFrame(m_pTitleFrame);
    titleRow->setFixedHeight(scaled(23));
    auto *rowLayout = new QHBoxLayout(titleRow);
    rowLayout->setContentsMargins(scaled(10), scaled(5), scaled(7), 0);
    rowLayout->setSpacing(0);
    m_pTitleLabel = new CKxLabel(titleRow);
    QFont titleFont(fontName);
    titleFont.setPixelSize(scaled(13));
    m_pTitleLabel->setFont(titleFont);
    m_pTitleLabel->setText(translated("IDS_CHAT_DIALOG_GROUPMEMBER"));
    rowLayout->addWidget(m_pTitleLabel, 0, Qt::AlignCenter);
    rowLayout->addStretch();
    auto *buttonLayout = new QHBoxLayout;
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_pSearchBtn = new CKxPushButton(titleRow);
    m_pSearchBtn->setIcon(QIcon(skin("/ChatDialog/GroupSearchBtn_Normal.png")));
    // Without a normal-state face the style sheet leaves a dark native one.
    m_pSearchBtn->SetButtonBGColor(VL_BTN_NORMAL, Transparent, 0);
    m_pSearchBtn->SetButtonBorderColor(VL_BTN_NORMAL, Transparent, 1);
    m_pSearchBtn->SetButtonBorderColor(VL_BTN_HOVER, QStringLiteral("rgba(174, 179, 186,255)"), 1);
    m_pSearchBtn->setIconSize(QSize(scaled(13), scaled(14)));
    // The margins around the icon are fixed pixels and do not scale: a 13 by 14 icon gives a 19 by
    // 18 button.
    m_pSearchBtn->setFixedSize(scaled(13) + 6, scaled(14) + 4);
    m_pSearchBtn->SetStyleToControl();
    buttonLayout->addWidget(m_pSearchBtn, 0, Qt::AlignTop);
    rowLayout->addLayout(buttonLayout);
    connect(
        m_pSearchBtn, &QAbstractButton::clicked, this, &CKXMemberList::SLOT_OnTextSearchBtnClick);

    m_pSearchFrame = new QFrame(m_pTitleFrame);
    m_pSearchFrame->setFixedHeight(scaled(33));
    auto *searchLayout = new QHBoxLayout(m_pSearchFrame);
    searchLayout->setSpacing(0);
    searchLayout->setContentsMargins(scaled(10), scaled(2), scaled(2), 0);
    m_pSearchEdit = new CKxLineEdit(m_pSearchFrame);
    // arg() fills the lowest-numbered marker first, not the leftmost, so the first value is the
    // font size although the radius stands earlier in the text. The radius is half the fixed
    // height set below (12 for 24), which makes the ends round.
    m_pSearchEdit->setStyleSheet(
        QStringLiteral("QLineEdit {background:rgb(255, 255, 255); border-width: 1px; "
                       "border-style: solid; border-radius: %2px; border-color:rgb(167, 179, "
                       "195);color:#ADADAD;font-size: %1px;font-family:%3;}")
            .arg(scaled(12))
            .arg(scaled(24) / 2)
            .arg(fontName));
    m_pSearchEdit->setPlaceholderText(translated("IDS_BUTTON_Group_Search"));
    m_pSearchEdit->setFixedHeight(scaled(24));
    m_pSearchEdit->setFixedWidth(scaled(179));
    searchLayout->addWidget(m_pSearchEdit, 0, Qt::AlignLeft);
    connect(m_pSearchEdit, &QLineEdit::returnPressed, this,
        &CKXMemberList::SLOT_OnTextStartSearchBtnClick);
    // Three ways lead to a search: Return and loss of focus start it at once, while a text change
    // only starts the delay.
    connect(m_pSearchEdit, &CKxLineEdit::focus_out, this, &CKXMemberList::OnEditFocusOut);
    connect(m_pSearchEdit, &CKxLineEdit::focus_in, this, &CKXMemberList::OnEditFocus);
    connect(m_pSearchEdit, &QLineEdit::textChanged, this, &CKXMemberList::slot_OnEditChanged);

    titleLayout->addWidget(titleRow);
    titleLayout->addSpacing(4);
    titleLayout->addWidget(m_pSearchFrame);
    layout()->addWidget(m_pTitleFrame);
    // Starts folded. The title frame has a fixed height, so showing or hiding the search row must
    // also change that height, as SLOT_OnTextSearchBtnClick does.
    m_pSearchFrame->hide();
    m_pTitleFrame->setFixedHeight(scaled(23));
}

// A discussion gets no search button, frame or edit. Those pointers stay null, which is why the
// search slots test them before use.
void CKXMemberList::buildDiscussionTitle()
{
    using KxClient::scaled;
    m_pTitleFrame = new QFrame(this);
    m_pTitleFrame->setObjectName(TitleFrameName);
    m_pTitleFrame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2;}").arg(TitleFrameName, Transparent));
    m_pTitleFrame->setFixedHeight(scaled(23));
    auto *titleLayout = new QHBoxLayout(m_pTitleFrame);
    titleLayout->setContentsMargins(0, 1, 0, 1);
    titleLayout->setSpacing(0);
    titleLayout->addSpacing(scaled(8));
    m_pTitleLabel = new CKxLabel(m_pTitleFrame);
    QFont titleFont(CSkinStyle::getFontName());
    titleFont.setPixelSize(KxClient::skinStyle()->getFontSize());
    m_pTitleLabel->setFont(titleFont);
    m_pTitleLabel->setText(translated("IDS_CHAT_DIALOG_GROUPMEMBER"));
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    titleLayout->addWidget(m_pTitleLabel);
    titleLayout->addStretch();
    layout()->addWidget(m_pTitleFrame);
    layout()->addWidget(createSeparatorLine(true, QStringLiteral("rgb(204,212,227)"), this));
}

// Creates one pair of controllers, for a group or for a discussion. Later code tests these
// pointers for null, so a call meant for the other kind does nothing.
void CKXMemberList::buildTrees()
{
    const QString handle = darkerItemColour();
    m_pMemberTree = new CKxTreelist(this);
    m_pSearchTree = new CKxTreelist(this);
    for (CKxTreelist *tree : { m_pMemberTree, m_pSearchTree }) {
        tree->setScrollbarColor(handle, CSkinStyle::getBackgroundColor());
        tree->setBackGroundColor(Transparent, true);
    }
    const QModelIndex memberRoot = m_pMemberTree->rootIndex();
    if (m_bIsGroup) {
        m_pGroupController = new CKxGroupController;
        m_pGroupController->setCurrentTeamId(m_strGroupId);
        m_pGroupController->setDirectoryNames(true);
        m_pGroupController->setItemMarginRight(4);
        m_pGroupController->setTreelist(m_pMemberTree);
        m_pGroupController->setListMode(3);
        m_pGroupController->setMemberListFlag(1);
        m_pGroupController->createMenuActions();
        connect(m_pMemberTree, &CKxTreelist::mouseRelease, this, &CKXMemberList::listGroupClick);
        connect(
            m_pMemberTree, &CKxTreelist::doubleClick, this, &CKXMemberList::listGroupDoubleClick);
        connect(
            m_pMemberTree, &CKxTreelist::mouseRClickRelease, this, &CKXMemberList::listGroupRClick);
        // The load comes last, once the controller has its team, tree, list mode and menu actions
        // and the tree's signals are connected.
        m_pGroupController->loadGroupMembers(m_strGroupId, memberRoot);

        // Nothing is loaded into the search tree here; searchMembers clears and fills it for each
        // search.
        m_pGroupSearchController = new CKxGroupController;
        m_pGroupSearchController->setCurrentTeamId(m_strGroupId);
        m_pGroupSearchController->setItemMarginRight(4);
        m_pGroupSearchController->setTreelist(m_pSearchTree);
        m_pGroupSearchController->setListMode(3);
        m_pGroupSearchController->setMemberListFlag(1);
        m_pGroupSearchController->createMenuActions();
        connect(
            m_pSearchTree, &CKxTreelist::mouseRelease, this, &CKXMemberList::searchListGroupClick);
        connect(m_pSearchTree, &CKxTreelist::doubleClick, this,
            &CKXMemberList::searchListGroupDoubleClick);
        connect(m_pSearchTree, &CKxTreelist::mouseRClickRelease, this,
            &CKXMemberList::searchListGroupRClick);
        return;
    }
    m_pDiscussionController = new CKxDiscusstionController;
    m_pDiscussionController->setCurrentTeamId(m_strGroupId);
    m_pDiscussionController->setItemMarginRight(4);
    m_pDiscussionController->setTreelist(m_pMemberTree);
    m_pDiscussionController->setListMode(3);
    m_pDiscussionController->setMemberListFlag(1);
    m_pDiscussionController->createMenuActions();
    connect(m_pMemberTree, &CKxTreelist::mouseRelease, this, &CKXMemberList::listDiscussionClick);
    connect(
        m_pMemberTree, &CKxTreelist::doubleClick, this, &CKXMemberList::listDiscussionDoubleClick);
    connect(m_pMemberTree, &CKxTreelist::mouseRClickRelease, this,
        &CKXMemberList::listDiscussionRClick);
    m_pDiscussionController->loadMembers(m_strGroupId, memberRoot);

    // This controller gets no menu actions, and a right click on its tree accordingly opens no
    // menu.
    m_pDiscussionSearchController = new CKxDiscusstionController;
    m_pDiscussionSearchController->setItemMarginRight(4);
    m_pDiscussionSearchController->setTreelist(m_pSearchTree);
    m_pDiscussionSearchController->setListMode(3);
    connect(
        m_pSearchTree, &CKxTreelist::mouseRelease, this, &CKXMemberList::searchListDiscussionClick);
    connect(m_pSearchTree, &CKxTreelist::doubleClick, this,
        &CKXMemberList::searchListDiscussionDoubleClick);
    connect(m_pSearchTree, &CKxTreelist::mouseRClickRelease, this,
        &CKXMemberList::searchListDiscussionRClick);
}

// Builds the three pages. The tab bar has no height, so the user cannot switch pages and showPage
// decides what is seen.
void CKXMemberList::buildPages()
{
    using KxClient::scaled;
    m_pPages = new CKxTabWidget(this);
    layout()->addWidget(m_pPages);
    m_pPages->setMargin(0);
    m_pPages->setSpacing(0);
    m_pPages->setTabBarHeight(0);
    auto treePage = [this](CKxTreelist *tree) {
        auto *page = new QWidget(this);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setSpacing(0);
        pageLayout->setContentsMargins(0, scaled(3), scaled(2), 0);
        // Adding the tree to the layout makes it a child of the page. Its isVisible() then also
        // depends on the page being shown, which the contact card check and updateMemberInfo rely
        // on.
        pageLayout->addWidget(tree);
        return page;
    };
    QWidget *memberPage = treePage(m_pMemberTree);
    QWidget *searchPage = treePage(m_pSearchTree);
    auto *nonePage = new QWidget(this);
    auto *noneLayout = new QVBoxLayout(nonePage);
    noneLayout->setSpacing(0);
    m_pNoResultLabel = new QLabel(nonePage);
    QFont noneFont(CSkinStyle::getFontName());
    noneFont.setPixelSize(scaled(12));
    m_pNoResultLabel->setFont(noneFont);
    m_pNoResultLabel->setAlignment(Qt::AlignCenter);
    noneLayout->addWidget(m_pNoResultLabel);
    int index = 0;
    // The order fixes the page numbers used elsewhere: 0 is the member list, 1 the search results,
    // 2 the no-result text. Reordering the list means changing the showPage calls as well.
    for (QWidget *page : { memberPage, searchPage, nonePage }) {
        m_pPages->AddTab(QString(), page);
        m_pPages->setTabSize(index, QSizeF(scaled(80), scaled(35)));
        m_pPages->SetTextColorAndSize(index, VL_BTN_NORMAL, QStringLiteral("#FFFFFF"), 15);
        m_pPages->SetTextColorAndSize(index, VL_BTN_CHECKED, QStringLiteral("rgb(3,137,222)"), 15);
        m_pPages->SetStyleToControl(index);
        ++index;
    }
    m_pPages->addStretch(0);
    m_pPages->SetCurrentIndex(0);
}

void CKXMemberList::retranslate()
{
    m_pNoResultLabel->setText(translated("IDS_MEMBER_SEARCH_NONE"));
}

void CKXMemberList::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

// Gives -1 while the pages have not been built.
int CKXMemberList::currentPage() const
{
    return m_pPages ? m_pPages->CurrentIndex() : -1;
}

void CKXMemberList::showPage(int page)
{
    if (m_pPages)
        m_pPages->SetCurrentIndex(page);
}

// Counts the members held by the group model, not the rows in the tree, so the number does not
// depend on how far the tree has loaded. Twelve members give the caption followed by "(12)";
// without a model it shows "(0)".
void CKXMemberList::updateMemberCount()
{
    QList<CTeamMemberParam> members;
    if (CIMGroupModel *groups = groupModel())
        groups->getGroupMembers(m_strGroupId, members);
    m_pTitleLabel->setText(QStringLiteral("%1 (%2)")
                               .arg(translated("IDS_CHAT_DIALOG_GROUPMEMBER"))
                               .arg(members.size()));
}

// Runs at most once with effect: it returns when the panel has been closed for updates or when
// accounts are already registered. If a model is missing or the group is empty, nothing is
// recorded, so a later call can still register them.
void CKXMemberList::addMembersToStatusUpdateList()
{
    if (m_statusListClosed || !m_statusAccounts.isEmpty())
        return;
    CIMModels *models = CIMModels::GetInstance();
    CIMUserPresenceModel *presence = models ? models->getPresenceModel() : nullptr;
    CIMGroupModel *groups = groupModel();
    if (!presence || !groups)
        return;
    QList<CTeamMemberParam> members;
    groups->getGroupMembers(m_strGroupId, members);
    QList<QString> accounts;
    accounts.reserve(members.size());
    for (const CTeamMemberParam &member : qAsConst(members))
        accounts.append(QString::fromStdString(member.getAccount()));
    if (accounts.isEmpty())
        return;
    // Kept as given: the close takes back exactly these, not the members of that moment.
    m_statusAccounts = accounts;
    presence->addUserToUpdateList(accounts);
    // models cannot be null here, because presence was obtained from it.
    if (CIMUserPresenceManager *manager = models->getPresenceManager())
        manager->updateOnlineStatus();
}

// The counterpart of addMembersToStatusUpdateList, to be called when the window closes; the
// destructor does not call it. The closed flag is set first and stays set, so no later add can
// register accounts that nobody would take back.
void CKXMemberList::removeMembersFromStatusUpdateList()
{
    m_statusListClosed = true;
    if (m_pStatusAddTimer)
        m_pStatusAddTimer->stop();
    if (m_statusAccounts.isEmpty())
        return;
    CIMModels *models = CIMModels::GetInstance();
    CIMUserPresenceModel *presence = models ? models->getPresenceModel() : nullptr;
    // Copied before the member is cleared, as the copy is what gets passed on. With the member
    // empty, a second call returns early and does not withdraw the accounts twice.
    QList<QString> accounts = m_statusAccounts;
    m_statusAccounts.clear();
    if (presence)
        presence->deleteUserFromUpdateList(accounts);
}

void CKXMemberList::queueUpdate(const QString &memberId, int code)
{
    m_pendingUpdates.insert(memberId, code);
}

// Ignores other groups and panels of the other kind, so a caller may offer the same change to
// several panels and only the matching one queues it.
void CKXMemberList::queueGroupMemberUpdate(
    const QString &groupId, const QString &memberId, int code)
{
    if (m_bIsGroup && groupId == m_strGroupId)
        queueUpdate(memberId, code);
}

void CKXMemberList::queueDiscussionMemberUpdate(
    const QString &groupId, const QString &memberId, int code)
{
    if (!m_bIsGroup && groupId == m_strGroupId)
        queueUpdate(memberId, code);
}

// Applies one queued change per tick, so a burst is spread over time: 30 waiting members take 30
// ticks. An idle tick costs only the empty test.
void CKXMemberList::slot_UpdateMemberPresence()
{
    if (m_pendingUpdates.isEmpty())
        return;
    const auto first = m_pendingUpdates.begin();
    // Key and code are copied out because erasing the entry invalidates the iterator. The entry
    // goes before the controller is called, so it is not applied again on the next tick.
    const QString memberId = first.key();
    const int code = first.value();
    m_pendingUpdates.erase(first);
    const QModelIndex root = m_pMemberTree->rootIndex();
    // The codes mean different things for the two kinds. In a group, 0 updates the role, 1 adds
    // the member and 2 removes the row; in a discussion, 0 updates presence, 1 removes the row and
    // 2 updates the member. Any other code is dropped without effect.
    if (m_bIsGroup) {
        if (m_pGroupController) {
            if (code == 0)
                m_pGroupController->updateMemberRole(m_strGroupId, memberId, root);
            else if (code == 1)
                m_pGroupController->addGroupMember(m_strGroupId, memberId, root);
            else if (code == 2)
                m_pGroupController->removeItem(memberId, root);
        }
    } else if (m_pDiscussionController) {
        if (code == 0)
            m_pDiscussionController->updateMemberPresence(m_strGroupId, memberId, root);
        else if (code == 1)
            m_pDiscussionController->removeItem(memberId, root);
        else if (code == 2)
            m_pDiscussionController->updateMember(m_strGroupId, memberId, root);
    }
    // The count is refreshed only when the queue has run empty, so a burst of changes reads the
    // member list once and not at every tick.
    if (m_pendingUpdates.isEmpty())
        updateMemberCount();
}

// Updates the row at once, bypassing the queue. For a group, the search tree is updated too, but
// only while it is on screen, since the next search rebuilds its rows anyway.
void CKXMemberList::updateMemberInfo(const QString &memberId)
{
    if (m_bIsGroup) {
        if (m_pGroupController)
            m_pGroupController->updateMemberRole(
                m_strGroupId, memberId, m_pMemberTree->rootIndex());
        if (m_pGroupSearchController && m_pSearchTree->isVisible())
            m_pGroupSearchController->updateMemberRole(
                m_strGroupId, memberId, m_pSearchTree->rootIndex());
        return;
    }
    if (m_pDiscussionController)
        m_pDiscussionController->updateMember(m_strGroupId, memberId, m_pMemberTree->rootIndex());
}

// Polls the rows on screen and requests only the cards that are missing, so a long list is not
// fetched as a whole. Scrolling or switching pages changes the visible rows, and the next tick
// picks that up.
void CKXMemberList::slot_UpdateMemberVcard()
{
    CKxTreelist *tree = nullptr;
    if (m_pMemberTree && m_pMemberTree->isVisible())
        tree = m_pMemberTree;
    else if (m_pSearchTree && m_pSearchTree->isVisible())
        tree = m_pSearchTree;
    // With neither tree on screen the record is cleared, so the rows are checked again when a tree
    // reappears, even if they are the same ones.
    if (!tree) {
        s_lastVisibleIndexes.clear();
        return;
    }
    std::vector<QModelIndex> visible = getVisibleIndexes(tree);
    // An unchanged view ends the check here. This also keeps a card that is still being fetched
    // from being requested again at every tick.
    if (sameIndexes(visible, s_lastVisibleIndexes))
        return;
    s_lastVisibleIndexes = visible;
    CIMModels *models = CIMModels::GetInstance();
    CIMVCardModel *cards = models ? models->getVCardModel() : nullptr;
    if (!cards)
        return;
    for (const QModelIndex &index : visible) {
        if (index.row() < 0 || index.column() < 0 || !index.model())
            continue;
        const CKxTreeListData *data = CKxTreeListItem::listItemData(index.data(Qt::DisplayRole));
        // Rows without data, or of a type other than 3 and 5, are skipped before their JID is
        // read.
        if (!data || (data->getDataType() != 3 && data->getDataType() != 5))
            continue;
        const QString jid = data->getJID();
        // The card is wanted only to see whether it exists. The unique_ptr takes ownership of the
        // returned object and frees it at the end of the iteration; null means there is no card
        // yet, so it is fetched.
        const std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(jid, false));
        if (!card)
            cards->fetchUserVCardInfo(jid);
    }
}

void CKXMemberList::HandleEvent(CIMEvent *pEvent)
{
    if (!pEvent)
        return;
    const QString teamId = teamIdOf(pEvent);
    // The empty test comes first so that an event without a known team id cannot match a panel
    // whose own group id is empty.
    if (teamId.isEmpty() || teamId != m_strGroupId)
        return;
    auto reloadByMode = [this, &teamId]() {
        if (m_bIsGroup)
            reloadGroupMembers(teamId);
        else
            reloadDiscussionMembers(teamId);
    };
    switch (pEvent->GetEventType()) {
    case IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED:
    case IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED:
        reloadByMode();
        updateMemberCount();
        break;
    // Here the model's record of the team picks the reload, not m_bIsGroup. If the two disagree,
    // the chosen reload finds a null controller and returns, leaving the tree as it is. A team
    // that is not found only gets its count refreshed.
    case IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED: {
        CTeamParam team;
        CIMGroupModel *groups = groupModel();
        if (groups && groups->findGroupByID(teamId, team)) {
            if (team.isDisscussion())
                reloadDiscussionMembers(teamId);
            else
                reloadGroupMembers(teamId);
        }
        updateMemberCount();
        break;
    }
    // Role changes and transfers alter how rows appear but not how many members there are, so the
    // count in the title is left alone.
    case IMEVENT_GROUP_TRANSFERED:
    case IMEVENT_GROUP_MANAGER_ADDED:
    case IMEVENT_GROUP_MANAGER_REMOVED:
        reloadByMode();
        break;
    default:
        break;
    }
}

// Rebuilds the whole list: the tree is emptied first, and the root index is asked for only after
// the clear. Does nothing on a discussion panel, which has no group controller.
void CKXMemberList::reloadGroupMembers(const QString &groupId)
{
    if (!m_pMemberTree || !m_pGroupController)
        return;
    m_pGroupController->clearRoot();
    m_pGroupController->loadGroupMembers(groupId, m_pMemberTree->rootIndex());
}

void CKXMemberList::reloadDiscussionMembers(const QString &groupId)
{
    if (!m_pMemberTree || !m_pDiscussionController)
        return;
    m_pDiscussionController->clearRoot();
    m_pDiscussionController->loadMembers(groupId, m_pMemberTree->rootIndex());
}

// Reads the skin's colour again at the moment of the call, so it has to run after the skin has
// changed.
void CKXMemberList::applySkinColors()
{
    const QString handle = darkerItemColour();
    for (CKxTreelist *tree : { m_pMemberTree, m_pSearchTree })
        if (tree)
            tree->setScrollbarColor(handle, QStringLiteral("rgba(255,255,255,255)"));
    if (m_pTitleFrame)
        m_pTitleFrame->setStyleSheet(
            QStringLiteral("QFrame#%1 { background-color: %2;}").arg(TitleFrameName, Transparent));
    if (m_pMemberTree)
        m_pMemberTree->setBackGroundColor(Transparent, true);
}

// Folds or unfolds the search row and returns to the member list either way. The text in the box
// is kept, so unfolding shows the last search words again.
void CKXMemberList::SLOT_OnTextSearchBtnClick()
{
    if (!m_pSearchFrame || !m_pTitleFrame)
        return;
    if (m_pSearchFrame->isVisible()) {
        m_pTitleFrame->setFixedHeight(KxClient::scaled(23));
        m_pSearchFrame->hide();
    } else {
        // The factor applies twice here, as the window has always sized it.
        const double factor = KxClient::uiFactor();
        m_pTitleFrame->setFixedHeight(int(factor * (KxClient::scaled(33) + KxClient::scaled(23))));
        m_pSearchFrame->show();
        m_pSearchEdit->setFocus(Qt::OtherFocusReason);
    }
    showPage(0);
}

// A null m_pSearchTimer means no search is waiting, so the pointer must be reset along with the
// delete.
void CKXMemberList::stopSearchDelay()
{
    if (!m_pSearchTimer)
        return;
    m_pSearchTimer->stop();
    delete m_pSearchTimer;
    m_pSearchTimer = nullptr;
}

// Each text change drops the waiting timer and starts a new one, so only a pause in typing leads
// to a search. With a delay of 300 ms, changes at 0 and 200 ms give one search at 500 ms.
void CKXMemberList::restartSearchDelay()
{
    stopSearchDelay();
    m_pSearchTimer = new QTimer(this);
    connect(m_pSearchTimer, &QTimer::timeout, this, &CKXMemberList::SLOT_OnTextStartSearchBtnClick);
    m_pSearchTimer->start(m_timings.searchDelayMs);
}

void CKXMemberList::slot_OnEditChanged(const QString &text)
{
    Q_UNUSED(text);
    if (!m_pSearchEdit)
        return;
    // An empty box needs no search when the member list is already shown. If results or the
    // no-result page are up, clearing the box still starts the delay, and the search slot then
    // finds no text and goes back to page 0.
    if (!m_pSearchEdit->text().isEmpty() || !m_pPages || m_pPages->CurrentIndex() != 0)
        restartSearchDelay();
    else
        stopSearchDelay();
}

void CKXMemberList::SLOT_OnTextStartSearchBtnClick()
{
    // The timer repeats by default, so stopping it here is what limits it to one search. It also
    // cancels a waiting delay when Return or loss of focus got here first.
    stopSearchDelay();
    if (!m_pSearchEdit)
        return;
    // Blanks at the ends are ignored, so a box holding only spaces counts as empty and brings back
    // the member list.
    const QString text = m_pSearchEdit->text().trimmed();
    if (text.isEmpty()) {
        showPage(0);
        return;
    }
    // The result page is shown before its rows are added; if nothing matches, the no-result page
    // replaces it.
    showPage(1);
    if (!searchMembers(text))
        showPage(2);
}

void CKXMemberList::OnEditFocusOut()
{
    SLOT_OnTextStartSearchBtnClick();
}

void CKXMemberList::OnEditFocus()
{
}

// Returns whether any account matched, which decides between the result page and the no-result
// page. Without a group search controller, as on a discussion panel, it returns false.
bool CKXMemberList::searchMembers(const QString &text)
{
    if (!m_pGroupSearchController)
        return false;
    // Cleared before the lookup, so rows of the previous search do not remain even when the new
    // one finds nothing.
    m_pGroupSearchController->clearRoot();
    QStringList accounts;
    QStringList names;
    searchGroupMembers(accounts, m_strGroupId, text, false, names, false);
    const QModelIndex root = m_pSearchTree->rootIndex();
    for (const QString &account : qAsConst(accounts))
        m_pGroupSearchController->updateGroupMemberVCard(m_strGroupId, account, root);
    return !accounts.isEmpty();
}

// A single click has no effect in any of the four list handlers; rows act on a double click or a
// right click.
void CKXMemberList::listGroupClick(const QModelIndex &index)
{
    Q_UNUSED(index);
}

void CKXMemberList::listDiscussionClick(const QModelIndex &index)
{
    Q_UNUSED(index);
}

void CKXMemberList::searchListGroupClick(const QModelIndex &index)
{
    Q_UNUSED(index);
}

void CKXMemberList::searchListDiscussionClick(const QModelIndex &index)
{
    Q_UNUSED(index);
}

void CKXMemberList::listGroupDoubleClick(const QModelIndex &index)
{
    // The main window opens the one-to-one chat, and leaves the signed-in user's own row alone.
    if (IMainWindowOps *mainWindow = IMainWindowOps::installed())
        mainWindow->listGroupDoubleClick(index);
}

// Result rows open the same way as member rows, so both trees share one path to the main window.
void CKXMemberList::searchListGroupDoubleClick(const QModelIndex &index)
{
    listGroupDoubleClick(index);
}

// Without an installed main window the double click is ignored.
void CKXMemberList::listDiscussionDoubleClick(const QModelIndex &index)
{
    if (IMainWindowOps *mainWindow = IMainWindowOps::installed())
        mainWindow->listDiscusstionDoubleClick(index);
}

void CKXMemberList::searchListDiscussionDoubleClick(const QModelIndex &index)
{
    listDiscussionDoubleClick(index);
}

// The menu comes from the controller that fills the clicked tree, so the result tree has its own
// handler using the search controller.
void CKXMemberList::listGroupRClick(const QModelIndex &index)
{
    if (m_pGroupController)
        m_pGroupController->showContextMenu(index);
}

void CKXMemberList::searchListGroupRClick(const QModelIndex &index)
{
    if (m_pGroupSearchController)
        m_pGroupSearchController->showContextMenu(index);
}

void CKXMemberList::listDiscussionRClick(const QModelIndex &index)
{
    if (m_pDiscussionController)
        m_pDiscussionController->showContextMenu(index);
}

void CKXMemberList::searchListDiscussionRClick(const QModelIndex &index)
{
    Q_UNUSED(index);
}
