// The chat window's core: the core's events of its conversation, new messages from the main
// window, closing, the hand-over to the combined window, the skin and the emotion picker.
#include "chat/CChatDialog.h"

#include "chat/CKXAnnounce.h"
#include "chat/CKXChatMainTab.h"
#include "chat/CKXChatTab.h"
#include "chat/CKXMemberList.h"
#include "chat/ChatDialogShared.h"
#include "chat/CKXRemoteHelp.h"
#include "chat/QuestionBox.h"

#include "controls/CKXFrame.h"
#include "controls/CKxControls.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "directory/org/CIMVCardModel.h"
#include "fileshare/CKXFileShare.h"
#include "fileshare/CKXFileTransmit.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "input/CKXChatEdit.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXTextToolbar.h"
#include "mainwindow/CKxSignEdit.h"
#include "mainwindow/CMainDialog.h"
#include "messageview/CKXAllHistory.h"
#include "messageview/CKXWebView.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CKxLog.h"
#include "runtime/CUserSettings.h"
#include "runtime/IMEventType.h"
#include "session/voice/CKxAmrPlayer.h"
#include "session/user/UserEvents.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"
#include "teams/CTeamParam.h"
#include "teams/TeamEvents.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

using chatwin::ids;
using chatwin::px;

namespace {

// Gives null when the object is not of the class its event type promises, so a mismatched event is
// skipped by the test on the result.
template <class T> T *eventOf(CIMEvent *event)
{
    return dynamic_cast<T *>(event);
}

} // namespace

CChatDialog::~CChatDialog()
{
    CKxLog::KX_LOG(QStringLiteral("CChatDialog::~CChatDialog start"));
    // closeEvent() has a path without questions that does not stop the transfers itself, so
    // whatever still runs is stopped here, while both objects can still be reached.
    if (m_pFileTransmit)
        m_pFileTransmit->CancelAllTasks();
    if (m_pFileShare)
        m_pFileShare->StopAllTransfers();
    delete m_pShakeAnimation;
    m_pShakeAnimation = nullptr;
    delete m_pVoicePlayer;
    m_pVoicePlayer = nullptr;
    // A page the side strip did not take over is the window's own.
    if (m_pRemoteHelp && !m_pRemoteHelp->parent())
        delete m_pRemoteHelp;
    m_pRemoteHelp = nullptr;
    // The shared picker and toolbar outlive the window: they must not call it any more.
    if (CKXEmotionToolbar *picker = CKXEmotionToolbar::instanceIfCreated())
        if (picker->listener() == this)
            picker->SetListener(nullptr);
    CKxLog::KX_LOG(QStringLiteral("CChatDialog::~CChatDialog end"));
}

// Translates the window's chat type, 0 for one person, 1 for a group and 2 for a discussion, into
// the id kinds used by messages.
int CChatDialog::jidType() const
{
    switch (m_nChatType) {
    case 0:
        return JID_TYPE_USER;
    case 1:
        return JID_TYPE_GROUP;
    case 2:
        return JID_TYPE_DISCUSSION;
    default:
        return JID_TYPE_UNKNOWN;
    }
}

QString CChatDialog::GetSessionType() const
{
    switch (m_nChatType) {
    case 0:
        // A conversation with one's own id has a session type of its own. An unknown chat type
        // gives an empty string.
        return m_strJid == m_strOwnId ? QStringLiteral("p2p_mobile") : QStringLiteral("p2p");
    case 1:
        return QStringLiteral("team_g");
    case 2:
        return QStringLiteral("team_d");
    default:
        return QString();
    }
}

// Decides by the other side of the message. For own messages and for those of groups and
// discussions that is the recipient, otherwise the sender. With own id A, both A to B and B to A
// belong to the window of B, but a message from B to group G belongs only to the window of G. A
// null item counts as belonging, so callers that use the item must test it themselves.
bool CChatDialog::IsSessionMessage(CMessageItem *item) const
{
    if (!item)
        return true;
    if (item->m_strFromJID == m_strOwnId || item->m_nJidType == JID_TYPE_GROUP
        || item->m_nJidType == JID_TYPE_DISCUSSION)
        return item->m_strToJID == m_strJid;
    return item->m_strFromJID == m_strJid;
}

// Picks the case by the event's type number, casts to the matching class and, for most kinds,
// drops what concerns another conversation. An event without a case is ignored.
void CChatDialog::HandleEvent(CIMEvent *event)
{
    if (!event)
        return;
    const QString jid = m_strJid;
    // Event ids come as UTF-8 std::string and are converted before they are compared with the
    // window's id.
    const auto is = [&jid](const std::string &id) { return QString::fromStdString(id) == jid; };
    switch (event->GetEventType()) {
    case IMEVENT_GROUP_TRANSFERED:
        if (auto *transfered = eventOf<CIMGroupTransferedEvent>(event))
            if (is(transfered->getTeamID()))
                CreateGroupMenu();
        break;
    case IMEVENT_GROUP_MANAGER_ADDED:
        if (auto *added = eventOf<CIMGroupManagerAddedEvent>(event))
            if (is(added->getTeamID()))
                CreateGroupMenu();
        break;
    case IMEVENT_GROUP_MANAGER_REMOVED:
        if (auto *removed = eventOf<CIMGroupManagerRemovedEvent>(event))
            if (is(removed->getTeamID()))
                CreateGroupMenu();
        break;
    case IMEVENT_GROUP_INFO_CHANGED:
        if (auto *changed = eventOf<CIMGroupInfoChangedEvent>(event)) {
            if (!is(changed->getTeamID()))
                break;
            CTeamParam team;
            CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
            // The name is taken from the group model and not from the event. If the group is not
            // found, the name and window title stay as they are, but the title area is still
            // refreshed.
            if (groups && groups->findGroupByID(m_strJid, team)) {
                const QString name = QString::fromStdString(team.getName());
                // A discussion shows its name in the editable subject field when there is one.
                // Groups, and a discussion without that field, use the plain label.
                if (team.isDisscussion() && m_pSubjectEdit)
                    m_pSubjectEdit->SetSignText(name);
                else if (m_pNameLabel)
                    m_pNameLabel->setText(name);
                setWindowTitle(name);
            }
            RefreshTitle(false);
        }
        break;
    case IMEVENT_GROUP_PORTRAIT_FETCHED:
        if (auto *portrait = eventOf<CIMGroupPortraitFetchedEvent>(event))
            if (portrait->getGroupId() == m_strJid)
                RefreshTitle(false);
        break;
    case IMEVENT_GROUP_BULLETIN_ADDED:
        if (auto *bulletin = eventOf<CIMGroupBulletinAddedEvent>(event)) {
            // A publish the server refused tells nobody.
            if (!is(bulletin->getGroupId()) || bulletin->getErrorCode() != 0)
                break;
            const QString content
                = QString::fromStdString(bulletin->getBulletin().getBulletin().getContent());
            // A bulletin of nothing but blanks sends no notice. The trimming serves the test only:
            // the text goes out with its own spacing.
            if (!content.trimmed().isEmpty())
                SendBulletinNotice(QString::fromStdString(bulletin->getGroupId()), content);
        }
        break;
    case IMEVENT_VCARD:
        if (auto *cards = eventOf<CIMVCardEvent>(event)) {
            if (cards->getErrorCode() != 0)
                break;
            // One event can carry the cards of many people. Each id is handed on without checking
            // here whether that person has a part in this conversation.
            for (const CIMVCardParam &card : cards->getUserInfo())
                OnUserInfoChanged(card.uid());
        }
        break;
    case IMEVENT_USER_PORTRAIT_UPLOADED:
        if (auto *portrait = eventOf<CIMUserPortraitUploadedEvent>(event))
            if (portrait->getErrorCode() == 0)
                OnUserInfoChanged(portrait->getUID());
        break;
    case IMEVENT_USER_ONLINE_STATUS_FETCHED:
        if (auto *statuses = eventOf<CIMUserOnlineStatusFetchedEvent>(event)) {
            const std::list<CUserOnlineStatus> &list = statuses->getOnlineStatusList();
            // The whole status list goes to both handlers without a filter on this window's id.
            // The photo is then repainted.
            onVibratePresence(QList<CUserOnlineStatus>(list.begin(), list.end()));
            UpdatePresence(QList<CUserOnlineStatus>(list.begin(), list.end()));
            if (m_pHeadPhoto)
                m_pHeadPhoto->update();
        }
        break;
    case IMEVENT_PHONE_AREA_GOT:
        UpdatePhoneArea(eventOf<CIMPhoneAreaGotEvent>(event));
        break;
    case IMEVENT_NEW_MESSAGE_SENT:
        if (auto *sent = eventOf<CIMNewMessageSentEvent>(event)) {
            CMessageItem *item = sent->getMessageItem();
            // A failed send carries no item: it arrives through OnMessageSendFailed.
            if (item && IsSessionMessage(item) && m_pView)
                m_pView->CompleteMessageEnd(QString::fromStdString(sent->getLocalMsgID()), true,
                    QString::fromStdString(sent->getMessageID()));
        }
        break;
    case IMEVENT_MESSAGE_FILE_SENT:
        if (auto *files = eventOf<CIMMessageFileSentEvent>(event))
            if (m_pView)
                m_pView->UpdateMediaItem(files);
        break;
    case IMEVENT_MESSAGE_READED:
        if (auto *read = eventOf<CIMMessageReadedEvent>(event)) {
            CMessageItem *item = read->getMessageItem();
            if (!item || !IsSessionMessage(item) || !m_pView)
                break;
            // With one person a message is simply read or not. In the other chats the view gets
            // how many members have read it and the count for members addressed by name.
            if (m_nChatType == 0)
                m_pView->SetReadFlag(item->m_strMsgID);
            else
                m_pView->UpdateReadConfirm(
                    item->m_strMsgID, item->getReadedMemberCounts(), item->getAtMemberCounts());
        }
        break;
    case IMEVENT_MESSAGE_CANCELED:
        if (auto *canceled = eventOf<CIMMessageCanceledEvent>(event)) {
            CMessageItem *item = canceled->getMessageItem();
            if (item && IsSessionMessage(item) && m_pView)
                m_pView->ShowMessageCanceled(item);
        }
        break;
    default:
        break;
    }
}

void CChatDialog::OnNewMessage(CMessageItem *item)
{
    // A remote help message goes to onRemoteHelpMessage() first, and if that returns false it is
    // not added to the view. Other types skip the call because the type is tested before it.
    if (item && item->m_nType == MESSAGE_TYPE_VNC && !onRemoteHelpMessage(item))
        return;
    if (item && m_pView)
        m_pView->AppendMessage(item, true);
}

void CChatDialog::OnMessageSendFailed(const QString &localId)
{
    if (m_pView)
        m_pView->CompleteMessageEnd(localId, false, QString());
}

void CChatDialog::UpdateFileMessage(const QString &msgId)
{
    if (m_pView)
        m_pView->UpdateFileMessage(msgId);
}

// Fills the view with the conversation's messages and puts the cursor into the edit box. The view
// and the edit box must exist by then, as neither is tested here.
void CChatDialog::CheckNewMessage()
{
    CKxLog::KX_LOG(QStringLiteral("CChatDialog::CheckNewMessage start"));
    // Group mode is set before loading, so the view already knows it when the messages come in.
    // Discussions do not set it.
    if (m_nChatType == 1)
        m_pView->SetGroupChat(true);
    // The view numbers its chat kinds from 1: chat type 0 becomes 1, 1 becomes 2 and 2 becomes 3.
    // Any other value is loaded like a chat with one person.
    m_pView->LoadMessages(m_strJid, m_nChatType == 1 ? 2 : m_nChatType == 2 ? 3 : 1);
    m_pEdit->setFocus();
    CKxLog::KX_LOG(QStringLiteral("CChatDialog::CheckNewMessage end"));
}

void CChatDialog::SendReadNotices()
{
    if (m_pView)
        m_pView->SendReadNotices();
}

void CChatDialog::CloseIfJid(const QString &jid)
{
    if (jid != m_strJid)
        return;
    // Makes closeEvent() take its path without questions. It has to be set before close(), which
    // delivers the close event at once.
    m_bCloseWithoutAsking = true;
    close();
}

// The main window's presence news: whatever group id and code it passes, the changed user's
// row of this window's own member list is refreshed (code 0 in group mode, 2 in discussion
// mode).
void CChatDialog::OnGroupMemberRemoved(const QString &userId, const QString &, int)
{
    OnDiscussionMemberRemoved(userId, 0);
}

// The member list's own mode chooses the queue and the code, so the code passed in has no effect.
// Without a member list there is nothing to refresh.
void CChatDialog::OnDiscussionMemberRemoved(const QString &userId, int)
{
    if (!m_pMemberList)
        return;
    if (m_pMemberList->isGroup())
        m_pMemberList->queueGroupMemberUpdate(m_strJid, userId, 0);
    else
        m_pMemberList->queueDiscussionMemberUpdate(m_strJid, userId, 2);
}

void CChatDialog::ShowHeadPhoto(bool show)
{
    m_pStatusLabel->setVisible(show);
    m_pHeadPhoto->setVisible(show);
}

// Tells how much wider than the base column the side area must be for the panels in the bit mask.
// The panels share the space, so the widest one counts and not their sum. At a scale of 1 a group
// chat with bits 2 and 4 gives 421 - 200 = 221, and the same bits with one person give 421 - 149 =
// 272. Bit 1 alone gives 0, and an empty mask gives minus the base.
int CChatDialog::sidePanelWidth(int panels) const
{
    const int base = px(m_nChatType == 0 ? 149 : 200);
    int width = 0;
    if (panels & 1)
        width = base;
    for (const auto &[bit, panel] : { std::pair<int, int>(2, 361), { 4, 421 }, { 8, 361 } })
        if ((panels & bit) && px(panel) >= width)
            width = px(panel);
    return width - base;
}

bool CChatDialog::ask(const char *textKey)
{
    return ShowQuestionBox(this, ids(textKey));
}

// Asks what has to be asked, then tears down and closes. The first refusal returns false before
// anything has been cancelled. The file question can appear twice, once for chat transfers and
// once for file sharing, with the same text.
bool CChatDialog::ConfirmClose(bool askUnsent)
{
    m_bCanClose = true;
    // Clears a leftover request to close without asking, so a later close event comes with its
    // questions again.
    m_bCloseWithoutAsking = false;
    if (m_pFileTransmit && m_pFileTransmit->GetTaskCount() > 0)
        m_bCanClose = ask("IDS_FILE_TRANSMIT_CLOSE");
    if (m_bCanClose && m_pFileShare && m_pFileShare->GetUnfinishedTaskCount() > 0)
        m_bCanClose = ask("IDS_FILE_TRANSMIT_CLOSE");
    // Only the Escape key asks about unsent text; the close button and the window's close event
    // pass false. The test of m_bCanClose keeps this question away after an earlier no.
    if (askUnsent && m_bCanClose && !m_pEdit->toPlainText().isEmpty())
        m_bCanClose = ask("IDS_TIP_CHATDILOG_CLOSE");
    if (!m_bCanClose)
        return false;
    cancelRemoteHelp();
    if (m_pFileTransmit)
        m_pFileTransmit->CancelAllTasks();
    if (m_pFileShare)
        m_pFileShare->StopAllTransfers();
    if (m_pMemberList)
        m_pMemberList->removeMembersFromStatusUpdateList();
    // While this is set, closeEvent() accepts at once. Otherwise the close calls below would come
    // back into this method and ask again.
    m_bClosingConfirmed = true;
    if (m_pMainDialog)
        m_pMainDialog->closeChatDialog(m_strJid);
    // A window the main window does not keep closes by itself.
    if (isVisible())
        close();
    // The members are still used after both close calls, so the window must not be deleted
    // directly inside either of them; a deferred deletion is needed.
    m_bClosingConfirmed = false;
    return true;
}

void CChatDialog::SLOT_CloseBtnClick()
{
    ConfirmClose(false);
}

void CChatDialog::SLOT_EscClicked()
{
    ConfirmClose(true);
}

// Three ways lead through here. A close already confirmed is accepted, a forced one does its
// clean-up and is accepted, and any other is refused and handed to ConfirmClose(), which sends a
// new close event if the user agrees.
void CChatDialog::closeEvent(QCloseEvent *event)
{
    if (m_bClosingConfirmed) {
        event->accept();
        CKxGeneralDialog::closeEvent(event);
        return;
    }
    if (m_bCloseWithoutAsking) {
        // A group that is gone closes its window without asking: its members' presence is not
        // followed any longer either.
        if (m_pMemberList)
            m_pMemberList->removeMembersFromStatusUpdateList();
        // Set around the call so that a close event the main window sends from inside it takes the
        // first branch and does not run this clean-up again.
        m_bClosingConfirmed = true;
        if (m_pMainDialog)
            m_pMainDialog->closeChatDialog(m_strJid);
        m_bClosingConfirmed = false;
        event->accept();
        CKxGeneralDialog::closeEvent(event);
        return;
    }
    // ConfirmClose ends in its own close when the user agrees; this event stops here either way.
    event->ignore();
    ConfirmClose(false);
}

// Only tab 0 can hold back its closing, and only while file transfers are running. A yes cancels
// them, so the caller should go on and close the tab after a true result.
bool CChatDialog::CanCloseTab(int tabId)
{
    if (tabId != 0 || !m_pFileTransmit || m_pFileTransmit->GetTaskCount() == 0)
        return true;
    if (!ask("IDS_FILE_TRANSMIT_CLOSE"))
        return false;
    m_pFileTransmit->CancelAllTasks();
    return true;
}

// Hands the title bar over to the combined window: this window's own reactions to its buttons are
// removed and the same signals are led to the combined window's slots. Attaching while already
// attached first undoes the old link, so that no click is handled twice.
void CChatDialog::attachToCombineDialog(CKxGeneralDialog *combined)
{
    if (!combined)
        return;
    if (m_pCombineDialog)
        detachFromCombineDialog(m_pCombineDialog);
    m_pCombineDialog = combined;
    DisconnectMinButton();
    DisconnectMaxButton();
    // Without this a click on the close button would reach both this window's slot and the
    // combined window's.
    disconnect(m_pCloseBtn, SIGNAL(clicked()), this, SLOT(SLOT_CloseBtnClick()));
    if (m_pCloseButton)
        disconnect(m_pCloseButton, SIGNAL(clicked()), this, SLOT(SLOT_CloseBtnClick()));
    // Keeps every connection made, so that detaching can undo exactly these and leave other
    // connections of the same buttons alone. Missing widgets are skipped. The slots are looked up
    // by name at run time, which lets the general dialog type serve here; a misspelt or renamed
    // slot shows up only as a run-time warning.
    const auto link = [this, combined](QObject *sender, const char *signal, const char *slot) {
        if (sender)
            m_combineConnections << connect(sender, signal, combined, slot);
    };
    link(m_pMinButton, SIGNAL(clicked()), SLOT(showMinimized()));
    link(m_pMaxButton, SIGNAL(clicked()), SLOT(SLOT_CustomMaxRestore()));
    link(m_pCloseBtn, SIGNAL(clicked()), SLOT(SLOT_DialogCloseBtnClick()));
    link(m_pCloseButton, SIGNAL(clicked()), SLOT(SLOT_DialogCloseAllBtnClick()));
    link(m_pTitleFrame, SIGNAL(MouseDoubleClick()), SLOT(SLOT_CustomMaxRestore()));
    link(m_pTitleFrame, SIGNAL(RestoreWhenMaximizeMove()), SLOT(slot_MaxMoveRestore()));
    link(m_pContentFrame, SIGNAL(RestoreWhenMaximizeMove()), SLOT(slot_MaxMoveRestore()));
    link(this, SIGNAL(sigResizeDialog(int)), SLOT(SLOT_resizeDialog(int)));
}

// Undoes attachToCombineDialog(). A call naming a dialog this window is not attached to changes
// nothing, so a late detach from a former host cannot break the link to the present one.
void CChatDialog::detachFromCombineDialog(CKxGeneralDialog *combined)
{
    if (!m_pCombineDialog || combined != m_pCombineDialog)
        return;
    m_pCombineDialog = nullptr;
    for (const QMetaObject::Connection &connection : qAsConst(m_combineConnections))
        disconnect(connection);
    m_combineConnections.clear();
    ConnectMinButton();
    ConnectMaxButton();
    // The unique connection type keeps a second connection from being made if the slot is already
    // connected, so one click cannot ask the user twice.
    connect(m_pCloseBtn, SIGNAL(clicked()), this, SLOT(SLOT_CloseBtnClick()), Qt::UniqueConnection);
    if (m_pCloseButton)
        connect(m_pCloseButton, SIGNAL(clicked()), this, SLOT(SLOT_CloseBtnClick()),
            Qt::UniqueConnection);
}

void CChatDialog::SLOT_TextToolbarShowEvent(bool shown)
{
    m_bTextToolbarShown = shown;
    if (m_pTextToolbar && m_pToolbarFrame && m_pToolbarLine) {
        // The toolbar and the frame are compared in screen coordinates, as they need not share a
        // parent. With the frame's top at 530, a toolbar at 500 that is 30 high ends exactly
        // there, and with the same left edge it hides the line.
        const QPoint frameTop = m_pToolbarFrame->mapToGlobal(QPoint(0, 0));
        const QRect bar(m_pTextToolbar->mapToGlobal(QPoint(0, 0)), m_pTextToolbar->size());
        // Only a toolbar standing right on this window's toolbar frame covers the line.
        if (bar.left() == frameTop.x() && bar.top() + bar.height() == frameTop.y())
            m_pToolbarLine->setVisible(!shown);
    }
    QTimer::singleShot(10, this, &CChatDialog::slot_timerCheckButton);
}

void CChatDialog::slot_timerCheckButton()
{
    // Passes on the state as it is when the timer fires. If the toolbar was shown and hidden
    // within the 10 ms, both timers report the last state.
    if (m_pTextToolbar)
        m_pTextToolbar->SetShown(m_bTextToolbarShown);
}

// Inserts the picture at a fixed size of 24 units scaled to the display, closes the picker and
// gives the focus back to the edit box so that typing can go on.
void CChatDialog::InsertEmotion(const QString &url)
{
    if (m_pEmotionToolbar)
        m_pEmotionToolbar->close();
    const int size = px(24);
    m_pEdit->InsertImage(url, size, size, false, -1);
    m_pEdit->setFocus();
}

void CChatDialog::InsertExpression(const QString &url)
{
    if (m_pEmotionToolbar)
        m_pEmotionToolbar->close();
    // Unlike InsertEmotion(), this passes 0 for width and height and so sets no size of its own.
    m_pEdit->InsertImage(url, 0, 0, false, -1);
    m_pEdit->setFocus();
}

void CChatDialog::SetEmotionButtonChecked(bool checked)
{
    m_bEmotionPickerShown = checked;
    if (m_pExpressionBtn)
        m_pExpressionBtn->setChecked(checked);
    // Late, so that the click that hid the pop-up does not open it again.
    QTimer::singleShot(100, this, &CChatDialog::slot_timerUpdateExpressionButton);
}

// Copies the latest state, not the one at the time the timer was started, so several quick changes
// end in the right mark.
void CChatDialog::slot_timerUpdateExpressionButton()
{
    if (m_pEmotionToolbar)
        m_pEmotionToolbar->m_bShownMark = m_bEmotionPickerShown;
}

void CChatDialog::SLOT_ExpressionBtnClick()
{
    if (!m_pEmotionToolbar)
        return;
    // The picker is shared between windows, so each click first makes this window the one that
    // receives the choice.
    m_pEmotionToolbar->SetListener(this);
    m_pEmotionToolbar->SetArrowDirect(POPUP_ARROW_BOTTOM);
    m_pEmotionToolbar->SetArrowOffset(-9);
    // The mark is tested instead of the visibility. A click on the button may already have hidden
    // the pop-up, but the mark stays set for another 100 ms, so that click ends here and does not
    // open the picker again.
    if (m_pEmotionToolbar->m_bShownMark) {
        m_pEmotionToolbar->hide();
        return;
    }
    // The pop-up is anchored at the middle of the button's top edge, in screen coordinates: for a
    // button 30 wide that is 15 to the right of its corner.
    const QPoint top = m_pExpressionBtn->mapToGlobal(QPoint(m_pExpressionBtn->width() / 2, 0));
    m_pEmotionToolbar->ShowPopup(false, QPointF(top));
}

// Passes the new skin on to each part that exists, since not every window has all of them, and
// ends with the window's own frame.
void CChatDialog::OnSkinChanged()
{
    ApplyTitleStyles();
    for (CUIPushButton *button : { m_pSendBtn, m_pSendMenuBtn, m_pCloseBtn })
        if (button)
            button->ApplySkinColors();
    if (m_pTextToolbar)
        m_pTextToolbar->UpdateSkin();
    if (m_pAllHistory)
        m_pAllHistory->RefreshStyle();
    if (m_pView)
        m_pView->UpdatePageStyle();
    if (m_pMainTab)
        m_pMainTab->UpdateSkinColors();
    if (m_pMemberList)
        m_pMemberList->applySkinColors();
    if (m_pAnnounce)
        m_pAnnounce->applySkinColors();
    if (m_pChatTab)
        m_pChatTab->UpdateSkinColors();
    if (m_pEmotionToolbar)
        m_pEmotionToolbar->RefreshStyle();
    UpdateSkinColors();
}

void CChatDialog::UpdateSkinColors()
{
    if (!m_bPaintedFrame)
        return;
    CKxGeneralDialog::UpdateSkinColors();
    // The frame in the skin's background colour, where other windows take the skin colour.
    m_skinColor = KxClient::skinStyle()->getBackgroundQColor();
    update();
}

void CChatDialog::resizeEvent(QResizeEvent *event)
{
    CKxGeneralDialog::resizeEvent(event);
}

void CChatDialog::showEvent(QShowEvent *event)
{
    CKxGeneralDialog::showEvent(event);
}

// The base class handles each change first. Only a change of language has the tips translated
// again.
void CChatDialog::changeEvent(QEvent *event)
{
    CKxGeneralDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateTips();
}

void CChatDialog::SLOT_WebViewResized()
{
    if (!m_pStretchBtn || !m_pView)
        return;
    // Keeps the button flush with the view's right edge. QRect::right() is the last column inside,
    // so at a scale of 1 a view from 0 with a width of 400 has right 399, and the button covers
    // 384 to 399.
    m_pStretchBtn->setGeometry(m_pView->geometry().right() - px(15), 0, px(16), px(32));
}

// Stores the window's present size as the default for chat windows in the signed-in user's
// settings. With nobody signed in, or no settings, nothing is stored.
void CChatDialog::SLOT_ParentResizeEnd()
{
    if (CUserAccount *account = chatwin::signedInAccount())
        if (CUserSettings *settings = account->getUserSettings())
            settings->setChatDialogDefaultSize(size());
}
