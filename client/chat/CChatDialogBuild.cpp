// The chat window's construction: the title row, the conversation column, the toolbar, the send
// bar and its menus, the person card, the shortcuts and the event subscriptions.
#include "chat/CChatDialog.h"

#include "chat/ChatDialogShared.h"

#include "controls/CKXFrame.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CKXLinkLabel.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "input/CKXChatEdit.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXTextToolbar.h"
#include "mainwindow/CKxSignEdit.h"
#include "mainwindow/CMainDialog.h"
#include "messageview/CKXWebView.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CKxLog.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "runtime/IMEventType.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

using chatwin::frameSheet;
using chatwin::ids;
using chatwin::px;
using chatwin::skin;

namespace {

// The colour is fixed here and does not come from the skin, so lines made by splitterLine stay the
// same when the skin's background changes.
const char kLineColour[] = "rgb(204,212,227)";

// A 1-pixel line (unscaled) of the splitter colour.
QFrame *splitterLine(bool vertical)
{
    // The object name is set before the style sheet because frameSheet builds the sheet from it.
    // The frame has no parent yet; the layout it is added to gives it one.
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("splitterbackgroundframe"));
    line->setStyleSheet(frameSheet(line->objectName(), QLatin1String(kLineColour)));
    // Only the thickness is fixed. The other dimension stays free, so the layout stretches the
    // line along the edge it separates.
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

// The skin's background colour.
QString backgroundColour()
{
    // The callers write this value into style sheet strings while they build, so a later change of
    // skin colour does not reach those sheets by itself.
    return CSkinStyle::getBackgroundColor();
}

// The toolbar's normal picture: "_Normal2.png" above factor 1.0.
QString normalPicture(const QString &name)
{
    // The test is strictly above 1.0: for "Expression", a factor of 1.25 gives
    // "/ChatDialog/Expression_Normal2.png" and exactly 1.0 gives
    // "/ChatDialog/Expression_Normal.png". Passing name and suffix in one arg() call fills both
    // places at once, so a percent sign in the name is not expanded again.
    return skin(QStringLiteral("/ChatDialog/%1%2")
                    .arg(name,
                        KxClient::uiFactor() > 1.0 ? QStringLiteral("_Normal2.png")
                                                   : QStringLiteral("_Normal.png")));
}

} // namespace

// Builds the window from top to bottom: the title, then the conversation column, the send bar, the
// menus and the side panels, then sizes, shortcuts and subscriptions. chatType selects the
// variant: 0 is a person, 1 a group and 2 a discussion. The build functions store their widgets in
// members and rely on earlier steps, so the order of the calls matters.
CChatDialog::CChatDialog(CMainDialog *mainDialog, int chatType, const QString &jid,
    const QString &ownId, QWidget *parent)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_MINIMIZE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_CLOSE, parent,
        px(755), px(738), QString(), true, px(chatType == 1 ? 84 : 94), 0, 1, true)
{
    UpdateSkinColors();
    CKxLog::KX_LOG(QStringLiteral("CChatDialog::CChatDialog start"));

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(255, 25, 255, 255));
    setPalette(palette);

    // These fields are filled before any build step because the steps read them: buildTitleRow
    // branches on the type and compares m_strJid with m_strOwnId, and buildConversationColumn
    // passes both ids on to the view and the edit.
    m_nChatType = chatType;
    m_pMainDialog = mainDialog;
    m_strJid = jid;
    m_strOwnId = ownId;
    // Closing only hides the window and the object lives on, so a pointer to it stays valid after
    // a close and deleting it is left to its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Esc is the window's own action (it asks about unsent text), not the dialog's reject.
    m_bEscapeCloses = false;

    setWindowTitle(
        CIMModels::GetInstance()->getDisplayNameByJID(m_strJid, JID_TYPE(jidType()), true, true));
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // True when either side of the chat is an out user. It must be known before the title buttons
    // and the toolbar are built, since both leave buttons out because of it, and the members for
    // those buttons are then not set by these functions. The account may be null, in which case
    // only the jid decides.
    m_bOutUser = (account && account->IsMeOutUser()) || CIMRosterItem::IsOutUser(m_strJid);

    SetShowTitle(false);
    SetTitleBarHeight(px(chatType == 1 ? 50 : 94));
    if (m_pContentLayout)
        m_pContentLayout->setSpacing(0);
    QVBoxLayout *titleParent = GetTitleParentLayout();
    titleParent->setSpacing(0);
    // Both insertions use index 0, so the later one ends up on top: the spacing of px(10) is item
    // 0 and the title row is item 1. buildTitleButtons counts on this when it inserts at index 2.
    titleParent->insertLayout(0, buildTitleRow());
    titleParent->insertSpacing(0, px(10));

    setAcceptDrops(true);

    // A group's main tab bar comes with the side panels; a person or a discussion has its
    // title buttons.
    if (m_nChatType != 1)
        buildTitleButtons();
    else
        createMainTab();

    // This call creates m_pView, m_pEdit and the toolbar buttons. The later steps here set the
    // edit's font colour, focus and minimum height, so it has to run before them.
    QWidget *column = buildConversationColumn();
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    auto *splitterRow = new QHBoxLayout;
    splitterRow->setContentsMargins(0, 0, 0, 0);
    splitterRow->setSpacing(0);
    splitterRow->addWidget(column);
    left->addLayout(splitterRow);
    // Stretch 0 and bottom alignment keep the send bar at its own height under the column, so
    // extra window height goes to the splitter.
    left->addWidget(buildSendBar(), 0, Qt::AlignBottom);
    buildMenus();

    auto *mainRow = new QHBoxLayout;
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(0);
    mainRow->addLayout(left);
    // The line between the conversation and the side panels is kept in a member, unlike the line
    // above the content, so that it can be reached after construction.
    m_pSideLine = splitterLine(true);
    mainRow->addWidget(m_pSideLine);
    buildSidePanels(mainRow);

    QVBoxLayout *content = nullptr;
    if (m_nChatType == 1) {
        // For a group the finished row goes into the main tab and buildGroupMainTab returns the
        // layout to install. The other types put the row directly under a horizontal line.
        content = buildGroupMainTab(mainRow);
    } else {
        content = new QVBoxLayout;
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(0);
        content->addWidget(splitterLine(false));
        content->addLayout(mainRow);
    }
    SetContentLayout(content, true, true);

    m_bSideHidden = false;
    // Both toolbars are shared instances and not children of this window. Each chat window
    // connects to the same text toolbar, so its ToolbarIsShow signal reaches all the windows
    // connected to it, not just the one in use.
    m_pTextToolbar = CKXTextToolbar::GetInstance();
    m_pEmotionToolbar = CKXEmotionToolbar::GetInstance();
    connect(
        m_pTextToolbar, SIGNAL(ToolbarIsShow(bool)), this, SLOT(SLOT_TextToolbarShowEvent(bool)));

    // The animation moves the window itself through its "pos" property. It is only created here,
    // without values or a start, and the window owns it as its parent.
    m_pShakeAnimation = new QPropertyAnimation(this, "pos", this);

    // Without an account both paths keep the value they had, because there is no save folder to
    // derive them from.
    if (account) {
        const QString save = account->getUserSettings()->getLocalSavePath();
        m_strImagePath = save + QStringLiteral("\\images");
        m_strVoicePath = save + QStringLiteral("\\voice");
    }

    // The new edit takes over the colour currently set in the shared text toolbar, so this has to
    // come after m_pTextToolbar is fetched and after the edit is built.
    m_pEdit->SetFontColor(m_pTextToolbar->GetCharFormat().foreground().color());
    m_pEdit->setFocus();

    setMinimumHeight(px(522));
    setMinimumWidth(px(598));
    // The splitter's children cannot be collapsed, so this minimum keeps the edit visible however
    // far the user drags the divider.
    m_pEdit->setMinimumHeight(px(40));

    for (const char *name : { "dialogbackgroundframe", "dialogtitleframe", "dialogcontentframe" })
        if (auto *frame = findChild<CKXFrame *>(QLatin1String(name)))
            connect(frame, SIGNAL(ParentResizeEnd()), this, SLOT(SLOT_ParentResizeEnd()));

    // The stored size is the user's own: not multiplied by the UI factor.
    QSize size(px(755), px(738));
    // The default above stays in use when there is no account or it has no settings.
    if (account && account->getUserSettings())
        size = account->getUserSettings()->getChatDialogDefaultSize();
    // Each dimension is raised to the minimum separately, so this must follow the setMinimum
    // calls. With a minimum of 598 by 522, a stored size of 500 by 900 opens as 598 by 900.
    resize(size.expandedTo(minimumSize()));

    // A request that came before the window opened.
    if (m_nChatType == 0)
        takeUpPendingRemoteHelp();

    SetPosLimit(0, -1, -1, -1);

    m_pCloseAction = new QAction(this);
    // A shortcut on an action works only once the action belongs to a widget, which is why
    // addAction follows. Alt+C runs the same slot as the Close button in the send bar and the
    // title bar's close button.
    m_pCloseAction->setShortcut(QKeySequence(Qt::ALT + Qt::Key_C));
    addAction(m_pCloseAction);
    connect(m_pCloseAction, SIGNAL(triggered()), this, SLOT(SLOT_CloseBtnClick()));
    m_pEscAction = new QAction(this);
    m_pEscAction->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(m_pEscAction);
    connect(m_pEscAction, SIGNAL(triggered()), this, SLOT(SLOT_EscClicked()));

    ApplyTitleStyles();
    RetranslateTips();

    // File transfers.
    connectFileTransfers();

    // Subscribing comes last, when the widgets built above exist, so that an event delivered from
    // here on does not meet a half-built window.
    for (IMEVENT_TYPE type :
        { IMEVENT_VCARD, IMEVENT_USER_PORTRAIT_UPLOADED, IMEVENT_GROUP_DB_GROUP_REMOVED,
            IMEVENT_GROUP_INFO_CHANGED, IMEVENT_USER_ONLINE_STATUS_FETCHED, IMEVENT_MESSAGE_READED,
            IMEVENT_MESSAGE_READED_MINE, IMEVENT_NEW_MESSAGE_SENT, IMEVENT_MESSAGE_CANCELED,
            IMEVENT_MESSAGE_FILE_SENT, IMEVENT_GROUP_BULLETIN_ADDED, IMEVENT_GROUP_PORTRAIT_FETCHED,
            IMEVENT_PHONE_AREA_GOT, IMEVENT_GROUP_MANAGER_REMOVED, IMEVENT_GROUP_MANAGER_ADDED,
            IMEVENT_GROUP_TRANSFERED })
        subscribeEvent(type);

    CKxLog::KX_LOG(QStringLiteral("CChatDialog::CChatDialog end"));
}

// Builds the head photo, the status strip and the names column. Person chats get two lines of
// names, discussions a subject edit and groups just the name label. The layout is returned without
// a parent; its widgets get theirs when the constructor inserts it into the title.
QHBoxLayout *CChatDialog::buildTitleRow()
{
    m_pTitleLayout = new QHBoxLayout;
    m_pTitleLayout->setContentsMargins(0, 0, 0, 0);
    m_pTitleLayout->setSpacing(0);
    m_pTitleLayout->addSpacing(px(20));

    m_pHeadPhoto = new CKxHeadPhoto;
    // A person's photo is larger, 40 against 30 before scaling, and only a person's photo reacts
    // to a click, with the same slot as the photo on the person card.
    const int photo = m_nChatType == 0 ? 40 : 30;
    m_pHeadPhoto->setFixedSize(px(photo), px(photo));
    if (m_nChatType == 0)
        connect(m_pHeadPhoto, SIGNAL(clicked()), this, SLOT(SLOT_InformationHeadPhotoClicked()));
    m_pTitleLayout->addWidget(m_pHeadPhoto);

    m_pStatusLabel = new QLabel;
    m_pStatusLabel->setFixedWidth(px(5));
    m_pTitleLayout->addWidget(m_pStatusLabel);

    auto *names = new QVBoxLayout;
    names->setContentsMargins(px(5), 0, 0, 0);
    names->setSpacing(0);
    auto *first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(0);
    names->addLayout(first);

    m_pNameLabel = new CKxLabel;
    m_pNameLabel->setContentsMargins(0, 0, 0, 0);
    m_pNameLabel->setFixedHeight(px(24));
    m_pNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Names and signatures are the server's texts: never read as markup.
    m_pNameLabel->setTextFormat(Qt::PlainText);
    first->addWidget(m_pNameLabel);

    // Presence, signature and typing state exist only in a chat with one person, so these three
    // members are not set here for the other types. The layout order differs from the creation
    // order: name, presence, signature, typing state.
    if (m_nChatType == 0) {
        m_pSignLabel = new CKxLabel;
        m_pPresenceLabel = new CKxLabel;
        m_pInputtingLabel = new CKxLabel;
        for (CKxLabel *label : { m_pSignLabel, m_pPresenceLabel, m_pInputtingLabel }) {
            label->setFixedHeight(px(24));
            label->setTextFormat(Qt::PlainText);
        }
        first->addSpacing(px(15));
        first->addWidget(m_pPresenceLabel);
        first->addSpacing(px(10));
        first->addWidget(m_pSignLabel);
        first->addSpacing(px(10));
        first->addWidget(m_pInputtingLabel);
        first->addStretch();

        names->addSpacing(px(10));
        auto *second = new QHBoxLayout;
        second->setContentsMargins(0, 0, 0, 0);
        second->setSpacing(0);
        // A chat with oneself gets no link, so m_pOrgLink is not set for it. The second line's
        // layout is still added, but empty.
        if (m_strJid != m_strOwnId) {
            m_pOrgLink = new CKXLinkLabel;
            connect(m_pOrgLink, SIGNAL(anchorClicked(QString)), this,
                SLOT(Slot_anchorClicked(QString)));
            m_pOrgLink->setStyleSheet(
                QStringLiteral("QLineEdit {background:rgba(0, 0, 0,0); color:rgb(0,0,0);"
                               "border-width: 0px; border-style: none; border-radius: 0px; "
                               "font-size:%1px; font-family:%2;}")
                    .arg(px(12))
                    .arg(CSkinStyle::getFontName()));
            // Zero width keeps the link out of sight until another width is set on it. The height
            // is already final, so the title does not jump when the link appears.
            m_pOrgLink->setFixedWidth(0);
            m_pOrgLink->setFixedHeight(px(24));
            second->addWidget(m_pOrgLink);
            second->addStretch();
        }
        names->addLayout(second);
    } else if (m_nChatType == 2) {
        // The name label is hidden and not left out, so m_pNameLabel exists for all the chat types
        // and can be used without a check. The subject edit takes over its place, starts with the
        // jid as its text and gets stretch 1 within the line.
        m_pNameLabel->hide();
        m_pSubjectEdit = new CKxSignEdit(this, 1);
        m_pSubjectEdit->SetSignText(m_strJid);
        first->addWidget(m_pSubjectEdit, 1);
    }
    m_pTitleLayout->addLayout(names);
    m_pTitleLayout->addStretch();
    return m_pTitleLayout;
}

// Makes a flat button with a picture, text and a style for each state. The result has no parent,
// so the caller must add it to a layout. The small size is 9 by 6 before scaling, the normal one
// 90 by 30, and callers change the size or the icon size afterwards where the picture or text
// needs it.
CKxPushButtonEx *CChatDialog::CreateTitleButton(const QString &normal, const QString &pressed,
    const QString &hover, const QString &toolTip, bool small)
{
    auto *button = new CKxPushButtonEx;
    button->SetButtonIcon(VL_BTN_NORMAL, QIcon(normal));
    button->SetButtonIcon(VL_BTN_PRESSED, QIcon(pressed));
    button->SetButtonIcon(VL_BTN_HOVER, QIcon(hover));
    // A disabled button shows the hover picture but keeps the clear background of the normal
    // state, so it does not look as if the mouse were over it.
    button->SetButtonIcon(VL_BTN_DISABLED, QIcon(hover));
    button->setIconSize(QSize(px(20), px(17)));
    button->SetOtherSheet(
        VL_BTN_NORMAL, QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    // The fourth number is an alpha from 0 to 255: 50 darkens the title behind the button by about
    // a fifth, while the hover sheet's 66 lightens it by about a quarter.
    button->SetOtherSheet(VL_BTN_PRESSED,
        QStringLiteral("border: none; background-color: %1;")
            .arg(QStringLiteral("rgba(0, 0, 0, 50)")));
    button->SetOtherSheet(VL_BTN_HOVER,
        QStringLiteral(" border-width: 1px;border-style: solid;border-color: rgb(174, 179, 186); "
                       "background-color: %1;")
            .arg(QStringLiteral("rgba(255, 255, 255, 66)")));
    button->SetOtherSheet(
        VL_BTN_DISABLED, QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    button->setToolTip(toolTip);
    if (small)
        button->setFixedSize(px(9), px(6));
    else
        button->setFixedSize(px(90), px(30));
    button->setFlat(true);
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED })
        button->SetTextColorAndSize(state, QStringLiteral("rgb(0,0,0)"), px(14), false);
    // This call follows the setters because it brings their settings onto the control. Code that
    // changes a style setting later calls it again, as buildToolbarRow does after SetIconPadding.
    button->SetStyleToControl();
    return button;
}

CKxPushButton *CChatDialog::CreateMenuArrowButton(const QString &normal, const QString &pressed,
    const QString &hover, const QString &toolTip, bool small, bool checkable)
{
    return chatwin::pictureButton(normal, pressed, hover, toolTip,
        small ? QSize(px(10), px(5)) : QSize(px(26), px(20)), checkable);
}

// Makes an icon-only toolbar button. The hover picture is accepted so that the signature matches
// the other Create functions, but it is not used: hovering is shown by a one-pixel border around
// the normal picture.
CKxPushButtonEx *CChatDialog::CreateToolButton(const QString &normal, const QString &pressed,
    const QString &hover, const QString &toolTip, bool small, bool checkable)
{
    Q_UNUSED(hover);
    auto *button = new CKxPushButtonEx;
    button->setCheckable(checkable);
    button->SetButtonIcon(VL_BTN_NORMAL, QIcon(normal));
    button->SetButtonIcon(VL_BTN_PRESSED, QIcon(pressed));
    button->setIconSize(QSize(px(26), px(16)));
    // A checked button reuses the pressed picture, so it keeps looking pressed while its panel or
    // mode is on. Buttons that cannot be checked skip this.
    if (checkable)
        button->SetButtonIcon(VL_BTN_CHECKED, QIcon(pressed));
    button->setToolTip(toolTip);
    if (small)
        button->setFixedSize(px(10), px(5));
    else
        button->setFixedSize(px(26), px(20));
    button->SetButtonBorderColor(VL_BTN_HOVER, QStringLiteral("rgba(174, 179, 186,255)"), 1);
    // Clear where no state draws a border: a styled push button otherwise paints its native
    // panel under the icon.
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_CHECKED })
        button->SetButtonBGStyleSheet(
            state, QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    // The other states get a clear border of width 0, which leaves the hover state as the one with
    // a visible frame.
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_PRESSED, VL_BTN_CHECKED })
        button->SetButtonBorderColor(state, QStringLiteral("rgba(255, 255, 255, 0)"), 0);
    button->SetStyleToControl();
    return button;
}

// Builds the row of buttons under the title for a person or a discussion. For an out user no
// button is made, but the row is still inserted, so its margins and spacing take up the same room
// as otherwise.
void CChatDialog::buildTitleButtons()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(px(20), px(14), 0, 1);
    row->setSpacing(px(20));
    // Each name stands for three pictures with the endings _Normal, _Down and _Over, so a new
    // button needs all three in the skin.
    const auto titleButton = [this](const QString &name, const char *tip) {
        return CreateTitleButton(skin(QStringLiteral("/ChatDialog/%1_Normal.png").arg(name)),
            skin(QStringLiteral("/ChatDialog/%1_Down.png").arg(name)),
            skin(QStringLiteral("/ChatDialog/%1_Over.png").arg(name)), ids(tip), false);
    };
    if (m_nChatType == 0 && !m_bOutUser) {
        // New discussions lead to a later feature; the button is there, its slot comes with it.
        m_pRemoteHelpBtn
            = titleButton(QStringLiteral("RemoteHelp"), "IDS_CHAT_DIALOG_REMOTE_HELP_TOOLTIP");
        CSystemSettings *system = CIMModels::GetInstance()->getSystemSettings();
        // Missing system settings count as language 0. That language gets a width of 66 before
        // scaling and the others get 76, to fit the length of the button text.
        const bool firstLanguage = !system || system->getLanguage() == 0;
        m_pRemoteHelpBtn->setFixedSize(px(firstLanguage ? 66 : 76), px(30));
        m_pRemoteHelpBtn->setText(ids("IDS_CHAT_DIALOG_REMOTE_HELP"));
        m_pRemoteHelpBtn->setIconSize(QSize(px(24), px(21)));
        row->addWidget(m_pRemoteHelpBtn);
        connect(m_pRemoteHelpBtn, SIGNAL(clicked()), this, SLOT(SLOT_RemoterMenuClicked()));
        // Starting a discussion from a chat with oneself makes no sense, so the button is left out
        // there and m_pNewDiscussionBtn is not set.
        if (m_strJid != m_strOwnId) {
            m_pNewDiscussionBtn = titleButton(QStringLiteral("NewDiscussionBtn"), "IDS_ADDGROUP");
            m_pNewDiscussionBtn->setIconSize(QSize(px(26), px(24)));
            m_pNewDiscussionBtn->setText(ids("IDS_New_Discussion"));
            row->addWidget(m_pNewDiscussionBtn);
        }
        m_pMailBtn = titleButton(QStringLiteral("mail"), "IDS_SEND_EMAIL");
        m_pMailBtn->setIconSize(QSize(px(21), px(16)));
        m_pMailBtn->setText(ids("IDS_SEND_EMAIL"));
        connect(m_pMailBtn, SIGNAL(clicked()), this, SLOT(SLOT_GroupEmailBtnClick()));
        row->addWidget(m_pMailBtn);
    } else if (m_nChatType == 2 && !m_bOutUser) {
        row->addSpacing(1);
        // m_pSendFileBtn is filled here for a discussion and in buildToolbarRow for a person. The
        // type conditions exclude each other, so neither overwrites the other's button.
        m_pSendFileBtn
            = titleButton(QStringLiteral("SendFile"), "IDS_CHAT_DIALOG_SENDFILE_TOOLTIP");
        connect(m_pSendFileBtn, SIGNAL(clicked()), this, SLOT(SLOT_SendFileBtnClick()));
        row->addWidget(m_pSendFileBtn);
        m_pInviteDiscussBtn = titleButton(QStringLiteral("NewDiscussionBtn"), "IDS_ADDGROUP");
        row->addWidget(m_pInviteDiscussBtn);
        row->addSpacing(px(4));
        m_pExitDiscussBtn
            = titleButton(QStringLiteral("ExitGroup"), "IDS_CHAT_DIALOG_EXITDISCUSS_TOOLTIP");
        row->addWidget(m_pExitDiscussBtn);
        row->addSpacing(px(4));
        const QString mail = skin(QStringLiteral("/main/mail.png"), ":/Main");
        // One picture serves all the states. The button is kept only in a local variable because
        // nothing changes it later; the widget that holds the row owns it.
        CKxPushButtonEx *mailButton
            = CreateTitleButton(mail, mail, mail, ids("IDS_SEND_EMAIL"), false);
        mailButton->setIconSize(QSize(px(18), px(16)));
        connect(mailButton, SIGNAL(clicked()), this, SLOT(SLOT_GroupEmailBtnClick()));
        row->addWidget(mailButton);
    }
    row->addStretch();
    QVBoxLayout *titleParent = GetTitleParentLayout();
    // Both insertions use index 2, so the spacing put in second lands above the row. The title
    // then reads: spacing of px(10), title row, spacing of px(4), this button row. Changing what
    // the constructor inserts first means changing this index too.
    titleParent->insertLayout(2, row);
    titleParent->insertSpacing(2, px(4));
}

// Stacks the view, the toolbar and the edit in a vertical splitter and returns it for the
// constructor to place. It sets m_pView and m_pEdit and, through buildToolbarRow, the toolbar
// buttons.
QWidget *CChatDialog::buildConversationColumn()
{
    auto *splitter = new QSplitter(Qt::Vertical);
    // Without this the user could drag the view or the edit down to nothing. With it, their
    // minimum heights set the limits.
    splitter->setChildrenCollapsible(false);
    // The handle takes no room and the toolbar's own line marks the divide. Qt widens the grab
    // area of so thin a handle over its neighbours, so it can still be dragged.
    splitter->setHandleWidth(0);

    // Creating the frame with the splitter as its parent already makes it the splitter's first
    // child. The stretch factors below depend on that position.
    auto *viewFrame = new QFrame(splitter);
    auto *viewColumn = new QVBoxLayout(viewFrame);
    viewColumn->setContentsMargins(0, 0, 0, 0);
    viewColumn->setSpacing(0);
    auto *viewRow = new QHBoxLayout;
    viewRow->setContentsMargins(0, 0, 0, 0);
    viewRow->setSpacing(0);
    viewColumn->addLayout(viewRow);
    viewFrame->setMinimumHeight(px(53));

    m_pView = new CKXWebView(m_strOwnId, true, true, true, nullptr, true);
    m_pView->SetImageClickable(true);
    // Groups and discussions both count as group chats for the view. The edit gets the same test
    // below, and the two must agree.
    m_pView->SetGroupChat(m_nChatType == 1 || m_nChatType == 2);
    connectView();
    viewRow->addWidget(m_pView);
    // The record bar receives the column and not the row that holds the view, so an item appended
    // there lies under the view.
    buildRecordBar(viewColumn);

    // The button is a child of the view and sits in no layout, so it floats over the conversation.
    // No position is set here, and neither the splitter nor the view's layout moves it.
    m_pStretchBtn = new CKxPushButton(m_pView);
    m_pStretchBtn->SetButtonBGImage(
        VL_BTN_NORMAL, skin(QStringLiteral("/ChatDialog/StretchBtnShrink_Normal.png")), 0);
    m_pStretchBtn->SetButtonBGImage(
        VL_BTN_HOVER, skin(QStringLiteral("/ChatDialog/StretchBtnShrink_Over.png")), 0);
    m_pStretchBtn->SetButtonBGImage(
        VL_BTN_PRESSED, skin(QStringLiteral("/ChatDialog/StretchBtnShrink_Down.png")), 0);
    m_pStretchBtn->setToolTip(ids("IDS_BUTTON_HIDE_RIGHT"));
    m_pStretchBtn->setFixedSize(px(16), px(32));
    m_pStretchBtn->SetStyleToControl();

    auto *toolbar = new QVBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->setSpacing(0);
    m_pToolbarLine = splitterLine(false);
    toolbar->addWidget(m_pToolbarLine);
    toolbar->addLayout(buildToolbarRow());
    m_pToolbarFrame = new QFrame;
    m_pToolbarFrame->setObjectName(QStringLiteral("ckxtoolbarbackgroundframe"));
    // The fixed height has to hold the line and the tallest button. Unscaled that is 1 for the
    // line, 4 and 4 for the row's margins and 25 for the history button, 34 of the 36 available.
    m_pToolbarFrame->setFixedHeight(px(36));
    m_pToolbarFrame->setStyleSheet(frameSheet(m_pToolbarFrame->objectName(), backgroundColour()));
    m_pToolbarFrame->setLayout(toolbar);
    splitter->addWidget(m_pToolbarFrame);

    m_pEdit = new CKXChatEdit(m_nChatType == 1 || m_nChatType == 2, m_strJid, splitter);
    // The filter lets this window see the edit's events, key presses among them, before the edit
    // handles them.
    m_pEdit->installEventFilter(this);
    splitter->addWidget(m_pEdit);
    connect(m_pEdit, SIGNAL(contentChanged()), this, SLOT(Slot_EditContentChanged()));

    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // Accounts without image access have these buttons hidden after they were built, so the member
    // pointers remain usable. This must come after buildToolbarRow, which creates them. Without an
    // account there are no privileges to read and the buttons stay visible.
    if (account && !account->GetUserPrivileges().getImageAccess()) {
        m_pCaptureBtn->hide();
        m_pCaptureMenuBtn->hide();
        m_pImageBtn->hide();
    }

    // The indexes are view, toolbar and edit. The toolbar's height is fixed, so its 5 has no
    // effect on its size and extra height is shared by the view and the edit, weighted 31 and 25.
    splitter->setStretchFactor(0, 31);
    splitter->setStretchFactor(1, 5);
    splitter->setStretchFactor(2, 25);
    return splitter;
}

// Routes the view's signals to this window's slots. It needs m_pView, so buildConversationColumn
// calls it right after creating the view, and it must run once per view or each action would be
// handled twice.
void CChatDialog::connectView()
{
    // This connection is matched by its text at run time, so a changed signature shows up only as
    // a warning in the log. The pointer forms below are checked when compiling.
    connect(
        m_pView, SIGNAL(JIDLinkIsClicked(QString &)), this, SLOT(SLOT_JIDLinkIsClicked(QString &)));
    connect(m_pView, &CKXWebView::CancelMessage, this, &CChatDialog::SLOT_CancelMessage);
    connect(m_pView, &CKXWebView::DeleteMessage, this, &CChatDialog::SLOT_DeleteMessage);
    connect(m_pView, &CKXWebView::AddFavorite, this, &CChatDialog::SLOT_AddFavoriteMessage);
    connect(m_pView, &CKXWebView::ReplyMessage, this, &CChatDialog::SLOT_ReplyMessage);
    connect(m_pView, &CKXWebView::ResendMessage, this, &CChatDialog::SLOT_OnResendMessage);
    connect(m_pView, &CKXWebView::actionChat, this, &CChatDialog::SLOT_actionChat);
    connect(m_pView, &CKXWebView::actionAddFriend, this, &CChatDialog::SLOT_actionAddFriend);
    connect(m_pView, &CKXWebView::actionAtMember, this, &CChatDialog::SLOT_actionAtMember);
    connect(m_pView, &CKXWebView::actionMemberInfo, this, &CChatDialog::SLOT_actionMemberInfo);
    connect(m_pView, &CKXWebView::Resized, this, &CChatDialog::SLOT_WebViewResized);
}

// Builds the tool buttons from left to right with the history button at the far right. Which
// buttons exist depends on the chat type and on m_bOutUser. The layout comes back without a parent
// and is taken over by the toolbar frame.
QHBoxLayout *CChatDialog::buildToolbarRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(px(9), px(4), px(10), px(4));
    row->setSpacing(px(5));
    const bool wide = KxClient::uiFactor() > 1.0;
    const auto toolButton = [this](const QString &name, const char *tip, bool checkable) {
        return CreateToolButton(normalPicture(name),
            skin(QStringLiteral("/ChatDialog/%1_Down.png").arg(name)),
            skin(QStringLiteral("/ChatDialog/%1_Over.png").arg(name)), ids(tip), false, checkable);
    };
    // Above factor 1.0 the buttons stand a little further apart: px(2) is added to the row's own
    // px(5). At 1.0 or below this does nothing.
    const auto gap = [row, wide]() {
        if (wide)
            row->addSpacing(px(2));
    };

    m_pExpressionBtn
        = toolButton(QStringLiteral("Expression"), "IDS_CHAT_DIALOG_EMOTION_TOOLTIP", true);
    // This button is connected to its press signal, where the other buttons in the row use
    // clicked(), which comes only when a click is completed.
    connect(m_pExpressionBtn, SIGNAL(buttonPressEvent()), this, SLOT(SLOT_ExpressionBtnClick()));
    row->addWidget(m_pExpressionBtn);

    gap();
    m_pImageBtn = toolButton(QStringLiteral("ImageBtn"), "IDS_CHAT_DIALOG_IMAGE_TOOLTIP", false);
    connect(m_pImageBtn, SIGNAL(clicked()), this, SLOT(SLOT_ImageBtnClick()));
    row->addWidget(m_pImageBtn);

    if (m_nChatType == 0 && !m_bOutUser) {
        const QString file = normalPicture(QStringLiteral("SendOnLineFile"));
        // The same picture is passed for all the states because this button has a single one;
        // CreateToolButton still marks hovering with its border.
        m_pSendFileBtn = CreateToolButton(
            file, file, file, ids("IDS_CHAT_DIALOG_SENDFILE_TOOLTIP"), false, false);
        connect(m_pSendFileBtn, SIGNAL(clicked()), this, SLOT(SLOT_SendFileBtnClick()));
        row->addWidget(m_pSendFileBtn);
    }
    // The vibration button depends on the type alone, so an out user gets it although the file
    // button above is missing.
    if (m_nChatType == 0) {
        gap();
        m_pVibrationBtn = toolButton(
            QStringLiteral("VibrationBtn"), "IDS_CHAT_DIALOG_VIBRATION_TOOLTIP", false);
        connect(m_pVibrationBtn, SIGNAL(clicked()), this, SLOT(SLOT_VibrationBtnClick()));
        row->addWidget(m_pVibrationBtn);
    }
    gap();
    m_pVoiceMsgBtn
        = toolButton(QStringLiteral("VoiceMsgBtn"), "IDS_CHAT_DIALOG_VOICEMSG_TOOLTIP", true);
    connect(m_pVoiceMsgBtn, SIGNAL(clicked()), this, SLOT(SLOT_VoiceMsgBtnClick()));
    row->addWidget(m_pVoiceMsgBtn);

    gap();
    m_pCaptureBtn = toolButton(
        QStringLiteral("ScreenCaptureBtn"), "IDS_CHAT_DIALOG_SCREENCAPTURE_TOOLTIP", false);
    connect(m_pCaptureBtn, SIGNAL(clicked()), this, SLOT(SLOT_ScreenCaptureBtnClick()));
    // The button is widened from 26 to 46 before scaling so that the picture and the menu arrow
    // fit inside it. This overrides the size set by CreateToolButton.
    m_pCaptureBtn->setFixedSize(px(20) + px(26), px(20));
    m_pCaptureBtn->setContentsMargins(0, 0, 0, 0);
    // The negative padding pulls the picture to the left, away from the arrow. Since
    // CreateToolButton has already applied its style, SetStyleToControl has to run again for the
    // padding to take effect.
    m_pCaptureBtn->SetIconPadding(QStringLiteral("padding-left: -%1px;").arg(px(18)));
    m_pCaptureBtn->SetStyleToControl();
    row->addWidget(m_pCaptureBtn);
    row->addSpacing(0);
    const QString arrow = skin(QStringLiteral("/ChatDialog/ToolbarMenuBtn.png"));
    m_pCaptureMenuBtn = CreateMenuArrowButton(
        arrow, arrow, arrow, ids("IDS_CHAT_DIALOG_SCREENCAPTURE_TOOLTIP"), true, false);
    // The arrow is a button inside the capture button and takes its own clicks: the arrow opens
    // the menu, the rest starts a capture. Unscaled, the stretch and the right margin of 5 put the
    // 10-wide arrow at 31 to 41 of the 46. As a child it also disappears when the capture button
    // is hidden.
    auto *inside = new QHBoxLayout(m_pCaptureBtn);
    inside->setContentsMargins(0, 0, px(5), 0);
    inside->addStretch();
    inside->addWidget(m_pCaptureMenuBtn);
    connect(m_pCaptureMenuBtn, SIGNAL(clicked()), this, SLOT(SLOT_ScreenCaptureMenuBtnClick()));

    row->addStretch();
    row->addSpacing(px(7));
    m_pHistoryBtn = new CKxPushButtonEx;
    m_pHistoryBtn->SetButtonBGStyleSheet(VL_BTN_HOVER,
        QStringLiteral(" border-width: 1px;border-style: solid;border-color: rgb(174, 179, 186); "
                       "background-color: %1;")
            .arg(QStringLiteral("rgba(255, 255, 255, 66)")));
    m_pHistoryBtn->SetButtonBGStyleSheet(
        VL_BTN_NORMAL, QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    // The colour place occurs twice and a single arg() fills both, so the border and the fill
    // always match and the checked button looks like one solid shape.
    m_pHistoryBtn->SetButtonBGStyleSheet(VL_BTN_CHECKED,
        QStringLiteral("border-radius:4px; border-width: 1px; border-style: solid; "
                       "border-color: %1; background-color: %1;")
            .arg(QStringLiteral("rgb(209, 219, 226)")));
    m_pHistoryBtn->SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("#7F8389"), px(12), false);
    m_pHistoryBtn->SetTextColorAndSize(
        VL_BTN_CHECKED, QStringLiteral("rgb(49,81,109)"), px(12), false);
    m_pHistoryBtn->setText(ids("IDS_CHAT_DIALOG_HISTORY", QStringLiteral("History")));
    m_pHistoryBtn->SetButtonIcon(
        VL_BTN_NORMAL, QIcon(skin(QStringLiteral("/ChatDialog/HistoryBtn_Normal.png"))));
    m_pHistoryBtn->SetButtonIcon(
        VL_BTN_CHECKED, QIcon(skin(QStringLiteral("/ChatDialog/HistoryBtn_Down.png"))));
    m_pHistoryBtn->setFixedSize(px(100), px(25));
    m_pHistoryBtn->setIconSize(QSize(px(16), px(16)));
    m_pHistoryBtn->setCheckable(true);
    m_pHistoryBtn->setFlat(true);
    m_pHistoryBtn->SetStyleToControl();
    row->addWidget(m_pHistoryBtn);
    return row;
}

// Builds the bar with Close, Send and the arrow for the send menu, pushed to the right by a
// leading stretch. It also takes over the title bar's close button, so both ways of closing run
// the same slot.
QFrame *CChatDialog::buildSendBar()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("ckxsendtoolbarbackgroundframe"));
    bar->setStyleSheet(frameSheet(bar->objectName(), backgroundColour()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, px(6), px(12), px(8));
    row->setSpacing(0);
    row->addStretch();

    // Half the button height, 12 when px(24) is 24; integer division rounds an odd height down.
    // The QRect carries four separate numbers and not an area: Close has r in all four places,
    // Send in the first and fourth, the menu button in the second and third, so those two
    // complement each other.
    const int r = px(24) / 2;
    m_pCloseBtn = new CUIPushButton(nullptr, 0, px(12), QRect(r, r, r, r));
    m_pCloseBtn->setFixedSize(px(62), px(24));
    m_pCloseBtn->setText(ids("IDS_CHAT_DIALOG_SEND_CLOSE", QStringLiteral("Close")));
    connect(m_pCloseBtn, SIGNAL(clicked()), this, SLOT(SLOT_CloseBtnClick()));
    // The existing connection is dropped first and the window's own slot connected afterwards. In
    // the reverse order the new connection could be removed too. The button is checked because a
    // title bar may lack one.
    DisconnectCloseButton();
    if (m_pCloseButton)
        connect(m_pCloseButton, SIGNAL(clicked()), this, SLOT(SLOT_CloseBtnClick()));

    m_pSendBtn = new CUIPushButton(nullptr, 0, px(12), QRect(r, 0, 0, r));
    m_pSendBtn->setFixedSize(px(53), px(24));
    m_pSendBtn->setText(ids("IDS_CHAT_DIALOG_SEND_SEND", QStringLiteral("Send")));
    connect(m_pSendBtn, SIGNAL(clicked()), this, SLOT(SLOT_SendBtnClick()));

    m_pSendMenuBtn = new CUIPushButton(nullptr, 0, px(14), QRect(0, r, r, 0));
    m_pSendMenuBtn->setFixedSize(px(25), px(24));
    connect(m_pSendMenuBtn, SIGNAL(clicked()), this, SLOT(SLOT_SendMenuBtnClick()));
    // The separator and the arrow are labels laid over the button. A plain label passes mouse
    // presses on to its parent, so clicking either still clicks the button.
    auto *arrow = new QHBoxLayout(m_pSendMenuBtn);
    arrow->setContentsMargins(0, 0, 0, 0);
    arrow->setSpacing(0);
    const QString clear = QStringLiteral("QLabel { background-color : rgba(0,0,0,0); }");
    auto *separator = new QLabel;
    separator->setFixedSize(1, px(24));
    separator->setStyleSheet(clear);
    separator->setPixmap(QPixmap(skin(QStringLiteral("/ChatDialog/FunctionBtnSep.png"))));
    arrow->addWidget(separator, 0, Qt::AlignVCenter);
    // The stretches on both sides centre the arrow in what the separator leaves. Unscaled, 25 less
    // 1 and less the arrow's 10 leaves 14, so 7 on each side.
    arrow->addStretch();
    auto *menuArrow = new QLabel;
    menuArrow->setFixedSize(px(10), px(5));
    menuArrow->setStyleSheet(clear);
    menuArrow->setScaledContents(true);
    menuArrow->setPixmap(QPixmap(skin(QStringLiteral("/ChatDialog/FunctionBtnMenu.png"))));
    arrow->addWidget(menuArrow, 0, Qt::AlignVCenter);
    arrow->addStretch();

    row->addWidget(m_pCloseBtn);
    row->addSpacing(px(5));
    row->addWidget(m_pSendBtn);
    // There is no spacing between Send and its menu button, so the two touch and look like one
    // control with two parts.
    row->addWidget(m_pSendMenuBtn);
    return bar;
}

// Creates the send menu and the capture menu once, as children of the window; nothing is shown
// here. The click slots of the arrow buttons are the way to them.
void CChatDialog::buildMenus()
{
    const QString background = skin(QStringLiteral("/menu/menu2.png"), ":/Menu");
    m_pSendMenu = new CKxMenu(this, false);
    m_pSendMenu->setBgImage(background);
    m_pEnterAction = m_pSendMenu->addAction(ids("IDS_CHAT_DIALOG_SEND_MENU_ENTER"));
    // The two entries are alternatives, but no action group links them: a click toggles only the
    // entry itself. The check marks therefore have to be set by code, and UpdateSendShortcutChecks
    // is called below once both actions exist.
    m_pEnterAction->setCheckable(true);
    connect(m_pEnterAction, SIGNAL(triggered()), this, SLOT(SLOT_EnterSendMenuAction()));
    m_pCtrlEnterAction = m_pSendMenu->addAction(ids("IDS_CHAT_DIALOG_SEND_MENU_CTRLENTER"));
    m_pCtrlEnterAction->setCheckable(true);
    connect(m_pCtrlEnterAction, SIGNAL(triggered()), this, SLOT(SLOT_CtrlEnterSendMenuAction()));
    UpdateSendShortcutChecks();

    m_pCaptureMenu = new CKxMenu(this, false);
    m_pCaptureMenu->setBgImage(background);
    m_pCaptureAction = m_pCaptureMenu->addAction(ids("IDS_CHAT_DIALOG_SCREENCAPTURE_TOOLTIP"));
    // This runs the same slot as the capture button in the toolbar, so a capture started from the
    // menu takes the same path.
    connect(m_pCaptureAction, SIGNAL(triggered()), this, SLOT(SLOT_ScreenCaptureBtnClick()));
    m_pCaptureMenu->addSeparator(m_pCaptureAction);
    m_pCaptureHideAction = m_pCaptureMenu->addAction(ids("IDS_CHAT_DIALOG_CAPTURE_HIDE_DIALOG"));
    // No state is set here, so the entry starts unchecked whenever a window is built.
    m_pCaptureHideAction->setCheckable(true);
    connect(m_pCaptureHideAction, SIGNAL(triggered()), this,
        SLOT(SLOT_DialogScreenCaptureHideAction()));
}

// Builds the card's frame, photo and rows but fills in no personal data: the texts stay empty
// until other code sets them through the members. The panel is not placed in a layout here.
void CChatDialog::buildPersonCard()
{
    m_pInfoPanel = new QFrame;
    m_pInfoPanel->setObjectName(QStringLiteral("ckxinformationbackgroundframe"));
    m_pInfoPanel->setStyleSheet(frameSheet(m_pInfoPanel->objectName(), backgroundColour()));
    // The width has to hold a full row. Unscaled, 149 less the margins of 12 and 10 leaves 127,
    // and a row needs 11 for the icon, 7 for spacing and 100 for the text, 118 in all.
    m_pInfoPanel->setFixedWidth(px(149));
    auto *card = new QVBoxLayout(m_pInfoPanel);
    card->setContentsMargins(px(12), px(31), px(10), 0);
    card->setSpacing(0);

    m_pInfoHeadPhoto = new CKxHeadPhoto;
    m_pInfoHeadPhoto->setFixedSize(px(86), px(86));
    connect(m_pInfoHeadPhoto, SIGNAL(clicked()), this, SLOT(SLOT_InformationHeadPhotoClicked()));
    card->addWidget(m_pInfoHeadPhoto, 0, Qt::AlignHCenter);
    card->addSpacing(px(12));

    CSkinStyle *style = KxClient::skinStyle();
    const QString textSheet
        = QStringLiteral("QTextEdit { background-color : rgba(0,0,0,0); color : rgb(129,129,129); "
                         "font-size:%1px; font-family:%2;}")
              .arg(style->getFontSize())
              .arg(CSkinStyle::getFontName());
    const QString iconSheet = QStringLiteral("QLabel { background-color : rgba(0,0,0,0);}");
    // The factor is cut to a whole number, so 1.0 and 1.5 both give 1 and 2.0 gives 2. It shifts
    // the icons that are 8 wide a little to the right, towards the middle of the 11-wide ones; the
    // others use 0.
    const int factorLeft = int(KxClient::uiFactor());

    // One row: the icon column, the text and a stretch. container: null for rows 1 and 2.
    const auto addRow
        = [&](QWidget **container, QWidget *icon, int iconLeft, int iconTop, CKxTextEdit **text,
              const QString &textTip, bool plainMargins, bool maximum) {
              auto *row = new QHBoxLayout;
              row->setSpacing(px(7));
              // With a container the row gets a widget of its own, so icon and text can be hidden
              // together and the rows below move up. Without one the row's layout goes straight
              // into the card and its parts can be hidden only one by one.
              if (container) {
                  *container = new QWidget;
                  row->setContentsMargins(0, px(3), 0, 0);
                  (*container)->setLayout(row);
                  card->addWidget(*container);
              } else {
                  row->setContentsMargins(0, px(2), 0, 0);
                  card->addLayout(row);
              }
              auto *iconColumn = new QVBoxLayout;
              iconColumn->setContentsMargins(iconLeft, iconTop, 0, 0);
              iconColumn->setSpacing(0);
              // Icon and text are both aligned to the top, so the icon stays beside the first line
              // when a text runs over several. The top margin lowers it to the middle of that
              // line.
              iconColumn->addWidget(icon, 0, Qt::AlignTop);
              row->addLayout(iconColumn);
              *text = new CKxTextEdit;
              (*text)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
              (*text)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
              (*text)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
              (*text)->setReadOnly(true);
              (*text)->setFrameShape(QFrame::NoFrame);
              (*text)->setStyleSheet(textSheet);
              (*text)->setFixedWidth(px(100));
              (*text)->document()->setDocumentMargin(0);
              (*text)->setToolTip(textTip);
              if (plainMargins)
                  (*text)->setContentsMargins(0, 0, 0, 0);
              // With this policy the text does not grow beyond its size hint. The rows without a
              // container use it, while the others keep the text edit's own policy.
              if (maximum)
                  (*text)->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
              row->addWidget(*text, 0, Qt::AlignTop);
              row->addStretch();
          };
    const auto icon = [&](CKxLabel **label, const char *file, int w, int h, const QString &tip) {
        *label = new CKxLabel;
        (*label)->setScaledContents(true);
        (*label)->setFixedSize(px(w), px(h));
        (*label)->setStyleSheet(iconSheet);
        (*label)->setPixmap(QPixmap(skin(QString::fromLatin1(file))));
        (*label)->setToolTip(tip);
        // The label is returned as well as stored, so a call can stand directly in the argument
        // list of addRow; the member is then set before the row is built.
        return *label;
    };

    const QString nameTip = ids("IDS_NAME");
    addRow(nullptr, icon(&m_pNameIcon, "/ChatDialog/InformationPosition.png", 11, 9, nameTip), 0,
        px(4), &m_pNameText, nameTip, true, true);
    const QString zev = QStringLiteral("ZEV");
    addRow(nullptr, icon(&m_pAccountIcon, "/ChatDialog/InformationZEV.png", 11, 9, zev), 0, px(4),
        &m_pAccountText, zev, true, true);
    const QString positionTip = ids("IDS_INFORMATON_POSITION");
    addRow(&m_pPositionRow,
        icon(&m_pPositionIcon, "/ChatDialog/InformationPosition.png", 11, 9, positionTip), 0, px(4),
        &m_pPositionText, positionTip, false, false);
    const QString mobileTip = ids("IDS_INFORMATON_MOBILE");
    // The mobile and the inner number rows share one narrow picture, 8 by 13, and so use the
    // factor's left shift and a smaller top margin than the flatter icons.
    addRow(&m_pMobileRow, icon(&m_pMobileIcon, "/ChatDialog/InformationCell.png", 8, 13, mobileTip),
        factorLeft, px(2), &m_pMobileText, mobileTip, false, false);
    const QString innerTip = ids("IDS_INFORMATON_VELKA_NUM");
    addRow(&m_pInnerNumRow,
        icon(&m_pInnerNumIcon, "/ChatDialog/InformationCell.png", 8, 13, innerTip), factorLeft,
        px(2), &m_pInnerNumText, innerTip, false, false);
    const QString workTip = ids("IDS_INFORMATON_WORKPHONE");
    addRow(&m_pWorkPhoneRow,
        icon(&m_pWorkPhoneIcon, "/ChatDialog/InformationPhone.png", 11, 10, workTip), 0, px(4),
        &m_pWorkPhoneText, workTip, false, false);
    const QString sipTip = ids("IDS_INFORMATON_SIP");
    addRow(&m_pSipRow, icon(&m_pSipIcon, "/ChatDialog/InformationPhone.png", 11, 10, sipTip), 0,
        px(4), &m_pSipText, sipTip, false, false);

    // The email row has a button in place of an icon label, so a click on it can start a mail. It
    // is built by hand and passed to addRow, which accepts any widget as the icon.
    m_pEmailBtn = new CKxPushButton;
    m_pEmailBtn->setFixedSize(px(12), px(8));
    m_pEmailBtn->setToolTip(ids("IDS_SEND_EMAIL"));
    m_pEmailBtn->SetButtonBGImage(
        VL_BTN_NORMAL, skin(QStringLiteral("/ChatDialog/InformationEmail.png")), 0);
    m_pEmailBtn->SetButtonBGImage(
        VL_BTN_HOVER, skin(QStringLiteral("/ChatDialog/InformationEmail_over.png")), 0);
    m_pEmailBtn->SetStyleToControl();
    connect(m_pEmailBtn, SIGNAL(clicked()), this, SLOT(slot_emailButton()));
    addRow(&m_pEmailRow, m_pEmailBtn, 0, px(5), &m_pEmailText, QString(), true, false);

    const QString addressTip = ids("IDS_INFORMATON_WORKADDRESS");
    addRow(&m_pAddressRow, icon(&m_pAddressIcon, "/ChatDialog/workaddress.png", 11, 10, addressTip),
        0, px(5), &m_pAddressText, QString(), true, false);
    // The stretch at the end takes up the free height, so the rows stay together at the top
    // however many of them are visible.
    card->addStretch();
}
