// The service-number chat window: its layout, the service number shown, history, sending,
// the core's replies, paste and drop, the information pop-up and the two modes of its bottom.
#include "servicenumbers/NumberServiceDialog.h"

#include "chat/CMyPhoneEdit.h"

#include "controls/CKxControls.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "dialogs/DialogServices.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "input/CKXEmotionToolbar.h"
#include "input/EmojiText.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CKXNumberServiceWebView.h"
#include "servicenumbers/CKxSNMenu.h"
#include "servicenumbers/SNMenuActions.h"
#include "servicenumbers/SNWindowsLog.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "servicenumbers/handler/SNEvents.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "tools/CScreenCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QSplitter>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

// The one window of this class. GetInstance fills it; Release and the destructor clear it. Callers
// should fetch it anew each time, because the window is deleted on close and a kept pointer would
// then dangle.
NumberServiceDialog *NumberServiceDialog::s_pInstance = nullptr;

namespace {

// Scales a design size by the interface factor and cuts off the fraction. At a factor of 1.25,
// px(10) is 12, not 12.5 or 13, so a sum of scaled parts can be smaller than the scaled sum.
int px(int n)
{
    return int(n * KxClient::uiFactor());
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

QString skin(const char *base, const char *file)
{
    return CAppInstance::GetInstance()->getSkinPath(QLatin1String(base), QLatin1String(file));
}

// Null as long as the handler registry has not been created, so every use tests the result first.
CIMServiceNumberHandler *snHandler()
{
    CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated();
    return handlers ? handlers->GetSNHandler() : nullptr;
}

CIMSNModel *snModel()
{
    return CIMModels::GetInstance()->getSNModel();
}

// The history store belongs to the user account; without an account this is null, and callers then
// skip storing and loading.
CMessageHistoryManager *messageHistory()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getMessageHistoryManager() : nullptr;
}

QString fileUrl(const QString &path)
{
    return QStringLiteral("file:///") + QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

// jid counts only for the call that creates the window; later calls ignore it. The number to show
// is chosen by SetServiceNumber, which must follow.
NumberServiceDialog *NumberServiceDialog::GetInstance(const QString &jid)
{
    if (!s_pInstance)
        s_pInstance = new NumberServiceDialog(jid);
    return s_pInstance;
}

bool NumberServiceDialog::IsCreated()
{
    return s_pInstance != nullptr;
}

// The pointer is cleared before the window goes. A GetInstance call made while the deletion is
// still pending therefore builds a new window instead of returning the dying one.
void NumberServiceDialog::Release()
{
    NumberServiceDialog *window = s_pInstance;
    if (!window)
        return;
    s_pInstance = nullptr;
    window->hide();
    // At the program's end no event loop runs that would delete it later.
    if (QThread::currentThread()->loopLevel() > 0)
        window->deleteLater();
    else
        delete window;
}

// Builds the widgets first, then subscribes to the core's events and sets the first photos, since
// those later steps use the view and the rows that BuildContent makes. The window starts in input
// mode; a menu answer may switch it later.
NumberServiceDialog::NumberServiceDialog(const QString &jid)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_CLOSE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_MINIMIZE, nullptr,
        px(790), px(640), QString(), true, px(42), 0, 1, true)
    , m_strCreationJid(jid)
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    m_strUserId = account ? account->getUserId() : QString();
    // Closing destroys the object, and its destructor resets s_pInstance, so the next GetInstance
    // starts with a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    SetShowTitle(false);
    SetTitleBarHeight(px(42));
    SetResizeable(true);
    const QString productTitle = translated("IDS_TRAY_TOOLTIP");
    setWindowTitle(productTitle);
    SetTitle(productTitle);
    GetTitleParentLayout()->insertLayout(0, BuildTitleBar());
    // The title row takes the bar's free width, so that the name stands in the middle.
    if (m_pTitleBarLayout)
        m_pTitleBarLayout->setStretch(0, 1);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(BuildContent());
    SetContentLayout(content, true, true);
    BuildEditMenu();
    CreateInfoPopup();

    // The title bar's close button is routed to this window's own slot, which ends in reject().
    DisconnectCloseButton();
    if (m_pCloseButton)
        connect(m_pCloseButton, &QAbstractButton::clicked, this,
            &NumberServiceDialog::SLOT_CloseBtnClick);

    // These are the three types HandleEvent has a case for. A further type needs both a
    // subscription here and a case there.
    subscribeEvent(IMEVENT_SN_CUSTOMER_MENU_GOT);
    subscribeEvent(IMEVENT_SN_KEYWORD_REPLY_GOT);
    subscribeEvent(IMEVENT_SN_IMAGE_TEXT_GOT);

    // Fires once per start. Starting a running QTimer restarts it, so the slot runs 200 ms after
    // the last start.
    m_timerInfoClosed.setSingleShot(true);
    m_timerInfoClosed.setInterval(200);
    connect(&m_timerInfoClosed, &QTimer::timeout, this,
        &NumberServiceDialog::SLOT_TimerSetInfoDlgCloseFlag);

    // The creation jid serves only to give the view a first photo. m_nSid is not set here; the
    // title, menu and history are left to SetServiceNumber.
    const int sid = CIMSNModel::getSidFromJID(jid);
    CSNListItemInfo info;
    if (sid > 0 && snModel() && snModel()->findSNInfo(sid, info))
        m_pView->m_strSNPhoto = IconUrl(sid);
    m_pView->m_strMyPhoto = OwnPhotoUrl(m_strUserId);
    m_pEmotionToolbar = CKXEmotionToolbar::GetInstance();

    // The same state that SLOT_OpenChatDialogBtnClick sets: the input is usable at once, without
    // waiting to learn whether the service number has a menu.
    m_pMenuRow->hide();
    m_pInput->show();
    m_pSendRow->show();
    m_pInput->setFocus();
    UpdateSkinColors();
}

NumberServiceDialog::~NumberServiceDialog()
{
    // After Release the pointer is null or already names a newer window; the test keeps the old
    // window's late deletion from wiping that one.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

// Returns a layout without a parent; the constructor inserts it into the title bar's layout, which
// takes it over. The name and arrow sit between two equal stretches, with the spacer balancing the
// buttons on the right.
QLayout *NumberServiceDialog::BuildTitleBar()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // As wide as the three system buttons, so that the title stands in the window's middle.
    auto *spacer = new QLabel;
    // Three widths truncated one by one, not px(90): at a factor of 1.25 this gives 3 * 37 = 111,
    // while px(90) would give 112.
    spacer->setFixedWidth(px(30) * 3);
    row->addWidget(spacer);

    auto *centre = new QHBoxLayout;
    centre->setSpacing(px(12));
    centre->setAlignment(Qt::AlignCenter);
    m_pSNTitleLabel = new CKxLabel;
    // The title comes from the service number's data. As plain text, a name such as "<b>News</b>"
    // is shown literally, not read as markup.
    m_pSNTitleLabel->setTextFormat(Qt::PlainText);
    m_pSNTitleLabel->setStyleSheet(
        QStringLiteral("QLabel { color:%1;  font-size:%2px;font-family:%3;font-weight: bold;}")
            .arg(QStringLiteral("rgb(51,51,51)"))
            .arg(px(14))
            .arg(CSkinStyle::getFontName()));
    centre->addWidget(m_pSNTitleLabel);
    m_pArrowButton = new CKxPushButton;
    m_pArrowButton->setFixedSize(px(18), px(10));
    SetArrowImage(QStringLiteral("/ComboBox/Expand.png"));
    // Connected to pressed, not clicked, so the slot runs when the mouse button goes down and does
    // not wait for its release.
    connect(m_pArrowButton, &QAbstractButton::pressed, this,
        &NumberServiceDialog::SLOT_BarcodeBtnClick);
    centre->addWidget(m_pArrowButton);
    row->addStretch();
    row->addLayout(centre);
    row->addStretch();
    return row;
}

// Gives all three button states the same picture, so the arrow does not change under the mouse;
// only another file changes its look.
void NumberServiceDialog::SetArrowImage(const QString &file)
{
    const QString path
        = CAppInstance::GetInstance()->getSkinPath(QStringLiteral(":/ComboBox"), file);
    m_pArrowButton->SetButtonBGImage(VL_BTN_NORMAL, path, 0);
    m_pArrowButton->SetButtonBGImage(VL_BTN_HOVER, path, 0);
    m_pArrowButton->SetButtonBGImage(VL_BTN_PRESSED, path, 0);
    m_pArrowButton->SetStyleToControl();
}

// Stacks three parts: the splitter with messages above the input, the send row, and the menu row.
// All of them are created here once; the two mode slots then only show and hide them, so their
// contents survive a switch.
QWidget *NumberServiceDialog::BuildContent()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setHandleWidth(0);
    // Neither pane can be dragged down to nothing. When the input is hidden in menu mode, the
    // splitter gives its room to the messages.
    splitter->setChildrenCollapsible(false);
    m_pView = new CKXNumberServiceWebView(this);
    m_pView->setMinimumHeight(53);
    m_pInput = new CMyPhoneEdit;
    // Pasted or dropped markup enters as plain text, which fits sending: SLOT_SendBtnClick takes
    // only toPlainText().
    m_pInput->setAcceptRichText(false);
    m_pInput->setFrameShape(QFrame::NoFrame);
    m_pInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pInput->setStyleSheet(
        QStringLiteral("QTextEdit { font-size:%1px; font-family:%2; color:black; }")
            .arg(px(12))
            .arg(CSkinStyle::getFontName()));
    // Lets eventFilter see keys before the edit does; without it Return would start a new line and
    // the paste shortcut would bypass SLOT_PasteAction.
    m_pInput->installEventFilter(this);
    connect(
        m_pInput, &CMyPhoneEdit::showcontextMenu, this, &NumberServiceDialog::SLOT_ShowEditMenu);
    splitter->addWidget(m_pView);
    splitter->addWidget(m_pInput);
    splitter->setStretchFactor(0, 31);
    splitter->setStretchFactor(1, 5);
    column->addWidget(splitter, 1);
    connect(m_pView, &QWebView::linkClicked, this, &NumberServiceDialog::SLOT_linkClicked);

    m_pSendRow = new QWidget;
    m_pSendRow->setStyleSheet(QStringLiteral("QWidget{background-color:rgba(247,251,255,0);}"));
    auto *sendLayout = new QHBoxLayout(m_pSendRow);
    sendLayout->setContentsMargins(px(15), 0, px(20), px(20));
    // Back to the menu bar, for a service number that has a menu.
    m_pMenuModeButton = new CKxPushButtonEx;
    const QIcon menuIcon(skin(":/ChatDialog", "/ChatDialog/ServiceNumberMenu.png"));
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED })
        m_pMenuModeButton->SetButtonIcon(state, menuIcon);
    m_pMenuModeButton->setIconSize(QSize(px(24), px(24)));
    m_pMenuModeButton->setFixedSize(px(24), px(24));
    m_pMenuModeButton->setFlat(true);
    // Stays hidden until HandleEvent receives a menu with entries; otherwise it would lead to an
    // empty menu bar.
    m_pMenuModeButton->hide();
    connect(m_pMenuModeButton, &QAbstractButton::clicked, this,
        &NumberServiceDialog::SLOT_CloseChatDialogBtnClick);
    sendLayout->addWidget(m_pMenuModeButton, 0, Qt::AlignLeft | Qt::AlignBottom);
    m_pCaptureButton = new CKxPushButtonEx;
    m_pCaptureButton->SetButtonIcon(
        VL_BTN_NORMAL, QIcon(skin(":/ChatDialog", "/ChatDialog/ScreenCaptureBtn_Normal.png")));
    m_pCaptureButton->SetButtonIcon(
        VL_BTN_HOVER, QIcon(skin(":/ChatDialog", "/ChatDialog/ScreenCaptureBtn_Over.png")));
    m_pCaptureButton->SetButtonIcon(
        VL_BTN_PRESSED, QIcon(skin(":/ChatDialog", "/ChatDialog/ScreenCaptureBtn_Down.png")));
    m_pCaptureButton->setIconSize(QSize(px(20), px(20)));
    m_pCaptureButton->setFixedSize(px(24), px(24));
    m_pCaptureButton->setFlat(true);
    connect(m_pCaptureButton, &QAbstractButton::clicked, this,
        &NumberServiceDialog::SLOT_ScreenCaptureBtnClick);
    sendLayout->addSpacing(px(10));
    sendLayout->addWidget(m_pCaptureButton, 0, Qt::AlignLeft | Qt::AlignBottom);
    sendLayout->addStretch();
    m_pSendButton = new CUIPushButton(m_pSendRow, 0, px(12));
    m_pSendButton->setFixedSize(px(64), px(24));
    m_pSendButton->setText(translated("IDS_CHATAUDIO_SEND"));
    connect(
        m_pSendButton, &QAbstractButton::clicked, this, &NumberServiceDialog::SLOT_SendBtnClick);
    sendLayout->addWidget(m_pSendButton, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addWidget(m_pSendRow);

    m_pMenuRow = new QFrame;
    m_pMenuRow->setFixedHeight(px(50));
    auto *menuColumn = new QVBoxLayout(m_pMenuRow);
    menuColumn->setContentsMargins(0, 0, 0, 0);
    menuColumn->setSpacing(0);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("splitterframename"));
    line->setFixedHeight(1);
    // The selector names the object, so the colour applies to this one-pixel line and not to other
    // frames.
    line->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; }")
                            .arg(line->objectName(), QStringLiteral("rgb(204,212,227)")));
    menuColumn->addWidget(line);
    auto *menuLine = new QHBoxLayout;
    menuLine->setContentsMargins(0, 0, 0, 0);
    menuLine->setSpacing(0);
    m_pMenuBar = new CKxSNMenu(m_pMenuRow);
    connect(m_pMenuBar, &CKxSNMenu::menuClicked, this, &NumberServiceDialog::SLOT_OnSNMenuClicked);
    menuLine->addWidget(m_pMenuBar, 1);
    auto *separator = new QFrame;
    separator->setFixedSize(1, px(50));
    separator->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border: none;}")
                                 .arg(QStringLiteral("rgb(174, 179, 186)")));
    menuLine->addWidget(separator, 0, Qt::AlignVCenter);
    m_pOpenChatButton = new CKxPushButtonEx;
    const QIcon chatIcon(skin(":/ChatDialog", "/ChatDialog/OpenServiceNumberChat.png"));
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED })
        m_pOpenChatButton->SetButtonIcon(state, chatIcon);
    m_pOpenChatButton->setIconSize(QSize(px(24), px(24)));
    // One unit lower than the row, because the line above takes one pixel: at a factor of 1 that
    // is 50 - 1 = 49.
    m_pOpenChatButton->setFixedSize(px(50), px(49));
    m_pOpenChatButton->setFlat(true);
    connect(m_pOpenChatButton, &QAbstractButton::clicked, this,
        &NumberServiceDialog::SLOT_OpenChatDialogBtnClick);
    menuLine->addWidget(m_pOpenChatButton);
    menuColumn->addLayout(menuLine, 1);
    column->addWidget(m_pMenuRow);
    return body;
}

void NumberServiceDialog::BuildEditMenu()
{
    m_pEditMenu = new CKxMenu(this);
    m_pEditMenu->setBgImage(skin(":/Menu", "/menu/menu2.png"));
    // Creates an entry, connects it to a slot of this window and returns it, so that the caller
    // can keep it. The paste entry, for one, is enabled or greyed each time the menu opens.
    const auto add = [this](const char *key, void (NumberServiceDialog::*slot)()) {
        QAction *action = m_pEditMenu->addAction(translated(key));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_pCutAction = add("IDS_CHAT_EDIT_MENU_CUT", &NumberServiceDialog::SLOT_CutAction);
    m_pCopyAction = add("IDS_CHAT_EDIT_MENU_COPY", &NumberServiceDialog::SLOT_CopyAction);
    m_pPasteAction = add("IDS_CHAT_EDIT_MENU_PASTE", &NumberServiceDialog::SLOT_PasteAction);
    m_pEditMenu->addSeparator();
    m_pSelectAllAction
        = add("IDS_CHAT_EDIT_MENU_SELECTALL", &NumberServiceDialog::SLOT_SelectAllAction);
    m_pUndoAction = add("IDS_CHAT_EDIT_MENU_UNDO", &NumberServiceDialog::SLOT_UndoAction);
}

// Empty when there is no model, no path or no such file, so the view is not given the address of a
// missing picture.
QString NumberServiceDialog::IconUrl(int sid)
{
    const QString path = snModel() ? snModel()->getIconPath(sid) : QString();
    return !path.isEmpty() && QFileInfo::exists(path) ? fileUrl(path) : QString();
}

QString NumberServiceDialog::OwnPhotoUrl(const QString &userId)
{
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    if (!cards)
        return QString();
    // The card returned is owned by this function; the unique_ptr frees it on every way out.
    std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(userId, false));
    return card && !card->photo().isEmpty() ? fileUrl(card->photo()) : QString();
}

// --- The service number shown ---

void NumberServiceDialog::SetServiceNumber(int sid)
{
    // For the number already shown, the page, the menu and the history stay as they are and the
    // window only comes to the front. A different number takes the whole path below.
    if (sid != m_nSid) {
        m_nSid = sid;
        // The old page goes before anything is loaded, so messages of two service numbers do not
        // mix.
        m_pView->ResetPage();
        // Only sends the request. The answer comes later as IMEVENT_SN_CUSTOMER_MENU_GOT, and
        // until then the bottom keeps its present mode.
        if (CIMServiceNumberHandler *handler = snHandler())
            handler->getCustomerMenu(sid);
        CSNListItemInfo info;
        if (snModel() && snModel()->findSNInfo(sid, info)) {
            m_snInfo = info;
            m_pSNTitleLabel->setText(QString::fromStdString(info.getTitle()));
            SetInfoPopup();
        }
        m_pView->m_strSNPhoto = IconUrl(m_snInfo.getSid());
        LoadServiceHistory();
    }
    show();
    // show() alone would leave a minimised window in the task bar.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// Appends the stored messages of m_nSid in one batch, so m_nSid must be set beforehand. A failed
// read is only logged, and the batch is still closed; without an account the page is simply empty.
void NumberServiceDialog::LoadServiceHistory()
{
    m_pView->BeginBatch();
    CMessageHistoryItems page;
    CMessageHistoryManager *history = messageHistory();
    if (history && !history->getServiceNOItems(CIMSNModel::getServiceJID(m_nSid), page))
        qCWarning(lcKxSNWindows) << "the stored messages of service number" << m_nSid
                                 << "could not be read";
    m_pView->AppendHistoryItems(page.m_listItems);
    // The items now belong to the view's page. Emptying the list before page leaves its scope
    // keeps its destructor from finding them, so this line must stay after the append.
    page.m_listItems.clear();
    m_pView->EndBatch();
}

// Nothing here compares the item with m_nSid; the caller passes messages of the number shown. Null
// is ignored.
void NumberServiceDialog::AppendMessage(CMessageItem *item)
{
    if (item)
        m_pView->AppendReceivedMessage(item);
}

// --- Sending ---

void NumberServiceDialog::SLOT_SendBtnClick()
{
    // Both early returns come before clear(), so a text typed while offline stays in the input and
    // can be sent later.
    if (!KxDialogs::checkOnline())
        return;
    if (m_pInput->document()->isEmpty())
        return;
    SendKeywordText(m_pInput->toPlainText());
    m_pInput->clear();
    m_pInput->setFocus();
}

// Shows the text on the right, stores it, then asks the service for its reply. The reply is not
// returned here but arrives as IMEVENT_SN_KEYWORD_REPLY_GOT.
void NumberServiceDialog::SendKeywordText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_pView->AppendTextReply(QString(), text, DIV_TYPE_RIGHT);
    CMessageItem item;
    CMessageHistoryManager *history = messageHistory();
    // The order of the tests matters: genMessageFromKeyWord fills item, whose id the next test
    // looks up, and only an unknown id is added. The warning appears only when adding fails; a
    // known id or a missing account passes silently. None of this stops the request below.
    if (snModel() && snModel()->genMessageFromKeyWord(CIMSNModel::getServiceJID(m_nSid), text, item)
        && history && !history->checkMessageHistoryExist(item.m_strMsgID)
        && !history->addMessageHistory(&item))
        qCWarning(lcKxSNWindows) << "the keyword sent to service number" << m_nSid
                                 << "was not stored";
    if (CIMServiceNumberHandler *handler = snHandler())
        handler->getSNKeyWordReply(m_nSid, text);
}

// --- The core's answers ---

void NumberServiceDialog::HandleEvent(CIMEvent *pEvent)
{
    if (!pEvent)
        return;
    switch (pEvent->GetEventType()) {
    case IMEVENT_SN_CUSTOMER_MENU_GOT: {
        auto *event = eventAs<CIMSNCustomerMenuGotEvent>(pEvent);
        if (!event || !m_pMenuBar)
            return;
        m_pMenuBar->SetMenu(event->getMenuInfo());
        // A service number with a menu opens on it; one without keeps to the input.
        const bool hasMenu = !event->getMenuInfo().getMenuItems().isEmpty();
        m_pMenuModeButton->setVisible(hasMenu);
        // Both ways go through the button slots, so an answer changes the bottom exactly as a
        // click would.
        if (hasMenu)
            SLOT_CloseChatDialogBtnClick();
        else
            SLOT_OpenChatDialogBtnClick();
        break;
    }
    case IMEVENT_SN_KEYWORD_REPLY_GOT: {
        auto *event = eventAs<CIMSNKeywordReplyGotEvent>(pEvent);
        // Only error code 0 is shown; a failed reply leaves the page as it is.
        if (event && event->getErrorCode() == 0)
            ShowKeywordReply(event->getReply());
        break;
    }
    case IMEVENT_SN_IMAGE_TEXT_GOT: {
        auto *event = eventAs<CIMSNImageTextGotEvent>(pEvent);
        if (!event)
            break;
        CSNGetImageTextResult result = event->getResult();
        m_pView->AppendImageTextReply(QString(), result.getItemInfo(), nullptr, DIV_TYPE_LEFT);
        break;
    }
    default:
        break;
    }
}

// The type is compared exactly, including case, and an unknown one shows nothing. Replies stand on
// the left, while SendKeywordText puts the user's own text on the right.
void NumberServiceDialog::ShowKeywordReply(const CSNKeywordReplyResult &reply)
{
    const std::string type = reply.getReplyType();
    const QString content = QString::fromStdString(reply.getContent());
    if (type == "img") {
        m_pView->AppendImageReply(QString(), content, DIV_TYPE_LEFT);
    } else if (type == "text") {
        m_pView->AppendTextReply(QString(), content, DIV_TYPE_LEFT);
    } else if (type == "imgtext") {
        QList<CSNPushMsgListItem> articles = reply.getItemInfo();
        m_pView->AppendImageTextReply(QString(), articles, nullptr, DIV_TYPE_LEFT);
    }
}

// --- Keys, edit menu, paste and drop ---

bool NumberServiceDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the edit. Paste is diverted so that pictures and the
    // online check are handled in one place. Modifiers of Return and Enter are not looked at, so
    // Shift+Enter sends too.
    if (watched == m_pInput && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            SLOT_PasteAction();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SLOT_SendBtnClick();
            return true;
        }
    }
    return CKxGeneralDialog::eventFilter(watched, event);
}

void NumberServiceDialog::SLOT_CutAction()
{
    m_pInput->cut();
}

void NumberServiceDialog::SLOT_CopyAction()
{
    m_pInput->copy();
}

void NumberServiceDialog::SLOT_SelectAllAction()
{
    m_pInput->selectAll();
}

void NumberServiceDialog::SLOT_UndoAction()
{
    m_pInput->undo();
}

void NumberServiceDialog::SLOT_PasteAction()
{
    if (!KxDialogs::checkOnline())
        return;
    // HandleMimeData comes first, and false means that it took nothing; only then does the edit
    // insert the clipboard's text.
    if (!HandleMimeData(QApplication::clipboard()->mimeData()))
        m_pInput->paste();
}

void NumberServiceDialog::SLOT_ShowEditMenu(QContextMenuEvent *)
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Checked at every opening, since the clipboard may have changed since the last one.
    m_pPasteAction->setEnabled(data && (data->hasImage() || data->hasHtml() || data->hasText()));
    m_pEditMenu->move(QCursor::pos());
    // show() returns at once; the chosen entry runs through its triggered connection.
    m_pEditMenu->show();
}

void NumberServiceDialog::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasImage())
        event->acceptProposedAction();
}

void NumberServiceDialog::dropEvent(QDropEvent *event)
{
    if (KxDialogs::checkOnline())
        HandleMimeData(event->mimeData());
}

// Empty without an account or its settings. Callers must test for that before they use a path
// built from it.
QString NumberServiceDialog::capturesFolder()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CUserSettings *settings = account ? account->getUserSettings() : nullptr;
    return settings ? settings->getLocalSavePath() + QStringLiteral("/captures") : QString();
}

// True means that the data has been dealt with and the caller must not paste it as well. Data
// without a picture gives false, which leaves text to the edit.
bool NumberServiceDialog::HandleMimeData(const QMimeData *data)
{
    if (!data || !data->hasImage())
        return false;
    // Files take precedence over the picture data. A local file that is a known emotion is sent as
    // its text; other addresses, folders and files are passed over. The result is true even if
    // none matched, so no file path lands in the input as text.
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            const QString path = url.toLocalFile();
            if (path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            const QString code
                = CKXEmotionToolbar::GetEmotionCode(QStringLiteral("file:///%1").arg(path));
            if (!code.isEmpty())
                SendKeywordText(emojiCodeToText(code));
        }
        return true;
    }
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // hasImage() can be true although no QImage comes out of the data; false then lets the caller
    // try a normal paste.
    if (image.isNull())
        return false;
    const QString folder = capturesFolder();
    const QString file
        = folder + QLatin1Char('/') + CUtil::GenerateGUIDString() + QStringLiteral(".png");
    // The tests run left to right, so with an empty folder the path built above is never used.
    // mkpath creates missing parents and also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder) || !image.save(file, "PNG", 100))
        qCWarning(lcKxSNWindows) << "a pasted picture could not be saved under" << folder;
    return true;
}

// --- The two modes of the bottom ---

void NumberServiceDialog::SLOT_OpenChatDialogBtnClick()
{
    // The menu row and the pair of input and send row exclude each other. Both slots must set all
    // three, or the bottom would show two modes or none.
    m_pMenuRow->hide();
    m_pInput->show();
    m_pSendRow->show();
    m_pInput->setFocus();
}

void NumberServiceDialog::SLOT_CloseChatDialogBtnClick()
{
    // Hiding the input does not clear it: a half-written text is back when the user returns to it.
    m_pMenuRow->show();
    m_pInput->hide();
    m_pSendRow->hide();
}

void NumberServiceDialog::SLOT_OnSNMenuClicked(CSNMenuItem &menuInfo)
{
    SNMenuActions::run(menuInfo, m_pView, m_snInfo);
}

void NumberServiceDialog::SLOT_linkClicked(const QUrl &link)
{
    // The view acts on every link first; what follows concerns only opened articles.
    m_pView->OnLinkClicked(link, m_snInfo);
    // An opened article is reported to the service: "@KXLINK:opensncontent,<range>,<push>,
    // <position>:<article id>".
    const QString path = link.path(QUrl::FullyDecoded);
    // For "@KXLINK:opensncontent,1,77,0:A5" rest is "opensncontent,1,77,0:A5" with its colon at
    // 20. The parts are opensncontent, 1, 77 and 0, so parts.at(2) gives 77, and the article id is
    // "A5". The path is decoded beforehand so that escaped commas and colons are found.
    const int mark = path.indexOf(QLatin1String("@KXLINK:opensncontent"));
    if (mark < 0)
        return;
    const QString rest = path.mid(mark + int(qstrlen("@KXLINK:")));
    const int colon = rest.indexOf(QLatin1Char(':'));
    const QStringList parts = rest.left(colon).split(QLatin1Char(','));
    const QString articleId = rest.mid(colon + 1);
    // Without a colon, left(-1) and mid(0) both return the whole text; the test colon > 0 rejects
    // that case. Only the first colon separates, so an article id may contain more.
    if (colon > 0 && parts.size() >= 3 && !articleId.isEmpty())
        if (CIMServiceNumberHandler *handler = snHandler())
            handler->viewArticleDetail(m_nSid, parts.at(2).toInt(), articleId);
}

void NumberServiceDialog::SLOT_ScreenCaptureBtnClick()
{
    CScreenCapture capture;
    // exec() blocks until the capture ends, and the picture is then read from the clipboard. After
    // a cancel the clipboard may still hold an older picture, hence the test of accepted as well.
    const bool accepted = capture.exec() == QDialog::Accepted;
    const QImage image = QApplication::clipboard()->image();
    if (accepted && !image.isNull()) {
        const QString folder = capturesFolder();
        const QString file
            = folder + QLatin1Char('/') + CUtil::GenerateGUIDString() + QStringLiteral(".jpg");
        if (folder.isEmpty() || !QDir().mkpath(folder) || !image.save(file, "JPG"))
            qCWarning(lcKxSNWindows) << "a screen capture could not be saved under" << folder;
    }
    // Done after a cancelled or failed capture too, so the user is back in this window.
    raise();
    activateWindow();
}

void NumberServiceDialog::SLOT_CloseBtnClick()
{
    reject();
}

void NumberServiceDialog::UpdateSkinColors()
{
    if (!m_bPaintedFrame)
        return;
    // The base runs first, so that the colour set below is the one that holds when update() has
    // the window repainted.
    CKxGeneralDialog::UpdateSkinColors();
    // The frame in the skin's background colour; the title label as every window has it.
    m_skinColor = KxClient::skinStyle()->getBackgroundQColor();
    update();
}
