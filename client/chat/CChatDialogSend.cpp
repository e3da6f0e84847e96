// The chat window: sending from the input, the send menu, quick replies and the actions on a
// stored message.
#include "chat/CChatDialog.h"

#include "chat/CChatMessageComposer.h"
#include "chat/ChatDialogShared.h"
#include "chat/ChatSendLog.h"
#include "chat/MessageCopies.h"
#include "chat/MessageFavorites.h"
#include "controls/CKxMenu.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "input/CKXChatEdit.h"
#include "input/CKXTextToolbar.h"
#include "mainwindow/CMainDialog.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSettingItem.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CMessageObj.h"
#include "session/user/CIMFavoriteHandler.h"
#include "session/user/CIMUserHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QToolTip>

#include <memory>

using KxChat::storedMessage;

namespace {

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

// Returns null when no account is present. Callers then fall back: the shortcut reads as empty and
// the number of quick replies as 0.
CUserSettings *userSettings()
{
    CUserAccount *user = account();
    return user ? user->getUserSettings() : nullptr;
}

} // namespace

// The main dialog decides if there is one; otherwise the account does, and a missing account
// counts as offline. The sending slots call this first, before they touch the input or the store.
bool CChatDialog::sendingOnline()
{
    if (m_pMainDialog)
        return m_pMainDialog->checkOnline();
    CUserAccount *user = account();
    return user && !user->isOffline();
}

void CChatDialog::showInputTip(const QString &text)
{
    if (m_pEdit)
        QToolTip::showText(m_pEdit->mapToGlobal(QPoint(0, 0)), text, m_pEdit);
}

void CChatDialog::showChatBox(const char *textKey)
{
    // The size is scaled and then cut to whole pixels: a factor of 1.25 turns 344 by 178 into 430
    // by 222.
    const double f = KxClient::uiFactor();
    ShowMessageBox(chatwin::ids("IDS_SEND_NOFITY_DIALOG_TITLE"), chatwin::ids(textKey), this, 0, 0,
        int(344 * f), int(178 * f));
}

// An empty result means that no settings or no shortcut item could be found.
// UpdateSendShortcutChecks() treats it like Enter.
QString CChatDialog::sendShortcut() const
{
    CUserSettings *settings = userSettings();
    CSettingItem *item = settings ? settings->getShortcutItem(0) : nullptr;
    return item ? item->getValue() : QString();
}

// The marks are refreshed from the stored value, not from the argument, so without settings the
// menu keeps showing what is really in force.
void CChatDialog::setSendShortcut(const QString &shortcut)
{
    if (CUserSettings *settings = userSettings())
        settings->setShortcutItem(0, shortcut);
    UpdateSendShortcutChecks();
}

// Puts a message into the view right after it was handed to the sender, under the sender's local
// id. The objects stay the caller's: both callers free them as soon as this returns.
void CChatDialog::drawSentMessage(
    const QList<CMessageObj *> &objects, const QString &localId, const QStringList &mentions)
{
    if (!m_pView)
        return;
    const ChatMentionCounts counts = chatMentionCounts(mentions, m_strOwnId);
    const bool person = m_nChatType == 0;
    // This copies the list but not the objects its pointers lead to.
    QList<CMessageObj *> drawn = objects;
    m_pView->InsertMessage(m_strOwnId, CUtil::getNowDateTimeString(), drawn, localId,
        person ? 1 : 2, QString(), false, jidType(), QStringLiteral("Windows"), counts.toRead,
        counts.mentioned, nullptr, person ? 0 : -1, false);
    m_pView->ScrollToBottom();
}

bool CChatDialog::eventFilter(QObject *watched, QEvent *event)
{
    // While the picker for mentions is open, keys are not checked for sending, so an Enter pressed
    // there cannot send a half-written message.
    if (m_pEdit && watched == m_pEdit && event->type() == QEvent::KeyPress
        && !m_pEdit->IsAtPickerVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Read at every press: the setting may change in another window.
        switch (chatSendKeyOf(key->key(), key->modifiers(), sendShortcut())) {
        case ChatSendKey::Send:
            // Returning true keeps the key from the input, which would otherwise add a line break
            // after the message was sent.
            SLOT_SendBtnClick();
            key->accept();
            return true;
        case ChatSendKey::NewParagraph:
            // The event goes on to the input without Ctrl and Shift, so that it sees a plain
            // Enter. A text edit would otherwise treat Shift+Enter as a line break within the
            // paragraph and might not react to Ctrl+Enter at all.
            key->setModifiers(key->modifiers() & ~(Qt::ControlModifier | Qt::ShiftModifier));
            break;
        case ChatSendKey::Other:
            break;
        }
    }
    return CKxGeneralDialog::eventFilter(watched, event);
}

// Sends the input, or offers the quick replies if it is empty. All refusals return before the
// input is cleared, so the user keeps the text and can correct it.
void CChatDialog::SLOT_SendBtnClick()
{
    if (!m_pEdit || !sendingOnline())
        return;
    const ChatMessageFont font
        = ChatMessageFont::fromFormat(CKXTextToolbar::GetInstance()->GetCharFormat());
    if (m_pEdit->document()->isEmpty()) {
        // An empty input offers the quick replies instead.
        delete m_pQuickReplyMenu;
        // The pointer and the action list must be reset here, because the method may return below
        // without building a new menu. Otherwise both would still refer to the deleted one.
        m_pQuickReplyMenu = nullptr;
        m_lstQuickReplyActions.clear();
        CUserSettings *settings = userSettings();
        const int phrases = settings ? settings->getQuickReplyPhraseCount() : 0;
        if (phrases == 0) {
            showInputTip(chatwin::ids("IDS_SEND_MESSAGE_CONTENT_BLANK"));
            return;
        }
        m_pQuickReplyMenu = new CKxMenu(this);
        m_pQuickReplyMenu->setBgImage(
            KxClient::skinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
        // The actions are stored in phrase order; SLOT_EasyReplyMenuClicked() uses an action's
        // position in this list as the phrase's index.
        for (int i = 0; i < phrases; ++i) {
            QAction *action = m_pQuickReplyMenu->addAction(settings->getQuickReplyPhrase(i));
            connect(action, &QAction::triggered, this, &CChatDialog::SLOT_EasyReplyMenuClicked);
            m_lstQuickReplyActions << action;
        }
        // The menu is shown before it is moved, as its height is not settled until it has been
        // laid out and the position depends on it.
        m_pQuickReplyMenu->show();
        if (m_pSendBtn) {
            const QPoint left = m_pSendBtn->mapToGlobal(QPoint(0, 0));
            const int bottom = left.y() + m_pSendBtn->height();
            // The menu's lower edge ends 6 pixels above the button's. For a button at y 700 with
            // height 30 and a menu 120 high, the top is 730 - 6 - 120 = 604.
            m_pQuickReplyMenu->move(left.x() + 6, bottom - 6 - m_pQuickReplyMenu->height());
        }
        return;
    }

    // The document is composed before the remaining checks, since the picture right and the limits
    // are judged on the composed message, not on the raw input.
    ChatComposedMessage message;
    CChatMessageComposer(
        m_pEdit, m_strJid, imageFolder(), chatwin::ids("IDS_CHAT_REPLACE_IMAGE"), font)
        .compose(m_pEdit->document(), message);

    CUserAccount *user = account();
    // A missing account counts as having no right to send pictures. The whole message is held
    // back, not just its pictures.
    if (message.hasPicture && !(user && user->GetUserPrivileges().getImageAccess())) {
        showChatBox("IDS_WARNING_SENDIMAGE_NORIGHT");
        return;
    }
    switch (chatSendLimitOf(message)) {
    case ChatSendLimit::TooLong:
        showInputTip(chatwin::ids("IDS_SEND_MESSAGE_CONTENT_LONG_TEXT").arg(ChatSendMaxCharacters));
        return;
    case ChatSendLimit::TooManyEmotions:
        showInputTip(chatwin::ids("IDS_SEND_MESSAGE_TOOMUCH_EMOTION").arg(ChatSendMaxEmotions));
        return;
    case ChatSendLimit::Within:
        break;
    }
    // An input that composes to no objects skips the sending, but is still cleared below and
    // reported by the signal.
    if (!message.objects.isEmpty()) {
        QString localId;
        // The sender gets a pointer to this copy, so the mentions counted for the drawn message
        // are those composed from the input, whatever happens to the copy.
        QStringList mentions = message.mentions;
        // The copies must be made before takeObjects() hands the originals over. They belong to
        // this method, which frees them once the view has drawn them.
        const QList<CMessageObj *> drawn = KxChat::drawnCopies(message.objects);
        CKxMsgSender::GetInstance()->SendMessage(
            m_strJid, localId, message.takeObjects(), GetSessionType(), true, &mentions);
        drawSentMessage(drawn, localId, message.mentions);
        QList<CMessageObj *> done = drawn;
        CMessageItem::FreeMessageObjList(done);
    }
    m_pEdit->clear();
    m_pEdit->ClearSentPictures();
    m_pEdit->setFocus();
    emit MessageSended(m_strJid);
}

void CChatDialog::SLOT_SendMenuBtnClick()
{
    // The marks are updated at each opening, because the shortcut may have been changed in another
    // window since.
    UpdateSendShortcutChecks();
    if (!m_pSendMenu || !m_pSendMenuBtn)
        return;
    const QPoint origin = m_pSendMenuBtn->mapToGlobal(QPoint(0, 0));
    // The size is settled first, since the position needs the width. The menu is centred on the
    // button's left edge: with that edge at x 500 and a menu 120 wide, it starts at 440.
    m_pSendMenu->adjustSize();
    m_pSendMenu->move(
        origin.x() - m_pSendMenu->width() / 2, origin.y() + m_pSendMenuBtn->height() + 6);
    m_pSendMenu->show();
}

void CChatDialog::SLOT_EnterSendMenuAction()
{
    setSendShortcut(QStringLiteral("Enter"));
}

void CChatDialog::SLOT_CtrlEnterSendMenuAction()
{
    // The text must match the one compared in UpdateSendShortcutChecks() exactly, or the menu
    // would mark Enter instead.
    setSendShortcut(QStringLiteral("Ctrl+Enter"));
}

// Any value other than "Ctrl+Enter", an empty one included, marks Enter, so with both actions
// present exactly one is marked.
void CChatDialog::UpdateSendShortcutChecks()
{
    const bool ctrlEnter = sendShortcut() == QLatin1String("Ctrl+Enter");
    if (m_pCtrlEnterAction)
        m_pCtrlEnterAction->setChecked(ctrlEnter);
    if (m_pEnterAction)
        m_pEnterAction->setChecked(!ctrlEnter);
}

void CChatDialog::SLOT_EasyReplyMenuClicked()
{
    if (!sendingOnline())
        return;
    // The index is -1 if the sender is not an action of the current menu. The phrase count is
    // checked again because the settings may have changed while the menu was open.
    const int index = m_lstQuickReplyActions.indexOf(qobject_cast<QAction *>(sender()));
    CUserSettings *settings = userSettings();
    if (index < 0 || !settings || index >= settings->getQuickReplyPhraseCount())
        return;
    const ChatMessageFont font
        = ChatMessageFont::fromFormat(CKXTextToolbar::GetInstance()->GetCharFormat());
    const QList<CMessageObj *> objects { CChatMessageComposer::textObject(
        settings->getQuickReplyPhrase(index) + QStringLiteral("\r\n"), font) };
    // As in SLOT_SendBtnClick(), the copies are made before the originals go to the sender, and
    // are freed here after drawing. The input itself is left as it is.
    const QList<CMessageObj *> drawn = KxChat::drawnCopies(objects);
    QString localId;
    CKxMsgSender::GetInstance()->SendMessage(
        m_strJid, localId, objects, GetSessionType(), true, nullptr);
    drawSentMessage(drawn, localId, QStringList());
    QList<CMessageObj *> done = drawn;
    CMessageItem::FreeMessageObjList(done);
}

void CChatDialog::SLOT_CancelMessage(const QString &msgId)
{
    if (!sendingOnline())
        return;
    // The item is a loaded copy owned by this method. A message already cancelled, with a flag
    // other than 0, is passed over without a notice; one that can no longer be cancelled brings up
    // a box.
    std::unique_ptr<CMessageItem> item = storedMessage(msgId);
    if (!item || item->m_nCancelFlag != 0)
        return;
    if (item->canCanceled())
        CKxMsgSender::GetInstance()->SendCancelMessage(
            item->m_strToJID, QList<QString> { msgId }, GetSessionType());
    else
        showChatBox("IDS_CHAT_MESSAGE_CABCEL_FAILED");
}

void CChatDialog::SLOT_OnResendMessage(const QString &msgId)
{
    if (!sendingOnline())
        return;
    std::unique_ptr<CMessageItem> item = storedMessage(msgId);
    if (!item)
        return;
    // A file goes out as a new transfer from its local path, so the file must still exist there.
    // The old message's id and state are not used for it.
    if (item->m_nSubType == CHAT_SUBTYPE_FILE) {
        if (item->m_strFileName.isEmpty() || !QFile::exists(item->m_strFileName)) {
            showChatBox("IDS_GROUPFILESHARE_ERROR_ITEMNOTFOUND");
            return;
        }
        SendFiles(false, false, QStringList { item->m_strFileName });
        return;
    }
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(item.get(), objects);
    // Starting from the existing id, instead of an empty one as for a new message, ties the repeat
    // to the message already stored. It is therefore not drawn again.
    QString localId = msgId;
    QStringList mentions = item->m_listAtMembers;
    CKxMsgSender::GetInstance()->SendMessage(
        item->m_strToJID, localId, objects, item->m_strScene, false, &mentions);
    CUserAccount *user = account();
    // The state is changed after the message was handed over, so a failure here does not stop the
    // sending and is only logged.
    if (user
        && !user->getMessageHistoryManager()->updateMessageSendStatus(
            msgId, MSG_STATE_SENDING, msgId, nullptr))
        qCWarning(lcKxChatSend) << "could not mark" << msgId << "as sending again";
}

void CChatDialog::SLOT_DeleteMessage(const QString &msgId)
{
    std::unique_ptr<CMessageItem> item = storedMessage(msgId);
    if (!item)
        return;
    // Deleting sets a flag in the history. The view drops the message only after that succeeded;
    // otherwise it would vanish now and could come back at the next reload.
    if (!account()->getMessageHistoryManager()->setMessageHistoryItemDeleteFlag(msgId, true)) {
        qCWarning(lcKxChatSend) << "could not delete the message" << msgId;
        return;
    }
    if (m_pView)
        m_pView->RemoveMessage(msgId);
}

void CChatDialog::SLOT_AddFavoriteMessage(const QString &msgId)
{
    if (sendingOnline())
        KxChat::addMessageToFavorites(msgId);
}

void CChatDialog::SLOT_ReplyMessage(const QString &msgId)
{
    if (m_pEdit)
        m_pEdit->InsertReplyQuote(msgId);
}

void CChatDialog::SLOT_AtMember(const QString &userId, const QString &userName)
{
    if (!m_pEdit)
        return;
    m_pEdit->SLOT_AtClicked(userId, userName);
    m_pEdit->setFocus();
}

// Only the id is known here, so the name is passed on empty.
void CChatDialog::SLOT_actionAtMember(const QString &jid)
{
    SLOT_AtMember(jid, QString());
}

// Runs when the history page reports fetched messages, and rebuilds the view as a whole instead of
// inserting them one by one.
void CChatDialog::SLOT_RoamingMsgGot()
{
    if (m_pView)
        m_pView->ReloadMessages();
}

void CChatDialog::Slot_EditContentChanged()
{
    // The typing notice is for person chats only; a group would otherwise be notified at each
    // change of the input.
    if (m_nChatType != 0)
        return;
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    if (handlers && handlers->GetUserHandler())
        handlers->GetUserHandler()->sendInputingStatus(
            m_strJid.toStdString(), GetSessionType().toStdString());
}
