// The own-phone window: construction, life cycle, the phone's online state, keys and menus.
#include "chat/MyPhoneDialog.h"

#include "chat/CKxApkBarcode.h"
#include "chat/CMyPhoneEdit.h"
#include "chat/ChatDialogShared.h"
#include "chat/QuestionBox.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "input/CKXEmotionToolbar.h"
#include "mainwindow/IMainWindowOps.h"
#include "messageview/CKXWebView.h"
#include "models/IMJidType.h"
#include "models/people/CIMUserPresenceModel.h"
#include "platform/IWindowFacility.h"
#include "platform/KxPlatform.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMUserHandler.h"
#include "session/user/UserEvents.h"
#include "store/CMessageHistoryManager.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using chatwin::ids;
using chatwin::px;
using chatwin::skin;

namespace {

// Set only by GetInstance, so a window built through the public constructor is not the shared one.
// The pointer does not own the window, which is deleted on close; the destructor clears it so that
// no later call reaches a dead window.
MyPhoneDialog *s_instance = nullptr;

// The pending transfers' progress interval.
constexpr int kStateIntervalMs = 2000;

QFont skinFont(int pixels)
{
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// Builds the window from top to bottom: state bar, message view, then the row with the buttons and
// the edit. The event subscriptions come near the end, when the widgets that HandleEvent touches
// exist. The window stays hidden until ShowDialog.
MyPhoneDialog::MyPhoneDialog(const QString &myId, const QString &sessionId, QWidget *parent)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_MINIMIZE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_CLOSE, parent,
        px(480), px(565), QString(), true, px(35), px(66), 0, true)
    , m_strMyId(myId)
    , m_strSessionId(sessionId)
{
    // Closing destroys the window, so the next GetInstance builds a new one with an empty transfer
    // table. Release turns this off because it deletes the window itself.
    setAttribute(Qt::WA_DeleteOnClose, true);
    const QFont inputFont = skinFont(px(14));

    m_pOuterLayout = new QVBoxLayout;
    m_pOuterLayout->setContentsMargins(0, 0, 0, 0);
    m_pOuterLayout->setSpacing(0);
    auto *holder = new QLabel;
    holder->setStyleSheet(QStringLiteral("background:rgba(255,255,255,0);"));
    m_pOuterLayout->addWidget(holder);
    m_pInnerLayout = new QVBoxLayout(holder);
    m_pInnerLayout->setContentsMargins(0, 0, 0, 0);
    m_pInnerLayout->setSpacing(0);

    auto *topBar = new QWidget;
    topBar->setObjectName(QStringLiteral("myphonetopbar"));
    topBar->setAttribute(Qt::WA_StyledBackground, true);
    topBar->setFixedHeight(px(55));
    topBar->setStyleSheet(QStringLiteral("background:rgba(240,240,240); "));
    auto *topRow = new QHBoxLayout(topBar);
    topRow->setContentsMargins(px(20), 0, px(20), 0);
    topRow->setSpacing(0);
    m_pStateLabel = new CKxLabel;
    m_pStateLabel->setStyleSheet(
        QStringLiteral("QLabel { color:%1;  font-size:%2px;  font-family:%3;}")
            .arg(QStringLiteral("rgb(0,0,0)"), QString::number(px(16)), CSkinStyle::getFontName()));
    m_pStateLabel->setText(ids("IDS_PHONE_ONLINE"));
    topRow->addWidget(m_pStateLabel);
    topRow->addStretch();
    m_pInnerLayout->addWidget(topBar);

    auto *messageArea = new QFrame;
    messageArea->setMinimumHeight(px(53));
    auto *messageLayout = new QVBoxLayout(messageArea);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(0);
    m_pWebView = new CKXWebView(m_strSessionId, true, true, true, nullptr, true);
    m_pWebView->m_bOwnPhoneMode = true;
    m_pWebView->SetImageClickable(true);
    m_pWebView->SetGroupChat(false);
    m_pWebView->setMinimumHeight(px(53));
    messageLayout->addWidget(m_pWebView);
    // These signals name a message by its id; the slots load the stored message by that id and act
    // on it, not on what the view has drawn.
    connect(m_pWebView, &CKXWebView::RecvFile, this,
        [this](QString &msgId, bool saveAs) { SLOT_RecvFile(msgId, saveAs); });
    connect(m_pWebView, &CKXWebView::ResendMessage, this, &MyPhoneDialog::SLOT_OnResendMessage);
    connect(m_pWebView, &CKXWebView::DeleteMessage, this, &MyPhoneDialog::SLOT_DeleteMessage);
    connect(m_pWebView, &CKXWebView::AddFavorite, this, &MyPhoneDialog::SLOT_AddFavoriteMessage);
    m_pEmotionToolbar = CKXEmotionToolbar::GetInstance();
    m_pInnerLayout->addWidget(messageArea, 1);

    m_pBottomBar = new QWidget;
    m_pBottomBar->setFixedHeight(px(66));
    m_pBottomBar->setStyleSheet(QStringLiteral("QWidget{background-color:rgba(247,251,255,0);}"));
    auto *bottomRow = new QHBoxLayout(m_pBottomBar);
    bottomRow->setContentsMargins(px(15), 0, 0, 0);
    bottomRow->setSpacing(0);
    m_pFileButton = CreateToolButton(skin(QStringLiteral("/ChatDialog/FileBtn_Normal.png")),
        skin(QStringLiteral("/ChatDialog/FileBtn_Down.png")),
        skin(QStringLiteral("/ChatDialog/FileBtn_Over.png")),
        ids("IDS_CHAT_DIALOG_SENDFILE_TOOLTIP"), false, false);
    connect(m_pFileButton, &QPushButton::clicked, this, &MyPhoneDialog::SLOT_SendFileBtnClick);
    const QString capture = skin(QStringLiteral("/ChatDialog/ScreenCaptureBtn_Normal2.png"));
    m_pCaptureButton
        = CreateToolButton(capture, skin(QStringLiteral("/ChatDialog/ScreenCaptureBtn_Down.png")),
            capture, ids("IDS_CHAT_DIALOG_SCREENCAPTURE_TOOLTIP"), false, false);
    m_pCaptureButton->setFixedSize(px(22), px(22));
    connect(
        m_pCaptureButton, &QPushButton::clicked, this, &MyPhoneDialog::SLOT_ScreenCaptureBtnClick);
    m_pEdit = new CMyPhoneEdit;
    m_pEdit->setFont(inputFont);
    m_pEdit->setTextColor(QColor(0, 0, 0));
    m_pEdit->setFixedHeight(px(30));
    m_pEdit->setStyleSheet(
        QStringLiteral("QTextEdit{border-image: url(%1);border-width:2px;}")
            .arg(skin(QStringLiteral("/main/information_text_edit_bg.png"), ":/Main")));
    m_pEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pEdit->setFocusPolicy(Qt::StrongFocus);
    connect(m_pEdit, &CMyPhoneEdit::showcontextMenu, this, &MyPhoneDialog::SLOT_ShowEditMenu);
    // Half the button's height: with px(24) at 24 it is 12. Change it together with the fixed
    // height set below.
    const int r = px(24) / 2;
    m_pSendButton = new CUIPushButton(nullptr, 0, px(12), QRect(r, r, r, r));
    m_pSendButton->setFixedSize(px(64), px(24));
    m_pSendButton->setText(ids("IDS_CHATAUDIO_SEND"));
    connect(m_pSendButton, &QPushButton::clicked, this, &MyPhoneDialog::SLOT_SendBtnClick);
    bottomRow->addWidget(m_pFileButton);
    bottomRow->addSpacing(px(14));
    bottomRow->addWidget(m_pCaptureButton);
    bottomRow->addSpacing(px(15));
    bottomRow->addWidget(m_pEdit);
    bottomRow->addSpacing(px(10));
    bottomRow->addWidget(m_pSendButton);
    bottomRow->addSpacing(px(10));
    m_pInnerLayout->addWidget(m_pBottomBar);
    SetContentLayout(m_pOuterLayout, true, true);

    m_pWebView->LoadMessages(m_strMyId, JID_TYPE_MYDEVICE);

    setProductWindowTitle(this);
    // Close clicks must go to SLOT_CloseBtnClick, which asks before it ends pending transfers. The
    // base's own connection is cut first, or a click could close the window without the question.
    DisconnectCloseButton();
    if (m_pCloseButton)
        connect(m_pCloseButton, SIGNAL(clicked()), this, SLOT(SLOT_CloseBtnClick()));

    // The manager is shared, so its signals can also concern transfers started elsewhere; both
    // slots look the session up in m_mapPending and ignore unknown ones.
    CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
    connect(transfers, &CIMFileTransferManager::FileTaskFinished, this,
        &MyPhoneDialog::SLOT_FileTaskFinished);
    connect(transfers, &CIMFileTransferManager::FileTaskError, this,
        &MyPhoneDialog::SLOT_FileTaskError);

    // Made without a parent, so the destructor has to delete it; the actions added here go with
    // the menu.
    m_pEditMenu = new CKxMenu;
    m_pEditMenu->setBgImage(skin(QStringLiteral("/menu/menu2.png"), ":/Menu"));
    m_pCutAction = m_pEditMenu->addAction(ids("IDS_CHAT_EDIT_MENU_CUT"));
    m_pCopyAction = m_pEditMenu->addAction(ids("IDS_CHAT_EDIT_MENU_COPY"));
    m_pPasteAction = m_pEditMenu->addAction(ids("IDS_CHAT_EDIT_MENU_PASTE"));
    m_pEditMenu->addSeparator();
    m_pSelectAllAction = m_pEditMenu->addAction(ids("IDS_CHAT_EDIT_MENU_SELECTALL"));
    m_pUndoAction = m_pEditMenu->addAction(ids("IDS_CHAT_EDIT_MENU_UNDO"));
    connect(m_pCutAction, &QAction::triggered, this, &MyPhoneDialog::SLOT_CutAction);
    connect(m_pCopyAction, &QAction::triggered, this, &MyPhoneDialog::SLOT_CopyAction);
    connect(m_pPasteAction, &QAction::triggered, this, &MyPhoneDialog::SLOT_PasteAction);
    connect(m_pSelectAllAction, &QAction::triggered, this, &MyPhoneDialog::SLOT_SelectAllAction);
    connect(m_pUndoAction, &QAction::triggered, this, &MyPhoneDialog::SLOT_UndoAction);

    setAcceptDrops(true);
    // Created stopped. StartStateTimer runs it when a transfer is added, and it stops again once
    // the table is empty.
    m_pStateTimer = new QTimer(this);
    connect(m_pStateTimer, &QTimer::timeout, this, &MyPhoneDialog::FileStateTimer);
    installEventFilter(m_pEdit);
    // HandleEvent has a case for each of these types; a new case there needs its subscription
    // here.
    subscribeEvent(IMEVENT_NEW_MESSAGE_SENT);
    subscribeEvent(IMEVENT_USER_ONLINE_STATUS_FETCHED);
    subscribeEvent(IMEVENT_MESSAGE_FILE_SENT);
    m_pBarcodePopup = new CKxApkBarcode(this);
}

// Frees the bodies of uploads still waiting, but neither stops their sessions nor changes a
// message's state; a caller that wants this runs EndPendingTransfers first. Child objects are
// deleted after this body, so the timer still exists when ClearPendingTransfers stops it.
MyPhoneDialog::~MyPhoneDialog()
{
    if (s_instance == this)
        s_instance = nullptr;
    delete m_pEditMenu;
    m_pEditMenu = nullptr;
    ClearPendingTransfers();
}

// The signed-in user's id serves as both peer id and session id and is fixed for the window's
// life, so a change of user needs Release and a new window. Without a signed-in user both are
// empty.
MyPhoneDialog *MyPhoneDialog::GetInstance()
{
    if (!s_instance) {
        CUserAccount *user = chatwin::signedInAccount();
        const QString id = user ? user->getUserId() : QString();
        s_instance = new MyPhoneDialog(id, id, nullptr);
    }
    return s_instance;
}

bool MyPhoneDialog::HasInstance()
{
    return s_instance != nullptr;
}

// Does nothing without a window. The transfers end first, while the window still holds their
// entries; then the pointer is cleared, so code that runs during reject() no longer finds this
// window.
void MyPhoneDialog::Release()
{
    MyPhoneDialog *window = s_instance;
    if (!window)
        return;
    // Left running, a later upload would never be sent and its message would stay "sending".
    window->EndPendingTransfers();
    s_instance = nullptr;
    // With the attribute left on, closing would delete the window and the deletion below would be
    // a second one.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->reject();
    // At the program's end no event loop runs that would delete it later.
    if (QThread::currentThread()->loopLevel() > 0)
        window->deleteLater();
    else
        delete window;
}

// Shows the state the presence model already holds, then asks for a fresh one. The answer comes
// later as IMEVENT_USER_ONLINE_STATUS_FETCHED, and HandleEvent sets the label again.
void MyPhoneDialog::ShowDialog()
{
    UpdatePhoneState();
    if (CIMBussHandlers *handlers = CIMBussHandlers::GetInstance())
        if (CIMUserHandler *users = handlers->GetUserHandler())
            users->fetchUserOnlineStatus(m_strMyId, true);
    show();
    // show() does not bring forward a window that is already visible behind others.
    raise();
    activateWindow();
}

// A message from the phone while the model does not show it online hints at a stale presence, so a
// new status is asked for. The message is added in either case; the label waits for the answer.
void MyPhoneDialog::OnNewMessage(CMessageItem *item)
{
    if (!item)
        return;
    CIMUserPresenceParam presence;
    CIMUserPresenceModel *model = CIMModels::GetInstance()->getPresenceModel();
    if (!model || !model->getUserPresence(m_strMyId, presence)
        || presence.getPresenceShowMobile() != 1) {
        if (CIMBussHandlers *handlers = CIMBussHandlers::GetInstance())
            if (CIMUserHandler *users = handlers->GetUserHandler())
                users->fetchUserOnlineStatus(m_strMyId, true);
    }
    m_pWebView->AppendMessage(item, true);
    if (!isActiveWindow())
        if (std::shared_ptr<IWindowFacility> facility = KxPlatform::windowFacility())
            facility->alert(windowHandle());
}

// Reads the presence model and sends no request. A missing model, a user it does not know and a
// mobile presence other than 1 all count as offline.
void MyPhoneDialog::UpdatePhoneState()
{
    CIMUserPresenceParam presence;
    CIMUserPresenceModel *model = CIMModels::GetInstance()->getPresenceModel();
    const bool online = model && model->getUserPresence(m_strMyId, presence)
        && presence.getPresenceShowMobile() == 1;
    m_pStateLabel->setText(ids(online ? "IDS_PHONE_ONLINE" : "IDS_PHONE_OFFLINE"));
}

// The type picks the case and dynamic_cast confirms the class, so an event of another class is
// ignored instead of misread.
void MyPhoneDialog::HandleEvent(CIMEvent *event)
{
    if (!event)
        return;
    switch (event->GetEventType()) {
    case IMEVENT_USER_ONLINE_STATUS_FETCHED:
        if (auto *fetched = dynamic_cast<CIMUserOnlineStatusFetchedEvent *>(event)) {
            // One answer can list several users. An entry for the own id is only the sign to
            // refresh; the label is set from the model, not from the entry.
            const std::string me = m_strMyId.toStdString();
            for (const CUserOnlineStatus &status : fetched->getOnlineStatusList()) {
                if (status.getUserId() == me) {
                    UpdatePhoneState();
                    break;
                }
            }
        }
        break;
    case IMEVENT_NEW_MESSAGE_SENT:
        if (auto *sent = dynamic_cast<CIMNewMessageSentEvent *>(event)) {
            // The sender and the scene pick out messages of this conversation. The local id is the
            // one the message was drawn under, so the view can complete it and learn its other id.
            CMessageItem *item = sent->getMessageItem();
            if (item && item->m_strFromJID == m_strMyId
                && item->m_strScene == QLatin1String("p2p_mobile"))
                m_pWebView->CompleteMessageEnd(QString::fromStdString(sent->getLocalMsgID()), true,
                    QString::fromStdString(sent->getMessageID()));
        }
        break;
    case IMEVENT_MESSAGE_FILE_SENT:
        if (auto *files = dynamic_cast<CIMMessageFileSentEvent *>(event))
            m_pWebView->UpdateMediaItem(files);
        break;
    default:
        break;
    }
}

CKxPushButton *MyPhoneDialog::CreateToolButton(const QString &normal, const QString &pressed,
    const QString &hover, const QString &toolTip, bool small, bool checkable)
{
    return chatwin::pictureButton(normal, pressed, hover, toolTip,
        small ? QSize(px(10), px(5)) : QSize(px(24), px(22)), checkable);
}

void MyPhoneDialog::SLOT_CutAction()
{
    m_pEdit->cut();
}

void MyPhoneDialog::SLOT_CopyAction()
{
    m_pEdit->copy();
}

void MyPhoneDialog::SLOT_SelectAllAction()
{
    m_pEdit->selectAll();
}

void MyPhoneDialog::SLOT_UndoAction()
{
    m_pEdit->undo();
}

// Closes at once when nothing is pending. Otherwise a "no" leaves the window and its transfers as
// they are, and a "yes" ends them before reject(), because the destructor would merely free them.
void MyPhoneDialog::SLOT_CloseBtnClick()
{
    if (!m_mapPending.isEmpty()) {
        if (!ShowQuestionBox(this, ids("IDS_FILE_TRANSMIT_CLOSE")))
            return;
        EndPendingTransfers();
    }
    reject();
}

void MyPhoneDialog::EndPendingTransfers()
{
    CUserAccount *user = CIMModels::GetInstance()->getUserAccount();
    CIMFileTransferManager *transfers = CIMFileTransferManager::instanceIfCreated();
    // Copied: a stop may report back through the table.
    const QMap<QString, PhoneMsgItem> pending = m_mapPending;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (user && !user->getMessageHistoryManager()->updateMessageState(it->strMsgId, 3))
            qCWarning(lcKxChat) << "could not mark" << it->strMsgId << "as failed";
        if (transfers && !transfers->stopSession(it.key()))
            qCWarning(lcKxChat) << "could not stop the transfer" << it.key();
    }
    // The snapshot shares its object pointers with the table and so must not free them. If a stop
    // reports back through SLOT_FileTaskError, that entry is already freed and removed; this call
    // frees just what is left, and nothing twice.
    ClearPendingTransfers();
}

// Frees the bodies and forgets the entries without telling the store, the view or the transfer
// manager. Download entries have an empty list.
void MyPhoneDialog::ClearPendingTransfers()
{
    for (auto it = m_mapPending.begin(); it != m_mapPending.end(); ++it)
        CMessageItem::FreeMessageObjList(it->listObjects);
    m_mapPending.clear();
    if (m_pStateTimer)
        m_pStateTimer->stop();
}

// A running timer is left alone, because start() would begin the interval anew: a file added 1.5 s
// after a tick gets its progress 0.5 s later, not 2 s.
void MyPhoneDialog::StartStateTimer()
{
    if (!m_pStateTimer->isActive())
        m_pStateTimer->start(kStateIntervalMs);
}

// Paste follows the clipboard as it is when the menu opens. The other actions stay enabled and do
// nothing when there is no selection or nothing to undo.
void MyPhoneDialog::SLOT_ShowEditMenu(QContextMenuEvent *)
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    m_pPasteAction->setEnabled(mime && (mime->hasImage() || mime->hasHtml() || mime->hasText()));
    m_pEditMenu->move(QCursor::pos());
    m_pEditMenu->show();
}

void MyPhoneDialog::SLOT_BarcodeBtnClick()
{
    // The middle of the label's lower edge on the screen: a label 100 wide and 20 high gives the
    // local point (50, 20).
    const QPoint anchor
        = m_pStateLabel->mapToGlobal(QPoint(m_pStateLabel->width() / 2, m_pStateLabel->height()));
    m_pBarcodePopup->SetArrowDirect(POPUP_ARROW_TOP);
    m_pBarcodePopup->SetArrowOffset(-9);
    m_pBarcodePopup->ShowPopup(false, anchor);
}

bool MyPhoneDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_pEdit || watched == m_pWebView)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            SLOT_PasteAction();
            key->accept();
            return true;
        }
        // No line break can be typed: Enter sends, with any modifier.
        if (watched == m_pEdit && (key->key() == Qt::Key_Enter || key->key() == Qt::Key_Return)) {
            SLOT_SendBtnClick();
            key->accept();
            return true;
        }
    }
    return CKxGeneralDialog::eventFilter(watched, event);
}

void MyPhoneDialog::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (mime && (mime->hasUrls() || mime->hasImage()))
        event->acceptProposedAction();
}

// The connection is checked here, not on entering, because SendText, which a drop can lead to, has
// no check of its own. An offline drop is ignored.
void MyPhoneDialog::dropEvent(QDropEvent *event)
{
    if (event->mimeData() && online())
        HandleMimeData(event->mimeData());
}

// Asks the main window when one is installed, else the account; no signed-in account counts as
// offline.
bool MyPhoneDialog::online()
{
    if (IMainWindowOps *main = IMainWindowOps::installed())
        return main->checkOnline();
    CUserAccount *user = chatwin::signedInAccount();
    return user && !user->isOffline();
}
