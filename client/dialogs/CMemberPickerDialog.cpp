/*
 * Builds and drives a window for picking members: contacts, organization and search tabs on the
 * left, the selected members on the right. Controllers bound to the tree lists handle the
 * contacts, organization and selected rows, while the search edit feeds its own result list. List
 * signals lead to the slots here, and client events come in through HandleEvent. Construction has
 * two stages: the constructor makes panes, controllers and connections, then finishConstruction
 * adds the buttons, loads the first tab and starts the timer and the event subscriptions.
 */
#include "dialogs/CMemberPickerDialog.h"

#include "controls/CKxDragWidget.h"
#include "controls/CKxMutiClrBgWidget.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "dialogs/DialogsLog.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxNewGroupController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "mainwindow/IMainWindowOps.h"
#include "models/hub/CIMModels.h"
#include "runtime/IMEventType.h"
#include "store/CUserAccount.h"
#include "teams/TeamEvents.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

using KxClient::scaled;

namespace {

// Used both as style sheet text and, through CSkinStyle::parseColor, as a QColor, so a new value
// must keep a form that both can read.
const char kBorderColour[] = "rgb(203,216,224)";

// The notices of group creations are registered under this type.
constexpr int kGroupNoticeType = 12;

} // namespace

CMemberPickerDialog::CMemberPickerDialog(
    QWidget *parent, int mode, bool create, const QString &groupId, const Behaviour &behaviour)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_CLOSE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_MINIMIZE, parent,
        scaled(598), scaled(499), QString(), true, scaled(36), 0, 0, true)
    , m_nMode(mode)
    , m_bCreate(create)
    , m_strGroupId(groupId)
    , m_behaviour(behaviour)
{
    // Closing the window destroys it, so it must live on the heap, and a plain pointer to it must
    // not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    // Other languages get 100 more units of width, 698 instead of 598, while the height stays the
    // same.
    if (!Localizer::GetInstance()->IsChinese())
        resize(scaled(100 + 598), scaled(499));

    m_pContentFrame = new QLabel(this);
    m_pContentLayout = new QVBoxLayout(m_pContentFrame);
    m_pContentLayout->setContentsMargins(scaled(10), scaled(10), scaled(10), scaled(20));
    m_pContentLayout->setSpacing(0);

    m_pSplitter = new QSplitter(Qt::Horizontal, m_pContentFrame);
    m_pSplitter->setHandleWidth(scaled(10));
    m_pSplitter->setChildrenCollapsible(false);
    // Each pane joins the splitter by being created as its child, so this order makes the source
    // pane index 0 and the selected pane index 1. The stretch factors below rely on that.
    buildSourcePane();
    buildSelectedPane();
    m_pSplitter->setStretchFactor(0, 29);
    m_pSplitter->setStretchFactor(1, 28);
    m_pContentLayout->addWidget(m_pSplitter, 1);
    m_pContentLayout->addSpacing(scaled(20));
    SetContentWidget(m_pContentFrame, true, true);

    // The controllers come after the panes because setTreelist needs lists that already exist.
    // They are created without a parent, so the destructor deletes them.
    m_pContactsCtrl = new CKxContactsController;
    m_pOrgCtrl = new CKxOrganizationController;
    m_pSelContactsCtrl = new CKxContactsController;
    // The user's own row shows the user, not the phone entry.
    m_pSelContactsCtrl->setMyPhoneImage(false);
    m_pSelOrgCtrl = new CKxOrganizationController;
    m_pContactsCtrl->setListMode(1);
    m_pContactsCtrl->setTreelist(m_pContactsList);
    connect(m_pContactsCtrl, &CKxBasicController::finished, this,
        &CMemberPickerDialog::loadContactsListFinish);
    m_pOrgCtrl->setListMode(1);
    m_pOrgCtrl->setTreelist(m_pOrgList);
    // With this behaviour on, the account's privilege decides whether departments get a check, and
    // having no account counts as no privilege. With it off, the controller keeps its own default.
    if (m_behaviour.departmentCheckByPrivilege) {
        CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        m_pOrgCtrl->setDepartmentCheck(
            account && account->GetUserPrivileges().getGroupWithDeptAccess());
    }
    const int margin = scaled(20);
    // Two controllers fill the one selected list, so mode, list and margin are set alike for both.
    // The element type is written out because a braced list of two different pointer types has no
    // type the loop could deduce.
    for (CKxBasicController *selected :
        std::initializer_list<CKxBasicController *> { m_pSelContactsCtrl, m_pSelOrgCtrl }) {
        selected->setListMode(2);
        selected->setTreelist(m_pSelectedList);
        selected->setItemMarginRight(margin);
    }
    m_pMenuCtrl = new CKxNewGroupController;
    m_pMenuCtrl->initMenu(this);

    connect(
        m_pContactsList, &CKxTreelist::mouseRelease, this, &CMemberPickerDialog::listContactsClick);
    connect(m_pContactsList, &CKxTreelist::doubleClick, this,
        &CMemberPickerDialog::listContactsDoubleClick);
    connect(m_pContactsList, &CKxTreelist::mouseRClickRelease, this,
        &CMemberPickerDialog::listContactsRClick);
    connect(m_pContactsList, &CKxTreelist::checkBoxClicked, this,
        &CMemberPickerDialog::listContactsGroupCheckboxClick);
    connect(m_pOrgList, &CKxTreelist::checkBoxClicked, this,
        &CMemberPickerDialog::listOrgCheckboxClick);
    connect(m_pOrgList, &CKxTreelist::mouseRelease, this, &CMemberPickerDialog::listOrgClick);
    connect(m_pOrgList, &CKxTreelist::doubleClick, this, &CMemberPickerDialog::listOrgDoubleClick);
    connect(
        m_pOrgList, &CKxTreelist::mouseRClickRelease, this, &CMemberPickerDialog::listOrgRClick);
    connect(m_pSearchList, &CKxTreelist::mouseRelease, this, &CMemberPickerDialog::listSearchClick);
    connect(m_pSearchList, &CKxTreelist::doubleClick, this,
        &CMemberPickerDialog::listSearchDoubleClick);
    connect(m_pSearchList, &CKxTreelist::mouseRClickRelease, this,
        &CMemberPickerDialog::listSearchRClick);
    connect(m_pSelectedList, &CKxTreelist::contactsExClicked, this,
        &CMemberPickerDialog::onRemoveSelectedClick);
    connect(m_pSelectedList, &CKxTreelist::mouseRelease, this,
        &CMemberPickerDialog::listSelectedMemberClick);
    connect(m_pSelectedList, &CKxTreelist::doubleClick, this,
        &CMemberPickerDialog::listSelectedMemberDoubleClick);
    connect(m_pSelectedList, &CKxTreelist::mouseRClickRelease, this,
        &CMemberPickerDialog::listSelectedMemberRClick);
    connect(m_pTabWidget, &CKxTabWidget::tabClicked, this, &CMemberPickerDialog::tabIndexChange);

    // The timer is only prepared here, with one tick a second. It starts in finishConstruction, so
    // slot_timerUpdateCheckMember does not run on a half-built window.
    m_pDialogManager = new CDialogManager(true);
    m_pCheckTimer = new QTimer(this);
    m_pCheckTimer->setInterval(1000);
    connect(
        m_pCheckTimer, &QTimer::timeout, this, &CMemberPickerDialog::slot_timerUpdateCheckMember);
}

// The controllers are deleted here while the tree lists they work on still exist, since child
// widgets go later, in the base class destructor. The timer is stopped first so that no further
// check starts during the teardown.
CMemberPickerDialog::~CMemberPickerDialog()
{
    m_pCheckTimer->stop();
    // Answers still on their way find no request of this window.
    m_deptRequests.clear();
    delete m_pSelContactsCtrl;
    delete m_pSelOrgCtrl;
    delete m_pOrgCtrl;
    delete m_pContactsCtrl;
    delete m_pDialogManager;
    delete m_pMenuCtrl;
}

void CMemberPickerDialog::buildSourcePane()
{
    auto *pane = new CKxDragWidget(m_pSplitter);
    pane->setObjectName(QStringLiteral("newgroupdialogframe"));
    // The two-argument arg puts the colour in %1 and the object name in %2, giving
    // "QLabel#newgroupdialogframe {border: 1px solid rgb(203,216,224);}". Selecting by name keeps
    // the border off other labels inside the pane.
    pane->setStyleSheet(QStringLiteral("QLabel#%2 {border: 1px solid %1;}")
                            .arg(QLatin1String(kBorderColour), pane->objectName()));
    auto *layout = new QVBoxLayout(pane);
    // The margin of one pixel leaves the pane's border visible; with 0 the tab widget would cover
    // it.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_pTabWidget = new CKxTabWidget(pane);
    m_pTabWidget->setTabBarHeight(scaled(36));
    layout->addWidget(m_pTabWidget);

    m_pContactsList = new CKxTreelist;
    m_pOrgList = new CKxTreelist;
    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(0);
    m_pSearchEdit = new CKxRosterSearchEdit(searchPage, 6);
    // Kind 6 has no picture for the button at the end.
    m_pSearchEdit->button()->hide();
    m_pSearchList = new CKxTreelist(searchPage);
    // The search list has no controller in this window; the edit is given the list and puts its
    // results there.
    m_pSearchEdit->setResultList(m_pSearchList);
    searchLayout->addWidget(m_pSearchEdit);
    searchLayout->addWidget(m_pSearchList, 1);
    // The order of these calls fixes the tab numbers: 0 contacts, 1 organization, 2 search.
    // setTabTitles, createTabs and tabIndexChange address the tabs by these numbers, so a change
    // here must be made there too, and the tabs must be added before the first two are called.
    m_pTabWidget->AddTab(QString(), m_pContactsList);
    m_pTabWidget->AddTab(QString(), m_pOrgList);
    m_pTabWidget->AddTab(QString(), searchPage);
    setTabTitles();
    createTabs();
}

void CMemberPickerDialog::setTabTitles()
{
    m_pTabWidget->setText(0, translated("IDS_ADDFRIENDDIALOG_CONTACTS"));
    m_pTabWidget->setText(1, translated("IDS_ORGANIZATION_TITLE"));
    m_pTabWidget->setText(2, translated("IDS_CHAT_HISTORY_DIALOG_SEARCH"));
}

void CMemberPickerDialog::createTabs()
{
    struct Icon
    {
        const char *file;
        int width;
        int height;
    };
    // One entry for each tab, in tab order, with the unscaled size of its picture. The loop below
    // runs to 3, so a new tab needs a new entry and a new bound.
    static const Icon icons[] = { { "/tab/newgroup_contacts.png", 19, 19 },
        { "/tab/newgroup_org.png", 22, 19 }, { "/tab/newgroup_search.png", 15, 17 } };
    const int fontSize = KxClient::skinStyle()->getFontSize();
    for (int i = 0; i < 3; ++i) {
        const QString path = KxClient::skinPath(QStringLiteral(":/Tab"), icons[i].file);
        const QSize size(scaled(icons[i].width), scaled(icons[i].height));
        // Normal and checked use the same picture, so of the settings made here only the text
        // colour, black or blue, tells the current tab apart.
        m_pTabWidget->SetTabIcon(i, path, VL_BTN_NORMAL, size);
        m_pTabWidget->SetTabIcon(i, path, VL_BTN_CHECKED, size);
        m_pTabWidget->SetTextColorAndSize(i, VL_BTN_NORMAL, QStringLiteral("rgb(0,0,0)"), fontSize);
        m_pTabWidget->SetTextColorAndSize(
            i, VL_BTN_CHECKED, QStringLiteral("rgb(46,167,242)"), fontSize);
        // The bar's colour shows through; without a border the native bevel would.
        for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_CHECKED })
            m_pTabWidget->SetButtonBGStyleSheet(
                i, state, QStringLiteral("background-color: rgba(0,0,0,0); border: none;"));
        m_pTabWidget->SetStyleToControl(i);
    }
}

void CMemberPickerDialog::buildSelectedPane()
{
    auto *pane = new CKxDragWidget(m_pSplitter);
    pane->setStyleSheet(
        QStringLiteral("QLabel {border: 1px solid %1;}").arg(QLatin1String(kBorderColour)));
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_pSelectedHeader = new CKxMutiClrBgWidget(pane);
    // The same height as the tab bar of the source pane, so the tops of the two lists line up.
    m_pSelectedHeader->setFixedHeight(scaled(36));
    auto *header = new QHBoxLayout(m_pSelectedHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(KxClient::skinStyle()->getFontSize());
    m_pSelectedTitle = new QLabel(m_pSelectedHeader);
    m_pCountLabel = new QLabel(QStringLiteral("()"), m_pSelectedHeader);
    for (QLabel *label : { m_pSelectedTitle, m_pCountLabel }) {
        label->setFont(font);
        // The pane's style sheet gives a border to the labels inside it, so these two have to
        // switch theirs off.
        label->setStyleSheet(QStringLiteral("QLabel {border: none; background: transparent;}"));
    }
    header->addStretch();
    header->addWidget(m_pSelectedTitle);
    header->addWidget(m_pCountLabel);
    header->addStretch();
    layout->addWidget(m_pSelectedHeader);
    m_pSelectedList = new CKxTreelist(pane);
    layout->addWidget(m_pSelectedList, 1);
}

// Second stage of construction, to be called once after the constructor: a second call would add
// another pair of buttons. The name area goes between the lists and the buttons; null leaves it
// out, and the gap below is controlled separately.
void CMemberPickerDialog::finishConstruction(QWidget *nameArea, bool gapAfterNameArea)
{
    if (nameArea)
        m_pContentLayout->addWidget(nameArea);
    if (gapAfterNameArea)
        m_pContentLayout->addSpacing(scaled(20));
    const int fontSize = KxClient::skinStyle()->getFontSize();
    m_pOkButton = new CUIPushButton(m_pContentFrame, 0, fontSize);
    m_pCloseButton = new CUIPushButton(m_pContentFrame, 1, fontSize);
    // Records the type the OK button was just created with, so the two values must be changed
    // together.
    m_nOkButtonType = 0;
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(scaled(21));
    buttons->addStretch();
    for (CUIPushButton *button : { m_pOkButton, m_pCloseButton }) {
        // Push buttons in a dialog are auto-default in Qt, so without this Enter typed in an edit
        // field could click one of them.
        button->setAutoDefault(false);
        button->setFixedSize(scaled(177), scaled(30));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_pContentLayout->addLayout(buttons);
    connect(m_pCloseButton, &QPushButton::clicked, this, &CMemberPickerDialog::OnclickClose);

    RetranslateUi();
    m_pTabWidget->SetCurrentIndex(0);
    // The first tab is loaded directly, since tabIndexChange is connected to tab clicks and nobody
    // has clicked yet.
    m_pContactsCtrl->expandItem(QModelIndex(), false);
    updateMemberCount();
    // Called after the buttons are created, so that they get the skin colours as well.
    OnSkinChanged();
    m_pCheckTimer->start();
    // Subscribed last, when the widgets that the handlers touch exist. These are the three types
    // HandleEvent acts on; a new one needs both a subscription here and a case there.
    subscribeEvent(IMEVENT_GROUP_CREATE);
    subscribeEvent(IMEVENT_VCARD);
    subscribeEvent(IMEVENT_ORG_GET_ALL_USER_LIST);
}

QString CMemberPickerDialog::translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

bool CMemberPickerDialog::checkOnline()
{
    // The pickers are opened by the main window; without one there is nobody to ask.
    IMainWindowOps *main = IMainWindowOps::installed();
    return !main || main->checkOnline();
}

void CMemberPickerDialog::showWarning(const QString &text)
{
    ShowMessageBox(QString(), text, this, 0, 0, scaled(344), scaled(178));
}

void CMemberPickerDialog::RetranslateUi()
{
    m_pSelectedTitle->setText(translated("IDS_SELECTED_MEMBER"));
    updateMemberCount();
}

void CMemberPickerDialog::changeEvent(QEvent *event)
{
    CKxGeneralDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

// Applies the current skin to the frame, tab bar, header, scroll bars and buttons.
// finishConstruction calls it once for the first colours.
void CMemberPickerDialog::OnSkinChanged()
{
    const QString light = CSkinStyle::getLightSkinColorString();
    const QColor border = CSkinStyle::parseColor(QLatin1String(kBorderColour));
    m_pContentFrame->setStyleSheet(QStringLiteral("background:%1;").arg(light));
    m_pTabWidget->setTabbarColor(CSkinStyle::getLightSkinColor());
    m_pTabWidget->setTabBarBorderColor(border, QRect(0, 0, 0, 1));
    QList<MutiClrBgStruct> bands;
    // The header is painted as a skin-coloured band with a line of one pixel below it, 35 + 1 = 36
    // at scale 1, which matches its fixed height and continues the line under the tab bar.
    bands.append({ CSkinStyle::getLightSkinColor(), scaled(35) });
    bands.append({ border, 1 });
    m_pSelectedHeader->setBgClrList(bands);
    QString lighter, darker;
    KxClient::skinStyle()->getItemColorStrings(lighter, darker);
    for (CKxTreelist *list : { m_pContactsList, m_pOrgList, m_pSearchList, m_pSelectedList })
        list->setScrollbarColor(darker, lighter);
    // The buttons are made in finishConstruction, so a skin change that comes earlier must pass
    // them over.
    if (m_pOkButton)
        m_pOkButton->ApplySkinColors();
    if (m_pCloseButton)
        m_pCloseButton->ApplySkinColors();
    for (int i = 0; i < m_pTabWidget->count(); ++i)
        m_pTabWidget->SetTabSelectedArrowImg(i, CSkinStyle::getLightSkinColorString(),
            QStringLiteral("rgb(255,255,255)"), QSize(scaled(8), scaled(4)), 0);
    UpdateSkinColors();
}

// Sends an event to its handler by type and ignores other types. One card event can carry several
// users, and the rows are refreshed user by user; an event that is not really a card event changes
// nothing.
void CMemberPickerDialog::HandleEvent(CIMEvent *event)
{
    switch (event->GetEventType()) {
    case IMEVENT_GROUP_CREATE:
        showGroupNotice(event);
        break;
    case IMEVENT_ORG_GET_ALL_USER_LIST:
        applyDepartmentAnswer(event);
        break;
    case IMEVENT_VCARD:
        if (const auto *cards = eventAs<CIMVCardEvent>(event))
            for (const CIMVCardParam &card : cards->getUserInfo())
                refreshUserRows(card.uid());
        break;
    default:
        break;
    }
}

void CMemberPickerDialog::showGroupNotice(CIMEvent *event)
{
    const auto *created = eventAs<CIMGroupCreateEvent>(event);
    if (!created)
        return;
    const bool discussion = created->getIsDisscussion();
    // The error code and the kind of group choose one of four texts. Code 0 for a discussion gives
    // IDS_NEWDISCUSSION_SUCCESS, while any other code for a normal group gives
    // IDS_NEWGROUP_FORIBIDEN.
    const char *key = created->getErrorCode() == 0
        ? (discussion ? "IDS_NEWDISCUSSION_SUCCESS" : "IDS_NEWGROUP_SUCCESS")
        : (discussion ? "IDS_NEWDISCUSSION_FAIL" : "IDS_NEWGROUP_FORIBIDEN");
    auto *notice = new CKxMessageBoxEx(
        QString(), translated(key), this, 0, 0, scaled(344), scaled(178), true);
    notice->SetAutoHide(true);
    // The notice is registered under the id of the created group together with the notice type.
    m_pDialogManager->addDialog(
        QString::fromStdString(created->getGroupId()), kGroupNoticeType, notice, true);
}

void CMemberPickerDialog::OnclickClose()
{
    close();
}

// Expands the root of the contacts or organization tree, which an invalid index stands for. With
// locateOnTab set, the organization tab also goes to the user's own entry, after the root is
// expanded, and the search tab takes the keyboard focus. Without an account the locating is
// skipped.
void CMemberPickerDialog::tabIndexChange(int nIndex)
{
    switch (nIndex) {
    case 0:
        m_pContactsCtrl->expandItem(QModelIndex(), false);
        break;
    case 1:
        m_pOrgCtrl->expandItem(QModelIndex(), false);
        if (m_behaviour.locateOnTab)
            if (CUserAccount *account = CIMModels::GetInstance()->getUserAccount())
                m_pOrgCtrl->locateMember(account->getUserId(), true);
        break;
    case 2:
        if (m_behaviour.locateOnTab)
            m_pSearchEdit->setFocus();
        break;
    default:
        break;
    }
}

// Opens the context menu for a row. A click on no row, or on one without list data, opens nothing.
// The JID is set before the menu is shown so that the menu belongs to this row and not to the one
// clicked before.
void CMemberPickerDialog::showRowMenu(const QModelIndex &index)
{
    const CKxTreeListData *data
        = index.isValid() ? CKxTreeListItem::listItemData(index.data()) : nullptr;
    if (!data)
        return;
    m_pMenuCtrl->setCurrentJid(data->getJID());
    m_pMenuCtrl->showContextMenu(index);
}

// Connected to the contacts list, but a double click there has no effect in this implementation.
void CMemberPickerDialog::listContactsDoubleClick(const QModelIndex &)
{
}

// Receives the contacts controller's finished signal and does nothing with it here.
void CMemberPickerDialog::loadContactsListFinish()
{
}

void CMemberPickerDialog::listOrgDoubleClick(const QModelIndex &)
{
}

void CMemberPickerDialog::listSearchDoubleClick(const QModelIndex &)
{
}

// A plain click on a selected row changes nothing; removal goes through contactsExClicked and
// onRemoveSelectedClick.
void CMemberPickerDialog::listSelectedMemberClick(const QModelIndex &)
{
}

void CMemberPickerDialog::listSelectedMemberDoubleClick(const QModelIndex &)
{
}

void CMemberPickerDialog::listSelectedMemberRClick(const QModelIndex &index)
{
    showRowMenu(index);
}

// Search results share the menu path of the selected list, so a change to showRowMenu affects
// both.
void CMemberPickerDialog::listSearchRClick(const QModelIndex &index)
{
    showRowMenu(index);
}
