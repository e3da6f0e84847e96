// The main window: construction, layout, ownership and the skin colours.
#include "mainwindow/CMainDialog.h"

#include "mainwindow/CMainDialogShared.h"

#include "controls/CKxImage.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreelist.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxLoading.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "mainwindow/CColorPickDlg.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxConversationController.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "mainwindow/CKxSignEdit.h"
#include "mainwindow/CKxUserInformation.h"
#include "mainwindow/CKxUserStatus.h"
#include "mainwindow/CServiceManagement.h"
#include "mainwindow/CTokenBridge.h"
#include "mainwindow/IMainWindowFactory.h"
#include "mainwindow/MainWindowLog.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "platform/IWindowFacility.h"
#include "platform/IWindowMessages.h"
#include "platform/KxPlatform.h"
#include "runtime/CKxLog.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMRosterHandler.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSignalMapper>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using KxClient::scaled;

namespace {

using mainwin::ids;

// The window that instance() hands out: null before the first one is constructed. The destructor
// clears it only when it still points to the window being destroyed, so a newer window that has
// taken the place stays reachable.
CMainDialog *g_instance = nullptr;

QString skin(const char *base, const char *file)
{
    return KxClient::skinPath(QString::fromLatin1(base), QString::fromLatin1(file));
}

// The layout has no parent yet. Adding it to another layout or setting it on a widget passes the
// ownership on, so a caller has to place what it gets from here. The margins are set to zero
// because Qt would otherwise take them from the style.
QHBoxLayout *row(int spacing = 0)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout *column(int spacing = 0)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// %1 is the size, %2 the font family, %3 the colour. Callers fill %1 with the integer arg() first;
// the two-string arg() then replaces %2 and %3 in one pass, so a percent sign in the font name is
// not taken for a placeholder.
const char kLabelStyle[] = "QLabel{padding:0px; font-size:%1px;  font-family:%2;color:%3;}";

// The value 17 stands for a picture that is not square: it gets 17 by 14, while 20 gives 20 by 20,
// both before scaling. The button itself measures 20 by 20 in either case, so the bar's spacing
// does not depend on the picture.
CUIPushButtonEx *barButton(QWidget *parent, int icon, const char *normal, const char *hover)
{
    auto *button = new CUIPushButtonEx(parent, 0, KxClient::skinStyle()->getFontSize());
    button->setFixedSize(scaled(20), scaled(20));
    button->setIconSize(QSize(scaled(icon), scaled(icon == 17 ? 14 : icon)));
    button->SetButtonIcon(VL_BTN_NORMAL, QIcon(skin(":/Main", normal)));
    button->SetButtonIcon(VL_BTN_HOVER, QIcon(skin(":/Main", hover)));
    button->SetStyleToControl();
    return button;
}

// Fills in the queries the caller left unset and keeps the ones it supplied, so the window can
// call them without testing first. With no primary screen the two rectangles come back empty, and
// placeAtStart relies on that to choose its fixed position. The screen query covers the whole
// screen; the work area leaves out what the desktop reserves, such as a taskbar.
CMainDialog::Desktop withDefaults(CMainDialog::Desktop desktop)
{
    if (!desktop.screen)
        desktop.screen = [] {
            QScreen *screen = QGuiApplication::primaryScreen();
            return screen ? screen->geometry() : QRect();
        };
    if (!desktop.workArea)
        desktop.workArea = [] {
            QScreen *screen = QGuiApplication::primaryScreen();
            return screen ? screen->availableGeometry() : QRect();
        };
    if (!desktop.monitors)
        desktop.monitors = [] { return QGuiApplication::screens().size(); };
    if (!desktop.cursor)
        desktop.cursor = [] { return QCursor::pos(); };
    return desktop;
}

} // namespace

CMainDialog *CMainDialog::instance()
{
    return g_instance;
}

// Builds in a fixed order: controllers, pages, tabs, bars, then timers, colours and requests.
// Later steps use widgets of earlier ones without a null check, so a step moved forward can meet a
// null pointer. A null factory is replaced by a plain IMainWindowFactory, which lets the menu
// entries and closeEvent call m_factory unchecked.
CMainDialog::CMainDialog(QWidget *parent, std::shared_ptr<IMainWindowFactory> factory,
    const Intervals &intervals, const Desktop &desktop)
    : CKxGeneralDialog(5, parent, KxClient::scaled(280), KxClient::scaled(688), QString(), true,
        KxClient::scaled(186), KxClient::scaled(44), 0, true)
    , m_factory(factory ? std::move(factory) : std::make_shared<IMainWindowFactory>())
    , m_intervals(intervals)
    , m_desktop(withDefaults(desktop))
{
    // From here on instance() returns this window although its widgets do not exist yet. The two
    // interface registrations wait until the end of the constructor.
    g_instance = this;
    SetResizeable(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Stays null when there is no account; the topmost setting near the end is then skipped.
    CUserSettings *settings = nullptr;
    if (CUserAccount *account = CIMModels::GetInstance()->getUserAccount())
        settings = account->getUserSettings();

    DisconnectMinButton();
    // The minimise button hides the window as the close button does.
    ConnectCloseButton();

    // Title: the product logo.
    SetTitle(QString());
    if (QHBoxLayout *title = GetTitleLayout()) {
        title->setContentsMargins(0, 0, 0, 0);
        title->setSpacing(0);
        auto *logo = new CKxImage(this);
        logo->setFixedSize(scaled(100), scaled(17));
        logo->setScaledContents(true);
        logo->setPixmap(QPixmap(skin(":/Login",
            Localizer::GetInstance()->IsChinese() ? "/login/logo_2.png" : "/login/logo_enu.png")));
        // The logo goes in at 0 and the stretch right behind it, which pushes whatever the base
        // class already put into this layout to the right edge.
        title->insertWidget(0, logo);
        title->insertStretch(1);
    }
    if (QVBoxLayout *titleParent = GetTitleParentLayout()) {
        titleParent->setSpacing(0);
        titleParent->setContentsMargins(9, 1, 0, 0);
    }
    // Before scaling, the width may range from 280 to 550 and the height has a lower limit of 530
    // but no upper one here.
    setMinimumSize(scaled(280), scaled(530));
    setMaximumWidth(scaled(550));
    // placeAtStart looks up the saved rectangle under the same word, so the two belong together.
    SetPositionKey(QStringLiteral("main"));

    // The controllers have no parent, and the destructor deletes them by hand. They come before
    // the pages because the page builders hand their lists to them. The recent conversations and
    // the helper page use two separate objects of one class.
    m_pContactsCtrl = new CKxContactsController();
    m_pContactsCtrl->setAllGroups(true);
    m_pGroupsCtrl = new CKxGroupController();
    m_pOrgCtrl = new CKxOrganizationController();
    m_pConversationCtrl = new CKxConversationController();
    m_pHelperCtrl = new CKxConversationController();
    for (CKxBasicController *controller : std::initializer_list<CKxBasicController *> {
             m_pContactsCtrl, m_pGroupsCtrl, m_pOrgCtrl, m_pConversationCtrl, m_pHelperCtrl })
        controller->setMainWindowOps(this);

    m_pContentLayout = column();
    SetContentLayout(m_pContentLayout, true, true);
    // The search page comes first although it is the last tab: the search edit below is given its
    // list, its waiting row and its hint row.
    buildSearchPage();
    m_pContentLayout->addSpacing(scaled(8));
    buildTopBar(m_pContentLayout);
    m_pContentLayout->addSpacing(scaled(8));
    auto *searchRow = row();
    searchRow->addSpacing(scaled(9));
    m_pSearchEdit = new CKxRosterSearchEdit(this, 2);
    m_pSearchEdit->setResultList(m_pSearchList);
    m_pSearchEdit->setBusyPage(m_pSearchWaiting);
    m_pSearchEdit->setHintPage(m_pSyncRow);
    searchRow->addWidget(m_pSearchEdit);
    searchRow->addSpacing(scaled(9));
    m_pContentLayout->addLayout(searchRow);
    buildContactsList();
    buildOrganizationPage();
    buildGroupsPage();
    // The order in the stack is relied upon: OnSkinChanged styles the page at index 1 as the
    // helper page. The stack must exist before buildTabs, which takes it as the first tab.
    m_pConvStack = new QStackedWidget(this);
    m_pConvStack->addWidget(createConversationPage());
    m_pConvStack->addWidget(createHelperPage());
    m_pConvStack->setCurrentIndex(0);
    m_pContentLayout->addSpacing(scaled(2));
    buildTabs(m_pContentLayout);
    buildBottomBar(m_pContentLayout);
    buildMainMenu();
    placeAtStart();

    // registry(index) hands these out by position, so the order is part of the contract. The first
    // is made with false, the four after it with true. They are held as QPointer: one that has
    // been destroyed elsewhere reads as null, and the delete in the destructor then does nothing.
    m_registries << new CDialogManager(false, this) << new CDialogManager(true, this)
                 << new CDialogManager(true, this) << new CDialogManager(true, this)
                 << new CDialogManager(true, this);
    QList<CDialogManager *> registries;
    for (const QPointer<CDialogManager> &registry : m_registries)
        registries << registry.data();
    KxClient::installMainWindow(this, registries);

    m_pNewGroupMenu = new CKxMenu(this);
    m_pNewGroupMenu->setBgImage(skin(":/Menu", "/menu/menu2.png"));
    m_pNewGroupAction = m_pNewGroupMenu->addAction(QString());
    connect(m_pNewGroupAction, &QAction::triggered, this, &CMainDialog::actionNewGroup);

    // Neither the animation nor the dock timer below has a parent, so the destructor deletes both.
    // The dock timer is only connected here and not started, unlike the five periodic timers
    // further down.
    m_pAnimation = new QPropertyAnimation(this, "pos");
    m_pAnimation->setDuration(m_intervals.slide);
    connect(m_pAnimation, &QPropertyAnimation::finished, this,
        &CMainDialog::SLOT_ShowHideAnimationFinish);
    m_pDockTimer = new QTimer();
    connect(m_pDockTimer, &QTimer::timeout, this, &CMainDialog::SLOT_UpdateDialogState);

    // Comes after the bars, the tabs and the new group menu, since it sets texts on widgets from
    // each of them.
    retranslateUi();

    // Takes the member by reference, so the new timer is stored in it before it starts. QTimer
    // repeats by default, so the slot runs again after every interval until the timer is stopped.
    auto start = [this](QTimer *&timer, int ms, void (CMainDialog::*slot)()) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, slot);
        timer->start(ms);
    };
    start(m_pChatCheckTimer, m_intervals.chatCheck, &CMainDialog::slot_timerCheckChatDialogDeleted);
    start(m_pSaveTimer, m_intervals.saveDb, &CMainDialog::slot_timerSaveDB);
    start(m_pPresenceTimer, m_intervals.presenceCard, &CMainDialog::slot_timerPresenceVcardFetch);
    start(m_pAnimateTimer, m_intervals.animateCheck, &CMainDialog::timerCheckAnimate);
    start(m_pStatusTimer, m_intervals.userStatus, &CMainDialog::timerUpdateUserStatus);
    connect(m_pContactsCtrl, &CKxBasicController::finished, this,
        &CMainDialog::slot_updateContactsHeadphotoAnimate);
    connect(m_pGroupsCtrl, &CKxBasicController::finished, this,
        &CMainDialog::slot_updateGroupHeadphotoAnimate);

    // Called directly to give the new widgets their first colours. It uses the tab widget, the
    // organization page, the skin button and the sign edit, so it cannot move above their
    // construction.
    OnSkinChanged();
    setWindowTitle(QStringLiteral("VelkaConnectWin"));
    openTokenBridge();
    CKxMsgSender::GetInstance();
    if (settings && settings->isMainDialogAsTopMost())
        setTopMost(true);

    // Other code can reach the window through these two interfaces only now, when its widgets are
    // complete. The subscription comes before the requests, so an answer that arrives as an event
    // finds the window already listening.
    IMainWindowOps::install(this);
    IMainDialog::install(this);
    subscribeEvents();
    startRequests();
}

// Takes things down so that callers disappear before what they call: first the registrations and
// the message endpoint, then controllers, chats and windows, then the registries and the helpers.
// Qt removes a deleted child from its parent's list, so what is deleted by hand here is not
// deleted again by the QWidget base.
CMainDialog::~CMainDialog()
{
    CKxLog::KX_LOG(QStringLiteral("CMainDialog::~CMainDialog"));
    // Withdrawn only when this window is still the installed one, so a successor's registration is
    // kept.
    if (IMainWindowOps::installed() == this)
        IMainWindowOps::install(nullptr);
    if (IMainDialog::installed() == this)
        IMainDialog::install(nullptr);
    // The endpoint goes before the bridge, because its callback captures this window and passes
    // messages to the bridge.
    m_endpoint.reset();
    m_tokenBridge.reset();
    m_postLogin.reset();
    stopHoverTimer();
    // The controllers first: their threads may still hand rows to the lists.
    delete m_pContactsCtrl;
    delete m_pOrgCtrl;
    delete m_pGroupsCtrl;
    delete m_pConversationCtrl;
    delete m_pHelperCtrl;
    m_pContactsCtrl = nullptr;
    m_pOrgCtrl = nullptr;
    m_pGroupsCtrl = nullptr;
    m_pConversationCtrl = nullptr;
    m_pHelperCtrl = nullptr;
    CKxLog::KX_LOG(QStringLiteral("CMainDialog::~CMainDialog 3"));
    // The loop walks a copy while the member is already empty. A chat that calls back into the
    // window during its own destruction finds no record there and cannot change the list under the
    // loop.
    const QList<ChatRecord> chats = m_chats;
    m_chats.clear();
    for (const ChatRecord &record : chats)
        delete record.chat;
    qDeleteAll(m_closedChats);
    m_closedChats.clear();
    delete m_pCombine;
    m_pCombine = nullptr;
    CKxLog::KX_LOG(QStringLiteral("CMainDialog::~CMainDialog 4"));
    // The loop runs over the addresses of the members, so deleteWindow is given the member itself
    // and not a copy of the pointer.
    for (CKxGeneralDialog **window :
        { &m_pMessageHistory, &m_pFavorite, &m_pGroupNotice, &m_pChatHistory })
        deleteWindow(*window);
    // The registries were handed over in installMainWindow together with the window. That link is
    // taken back before they are deleted, so no lookup through it can reach a deleted registry.
    KxClient::removeMainWindow(this);
    for (const QPointer<CDialogManager> &registry : m_registries)
        delete registry.data();
    m_registries.clear();
    for (CKxGeneralDialog **window :
        { &m_pChangeHeadPhoto, &m_pAddFriend, &m_pNewGroup, &m_pNewDiscussion })
        deleteWindow(*window);
    delete m_pAnimation;
    m_pAnimation = nullptr;
    delete m_pDockTimer;
    m_pDockTimer = nullptr;
    delete m_pService;
    m_pService = nullptr;
    delete m_pServiceNetwork;
    delete m_pUserInfoNetwork;
    delete m_pUserCard;
    // A child, but it tells its deletion to this window: gone before the window's bases are.
    if (CColorPickDlg *picker = m_pColorPicker) {
        // The member is cleared and the connections are cut before the delete, so the picker's
        // destroyed signal cannot reach a slot of a window that is itself half gone.
        m_pColorPicker = nullptr;
        disconnect(picker, nullptr, this, nullptr);
        delete picker;
    }
    // Collects the uids of the contacts in all roster groups and takes them off the presence
    // model's update list. A contact that is in two groups is listed twice. Without a presence or
    // roster model the step is skipped. The local list named ids hides the translation function of
    // the same name inside this block.
    if (CIMUserPresenceModel *presence = CIMModels::GetInstance()->getPresenceModel()) {
        if (CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel()) {
            QList<int> groups;
            roster->getAllGroupIds(groups, true);
            QList<QString> ids;
            for (int group : groups) {
                QVector<CIMRosterItem *> items;
                roster->getGroupItems(group, items);
                for (CIMRosterItem *item : items)
                    ids << item->getUID();
            }
            presence->deleteUserFromUpdateList(ids);
        }
    }
    CKxLog::KX_LOG(QStringLiteral("CMainDialog::~CMainDialog end"));
    delete m_pMainMenu;
    if (g_instance == this)
        g_instance = nullptr;
}

// The bar is 64 high before scaling and holds the 60 by 60 photo on the left. To its right stand
// three rows: name with presence, signature, and services with the skin button. The name label,
// the presence button and the sign edit are kept as members because other methods update them.
void CMainDialog::buildTopBar(QVBoxLayout *content)
{
    auto *bar = new QLabel(this);
    bar->setFixedHeight(scaled(64));
    auto *barColumn = column();
    barColumn->setContentsMargins(scaled(10), 0, scaled(10), 0);
    bar->setLayout(barColumn);
    auto *top = row();
    m_pHeadPhoto = new CKxHeadPhoto(bar);
    m_pHeadPhoto->setFixedSize(scaled(60), scaled(60));
    connect(m_pHeadPhoto, &CKxHeadPhoto::clicked, this, &CMainDialog::onHeadPhotoClick);
    top->addWidget(m_pHeadPhoto);
    top->addSpacing(scaled(10));
    auto *right = column();
    auto *nameRow = row();
    nameRow->setContentsMargins(0, scaled(1), 0, 0);
    m_pNameLabel = new CKxLabel(bar);
    m_pNameLabel->setContentsMargins(0, 0, 0, 0);
    m_pNameLabel->setMargin(0);
    m_pNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nameRow->addWidget(m_pNameLabel);
    nameRow->addSpacing(scaled(8));
    m_pUserStatus = new CKxUserStatus(bar, false);
    nameRow->addWidget(m_pUserStatus);
    nameRow->addStretch();
    right->addLayout(nameRow);
    right->addSpacing(scaled(4));
    m_pSignEdit = new CKxSignEdit(bar, 0);
    connect(m_pSignEdit, &CKxSignEdit::currentFocus, this, &CMainDialog::slot_SignEditFocus);
    right->addWidget(m_pSignEdit);
    right->addSpacing(scaled(5));
    auto *services = row();
    m_pService = new CServiceManagement(nullptr, bar);
    m_pServiceMapper = new QSignalMapper(this);
    // One mapper serves all the buttons: it turns a click on button i into the number i, so
    // slot_onServiceClick learns the index and no slot per button is needed. The gap of 8 goes
    // between buttons, hence none before the first. The cast picks the overload of map() without
    // an argument.
    for (int i = 0; i < m_pService->count(); ++i) {
        if (i > 0)
            services->addSpacing(scaled(8));
        CUIServiceItem *item = m_pService->getItem(i);
        services->addWidget(item, 0, Qt::AlignLeft | Qt::AlignVCenter);
        connect(item, &QAbstractButton::clicked, m_pServiceMapper,
            static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
        m_pServiceMapper->setMapping(item, i);
    }
    connect(m_pServiceMapper, &QSignalMapper::mappedInt, this, &CMainDialog::slot_onServiceClick);
    // Without services neither the network manager nor the timer is made, so both members stay
    // null; closeEvent tests the timer for that reason. 360000 ms are six minutes.
    if (m_pService->count() > 0) {
        // The portal's counters are neither asked for nor shown; the timer only keeps its beat.
        m_pServiceNetwork = new QNetworkAccessManager();
        m_pServiceTimer = new QTimer(this);
        m_pServiceTimer->start(360000);
    }
    services->addSpacing(scaled(8));
    services->addStretch();
    m_pSkinButton = new CUIPushButton(bar, 0, KxClient::skinStyle()->getFontSize());
    m_pSkinButton->setFixedSize(scaled(16), scaled(11));
    m_pSkinButton->setIcon(QIcon(skin(":/Main", "/main/skin_no.png")));
    m_pSkinButton->setIconSize(QSize(scaled(16), scaled(11)));
    connect(m_pSkinButton, &QAbstractButton::clicked, this, &CMainDialog::slot_onSkinClicked);
    services->addWidget(m_pSkinButton, 0, Qt::AlignVCenter);
    services->addSpacing(scaled(8));
    right->addLayout(services);
    // The factor 1 gives the right side the width the photo leaves. In a bar 280 wide before
    // scaling, the margins take 20, the photo 60 and the gap 10, so 190 remain.
    top->addLayout(right, 1);
    barColumn->addLayout(top);
    barColumn->addStretch();
    content->addWidget(bar);
}

// Stacks the result list, the row offering a directory sync and the waiting row. The page has to
// be finished before the search edit is set up, as that edit receives all three parts.
void CMainDialog::buildSearchPage()
{
    m_pSearchPage = new QWidget(this);
    m_pSearchPage->setStyleSheet(QStringLiteral("QWidget{ background:rgb(255,255,255)}"));
    auto *layout = column(scaled(6));
    m_pSearchPage->setLayout(layout);
    m_pSearchList = new CKxTreelist(m_pSearchPage);
    // Lets the list's size hint follow its rows, so the sync row can stand right below the
    // results; the stretch at the end of the page takes the remaining height.
    m_pSearchList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    connect(m_pSearchList, &CKxTreelist::mouseRelease, this, &CMainDialog::listSearchClick);
    connect(m_pSearchList, &CKxTreelist::doubleClick, this, &CMainDialog::listSearchDoubleClick);
    connect(m_pSearchList, &CKxTreelist::mouseRClickRelease, this, &CMainDialog::listSearchRClick);
    connect(m_pSearchList, &CKxTreelist::mouseMoveHeadPhoto, this,
        &CMainDialog::slot_mouseMoveHeadPhoto);
    layout->addWidget(m_pSearchList);

    m_pSyncRow = new QWidget(m_pSearchPage);
    m_pSyncRow->setFixedHeight(scaled(30));
    auto *syncLayout = row();
    m_pSyncRow->setLayout(syncLayout);
    syncLayout->addStretch();
    auto *hint = new QLabel(m_pSyncRow);
    hint->setStyleSheet(QString::fromLatin1(kLabelStyle)
                            .arg(scaled(12))
                            .arg(CSkinStyle::getFontName(), QStringLiteral("rgb(0,0,0)")));
    hint->setText(ids("IDS_TRY_SYNC_ORG"));
    syncLayout->addWidget(hint);
    m_pSyncLink = new CKxPushButtonEx(m_pSyncRow);
    m_pSyncLink->setFixedSize(scaled(80), scaled(18));
    m_pSyncLink->SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("rgb(47,154,245)"), 12, false);
    m_pSyncLink->SetTextAlign(VL_BTN_TEXT_LEFT);
    m_pSyncLink->SetAttatchSheet(QStringLiteral(
        "border-bottom-width:1px; border-style: solid; border-color:rgb(224,228,231);"));
    m_pSyncLink->setText(ids("IDS_SYNC_ORG2"));
    m_pSyncLink->SetStyleToControl();
    // The same slot serves this link and, on the organization page, the sync button and the
    // picture button next to it, so a change to slot_syncOrg affects all three.
    connect(m_pSyncLink, &QAbstractButton::clicked, this, &CMainDialog::slot_syncOrg);
    syncLayout->addWidget(m_pSyncLink);
    syncLayout->addStretch();
    layout->addWidget(m_pSyncRow);

    m_pSearchWaiting = new QWidget(m_pSearchPage);
    auto *waitLayout = row();
    m_pSearchWaiting->setLayout(waitLayout);
    waitLayout->addStretch();
    auto *loading = new CKxLoading(m_pSearchWaiting);
    loading->start();
    waitLayout->addWidget(loading);
    m_pSearchWaitingText = new QLabel(m_pSearchWaiting);
    m_pSearchWaitingText->setStyleSheet(hint->styleSheet());
    waitLayout->addWidget(m_pSearchWaitingText);
    waitLayout->addStretch();
    m_pSearchWaiting->hide();
    // With a factor of 100 against the 0 of the stretch below, the waiting row gets the free
    // height while it is visible. Hidden, it takes no room, and the stretch has the space.
    layout->addWidget(m_pSearchWaiting, 100);
    layout->addStretch();
}

// Needs m_pContactsCtrl, which takes over the list at the end. The click, double click and right
// click signals go to the window and not to the controller, as on the other list pages.
void CMainDialog::buildContactsList()
{
    m_pContactsList = new CKxTreelist(this);
    // InternalMove limits dragging to rows within this list, and a drag reaches the window through
    // dragItem. The drop indicator is switched off, so Qt draws no line at the target.
    m_pContactsList->setDragDropMode(QAbstractItemView::InternalMove);
    m_pContactsList->setDragEnabled(true);
    m_pContactsList->setDropIndicatorShown(false);
    m_pContactsList->setDefaultDropAction(Qt::MoveAction);
    m_pContactsList->setItemIconAnimate(true);
    m_pContactsList->setEditBg(skin(":/Edit", "/edit/addfriend_edit_bg.png"));
    connect(
        m_pContactsList, &CKxTreelist::preEditFinish, this, &CMainDialog::onContactsPreGroupEdit);
    connect(m_pContactsList, &CKxTreelist::editFinish, this, &CMainDialog::onContactsGroupEdit);
    connect(m_pContactsList, &CKxTreelist::dragItem, this, &CMainDialog::slot_dragContactsListItem);
    // leaveEvent exists in two forms, the event handler with a QEvent argument and this signal
    // without one. The cast selects the signal; without it the call is ambiguous.
    connect(m_pContactsList, static_cast<void (CKxTreelist::*)()>(&CKxTreelist::leaveEvent), this,
        &CMainDialog::slot_contactsListLeaveEnter);
    connect(m_pContactsList, &CKxTreelist::mouseMoveHeadPhoto, this,
        &CMainDialog::slot_mouseMoveHeadPhoto);
    connect(m_pContactsList, &CKxTreelist::mouseRelease, this, &CMainDialog::listContactsClick);
    connect(
        m_pContactsList, &CKxTreelist::doubleClick, this, &CMainDialog::listContactsDoubleClick);
    connect(
        m_pContactsList, &CKxTreelist::mouseRClickRelease, this, &CMainDialog::listContactsRClick);
    m_pContactsCtrl->setTreelist(m_pContactsList);
    m_pContactsCtrl->createMenuActions();
}

// The page holds two parts side by side: the waiting row and the container with sync row and list.
// The container starts hidden, so the page opens with the waiting row, and the layout gives the
// whole width to whichever part is visible.
void CMainDialog::buildOrganizationPage()
{
    m_pOrgPage = new QLabel(this);
    auto *pageRow = new QHBoxLayout(m_pOrgPage);
    pageRow->setSpacing(6);
    pageRow->setContentsMargins(0, 0, 0, 0);
    m_pOrgWaiting = new QWidget(m_pOrgPage);
    auto *waitRow = new QHBoxLayout(m_pOrgWaiting);
    waitRow->setSpacing(6);
    waitRow->setContentsMargins(0, 0, 0, 0);
    waitRow->addStretch();
    auto *loading = new CKxLoading(m_pOrgWaiting);
    loading->start();
    waitRow->addWidget(loading);
    m_pOrgWaitingText = new QLabel(m_pOrgWaiting);
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(14);
    m_pOrgWaitingText->setFont(font);
    waitRow->addWidget(m_pOrgWaitingText);
    waitRow->addStretch();
    pageRow->addWidget(m_pOrgWaiting);

    m_pOrgContainer = new QWidget(m_pOrgPage);
    auto *container = new QVBoxLayout(m_pOrgContainer);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(0);
    auto *syncRow = new QWidget(m_pOrgContainer);
    // The style rule below selects by this name, so background and bottom border apply to the row
    // alone. A plain QWidget rule would be inherited by the buttons inside it and draw a line
    // under each.
    syncRow->setObjectName(QStringLiteral("syncOrgWidget"));
    syncRow->setFixedHeight(scaled(27));
    syncRow->setStyleSheet(
        QStringLiteral("QWidget#%1{background-color: rgb(255,255,255); border-bottom-width:1px; "
                       "border-style: solid; border-color:rgb(224,228,231); }")
            .arg(syncRow->objectName()));
    auto *syncLayout = new QHBoxLayout(syncRow);
    syncLayout->setContentsMargins(scaled(8), 0, scaled(7), 0);
    syncLayout->setSpacing(0);
    m_pSyncLoading = new CKxLoading(syncRow);
    m_pSyncLoading->setFixedSize(scaled(19), scaled(19));
    m_pSyncLoading->hide();
    syncLayout->addWidget(m_pSyncLoading);
    m_pOrgRedMark = new CKxPushButtonEx(syncRow);
    m_pOrgRedMark->setLayoutDirection(Qt::RightToLeft);
    m_pOrgRedMark->setFixedSize(scaled(39), scaled(19));
    m_pOrgRedMark->setIconSize(QSize(scaled(39), scaled(19)));
    m_pOrgRedMark->SetButtonIcon(
        VL_BTN_NORMAL, QIcon(skin(":/Organization", "/organization/new.png")));
    m_pOrgRedMark->SetStyleToControl();
    m_pOrgRedMark->hide();
    connect(m_pOrgRedMark, &QAbstractButton::clicked, this, &CMainDialog::slot_syncOrg);
    syncLayout->addWidget(m_pOrgRedMark);
    m_pSyncButton = new CKxPushButtonEx(syncRow);
    // Qt puts a button's icon before its text. The reversed direction moves the arrow behind the
    // text.
    m_pSyncButton->setLayoutDirection(Qt::RightToLeft);
    m_pSyncButton->setFixedSize(scaled(50), scaled(18));
    m_pSyncButton->setIconSize(QSize(scaled(10), scaled(5)));
    m_pSyncButton->SetButtonIcon(
        VL_BTN_NORMAL, QIcon(skin(":/Organization", "/organization/unexpand_arrow.png")));
    m_pSyncButton->SetTextColorAndSize(
        VL_BTN_NORMAL, QStringLiteral("rgb(0,0,0)"), KxClient::skinStyle()->getFontSize(), false);
    m_pSyncButton->SetStyleToControl();
    connect(m_pSyncButton, &QAbstractButton::clicked, this, &CMainDialog::slot_syncOrg);
    syncLayout->addWidget(m_pSyncButton);
    syncLayout->addStretch();
    container->addWidget(syncRow);
    m_pOrgList = new CKxTreelist(m_pOrgContainer);
    m_pOrgList->setHorizonScrollbar(false);
    m_pOrgCtrl->setTreelist(m_pOrgList);
    m_pOrgCtrl->createMenuActions();
    connect(m_pOrgList, &CKxTreelist::mouseRelease, this, &CMainDialog::listOrganizationClick);
    connect(m_pOrgList, &CKxTreelist::doubleClick, this, &CMainDialog::listOrganizationDoubleClick);
    connect(
        m_pOrgList, &CKxTreelist::mouseRClickRelease, this, &CMainDialog::listOrganizationRClick);
    connect(
        m_pOrgList, &CKxTreelist::mouseMoveHeadPhoto, this, &CMainDialog::slot_mouseMoveHeadPhoto);
    container->addWidget(m_pOrgList);
    m_pOrgContainer->hide();
    pageRow->addWidget(m_pOrgContainer);
}

// A tab widget inside the page carries the group list. Its bar also holds the create button, which
// is not a tab but is added to the bar's layout behind a stretch and so stands at the right end.
void CMainDialog::buildGroupsPage()
{
    m_pGroupsPage = new QWidget(this);
    auto *layout = column();
    m_pGroupsPage->setLayout(layout);
    m_pGroupsTab = new CKxTabWidget(m_pGroupsPage);
    m_pGroupsTab->setSpacing(6);
    m_pGroupsTab->setContentsMargins(scaled(8), 0, scaled(7), 0);
    m_pGroupsTab->setTabBarHeight(scaled(27));
    m_pGroupsList = new CKxTreelist(m_pGroupsPage);
    m_pGroupsList->setItemIconAnimate(true);
    connect(m_pGroupsList, &CKxTreelist::mouseRelease, this, &CMainDialog::listGroupClick);
    connect(m_pGroupsList, &CKxTreelist::doubleClick, this, &CMainDialog::listGroupDoubleClick);
    connect(m_pGroupsList, &CKxTreelist::mouseRClickRelease, this, &CMainDialog::listGroupRClick);
    m_pGroupsCtrl->setTreelist(m_pGroupsList);
    m_pGroupsCtrl->createMenuActions();
    m_pGroupsTab->AddTab(QString(), m_pGroupsList);
    m_pGroupsTab->setTabSize(0, QSizeF(scaled(50), scaled(18)));
    const int font = KxClient::skinStyle()->getFontSize();
    m_pGroupsTab->SetTextColorAndSize(0, VL_BTN_NORMAL, QStringLiteral("rgb(0,0,0)"), font);
    m_pGroupsTab->SetTextColorAndSize(0, VL_BTN_CHECKED, QStringLiteral("rgb(255,255,255)"), font);
    // A second tab with an empty page and a size of 0 by 0: it takes index 1 without showing a
    // button. The group list is therefore the one page a user can pick.
    m_pGroupsTab->AddTab(QString(), new QWidget(m_pGroupsPage));
    m_pGroupsTab->setTabSize(1, QSizeF(0, 0));
    m_pGroupsTab->addStretch();
    m_pCreateButton = new CKxPushButtonEx(m_pGroupsPage);
    m_pCreateButton->setLayoutDirection(Qt::RightToLeft);
    m_pCreateButton->setFixedSize(scaled(50), scaled(18));
    m_pCreateButton->setIconSize(QSize(scaled(10), scaled(5)));
    m_pCreateButton->SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("rgb(0,0,0)"), font, false);
    m_pCreateButton->SetStyleToControl();
    connect(m_pCreateButton, &QAbstractButton::clicked, this,
        &CMainDialog::slot_CreateGroupOrDiscussion);
    m_pGroupsTab->getTabWidgetLayout()->addWidget(m_pCreateButton);
    m_pGroupsTab->SetCurrentIndex(0);
    layout->addWidget(m_pGroupsTab);
}

// The row number in the table is the tab's index: 0 conversations, 1 contacts, 2 groups, 3
// organization, 4 search. retranslateUi and OnSkinChanged use the same numbers, so a new row in
// the middle means changing those too. The pages must have been built before, as their pointers
// are copied into the table here.
void CMainDialog::buildTabs(QVBoxLayout *content)
{
    m_pMainTab = new CKxTabWidget(this);
    m_pMainTab->setTabBarHeight(scaled(38));
    connect(m_pMainTab, &CKxTabWidget::tabClicked, this, &CMainDialog::tabIndexChange);
    struct Tab
    {
        QWidget *page;
        const char *normal;
        const char *checked;
        QSize size;
        bool shown;
    };
    const Tab tabs[] = {
        { m_pConvStack, "/tab/tab_conversation.png", "/tab/tab_conversation_check.png",
            QSize(22, 20), true },
        { m_pContactsList, "/tab/tab_contacts.png", "/tab/tab_contacts_check.png", QSize(20, 19),
            true },
        { m_pGroupsPage, "/tab/tab_group.png", "/tab/tab_group_check.png", QSize(22, 19), false },
        { m_pOrgPage, "/tab/tab_organization.png", "/tab/tab_organization_check.png", QSize(22, 19),
            true },
        { m_pSearchPage, nullptr, nullptr, QSize(), false },
    };
    for (int i = 0; i < 5; ++i) {
        m_pMainTab->AddTab(QString(), tabs[i].page);
        // The search row has no pictures, so it gets neither icons nor a selection arrow. The
        // groups row does have them although its button is hidden, so it is fully styled if it is
        // made visible.
        if (tabs[i].normal) {
            const QSize size(scaled(tabs[i].size.width()), scaled(tabs[i].size.height()));
            m_pMainTab->SetTabIcon(i, skin(":/Tab", tabs[i].normal), VL_BTN_NORMAL, size);
            m_pMainTab->SetTabIcon(i, skin(":/Tab", tabs[i].checked), VL_BTN_CHECKED, size);
            for (VL_BTN_STATE state :
                { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_CHECKED })
                m_pMainTab->SetButtonBGStyleSheet(
                    i, state, QStringLiteral("background-color: transparent; border: none;"));
            m_pMainTab->SetStyleToControl(i);
            m_pMainTab->SetTabSelectedArrowImg(i, QStringLiteral("rgb(255,255,255)"),
                CSkinStyle::getSkinColor(), QSize(scaled(8), scaled(4)), 0);
        }
        // The page stays in the tab widget under its index; only its button is hidden.
        if (!tabs[i].shown)
            m_pMainTab->setTabVisiable(i, false);
    }
    m_pMainTab->SetCurrentIndex(0);
    // The factor 1 gives the tab area the height left between the top bar, the search row and the
    // bottom bar.
    content->addWidget(m_pMainTab, 1);
    // The first page is chosen by code and not by a click, so the click handler is called by hand
    // to bring the window into the matching state.
    tabIndexChange(0);
}

// The stretch in the middle splits the bar: menu and favourites stay at the left, chat history and
// adding a contact at the right. The order of the layout calls is therefore the order on screen.
void CMainDialog::buildBottomBar(QVBoxLayout *content)
{
    auto *bar = new QLabel(this);
    bar->setFixedHeight(scaled(40));
    bar->setStyleSheet(QStringLiteral("background:#f3f4f5;"));
    auto *layout = row();
    layout->setContentsMargins(0, scaled(3), 0, 0);
    bar->setLayout(layout);
    layout->addSpacing(scaled(15));
    m_pMenuButton = barButton(bar, 17, "/main/mainMenu.png", "/main/mainMenu_mo.png");
    connect(m_pMenuButton, &QAbstractButton::clicked, this, &CMainDialog::onMainMenuClicked);
    layout->addWidget(m_pMenuButton);
    layout->addSpacing(scaled(15));
    m_pFavoriteButton
        = barButton(bar, 20, "/main/MyFavorite_Normal.png", "/main/MyFavorite_Over.png");
    connect(m_pFavoriteButton, &QAbstractButton::clicked, this, &CMainDialog::onMyFavoriteClicked);
    layout->addWidget(m_pFavoriteButton, 0, Qt::AlignVCenter);
    layout->addStretch();
    m_pChatHistoryButton = barButton(bar, 20, "/main/chatHistory.png", "/main/chatHistory_mo.png");
    connect(
        m_pChatHistoryButton, &QAbstractButton::clicked, this, &CMainDialog::onChatHistoryClicked);
    layout->addWidget(m_pChatHistoryButton);
    layout->addSpacing(scaled(15));
    m_pAddButton = barButton(bar, 20, "/main/user_add.png", "/main/user_add_mo.png");
    connect(m_pAddButton, &QAbstractButton::clicked, this, &CMainDialog::onUserAdd);
    layout->addWidget(m_pAddButton);
    layout->addSpacing(scaled(15));
    content->addWidget(bar);
}

void CMainDialog::buildMainMenu()
{
    m_pMainMenu = new CKxMenu(this);
    m_pMainMenu->setStyleSheet(
        QStringLiteral("QMenu {font-family:%1;}").arg(CSkinStyle::getFontName()));
    m_pMainMenu->setBgImage(skin(":/Menu", "/menu/menu2.png"));
    // At scale 1 this gives left 15, top 5, right 14 and bottom 9. The 5 added to the bottom is
    // not scaled.
    m_pMainMenu->setContentsMargins(scaled(15), scaled(5), scaled(15) - 1, scaled(5) + 5 - 1);
    // The settings action is kept in a member, while the other four are reachable only through the
    // menu. Their lambdas go straight to the factory, which decides what update, about, logout and
    // exit do. The destructor deletes the menu before the members are destroyed, so no lambda can
    // run after m_factory is gone.
    m_pSettingAction = m_pMainMenu->addAction(ids("IDS_MESSAGE_PROGRAM_SET"));
    connect(m_pSettingAction, &QAction::triggered, this, &CMainDialog::onSettingClicked);
    m_pMainMenu->addSeparator();
    connect(m_pMainMenu->addAction(ids("IDS_SOFT_UPDATE")), &QAction::triggered, this,
        [this] { m_factory->checkForUpdate(); });
    m_pMainMenu->addSeparator();
    connect(m_pMainMenu->addAction(ids("IDS_SOFT_ABOUT")), &QAction::triggered, this,
        [this] { m_factory->showAbout(); });
    m_pMainMenu->addSeparator();
    connect(m_pMainMenu->addAction(ids("IDS_SWICTH_ACCOUNT")), &QAction::triggered, this,
        [this] { m_factory->logout(); });
    m_pMainMenu->addSeparator();
    connect(m_pMainMenu->addAction(ids("IDS_EXIT_PROGRAM")), &QAction::triggered, this,
        [this] { m_factory->exitProgram(); });
}

// Restores the saved rectangle, size included, if it lies wholly on the screen, and otherwise puts
// the window near the upper right corner in its present size. On a 1920 by 1080 screen a window of
// 280 by 688 goes to x = 1920 - 10 - 280 = 1630 and y = (1080 - 688) / 8 = 49.
void CMainDialog::placeAtStart()
{
    const QRect screen = m_desktop.screen();
    QRect saved;
    if (CUserAccount *account = CIMModels::GetInstance()->getUserAccount())
        saved = account->getUserSettings()->getChatWindowPosition(QStringLiteral("main"));
    // Built from the screen's size with its corner at 0, 0. A rectangle that sticks out, for
    // instance x 1700 with width 280 on a screen 1920 wide, is not contained and falls through to
    // the default place.
    const QRect area(0, 0, screen.width(), screen.height());
    if (saved.left() <= saved.right() && saved.top() <= saved.bottom() && !saved.isEmpty()
        && area.contains(saved)) {
        setGeometry(saved);
        return;
    }
    // The screen query returned an empty rectangle, so there is no size to compute a position
    // from.
    if (screen.width() <= 0) {
        move(600, 20);
        return;
    }
    move(screen.width() - 10 - width(), (screen.height() - height()) / 8);
}

// Runs once, at the end of the constructor. When nobody is signed in nothing is requested and
// m_postLogin stays null. The card and the group list are asked for only if their model or handler
// exists; a missing one does not hold up the role request.
void CMainDialog::startRequests()
{
    if (!signedIn())
        return;
    const QString me = myId();
    if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel())
        cards->fetchUserVCardInfo(me);
    if (CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated())
        if (CIMRosterHandler *roster = handlers->GetRosterHandler())
            roster->fetchGroupList();
    // The role request, then the first directory refresh; the message events wait for it.
    m_postLogin = std::make_unique<CIMPostLoginSteps>();
    m_postLogin->requestRoles(CIMPostLoginSteps::ROLES_AT_START);
    updateOrgSyncMark();
}

// Without the platform's message service both members stay null and no messages are received. The
// bridge is made before the endpoint, since a message can come in as soon as the endpoint is open.
void CMainDialog::openTokenBridge()
{
    std::shared_ptr<IWindowMessages> messages = KxPlatform::windowMessages();
    if (!messages)
        return;
    m_tokenBridge = std::make_unique<CTokenBridge>(messages);
    m_endpoint = messages->openEndpoint(QStringLiteral("VelkaConnectWin"),
        [this](const WindowMessage &message) { return onWindowMessage(message); });
    // A failed endpoint is logged and nothing more: the constructor carries on and the window
    // works without it.
    if (!m_endpoint || m_endpoint->windowId() == 0)
        qCWarning(lcKxMainWindow, "the main window's endpoint could not open");
}

qint64 CMainDialog::onWindowMessage(const WindowMessage &message)
{
    // A copy-data message is handled with result 0, whatever the bridge made of it.
    if (message.kind == WindowMessage::CopyData && m_tokenBridge && m_endpoint)
        m_tokenBridge->onCopyData(m_endpoint->windowId(), &message);
    return 0;
}

// Valid indexes are 0 to 4 once the constructor has filled the list. A negative or too large index
// gives null, and so does a registry that has already been destroyed, so callers have to test the
// result.
CDialogManager *CMainDialog::registry(int index) const
{
    return index >= 0 && index < m_registries.size() ? m_registries.at(index).data() : nullptr;
}

void CMainDialog::ShowMainDialog()
{
    qCDebug(lcKxMainWindow, "CMainDialog::ShowMainDialog():rect(%d,%d,%d,%d)", x(), y(), width(),
        height());
    showNormal();
    raise();
    // A docked window may have been slid out at the screen edge, where showing and raising it
    // would not make it visible; the slide back does.
    if (m_nDockSide != 0)
        showFromEdge();
}

// Stops timers whose slots should not run for a closed window. Some of them may never have been
// created, such as the service timer when there are no services, hence the test. The settings
// window is closed before the base class handles the event.
void CMainDialog::closeEvent(QCloseEvent *event)
{
    CKxLog::KX_LOG(QStringLiteral("CMainDialog::closeEvent"));
    for (QTimer *timer : { m_pIdleTimer, m_pServiceTimer, m_pExpandTimer, m_pDockTimer,
             m_pChatCheckTimer, m_pSaveTimer })
        if (timer)
            timer->stop();
    m_factory->closeSettings();
    CKxGeneralDialog::closeEvent(event);
}

// Applies the current skin to the widgets that keep colours of their own; the base class call at
// the end deals with the dialog itself. It reads the colours afresh, so it can be called again
// after any change of skin.
void CMainDialog::OnSkinChanged()
{
    CSkinStyle *style = KxClient::skinStyle();
    const QString skinColor = CSkinStyle::getSkinColor();
    QString lighter;
    QString darker;
    // Fills both strings through references: the first becomes the background of the organization
    // page, the second the colour of the scrollbars.
    style->getItemColorStrings(lighter, darker);
    m_pMainTab->setTabbarColor(CSkinStyle::getSkinQColor());
    m_pMainTab->setTabBarBorderColor(CSkinStyle::getSkinQColor(), QRect(0, 0, 0, 0));
    m_pOrgPage->setStyleSheet(QStringLiteral("QLabel{ background:%1}").arg(lighter));
    for (CKxTreelist *list : { m_pContactsList, m_pGroupsList, m_pConversationList, m_pOrgList,
             m_pHelperList, m_pSearchList }) {
        if (!list)
            continue;
        list->setScrollbarColor(darker, QStringLiteral("transparent"));
        list->setBackGroundColor(QStringLiteral("rgb(255,255,255)"), false);
    }
    if (QWidget *helper = m_pConvStack ? m_pConvStack->widget(1) : nullptr)
        helper->setStyleSheet(QStringLiteral("QWidget {background-color: %1;}")
                                  .arg(QStringLiteral("rgb(255,255,255)")));
    m_pSkinButton->ApplySkinColors();
    m_pSignEdit->ApplySkinColors();
    if (m_pService)
        m_pService->applySkinColors();
    // The name stands directly on the skin colour, so its text is white on a dark skin and dark
    // grey on a light one.
    m_pNameLabel->setStyleSheet(
        QString::fromLatin1(kLabelStyle)
            .arg(scaled(14))
            .arg(CSkinStyle::getFontName(),
                CSkinStyle::isDarkColor(skinColor) ? QStringLiteral("#FFFFFF")
                                                   : QStringLiteral("#303030")));
    // Tabs 0 to 3 have an arrow in the skin colour. The search tab at index 4 was given none in
    // buildTabs and is left out.
    for (int i = 0; i < 4; ++i)
        m_pMainTab->SetTabSelectedArrowImg(
            i, QStringLiteral("rgb(255,255,255)"), skinColor, QSize(scaled(8), scaled(4)), 0);
    CKxGeneralDialog::UpdateSkinColors();
}

// Sets the texts that depend on the language, and can be run again on the same widgets. Those used
// without a test must exist, which holds once the constructor has built the bars, the tabs and the
// new group menu.
void CMainDialog::retranslateUi()
{
    if (m_pEmptyText)
        m_pEmptyText->setText(ids("IDS_NO_RECENT_MESSAGE"));
    m_pSkinButton->setToolTip(ids("IDS_CHANGE_SKIN"));
    if (m_pAddButton)
        m_pAddButton->setToolTip(ids("IDS_ADDFRIENDDIALOG_GROUP_TITLE"));
    m_pChatHistoryButton->setToolTip(ids("IDS_BUTTON_CHAT_HISTORY"));
    m_pFavoriteButton->setToolTip(ids("IDS_EXPRESSION_FAVOURITE"));
    m_pOrgWaitingText->setText(ids("IDS_ORGANIZATION_LOADING_TEXT"));
    m_pSearchWaitingText->setText(ids("IDS_ADDFRIENDDIALOG_SEARCHING"));
    m_pMainTab->SetTooltip(0, ids("IDS_CONVERSATION_TOOLTIP"));
    m_pMainTab->SetTooltip(1, ids("IDS_CONTACTS_TOOLTIP"));
    m_pMainTab->SetTooltip(2, ids("IDS_GROUP_TOOLTIP"));
    m_pMainTab->SetTooltip(3, ids("IDS_ORGANIZATION_TITLE"));
    m_pNewGroupAction->setText(ids("IDS_ADDGROUP"));
    if (m_pCreateButton) {
        m_pCreateButton->setText(ids("IDS_CREATE_GROUP"));
        m_pCreateButton->setToolTip(ids("IDS_CREATE_GROUP_TOOLTIP"));
    }
    if (m_pHelperBack) {
        m_pHelperBack->setText(ids("IDS_FILESHARE_BTN_RETURN"));
        m_pHelperBack->setToolTip(ids("IDS_FILESHARE_BTN_RETURN"));
    }
    if (m_pSyncButton)
        m_pSyncButton->setText(ids("IDS_SYNC_ORG"));
}

bool CMainDialog::signedIn() const
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account && account->getLogin();
}

// Asks for the account alone and not for the login, so an id can come back even where signedIn()
// is false. Without an account the result is an empty string.
QString CMainDialog::myId() const
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

void CMainDialog::setTopMost(bool on)
{
    // windowHandle() is null until the native window exists. The constructor calls this method
    // before the first show, so create() makes the native window early. Without a window facility
    // the setting has no effect.
    if (!windowHandle())
        create();
    if (std::shared_ptr<IWindowFacility> facility = KxPlatform::windowFacility())
        facility->setTopMost(windowHandle(), on);
}

void CMainDialog::bringToFront(QWidget *window)
{
    if (!window)
        return;
    // Unlike setTopMost, this does not force a native window: one that was never shown skips the
    // platform call. raise() and activateWindow() follow in either case, so Qt's own way is tried
    // even without a facility.
    if (std::shared_ptr<IWindowFacility> facility = KxPlatform::windowFacility())
        if (window->windowHandle())
            facility->bringToFront(window->windowHandle());
    window->raise();
    window->activateWindow();
}
