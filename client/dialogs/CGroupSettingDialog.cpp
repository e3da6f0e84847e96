/*
 * Builds and runs the window for one group, with its information, members and settings on three
 * tabs under a head area with photo and name. The constructor takes a snapshot of the group record
 * into m_teamInfo, creates the pages from it, then fills in the texts and colours and subscribes
 * to events. User actions go out as commands through the group handler, and their results come
 * back through HandleEvent, which redraws the name and photo. Roles decide what is offered: 1 is
 * the owner and 2 an administrator. Helpers that reach the model or the handler give null, an
 * empty id or role 3 when the service is absent, so callers test the result.
 */
#include "dialogs/CGroupSettingDialog.h"

#include "controls/CKXClickLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxRadioButton.h"
#include "controls/CKxTabWidget.h"

#include "dialogs/DialogServices.h"
#include "dialogs/DialogsLog.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CSystemSettings.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "shell/CBarcodeInstance.h"
#include "store/CUserAccount.h"
#include "teams/TeamEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using KxClient::scaled;
using KxDialogs::translated;

namespace {

// Longest name OnclickEdit accepts, counted after trimming in QString units (UTF-16): 15 pass, 16
// are refused, and a character outside the basic plane, such as most emoji, counts as two.
constexpr int kNameLimit = 15;
// Width for the name in the head area before scaling; with a UI factor of 1.5 the limit becomes
// 270 pixels.
constexpr int kHeadNameWidth = 180;

// Null while there is no model hub, so each caller checks before use.
CIMGroupModel *groupModel()
{
    CIMModels *hub = CIMModels::GetInstance();
    return hub ? hub->GetGroupModel() : nullptr;
}

// Empty when the hub or the account is absent; role lookups then run with an empty id.
QString ownId()
{
    CIMModels *hub = CIMModels::GetInstance();
    return hub && hub->getUserAccount() ? hub->getUserAccount()->getUserId() : QString();
}

CIMGroupHandler *groupHandler()
{
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    return handlers ? handlers->GetGroupHandler() : nullptr;
}

// Asks the model at the moment of the call, so a role changed while the window is open is seen,
// unlike with a stored flag. Without a model the answer is 3, which matches neither owner (1) nor
// administrator (2), and the callers here then treat the user as a plain member.
int ownRole(const QString &groupId)
{
    CIMGroupModel *groups = groupModel();
    return groups ? int(groups->getMemberRole(groupId, ownId())) : 3;
}

// The records hold std::string; the bytes are read as UTF-8.
QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// The order of steps matters. The record and role come first because the pages read them while
// being built. Pages, tabs and buttons must all exist before retranslateTexts() and
// OnSkinChanged(), which use their pointers unchecked.
CGroupSettingDialog::CGroupSettingDialog(QWidget *parent, const QString &groupId, int mode)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_CLOSE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_MINIMIZE, parent,
        scaled(420), scaled(640), QString(), true, scaled(30), scaled(59), 0, true)
    , m_strGroupId(groupId)
    , m_nMode(mode)
{
    // Qt deletes the window when it closes, so it must be created with new and a pointer kept
    // elsewhere is invalid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // If the group is unknown, m_teamInfo keeps its default values and the information page leaves
    // its fields blank.
    if (CIMGroupModel *groups = groupModel())
        groups->findGroupByID(groupId, m_teamInfo);
    // Must be set before initInformationPage(), which shows the Edit button according to these two
    // flags.
    const int role = ownRole(groupId);
    m_bOwner = role == 1;
    m_bAdmin = role == 2;
    setMinimumSize(scaled(420), scaled(640));

    // Head area: photo, then a row balanced by an invisible button on the left.
    m_pHead = new QLabel(this);
    m_pHead->setFixedHeight(scaled(165));
    auto *headLayout = new QVBoxLayout(m_pHead);
    headLayout->setContentsMargins(0, scaled(20), 0, 0);
    headLayout->setSpacing(0);
    m_pHeadPhoto = new CKxHeadPhoto(m_pHead);
    m_pHeadPhoto->setFixedSize(scaled(70), scaled(70));
    {
        // The photo is local to this block, so a heap copy of it is handed to the widget; a null
        // photo falls back to the default image. The overlay is null when there is no image cache.
        QImage *defaultImage = nullptr;
        QImage photo;
        getGroupHeadPhoto(getHeadPhotoMutex(), groupId, 7, QString(), false, defaultImage, photo);
        QImage *overlay = KxClient::imageCache() ? KxClient::imageCache()->getImage(16) : nullptr;
        m_pHeadPhoto->SetImages(photo.isNull() ? defaultImage : new QImage(photo), overlay);
    }
    connect(m_pHeadPhoto, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnclickHeadPhoto);
    headLayout->addWidget(m_pHeadPhoto, 0, Qt::AlignHCenter);
    headLayout->addSpacing(scaled(15));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(scaled(10), 0, scaled(10), 0);
    auto *balance = new QPushButton(m_pHead);
    balance->setFixedSize(scaled(93), scaled(24));
    // The balancing button is a real one: if it took focus, the Tab key would stop on something
    // the user can't see.
    balance->setFocusPolicy(Qt::NoFocus);
    balance->setStyleSheet(QStringLiteral("background-color: %1; border: none;")
                               .arg(QStringLiteral("rgba(255, 255, 255, 0)")));
    m_pHeadName = new QLabel(m_pHead);
    // Without this QLabel guesses the format, and a group named "<b>x</b>" would appear as a bold
    // x instead of as typed.
    m_pHeadName->setTextFormat(Qt::PlainText);
    m_pOpenChat = new CUIPushButton(m_pHead, 0, scaled(12));
    m_pOpenChat->setFixedSize(scaled(92), scaled(24));
    // The markers are filled by number, not by their place in the text: the first arg() call takes
    // %1 and %2, the next ones %3, %4 and %5. So the last value is the radius at the front of the
    // string. It is half the button height, for example 12 for a height of 24, which gives fully
    // round ends.
    m_pOpenChat->setStyleSheet(
        QStringLiteral("border-radius:%5px; color: rgb(0, 157, 255);font-size:%3px;  "
                       "font-family:%4;border-width: 1px; border-style: solid; border-color: %2; "
                       "background-color: %1;")
            .arg(
                QStringLiteral("rgba(255, 255, 255, 255)"), QStringLiteral("rgba(210,213,219,255)"))
            .arg(scaled(12))
            .arg(CSkinStyle::getFontName())
            .arg(scaled(24) / 2));
    connect(m_pOpenChat, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnOpenSession);
    row->addWidget(balance);
    row->addStretch();
    row->addWidget(m_pHeadName);
    row->addStretch();
    row->addWidget(m_pOpenChat);
    headLayout->addLayout(row);
    headLayout->addStretch();

    // retranslateTexts() writes to widgets of all three pages, so none of them can be created
    // later on first use. The order of the tabs is set in initTabs(), not by the order of these
    // calls.
    QWidget *members = initMemberPage();
    QWidget *information = initInformationPage();
    QWidget *settings = initSettingPage();
    initTabs(information, members, settings);

    m_pOk = new CUIPushButton(this, 0, KxClient::skinStyle()->getFontSize());
    m_pClose = new CUIPushButton(this, 2, KxClient::skinStyle()->getFontSize());
    // Hidden from the start, since these two belong to the settings page; the mode check below and
    // later tabIndexChange() bring them up.
    for (CUIPushButton *button : { m_pOk, m_pClose }) {
        button->setFixedSize(scaled(62), scaled(24));
        button->hide();
    }
    connect(m_pOk, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnclickOk);
    connect(m_pClose, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnclickClose);
    auto *buttons = new QHBoxLayout;
    // The bottom margin fills the row up to a height of 35: with 24 for the buttons, 11 remain.
    buttons->setContentsMargins(scaled(184), 0, scaled(10), scaled(35) - scaled(24));
    buttons->setSpacing(scaled(10));
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pClose);
    buttons->addStretch();

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pHead);
    layout->addWidget(m_pTabs, 1);
    layout->addSpacing(scaled(10));
    layout->addLayout(buttons);
    SetContentLayout(layout, true, true);

    // Does for the opening page what tabIndexChange() does after a click. Modes other than 0 and 1
    // end on the settings page, so they need OK and Close.
    if (m_nMode == 0 || m_nMode == 1) {
        refreshMemberActions();
    } else {
        m_pOk->show();
        m_pClose->show();
    }
    retranslateTexts();
    // Elided once; a later name comes in full.
    const QString name = fromStd(m_teamInfo.getName());
    QFontMetrics metrics(m_pHeadName->font());
    const int width = int(kHeadNameWidth * KxClient::uiFactor());
    m_pHeadName->setText(metrics.horizontalAdvance(name) >= width
            ? metrics.elidedText(name, Qt::ElideRight, width)
            : name);
    OnSkinChanged();
    // Subscribed last, because HandleEvent() uses the widgets without null checks. A new type here
    // also needs a branch there or in handleMemberEvent(), otherwise it is dropped.
    for (int type : { IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED, IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED,
             IMEVENT_GROUP_MANAGER_ADDED, IMEVENT_GROUP_MANAGER_REMOVED, IMEVENT_GROUP_TRANSFERED,
             IMEVENT_VCARD, IMEVENT_GROUP_PORTRAIT_UPLOADED, IMEVENT_GROUP_INFO_CHANGED })
        subscribeEvent(type);
}

// The photo dialog is created without a parent, so Qt's ownership tree doesn't free it and it has
// to be deleted here. If it has already gone, the pointer is null and delete does nothing.
CGroupSettingDialog::~CGroupSettingDialog()
{
    delete m_pMemberCtrl;
    delete m_pChangePhotoDialog.data();
}

// Builds the vCard text for the QR code. Identity "kx", team "42" and name "Team" give the lines
// FN:Team and X-IDENTITY:kx#groupchat#42 between the fixed ones. All three values go into a single
// arg() call, which replaces in one pass; with chained calls a group named "%1" would have its own
// name altered.
QString CGroupSettingDialog::qrText(
    const QString &xIdentity, const QString &teamId, const QString &name)
{
    return QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:%3\nX-IDENTITY:%1#groupchat#%2\nEND:VCARD")
        .arg(xIdentity, teamId, name);
}

// Fills the page from the snapshot in m_teamInfo. The captions and buttons stay without text here
// until retranslateTexts() runs.
QWidget *CGroupSettingDialog::initInformationPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(scaled(30), scaled(20), scaled(30), scaled(10));
    layout->setSpacing(scaled(12));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(scaled(10));
    grid->setVerticalSpacing(scaled(8));
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(scaled(14));
    auto makeEdit = [&] {
        auto *edit = new CKxLineEdit(page);
        edit->setFont(font);
        edit->setReadOnly(true);
        return edit;
    };
    // The index is both the grid row and the position in the captions[] array of
    // retranslateTexts(), so the rows must keep the order name, account, creator, creation time.
    for (int i = 0; i < 4; ++i) {
        auto *caption = new QLabel(page);
        caption->setFont(font);
        m_captions.append(caption);
        grid->addWidget(caption, i, 0);
    }
    m_pNameEdit = makeEdit();
    m_pNameEdit->setFixedWidth(scaled(180));
    // Deliberately wider than kNameLimit: QLineEdit also cuts text set by code, so a limit of 15
    // here would shorten a longer stored name on display. The limit of 15 applies on saving.
    m_pNameEdit->setMaxLength(256);
    m_pAccountEdit = makeEdit();
    m_pOwnerEdit = makeEdit();
    m_pCreateTimeEdit = makeEdit();
    m_pEdit = new CUIPushButton(page, 3, KxClient::skinStyle()->getFontSize());
    m_pCancel = new CUIPushButton(page, 3, KxClient::skinStyle()->getFontSize());
    for (CUIPushButton *button : { m_pEdit, m_pCancel }) {
        button->setFixedSize(scaled(50), scaled(24));
        button->SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("rgb(0,157,255)"),
            KxClient::skinStyle()->getFontSize(), false);
    }
    connect(m_pEdit, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnclickEdit);
    connect(m_pCancel, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnclickCancel);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(scaled(4));
    nameRow->addWidget(m_pNameEdit);
    nameRow->addWidget(m_pEdit);
    nameRow->addWidget(m_pCancel);
    nameRow->addStretch();
    grid->addLayout(nameRow, 0, 1);
    grid->addWidget(m_pAccountEdit, 1, 1);
    grid->addWidget(m_pOwnerEdit, 2, 1);
    grid->addWidget(m_pCreateTimeEdit, 3, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    if (!m_teamInfo.getTeamId().empty()) {
        m_pNameEdit->setText(fromStd(m_teamInfo.getName()));
        m_pAccountEdit->setText(fromStd(m_teamInfo.getTeamId()));
        // The creation time is taken as seconds since 1970 and shown in local time; 86400 reads
        // 1970-01-02 00:00:00 on a machine set to UTC.
        m_pCreateTimeEdit->setText(QDateTime::fromSecsSinceEpoch(qint64(m_teamInfo.getCreateAt()))
                                       .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        CIMModels *hub = CIMModels::GetInstance();
        // Without a hub to look up the display name, the raw owner id is shown.
        m_pOwnerEdit->setText(hub
                ? hub->getDisplayNameByJID(fromStd(m_teamInfo.getOwner()), JID_TYPE_USER)
                : fromStd(m_teamInfo.getOwner()));
    }
    // setText() leaves the cursor at the end, which would scroll a long text so that its beginning
    // is out of view.
    for (CKxLineEdit *edit : { m_pNameEdit, m_pAccountEdit, m_pOwnerEdit, m_pCreateTimeEdit })
        edit->setCursorPosition(0);
    // With no border and a transparent background the read-only fields look like plain text;
    // setNameEditing() gives the name field a border of 1 while it can be edited.
    for (CKxLineEdit *edit : { m_pNameEdit, m_pAccountEdit, m_pOwnerEdit, m_pCreateTimeEdit })
        setEditBorder(edit, 0);
    m_pEdit->setVisible(m_bOwner || m_bAdmin);
    // More than looks: a hidden Cancel button is how OnclickEdit() knows that no edit is under
    // way.
    m_pCancel->hide();

    m_pQrLabel = new CKXClickLabel(page);
    m_pQrLabel->setFixedSize(scaled(170), scaled(170));
    CIMModels *models = CIMModels::GetInstance();
    CSystemSettings *settings = models ? models->getSystemSettings() : nullptr;
    const QString text = qrText(settings ? settings->getXIdentity() : QString(),
        fromStd(m_teamInfo.getTeamId()), fromStd(m_teamInfo.getName()));
    // The caller owns the returned pixmap, hence the unique_ptr. Both a null pointer and a null
    // pixmap count as failure; the label then stays empty and the rest of the page is built as
    // usual.
    std::unique_ptr<QPixmap> code(CBarcodeInstance::GetInstance()->encodeToPixmap(text));
    if (code && !code->isNull())
        m_pQrLabel->setPixmap(
            code->scaled(m_pQrLabel->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    else
        qCWarning(lcKxDialogs) << "no QR code for the group" << m_strGroupId;
    m_pCopyMenu = new CKxMenu(this);
    m_pCopyMenu->setBgImage(QStringLiteral(":/Menu/skin/menu/menu2.png"));
    m_pCopyAction = m_pCopyMenu->addAction(QString());
    connect(m_pCopyAction, &QAction::triggered, this, &CGroupSettingDialog::SLOT_CopyAction);
    connect(
        m_pQrLabel, &CKXClickLabel::showcontextMenu, this, &CGroupSettingDialog::SLOT_ShowCopyMenu);
    layout->addSpacing(scaled(10));
    layout->addWidget(m_pQrLabel, 0, Qt::AlignHCenter);

    m_pExit = new CUIPushButton(page, 4, KxClient::skinStyle()->getFontSize());
    m_pExit->setFixedSize(scaled(110), scaled(24));
    connect(m_pExit, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnclickExit);
    layout->addWidget(m_pExit, 0, Qt::AlignHCenter);
    layout->addStretch();
    updateMemberCount();
    return page;
}

// The order of the AddTab() calls fixes the page numbers: 0 information, 1 members, 2 settings.
// The mode passed to the constructor, tabIndexChange() and the titles in retranslateTexts() rely
// on these numbers, so a page inserted in between means changing them all.
void CGroupSettingDialog::initTabs(QWidget *information, QWidget *members, QWidget *settings)
{
    m_pTabs = new CKxTabWidget(this);
    m_pTabs->setTabBarHeight(scaled(31));
    m_pTabs->setContentsMargins(scaled(10), 0, 0, 0);
    m_pTabs->AddTab(QString(), information);
    m_pTabs->AddTab(QString(), members);
    m_pTabs->AddTab(QString(), settings);
    m_pTabs->addStretch(1);
    for (int i = 0; i < m_pTabs->count(); ++i)
        m_pTabs->setTabSize(i, QSizeF(scaled(89), scaled(31)));
    connect(m_pTabs, &CKxTabWidget::tabClicked, this, &CGroupSettingDialog::tabIndexChange);
    // Mode 3 names no page: the one added last stays current.
    m_pTabs->SetCurrentIndex(2);
    m_pTabs->SetCurrentIndex(m_nMode);
}

// Sets the texts of widgets that were created blank, matching several of them to their keys by
// position only.
void CGroupSettingDialog::retranslateTexts()
{
    const QString title = translated("IDS_CHAT_DIALOG_GROUPSETTING_TOOLTIP");
    setWindowTitle(title);
    SetTitle(title);
    m_pTabs->setText(0, translated("IDS_CHAT_DIALOG_GROUPINFORMATION"));
    m_pTabs->setText(1, translated("IDS_CHAT_DIALOG_GROUPMEMBER"));
    m_pTabs->setText(2, translated("IDS_CHAT_DIALOG_GROUPSETTING"));
    m_pOk->setText(translated("IDS_Button_SAVEGROUPNAME"));
    m_pClose->setText(translated("IDS_Button_Cancel"));
    m_pEdit->setText(translated("IDS_Button_EDITGROUPNAME"));
    m_pCancel->setText(translated("IDS_Button_CANCELGROUPNAME"));
    m_pOpenChat->setText(translated("IDS_Initiate_Conversation"));
    m_pSetAdmin->setText(translated("IDS_GROUP_SETTING_SET_ADMINISTRATOR"));
    m_pTransfer->setText(translated("IDS_GROUP_SETTING_TRANSFER"));
    m_pRemove->setText(translated("IDS_GROUP_SETTING_DEL_MEMBER"));
    m_pAddMember->setText(translated("IDS_BUTTON_GROUP_SETTING_ADD_MEMBER"));
    // The loop runs over m_captions, not over this array, so a caption added to the page without a
    // key here would read past the end.
    const char *captions[] = { "IDS_GROUPSETTING_NAME", "IDS_GROUPSETTING_ACCOUNT",
        "IDS_GROUPSETTING_CREATOR", "IDS_GROUPSETTING_CREATETIME" };
    for (int i = 0; i < m_captions.size(); ++i)
        m_captions.at(i)->setText(translated(captions[i]));
    m_pCopyAction->setText(translated("IDS_CHAT_EDIT_MENU_COPY"));
    // Uses the role of this moment, as OnclickExit() does, so the label names the action that a
    // click will offer: dismiss for the owner, leave for others.
    m_pExit->setText(translated(ownRole(m_strGroupId) == 1 ? "IDS_DELGROUP" : "IDS_EXITGROUP"));
    // Same rule as for the captions: one key for each entry of m_settingTexts, in the same order.
    // Entries 0 and 3 are the headings.
    const char *settingTexts[] = { "IDS_DLG_GROUP_SETTING_GROUP_ACCESS",
        "IDS_DLG_GROUP_SETTING_GROUP_ADDTYPE", "IDS_DLG_GROUP_SETTING_GROUP_INVITETYPE",
        "IDS_DLG_GROUP_SETTING_MEMBERSET", "IDS_DLG_GROUP_SETTING_TIPTYPE" };
    for (int i = 0; i < m_settingTexts.size(); ++i)
        m_settingTexts.at(i)->setText(translated(settingTexts[i]));
    // The captions (not the headings) share one width, so the buttons line up.
    int captionWidth = 0;
    // Measured after the texts are set, because the size hint follows the text. Widths of 60, 75
    // and 90 give 90 for all three. The hint ignores a fixed width set earlier, so another run
    // with shorter texts can shrink the column again.
    for (int i : { 1, 2, 4 })
        captionWidth = qMax(captionWidth, m_settingTexts.at(i)->sizeHint().width());
    for (int i : { 1, 2, 4 })
        m_settingTexts.at(i)->setFixedWidth(captionWidth);
    const std::pair<CKxRadioButton *, const char *> radios[] = {
        { m_pJoinAll, "IDS_NEWGROUP_ALLOW_EVERYONE" },
        { m_pJoinVerify, "IDS_NEWGROUP_NEED_VERIFICATION" },
        { m_pJoinNone, "IDS_NEWGROUP_NOT_ALLOW" },
        { m_pInviteAdmins, "IDS_DLG_GROUP_INVITE_ADMIN" },
        { m_pInviteMembers, "IDS_DLG_GROUP_INVITE_MEMBER" },
        { m_pMuteNo, "IDS_SETTING_GROUP_MUTE_NO" },
        { m_pMuteNoAlarm, "IDS_SETTING_GROUP_MUTE_NOALARM" },
        { m_pMuteHelper, "IDS_SETTING_GROUP_MUTE_HELPER" },
    };
    for (const auto &radio : radios)
        radio.first->setText(translated(radio.second));
}

// Reapplies the colours that depend on the skin. It runs once from the constructor and again on a
// skin change, so it must only restyle existing widgets, not create or connect anything.
void CGroupSettingDialog::OnSkinChanged()
{
    CSkinStyle *style = KxClient::skinStyle();
    const QString skin = style->getSkinColor();
    const bool dark = CSkinStyle::isDarkColor(skin);
    for (CUIPushButton *button : { m_pOk, m_pClose, m_pSetAdmin, m_pTransfer, m_pRemove })
        button->ApplySkinColors();
    m_pAddMember->ApplySkinColors();
    m_pMemberFrame->setStyleSheet(
        QStringLiteral("QLabel{ background:%1; border-radius:4px;border-width:1px;"
                       "border-style: solid;border-color:%2;}")
            .arg(QStringLiteral("rgba(255,255,255,255)"), QStringLiteral("rgb(189,208,222)")));
    m_pTabs->setTabbarColor(style->getSkinQColor());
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
        m_pTabs->SetTextColorAndSize(i, VL_BTN_NORMAL, QStringLiteral("#FFFFFF"), scaled(14));
        m_pTabs->SetTextColorAndSize(i, VL_BTN_HOVER, QStringLiteral("#FFFFFF"), scaled(14));
        m_pTabs->SetTextColorAndSize(i, VL_BTN_CHECKED,
            dark ? QStringLiteral("#000000") : QStringLiteral("#303030"), scaled(14));
        m_pTabs->SetStyleToControl(i);
    }
    // The QLabel rule also reaches child labels, so the group name gets the same background from
    // here; its own sheet below sets just colour and font.
    m_pHead->setStyleSheet(QStringLiteral("QLabel{background-color:%1;}").arg(skin));
    m_pHeadName->setStyleSheet(
        QStringLiteral("QLabel{color:%1;font-size:%2px;font-family:%3;font: bold;}")
            .arg(dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#303030"))
            .arg(scaled(14))
            .arg(CSkinStyle::getFontName()));
    UpdateSkinColors();
}

// Any index other than 0 and 1 counts as the settings page and shows OK and Close. On the other
// two pages the buttons go away and the member actions are brought up to date.
void CGroupSettingDialog::tabIndexChange(int index)
{
    const bool settings = index != 0 && index != 1;
    m_pOk->setVisible(settings);
    m_pClose->setVisible(settings);
    if (!settings)
        refreshMemberActions();
}

void CGroupSettingDialog::setNameBorder(int width)
{
    setEditBorder(m_pNameEdit, width);
}

// Replaces the whole style sheet of the field, so anything that must survive a border change has
// to be part of this string. Each arg() fills the lowest marker left, which makes the order of the
// calls binding: width, colour, font size, font family.
void CGroupSettingDialog::setEditBorder(CKxLineEdit *edit, int width)
{
    edit->setStyleSheet(
        QStringLiteral("QLineEdit{ background:rgba(0,0,0,0); border-radius:2px;border-width:%1px;"
                       "border-style: solid;border-color:%2;font-size:%3px; font-family:%4;}")
            .arg(width)
            .arg(QStringLiteral("rgb(189,208,222)"))
            .arg(scaled(14))
            .arg(CSkinStyle::getFontName()));
}

// Switches field, border, button text and Cancel together. Go through here rather than changing
// one of them alone, since the visibility of Cancel is also the editing state.
void CGroupSettingDialog::setNameEditing(bool editing)
{
    m_pNameEdit->setReadOnly(!editing);
    setNameBorder(editing ? 1 : 0);
    m_pEdit->setText(translated(editing ? "IDS_Button_SAVEGROUPNAME" : "IDS_Button_EDITGROUPNAME"));
    m_pCancel->setVisible(editing);
}

CTeamParam CGroupSettingDialog::currentRecord() const
{
    // A rename or a transfer in this window reaches the model, never m_teamInfo: a command
    // built from m_teamInfo alone would undo it.
    CTeamParam record;
    CIMGroupModel *groups = groupModel();
    if (groups && groups->findGroupByID(m_strGroupId, record))
        return record;
    // Reached when there is no model or it doesn't know the group; the record read at opening is
    // then the best available.
    return m_teamInfo;
}

int CGroupSettingDialog::notice(const QString &text)
{
    return ShowMessageBox(QString(), text, this, 0, 0, scaled(344), scaled(178));
}

// One button with two jobs: the first click opens the name for editing, the next one checks and
// sends it. When a check or the sending fails, the method returns with the field still open, so
// the typed name isn't lost and the user can correct it or try again.
void CGroupSettingDialog::OnclickEdit()
{
    // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
    // false when a parent isn't on screen.
    if (m_pCancel->isHidden()) {
        setNameEditing(true);
        m_pNameEdit->setFocus();
        return;
    }
    // Trimmed before both checks: a name of blanks counts as empty, and outer blanks don't use up
    // the 15 characters.
    const QString name = m_pNameEdit->text().trimmed();
    if (name.isEmpty()) {
        notice(translated("IDS_NEWGROUP_NAME_EMPTY"));
        return;
    }
    if (name.size() > kNameLimit) {
        notice(translated("IDS_PROMPT_GROUP_NAME_TOOLONG").arg(kNameLimit));
        return;
    }
    // The update carries the other group settings along with the name, so they are filled from the
    // current record to keep them as they are.
    const CTeamParam record = currentRecord();
    CIMGroupHandler *handler = groupHandler();
    if (!handler
        || handler->updateGroup(m_strGroupId, name, fromStd(record.getOwner()), QString(),
               fromStd(record.getTag()), CIMGroupHandler::joinModeFromString(record.getJoinMode()),
               uint32_t(record.getLevel()), record.getEnableMemberInvite())
            <= 0) {
        // A result of 0 or less means the request didn't go out, so the field stays in editing
        // mode.
        qCWarning(lcKxDialogs) << "the new name of" << m_strGroupId << "was not sent";
        return;
    }
    // Editing ends once the request is sent, without waiting for an answer. The name in the head
    // area follows when IMEVENT_GROUP_INFO_CHANGED arrives.
    setNameEditing(false);
}

void CGroupSettingDialog::OnclickCancel()
{
    m_pNameEdit->setText(fromStd(m_teamInfo.getName()));
    setNameEditing(false);
    m_pNameEdit->setFocus();
}

void CGroupSettingDialog::OnclickExit()
{
    if (!KxDialogs::checkOnline())
        return;
    // Read once before the question, so that the text the user confirms and the command sent
    // afterwards agree even if the role changes while the box is open.
    const bool owner = ownRole(m_strGroupId) == 1;
    const int answer = ShowMessageBox(translated("IDS_SEND_NOFITY_DIALOG_TITLE"),
        translated(owner ? "IDS_DISMISS_GROUP_QUESTION" : "IDS_EXIT_GROUP_QUESTION"), this,
        KX_MESSAGEBOX_YESNO, 0, scaled(344), scaled(178));
    // Closing the box or answering No counts as a refusal: just an explicit Yes goes on.
    if (answer != KX_MESSAGEBOX_YES)
        return;
    if (CIMGroupHandler *handler = groupHandler()) {
        if (owner)
            handler->dismissGroup(m_strGroupId);
        else
            handler->leaveGroup(m_strGroupId);
    }
    reject();
}

// Without an installed main window interface no chat opens, but this window still closes.
void CGroupSettingDialog::OnOpenSession()
{
    if (IMainWindowOps *ops = IMainWindowOps::installed())
        ops->openChatDialog(m_strGroupId, ownId(), 1, 0);
    reject();
}

void CGroupSettingDialog::OnclickClose()
{
    reject();
}

// Checks the user's present entry in the member list instead of the flags from opening. For a
// plain member, or when the entry isn't found, the click has no effect.
void CGroupSettingDialog::OnclickHeadPhoto()
{
    CIMGroupModel *groups = groupModel();
    CTeamMemberParam member;
    if (!groups || !groups->findGroupMember(m_strGroupId, ownId(), member))
        return;
    if (member.getRole() == 1 || member.getRole() == 2)
        openChangePhotoDialog();
}

void CGroupSettingDialog::openChangePhotoDialog()
{
    // After OK the photo dialog merely hides itself and leaves its deletion to the opener, so an
    // earlier one may still exist. It is deleted before the pointer is set again, so that its
    // sigDelete can't clear the pointer to the new dialog.
    delete m_pChangePhotoDialog.data();
    m_pChangePhotoDialog = new CChangeGroupPhotoDialog(m_strGroupId, nullptr);
    connect(m_pChangePhotoDialog.data(), &CKxGeneralDialog::sigDelete, this,
        &CGroupSettingDialog::slot_deleteChangeHeadPhoto);
    m_pChangePhotoDialog->show();
}

// The dialog deletes itself when closed; dropping the pointer keeps the next opening and the
// destructor from deleting it a second time.
void CGroupSettingDialog::slot_deleteChangeHeadPhoto()
{
    m_pChangePhotoDialog = nullptr;
}

void CGroupSettingDialog::SLOT_ShowCopyMenu(QContextMenuEvent *event)
{
    Q_UNUSED(event);
    // The menu is placed in screen coordinates, which QCursor::pos() gives directly, so the event
    // isn't needed.
    m_pCopyMenu->move(QCursor::pos());
    m_pCopyMenu->show();
}

void CGroupSettingDialog::SLOT_CopyAction()
{
    // Copies the picture as displayed, already scaled to the label size, not the code as first
    // generated.
    QApplication::clipboard()->setPixmap(m_pQrLabel->pixmap(Qt::ReturnByValue));
}

// Member events are offered to handleMemberEvent() first, and a true result ends the handling. The
// cases below compare the group id, because events about other groups arrive here too.
void CGroupSettingDialog::HandleEvent(CIMEvent *event)
{
    if (!event || handleMemberEvent(event))
        return;
    switch (event->GetEventType()) {
    case IMEVENT_GROUP_INFO_CHANGED: {
        auto *changed = eventAs<CIMGroupInfoChangedEvent>(event);
        if (!changed || fromStd(changed->getTeamID()) != m_strGroupId)
            return;
        // The event is used just as a signal; the new name is read from the model. If the group
        // can't be found there, both texts stay as they are.
        CTeamParam record;
        CIMGroupModel *groups = groupModel();
        if (groups && groups->findGroupByID(m_strGroupId, record)) {
            m_pNameEdit->setText(fromStd(record.getName()));
            m_pHeadName->setText(fromStd(record.getName()));
        }
        return;
    }
    case IMEVENT_GROUP_PORTRAIT_UPLOADED: {
        auto *uploaded = eventAs<CIMGroupPortraitUploadedEvent>(event);
        if (!uploaded || uploaded->getGroupId() != m_strGroupId)
            return;
        // Loads the new portrait at the present size of the widget and passes the same overlay as
        // in the constructor, so the photo keeps its look after the change.
        m_pHeadPhoto->SetHeadPhoto(uploaded->getPortraitPath(), m_pHeadPhoto->width(),
            m_pHeadPhoto->height(),
            KxClient::imageCache() ? KxClient::imageCache()->getImage(16) : nullptr, false);
        m_pHeadPhoto->update();
        return;
    }
    default:
        return;
    }
}
