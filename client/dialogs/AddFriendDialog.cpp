/*
 * Runs a two-tab search window: service numbers by keyword on tab 0, groups by name on tab 1. A
 * search clears its tab's old rows, passes the request to a handler and shows a "searching" row;
 * the answer comes later through HandleEvent, which leads to the result frame being shown, the
 * window grown and the list filled. Found groups are also kept by id in m_foundTeams, because a
 * click on a row's join button has to check the join rule of a group that the user's own model may
 * not hold. Both pages must be built before the skin colours are applied, since that step styles
 * their widgets.
 */
#include "dialogs/AddFriendDialog.h"

#include "controls/CCustomTabButton.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "dialogs/DialogServices.h"
#include "dialogs/DialogsLog.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxLoading.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "mainwindow/CKxGroupController.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CKxNumberServiceTree.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "servicenumbers/handler/SNEvents.h"
#include "session/group/CIMGroupHandler.h"
#include "teams/TeamEvents.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

using KxClient::scaled;
using KxDialogs::translated;

namespace {

// Heights before scaling: they go through scaled() at the point of use, so a value that is already
// scaled must not be passed to growTo.
constexpr int kFirstHeight = 182;
constexpr int kGroupsHeight = 320;
constexpr int kServiceNumbersHeight = 600;
// The notice that a join request was sent is kept under the group's id and this type.
constexpr int kJoinNoticeType = 5;
// The list kind whose rows carry the join button.
constexpr int kFoundGroupsListMode = 4;

const QString kBorderColor = QStringLiteral("rgb(187, 209, 233)");
const QString kWhite = QStringLiteral("rgb(255,255,255)");

// The two-string arg() fills %1 (background) and %2 (object name) in one pass, which leaves %3 for
// the radius: radius 4 gives "border-radius: 4px". The selector carries the object name so that
// frames and labels inside do not get a border too, and therefore the caller must have set that
// same name on the frame.
QString roundFrameStyle(const QString &name, int radius)
{
    return QStringLiteral("QFrame#%2 { background-color: %1; border-width: 1px; border-style: "
                          "solid; border-radius: %3px; border-color: rgb(187, 209, 233);}")
        .arg(kWhite, name)
        .arg(radius);
}

} // namespace

AddFriendDialog::AddFriendDialog(QWidget *parent)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_MINIMIZE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_CLOSE, parent,
        scaled(460), scaled(kFirstHeight), QString(), true, scaled(74), 0, 0, true)
    , m_pNotices(new CDialogManager(true, this))
{
    // Every close() of this window also destroys it, so a pointer to the dialog must not be used
    // after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // The close button's earlier connection is dropped first, so that a click reaches OnclickClose
    // alone.
    DisconnectCloseButton();
    if (CKxPushButton *close = GetCloseButton())
        connect(close, &QAbstractButton::clicked, this, &AddFriendDialog::OnclickClose);
    const QString title = translated("IDS_ADDFRIENDDIALOG_GROUP_TITLE");
    SetTitle(title);
    setWindowTitle(title);

    m_pTabs = new CKxTabWidget(this);
    m_pTabs->setContentsMargins(scaled(11), 0, 0, 0);
    m_pTabs->setTabBarHeight(scaled(31));
    // The order of these two calls fixes the indexes used throughout: 0 is the service numbers, 1
    // the groups.
    m_pTabs->AddTab(translated("IDS_DIALOG_NUMBER_SERVICE_ID"), buildServicePage());
    m_pTabs->AddTab(translated("IDS_HISTORY_DIALOG_TAB_GROUP"), buildGroupPage());
    m_pTabs->setText(0, translated("IDS_DIALOG_NUMBER_SERVICE_ID"));
    m_pTabs->setText(1, translated("IDS_HISTORY_DIALOG_TAB_GROUP"));
    m_pTabs->addStretch(1);
    const QSize iconSize(scaled(16), scaled(20));
    const QString tabFolder = QStringLiteral(":/Tab");
    const QString serviceIcon
        = KxClient::skinPath(tabFolder, QStringLiteral("/tab/tab_ServiceNumber.png"));
    const QString groupIcon = KxClient::skinPath(tabFolder, QStringLiteral("/tab/tab_group.png"));
    // A picture file only gives its own size: at a larger factor the icon is drawn from a copy
    // scaled to the icon size, or it stays as small as at 1.0.
    auto sized = [iconSize](const QString &path) {
        QPixmap picture(path);
        // A picture that could not be loaded stays null and gives an empty icon. The aspect ratio
        // is kept, so a picture of other proportions than 16 x 20 fills the icon size in one
        // direction only.
        if (!picture.isNull() && picture.size() != iconSize)
            picture = picture.scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QIcon(picture);
    };
    const QIcon service = sized(serviceIcon);
    const QIcon group = sized(groupIcon);
    const QIcon groupSearch
        = sized(KxClient::skinPath(tabFolder, QStringLiteral("/tab/tab_groupSearch.png")));
    // Service numbers show one icon in all four states, while the group tab changes to the search
    // icon when it is the checked one.
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_CHECKED }) {
        m_pTabs->tabAt(0)->getButton()->SetButtonIcon(state, service);
        m_pTabs->tabAt(1)->getButton()->SetButtonIcon(
            state, state == VL_BTN_CHECKED ? groupSearch : group);
    }
    for (int i = 0; i < 2; ++i)
        m_pTabs->tabAt(i)->getButton()->setIconSize(iconSize);
    // 83 wide, or wider where a translation would not fit beside the icon.
    QFont tabFont(KxClient::skinStyle()->getFontName());
    // The same pixel size as the tab texts get in applySkinColors; if the two differ, the widths
    // measured below no longer fit what is drawn.
    tabFont.setPixelSize(scaled(14));
    const QFontMetrics metrics(tabFont);
    for (int i = 0; i < 2; ++i) {
        // Text, icon and 20 for the gaps. At factor 1 a text of 40 needs 40 + 16 + 20 = 76 and the
        // tab stays at 83, while a text of 60 needs 96 and the tab becomes 96 wide.
        const int needed = metrics.horizontalAdvance(m_pTabs->tabAt(i)->getButton()->text())
            + iconSize.width() + scaled(20);
        m_pTabs->setTabSize(i, QSizeF(qMax(scaled(83), needed), scaled(31)));
    }
    connect(m_pTabs, &CKxTabWidget::tabClicked, this, &AddFriendDialog::tabIndexChange);
    m_pTabs->SetCurrentIndex(0);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pTabs);
    SetContentLayout(layout, true, true);
    // The window's heights are its own (182 until results come): the pages' layouts only
    // share out what it gives them.
    setMinimumSize(scaled(300), scaled(150));
    resize(scaled(460), scaled(kFirstHeight));

    // Comes after buildServicePage and buildGroupPage, because it uses the pages and both search
    // buttons without checking them for null.
    applySkinColors();
    // The answers to both searches arrive as these two events; without the subscriptions the
    // "searching" rows would never be replaced by results.
    subscribeEvent(IMEVENT_GROUP_SEARCH_RESULT);
    subscribeEvent(IMEVENT_SN_SEARCH_BY_KEYWORD);
}

// The group controller was created without a parent, so the dialog has to delete it. This runs
// before the base destructor removes the child widgets, so the list that the controller was given
// still exists at that point.
AddFriendDialog::~AddFriendDialog()
{
    delete m_pGroupController;
    m_pGroupController = nullptr;
    delete m_pNotices;
    m_pNotices = nullptr;
}

// Builds the row with the animation and its text, centred by a stretch on either side. It is
// returned hidden with the animation already started, so a search only has to show it and a result
// only has to hide it.
QWidget *AddFriendDialog::buildSearching(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addStretch();
    auto *loading = new CKxLoading(row);
    loading->start();
    layout->addWidget(loading);
    auto *text = new QLabel(translated("IDS_ADDFRIENDDIALOG_SEARCHING"), row);
    text->setStyleSheet(QStringLiteral("font-family:%1; font-size:%2px;")
                            .arg(KxClient::skinStyle()->getFontName())
                            .arg(scaled(14)));
    layout->addWidget(text);
    layout->addStretch();
    row->hide();
    return row;
}

QWidget *AddFriendDialog::buildServicePage()
{
    auto *page = new QFrame;
    m_pServicePage = page;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(scaled(18), 0, scaled(20), 0);
    layout->setSpacing(0);
    layout->addSpacing(scaled(45));

    auto *search = new QFrame(page);
    search->setObjectName(QStringLiteral("addfrienddialogsearchframe"));
    // A radius of half the frame's height makes the ends fully round: at factor 1 the height is 30
    // and the radius 15.
    search->setStyleSheet(roundFrameStyle(search->objectName(), scaled(30) / 2));
    search->setFixedHeight(scaled(30));
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(scaled(6), 0, scaled(2), 0);
    searchRow->setSpacing(0);
    m_pKeywordEdit = new CKxLineEdit(search);
    m_pKeywordEdit->setPlaceholderText(translated("IDS_INPUT_SEARCHKEY"));
    m_pKeywordEdit->setStyleSheet(
        QStringLiteral("QLineEdit {background:rgb(255, 255, 255); border: none;font-size: "
                       "%1px;font-family:%2;}")
            .arg(scaled(12))
            .arg(KxClient::skinStyle()->getFontName()));
    m_pKeywordEdit->setFixedHeight(scaled(24));
    // The edit is the only part of the row with a stretch factor, so it takes the width that the
    // fixed separator and button leave.
    searchRow->addWidget(m_pKeywordEdit, 1);
    auto *separator = new QFrame(search);
    separator->setObjectName(QStringLiteral("addfrienddialogseparator"));
    separator->setStyleSheet(QStringLiteral("QFrame#%2 { background-color: %1; border: none;}")
                                 .arg(kBorderColor, separator->objectName()));
    separator->setFixedSize(1, scaled(30));
    searchRow->addWidget(separator);
    m_pServiceSearch = new CUIPushButtonEx(search, 1, KxClient::skinStyle()->getFontSize());
    m_pServiceSearch->setFixedSize(scaled(64), scaled(24));
    m_pServiceSearch->setText(translated("IDS_CHAT_HISTORY_DIALOG_SEARCH"));
    const QIcon icon(KxClient::skinPath(
        QStringLiteral(":/History"), QStringLiteral("/History/HistorySearch_icon.png")));
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED })
        m_pServiceSearch->SetButtonIcon(state, icon);
    m_pServiceSearch->setIconSize(QSize(scaled(14), scaled(13)));
    searchRow->addWidget(m_pServiceSearch);
    connect(
        m_pServiceSearch, &QAbstractButton::clicked, this, &AddFriendDialog::numberServiceSearch);
    layout->addWidget(search);
    layout->addSpacing(scaled(30));

    m_pServiceSearching = buildSearching(page);
    layout->addWidget(m_pServiceSearching);
    m_pServiceFrame = new QFrame(page);
    m_pServiceFrame->setObjectName(QStringLiteral("addfrienddialogframe"));
    // Unlike roundFrameStyle this selector names no object, so it also matches frames further
    // down, including the list view, which is itself a QFrame.
    m_pServiceFrame->setStyleSheet(
        QStringLiteral("QFrame { background-color: %1; border-width: 1px; border-style: solid; "
                       "border-radius: 4px; border-color: rgb(187, 209, 233);}")
            .arg(kWhite));
    auto *frameLayout = new QVBoxLayout(m_pServiceFrame);
    // One pixel on each side keeps the list from covering the frame's border.
    frameLayout->setContentsMargins(1, 1, 1, 1);
    // The rows of the found service numbers, in result order: icon, title, summary and the
    // subscribe, view and unsubscribe buttons.
    m_pServiceList = new CKxNumberServiceTree(m_pServiceFrame);
    // Takes back the border that the surrounding frame's style sheet would otherwise give the
    // view.
    m_pServiceList->setStyleSheet(QStringLiteral("QTreeView{ border:None}"));
    m_pServiceList->setRootIsDecorated(false);
    m_pServiceModel = new CKxNumberServiceTreeModel(0, 0, m_pServiceList);
    m_pServiceList->setModel(m_pServiceModel);
    auto *delegate = new CKxNumberServiceTreeDelegate(m_pServiceList);
    delegate->m_pView = m_pServiceList;
    m_pServiceList->setItemDelegate(delegate);
    frameLayout->addWidget(m_pServiceList);
    // Stays hidden until onServiceNumbersFound shows it, so that no empty box stands under the
    // search field before the first result.
    m_pServiceFrame->hide();
    layout->addWidget(m_pServiceFrame, 1);
    layout->addSpacing(scaled(10));
    // While the result frame is hidden this spacer takes the spare height and keeps the search
    // field at the top. Once the frame is shown, its stretch factor of 1 wins over the 0 here and
    // the list gets the space.
    layout->addStretch(0);
    return page;
}

// Builds the group tab: name field, round search button, "searching" row, result frame and a strip
// below it. The last three start hidden, and the controller that fills the list is created here as
// well.
QWidget *AddFriendDialog::buildGroupPage()
{
    auto *page = new QFrame;
    m_pGroupPage = page;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(scaled(10), 0, scaled(10), 0);
    layout->setSpacing(0);
    layout->addSpacing(scaled(1));

    auto *name = new QFrame(page);
    name->setObjectName(QStringLiteral("addfrienddialogsearchframe"));
    name->setStyleSheet(roundFrameStyle(name->objectName(), 4));
    name->setFixedHeight(scaled(26));
    auto *nameRow = new QHBoxLayout(name);
    nameRow->setContentsMargins(scaled(6), 0, scaled(6), 0);
    nameRow->setSpacing(0);
    auto *blank = new QLabel(name);
    blank->setFixedWidth(0);
    nameRow->addWidget(blank);
    m_pGroupEdit = new CKxLineEdit(name);
    m_pGroupEdit->setStyleSheet(
        QStringLiteral("QLineEdit {background:rgb(255, 255, 255); border: none;font-size: %1px;}")
            .arg(scaled(12)));
    m_pGroupEdit->setFixedHeight(scaled(24));
    m_pGroupEdit->setPlaceholderText(translated("IDS_SEARCH_GROUP_INPUT_GROUP_NAME"));
    nameRow->addWidget(m_pGroupEdit, 1);
    // Enter in the field and a click on the button below run the same slot, so the checks in
    // groupSearch cover both.
    connect(m_pGroupEdit, &QLineEdit::returnPressed, this, &AddFriendDialog::groupSearch);
    layout->addWidget(name);
    layout->addSpacing(scaled(6));
    layout->addSpacing(scaled(18));

    const int radius = scaled(30) / 2;
    // The same radius goes into all four values of the rectangle, half the button's height of 30,
    // so both ends are round.
    m_pGroupSearch = new CUIPushButton(page, 0, scaled(14), QRect(radius, radius, radius, radius));
    m_pGroupSearch->setFixedSize(scaled(217), scaled(30));
    m_pGroupSearch->setText(translated("IDS_ADDFRIEND_SEARCH"));
    connect(m_pGroupSearch, &QAbstractButton::clicked, this, &AddFriendDialog::groupSearch);
    layout->addWidget(m_pGroupSearch, 0, Qt::AlignHCenter);
    layout->addSpacing(scaled(20));

    m_pGroupSearching = buildSearching(page);
    layout->addWidget(m_pGroupSearching);
    m_pGroupFrame = new QFrame(page);
    m_pGroupFrame->setObjectName(QStringLiteral("addfrienddialoggroupframe"));
    m_pGroupFrame->setStyleSheet(roundFrameStyle(m_pGroupFrame->objectName(), 4));
    auto *frameLayout = new QVBoxLayout(m_pGroupFrame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_pGroupList = new CKxTreelist(m_pGroupFrame);
    frameLayout->addWidget(m_pGroupList);
    m_pGroupFrame->hide();
    layout->addWidget(m_pGroupFrame, 1);
    // A strip 20 high under the list; it is shown together with the result frame and takes no room
    // before that.
    m_pGroupStrip = new QWidget(page);
    m_pGroupStrip->setFixedHeight(scaled(20));
    m_pGroupStrip->hide();
    layout->addWidget(m_pGroupStrip);
    layout->addStretch(0);
    // A click in the list comes back with the row's index, from which onAddGroupClick reads the
    // group id.
    connect(m_pGroupList, &CKxTreelist::contactsExClicked, this, &AddFriendDialog::onAddGroupClick);

    // Created without a parent, hence deleted in the destructor. It comes after the list because
    // it is handed the list below.
    m_pGroupController = new CKxGroupController;
    m_pGroupController->setListMode(kFoundGroupsListMode);
    m_pGroupController->setTreelist(m_pGroupList);
    return page;
}

// Runs once from the constructor and again on each skin change, so everything in it must bear
// being repeated on widgets that are already styled.
void AddFriendDialog::applySkinColors()
{
    CSkinStyle *style = KxClient::skinStyle();
    const QString light = CSkinStyle::getLightSkinColorString();
    // A sheet without a selector is inherited by the widgets inside the page, which is why the
    // search fields and frames set a white background of their own.
    for (QWidget *page : { m_pServicePage, m_pGroupPage })
        page->setStyleSheet(QStringLiteral("background:%1;").arg(light));
    m_pTabs->setTabbarColor(style->getSkinQColor());
    // Unchecked tabs are transparent and show the skin colour of the bar behind them, so their
    // text is white on a dark skin and dark grey on a light one.
    const QString tabText = CSkinStyle::isDarkColor(style->getSkinColor())
        ? QStringLiteral("#FFFFFF")
        : QStringLiteral("#303030");
    const int textSize = scaled(14);
    for (int i = 0; i < m_pTabs->count(); ++i) {
        m_pTabs->SetButtonBGStyleSheet(i, VL_BTN_CHECKED,
            QStringLiteral("border-top-left-radius:4px; border-top-right-radius:4px; "
                           "border-left-width:1px;border-top-width:1px;border-right-width:1px;"
                           "border-bottom-width:0px; border-style: solid; border-color: %2; "
                           "background-color: %1;")
                .arg(QStringLiteral("rgba(255,255,255,255)"),
                    QStringLiteral("rgba(210,213,219,255)")));
        m_pTabs->SetButtonBGStyleSheet(
            i, VL_BTN_NORMAL, QStringLiteral("background-color: rgba(0,0,0,0); border: none;"));
        m_pTabs->SetTextColorAndSize(i, VL_BTN_NORMAL, tabText, textSize);
        m_pTabs->SetTextColorAndSize(i, VL_BTN_HOVER, tabText, textSize);
        // The checked tab has an opaque white background, so its text is black whatever the skin.
        m_pTabs->SetTextColorAndSize(i, VL_BTN_CHECKED, QStringLiteral("#000000"), textSize);
        m_pTabs->SetStyleToControl(i);
    }
    m_pServiceSearch->ApplySkinColors();
    m_pServiceSearch->SetTextColorAndSize(
        VL_BTN_NORMAL, QStringLiteral("rgb(0,0,0)"), style->getFontSize(), false);
    m_pServiceSearch->SetStyleToControl();
    m_pGroupSearch->ApplySkinColors();
    CKxGeneralDialog::UpdateSkinColors();
}

// Redoes colours and text styles only; the icons, tab widths and fixed sizes chosen in the
// constructor stay as they are.
void AddFriendDialog::OnSkinChanged()
{
    applySkinColors();
}

// Selects a tab from code. The window can be shrunk to 150, below the 182 it starts with, so
// choosing the service tab brings it back to at least 182; a taller window keeps its height.
void AddFriendDialog::setCurrentTab(int index)
{
    m_pTabs->SetCurrentIndex(index);
    if (index == 0 && height() < scaled(kFirstHeight))
        resize(width(), scaled(kFirstHeight));
}

// Answers a click on a tab. It goes by the tab widget's own current index rather than the
// argument, and raises a window that is too low when the group tab is current.
void AddFriendDialog::tabIndexChange(int index)
{
    Q_UNUSED(index);
    const QString title = translated("IDS_ADDFRIENDDIALOG_GROUP_TITLE");
    SetTitle(title);
    setWindowTitle(title);
    if (m_pTabs->CurrentIndex() != 0 && height() < scaled(kFirstHeight))
        resize(width(), scaled(kFirstHeight));
}

void AddFriendDialog::numberServiceSearch()
{
    const QString keyword = m_pKeywordEdit->text().trimmed();
    // A blank keyword ends here without a message, and the rows of the previous search stay.
    if (keyword.isEmpty())
        return;
    // Results are appended when they arrive, so the old rows have to go first or two searches
    // would stand in one list. Only rows are removed; the model itself stays attached to the view.
    m_pServiceModel->removeRows(0, m_pServiceModel->rowCount());
    // Sent whether online or not: the handler's HTTP request reports its own failure.
    if (CIMServiceNumberHandler *sn = CIMBussHandlers::GetInstance()->GetSNHandler())
        sn->searchSNByKeyword(keyword);
    m_pServiceSearching->show();
}

// Needs a connection and a name that is not blank. In contrast to the keyword search, a blank name
// is answered with a message box, and the old results remain in either case.
void AddFriendDialog::groupSearch()
{
    if (!KxDialogs::checkOnline())
        return;
    const QString name = m_pGroupEdit->text().trimmed();
    if (name.isEmpty()) {
        ShowMessageBox(
            QString(), translated("IDS_ADDGROUP_INFO_EMPTY"), this, 0, 0, scaled(344), scaled(178));
        return;
    }
    m_pGroupController->clearRoot();
    // Emptied along with the rows, so that the records kept for joining belong to the search whose
    // results are listed.
    m_foundTeams.clear();
    if (CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler())
        teams->searchGroup(QString(), name, QString(), QString(), 0, 1000, 0, 1000,
            CIMGroupHandler::SEARCH_GROUP_TYPE_GROUP);
    m_pGroupSearching->show();
}

// Results are dropped, not queued, when they arrive while the window is hidden. The event type
// picks the case, and a dynamic_cast then confirms the class before any data is read.
void AddFriendDialog::HandleEvent(CIMEvent *event)
{
    if (!event || !isVisible())
        return;
    switch (event->GetEventType()) {
    case IMEVENT_GROUP_SEARCH_RESULT:
        if (auto *found = dynamic_cast<CIMGroupSearchResultEvent *>(event))
            onGroupsFound(found->getTeams());
        break;
    case IMEVENT_SN_SEARCH_BY_KEYWORD:
        onServiceNumbersFound(event);
        break;
    default:
        break;
    }
}

// Grows the window only from its exact starting height, so a size chosen by the user or set by an
// earlier result is left alone. At factor 1 a first group result takes 182 to 320; a service
// number result after that finds 320, not 182, and does not go on to 600.
void AddFriendDialog::growTo(int height)
{
    if (this->height() == scaled(kFirstHeight))
        resize(width(), scaled(height));
}

void AddFriendDialog::onGroupsFound(const std::list<CTeamParam> &teams)
{
    // Done for an empty result as well: the user then sees an empty list instead of a "searching"
    // row that never ends.
    m_pGroupFrame->show();
    m_pGroupStrip->show();
    m_pGroupSearching->hide();
    growTo(kGroupsHeight);
    QList<CTeamParam> list;
    for (const CTeamParam &team : teams) {
        // The map gives onAddGroupClick the whole record by id, while the list keeps the order of
        // the results for display.
        m_foundTeams.insert(QString::fromStdString(team.getTeamId()), team);
        list.append(team);
    }
    // An invalid index stands for the root, so the groups are loaded as top-level rows.
    m_pGroupController->loadGroups(list, QModelIndex());
}

void AddFriendDialog::onServiceNumbersFound(CIMEvent *event)
{
    auto *found = dynamic_cast<CIMSNSearchByKeywordEvent *>(event);
    // Leaves before anything is shown or hidden, so an event of another class does not end the
    // "searching" state.
    if (!found)
        return;
    m_pServiceFrame->show();
    m_pServiceSearching->hide();
    growTo(kServiceNumbersHeight);
    CIMModels *hub = CIMModels::GetInstance();
    // Without a hub or a model this is null, and every row below is then marked as not subscribed.
    CIMSNModel *subscribed = hub ? hub->getSNModel() : nullptr;
    QFont font(KxClient::skinStyle()->getFontName());
    font.setPixelSize(scaled(12));
    for (const CSNListItemInfo &info : found->getResultItems()) {
        const QString title = QString::fromStdString(info.getTitle());
        const QString summary = QString::fromStdString(info.getSummary());
        // A new item for each result; appendRow at the end of the loop hands it to the model,
        // which deletes it when the rows are removed for the next search.
        auto *item = new CKxNumberServiceTreeItem(info);
        // The delegate paints the row; the text and roles tell what it shows.
        item->setText(summary.isEmpty() ? title : title + '\n' + summary);
        item->setFont(font);
        item->setData(info.getSid(), SidRole);
        item->setData(summary, SummaryRole);
        // Needed only because findSNInfo fills a record; just its yes or no is used, and the
        // record is dropped.
        CSNListItemInfo known;
        item->setData(subscribed && subscribed->findSNInfo(info.getSid(), known), SubscribedRole);
        m_pServiceModel->appendRow(item);
    }
}

// Takes the key of a text, not the text itself. The box is remembered before it is shown, so
// m_pLastNotice already names it while ShowBox runs.
void AddFriendDialog::showNotice(const char *key)
{
    auto *box = new CKxMessageBoxEx(
        QString(), translated(key), this, 0, 0, scaled(344), scaled(178), true);
    m_pLastNotice = box;
    box->ShowBox();
}

// Sends a request to join the clicked group. The checks run from the cheapest outwards: online, a
// row with an id, not already a member, not closed to requests. Only then is the request sent, and
// the confirmation appears only if sending it did not fail.
void AddFriendDialog::onAddGroupClick(const QModelIndex &index)
{
    if (!KxDialogs::checkOnline())
        return;
    const CKxTreeListData *data
        = index.isValid() ? CKxTreeListItem::listItemData(index.data()) : nullptr;
    const QString groupId = data ? data->getJID() : QString();
    // An invalid index, a row without data and a row without an id all end up here as an empty
    // string.
    if (groupId.isEmpty())
        return;
    CIMModels *hub = CIMModels::GetInstance();
    CIMGroupModel *groups = hub ? hub->GetGroupModel() : nullptr;
    if (groups && groups->isMyGroup(groupId)) {
        showNotice("IDS_TIP_GROUP_ALREADY_EXSIT");
        return;
    }
    // The model holds only the user's own groups: for one found by the search its record
    // comes from the search.
    CTeamParam team;
    // For a group found by the search but not joined, findGroupByID gives false, the record is
    // taken from m_foundTeams and known becomes true. If neither has it, known stays false, the
    // rule check below is skipped and the request is still sent.
    bool known = groups && groups->findGroupByID(groupId, team);
    if (!known && m_foundTeams.contains(groupId)) {
        team = m_foundTeams.value(groupId);
        known = true;
    }
    // Known to refuse everyone, so the user is told at once and no request goes out.
    if (known && team.getInviteRule() == CTeamParam::JOIN_REJECT_ALL) {
        showNotice("IDS_MESSAGE_GROUP_REJECTALL");
        return;
    }
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    if (!teams)
        return;
    // A return of 0 means that nothing was sent. It is only logged, and leaving here keeps the
    // "request sent" notice from appearing.
    if (teams->applyAddGoup(groupId) == 0) {
        qCWarning(lcKxDialogs) << "the request to join" << groupId << "could not be sent";
        return;
    }
    // Built here and not through showNotice, because this box also hides by itself and is
    // registered under the group's id.
    auto *box = new CKxMessageBoxEx(
        QString(), translated("IDS_REQUEST_SEND"), this, 0, 0, scaled(344), scaled(178), true);
    box->SetAutoHide(true);
    // Registered before it is shown, so the manager already knows the box when it appears.
    m_pNotices->addDialog(groupId, kJoinNoticeType, box, false);
    m_pLastNotice = box;
    box->ShowBox();
}

// Closes the window whichever row was clicked, and through WA_DeleteOnClose that destroys it too.
void AddFriendDialog::OnCheckInClicked(const QModelIndex &index)
{
    Q_UNUSED(index);
    close();
}

// Reached from the title bar's button, in place of the handling that the constructor disconnected.
void AddFriendDialog::OnclickClose()
{
    close();
}
