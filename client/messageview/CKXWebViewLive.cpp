// The web view's interaction and live updates: menus, clipboard, link clicks, media refresh,
// voice state, maps, read confirmations, file progress, head photos and names, prompt bars and
// scrolling.
#include "messageview/CKXWebView.h"

#include "controls/CKxMenu.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/CKXPromptToolbar.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/KxPageText.h"
#include "messageview/MessageViewLog.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTimer>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWheelEvent>

#include <memory>

using KxPageText::encode;
using KxPageText::fill;

namespace {

// The key has to be a Latin-1 resource name. A helper for the fixed strings this view shows on
// menus, confirmations and tips.
QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// With no account present the answer is no, so the right has to be granted by a signed-in user's
// privileges before a picture can be saved.
bool imageSaveAllowed()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account && account->GetUserPrivileges().getImageSaveAccess();
}

} // namespace

// Builds the three menus once: message, head photo and resend. It fills m_pContextMenu, which must
// already exist, and creates the other two as children of the view. prepareContextMenu uses these
// actions without a null check, so this must run before any menu is prepared.
void CKXWebView::createMenus()
{
    CKxMenu *menu = m_pContextMenu;
    auto add = [menu](const char *key) {
        return menu->addAction(Localizer::GetInstance()->Translate(QLatin1String(key)));
    };
    // Two actions share the Copy label: this one copies a selection or a picture, the next one a
    // whole message. prepareContextMenu shows at most one of them, so the user sees a single Copy.
    m_pActCopy = add("IDS_CHAT_HISTORY_MENU_COPY");
    connect(m_pActCopy, &QAction::triggered, this, &CKXWebView::SLOT_CopyAction);
    m_pActCopyMessage = add("IDS_CHAT_HISTORY_MENU_COPY");
    connect(m_pActCopyMessage, &QAction::triggered, this, &CKXWebView::SLOT_CopyMsgAction);
    m_pActCancel = add("IDS_CHAT_HISTORY_MENU_CABCEL");
    connect(m_pActCancel, &QAction::triggered, this, &CKXWebView::SLOT_CancelAction);
    menu->addSeparator(m_pActCancel);
    m_pActDelete = add("IDS_CHAT_HISTORY_DIALOG_DELETE");
    connect(m_pActDelete, &QAction::triggered, this, &CKXWebView::SLOT_DeleteAction);
    menu->addSeparator(m_pActDelete);
    m_pActAddFavorite = add("IDS_MENU_ADD_FAVORATE");
    connect(m_pActAddFavorite, &QAction::triggered, this, &CKXWebView::SLOT_AddFavoriteAction);
    m_pActReply = add("IDS_MESSAGE_HISTORY_DIALOG_REPLY");
    connect(m_pActReply, &QAction::triggered, this, &CKXWebView::SLOT_ReplyAction);
    menu->addSeparator(m_pActReply);
    m_pActSaveAs = add("IDS_CHAT_HISTORY_MENU_SAVEAS");
    connect(m_pActSaveAs, &QAction::triggered, this, &CKXWebView::SLOT_SaveAsAction);
    menu->addSeparator(m_pActSaveAs);
    m_pActAddExpression = add("IDS_ADD_TO_EXPRESSION");
    connect(
        m_pActAddExpression, &QAction::triggered, this, &CKXWebView::SLOT_AddIntoExpressionAction);

    const QString background = CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png"));
    // Its slots all act on m_strContextHeadJid, which prepareContextMenu sets just before it opens
    // this menu.
    m_pHeadMenu = new CKxMenu(this);
    m_pHeadMenu->setBgImage(background);
    auto head = [this](const char *key) {
        return m_pHeadMenu->addAction(Localizer::GetInstance()->Translate(QLatin1String(key)));
    };
    m_pActChat = head("IDS_MENU_CHAT");
    connect(m_pActChat, &QAction::triggered, this, &CKXWebView::SLOT_actionChat);
    m_pActAddFriend = head("IDS_MENU_ADDFRIEND");
    connect(m_pActAddFriend, &QAction::triggered, this, &CKXWebView::SLOT_actionAddFriend);
    m_pActAtMember = head("IDS_MENU_ATMEMBER");
    connect(m_pActAtMember, &QAction::triggered, this, &CKXWebView::SLOT_actionAtMember);
    m_pActInformation = head("IDS_MENU_INFORMATION");
    connect(m_pActInformation, &QAction::triggered, this, &CKXWebView::SLOT_actionInformation);

    m_pResendMenu = new CKxMenu(this);
    m_pResendMenu->setBgImage(background);
    m_pActResend = m_pResendMenu->addAction(translated("IDS_MENU_RESENDMSG"));
    connect(m_pActResend, &QAction::triggered, this, &CKXWebView::SLOT_OnResendMessage);
}

// --- The message menu ---

void CKXWebView::prepareContextMenu(const QPoint &pos)
{
    // The actions live as long as the view, so whatever the last opening showed or enabled is
    // undone here before the new point is looked at.
    for (QAction *action : { m_pActSaveAs, m_pActAddExpression }) {
        action->setVisible(false);
        action->setEnabled(false);
    }
    // An empty id or path is what tells the slots there is nothing to act on, so values left from
    // an earlier click must not survive.
    m_strContextMsgId.clear();
    m_strContextImagePath.clear();
    m_strContextHeadJid.clear();
    m_pActCancel->setVisible(false);
    m_pActReply->setVisible(false);
    // Selected content takes precedence: with a selection the hit test is skipped, the context ids
    // stay empty and Copy is the one action left.
    const bool selection = !selectedHtml().isEmpty();
    m_pActCopy->setVisible(selection);
    m_pActCopy->setEnabled(selection);
    m_pActCopyMessage->setVisible(false);
    m_pActDelete->setVisible(false);
    m_pActAddFavorite->setVisible(false);

    if (!selection) {
        const QWebHitTestResult hit = page()->mainFrame()->hitTestContent(pos);
        QWebElement element = hit.element();
        // A point beside the text may hit no element of its own; the block around it still leads
        // to the message.
        if (element.isNull())
            element = hit.enclosingBlockElement();
        if (!element.isNull()) {
            // Pictures from the program's own resources (qrc:) are icons and decorations, so they
            // get no picture actions. A message picture has a file URL or a plain path as its
            // source.
            const QString src = element.attribute(QStringLiteral("src"));
            if (element.tagName().compare(QLatin1String("img"), Qt::CaseInsensitive) == 0
                && !src.isEmpty() && !src.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive)) {
                m_strContextImage = src;
                m_strContextImagePath
                    = src.startsWith(QLatin1String("file://")) ? QUrl(src).toLocalFile() : src;
                m_pActSaveAs->setVisible(true);
                // Without the privilege the entry stays visible but greyed out.
                m_pActSaveAs->setEnabled(imageSaveAllowed());
                for (QAction *action : { m_pActAddExpression, m_pActCopy }) {
                    action->setVisible(true);
                    action->setEnabled(true);
                }
            }
            // A head photo carries the JID as its element id. In a group session it opens its own
            // menu right here, and the set m_strContextHeadJid tells contextMenuEvent not to open
            // the message menu as well.
            if (element.classes().contains(QLatin1String("head")) && m_bGroupSession
                && !element.attribute(QStringLiteral("id")).isEmpty()) {
                m_strContextHeadJid = element.attribute(QStringLiteral("id"));
                m_pHeadMenu->showInCurrentPos(this);
                return;
            }
            // The hit may be deep inside a message, such as a picture within a link, so the walk
            // goes up to the nearest content or content2 element. It ends on a null element when
            // the point lies outside any message.
            QWebElement content = element;
            while (!content.isNull() && !content.classes().contains(QLatin1String("content"))
                && !content.classes().contains(QLatin1String("content2")))
                content = content.parent();
            if (!content.isNull()) {
                m_pActDelete->setVisible(true);
                m_pActAddFavorite->setVisible(true);
                const QString id = content.attribute(QStringLiteral("id"));
                const QString type = content.attribute(QStringLiteral("msgtype"));
                const bool second = content.classes().contains(QLatin1String("content2"));
                // Message actions need an id: msgdiv_123 yields 123. A content element without
                // that prefix leaves m_strContextMsgId empty, and the slots that need the id then
                // do nothing.
                if (id.contains(QLatin1String("msgdiv_"))) {
                    m_strContextMsgId = QString(id).remove(QLatin1String("msgdiv_"));
                    // Class receiver on the parent marks the user's own message, which can be
                    // cancelled. In own-phone mode no message counts as own. Other messages can be
                    // replied to, but only in a group and not when drawn as content2.
                    const bool own = content.parent().classes().contains(QLatin1String("receiver"))
                        && !m_bOwnPhoneMode;
                    if (own)
                        m_pActCancel->setVisible(true);
                    else
                        m_pActReply->setVisible(m_bGroupSession && !second);
                    // Copy is visible here only if a picture was hit, and then copying the picture
                    // replaces copying the message.
                    if (!m_pActCopy->isVisible() && !second)
                        m_pActCopyMessage->setVisible(true);
                    // The message type overrides the choices above: audio loses both copies and
                    // Reply, while notext loses only Reply.
                    if (type == QLatin1String("audio")) {
                        m_pActCopyMessage->setVisible(false);
                        m_pActCopy->setVisible(false);
                        m_pActReply->setVisible(false);
                    } else if (type == QLatin1String("notext")) {
                        m_pActReply->setVisible(false);
                    }
                    // A task card is recognised by the class two levels below the content element,
                    // so a change to that nesting in the drawn HTML would bring Delete and Add to
                    // favourites back for it.
                    const QWebElement inner = content.firstChild().firstChild();
                    if (!inner.isNull() && inner.classes().contains(QLatin1String("taskmng"))) {
                        m_pActDelete->setVisible(false);
                        m_pActAddFavorite->setVisible(false);
                    }
                }
            }
        }
    }
    // A view built without message actions keeps only the two copy entries. This runs last so that
    // it overrules everything decided above.
    if (!m_bMessageActions) {
        for (QAction *action : { m_pActSaveAs, m_pActAddExpression, m_pActCancel, m_pActReply,
                 m_pActDelete, m_pActAddFavorite })
            action->setVisible(false);
    }
}

// The menu opens only if at least one action is visible, so a click on empty page space does not
// bring up an empty frame.
void CKXWebView::contextMenuEvent(QContextMenuEvent *event)
{
    prepareContextMenu(event->pos());
    if (!m_strContextHeadJid.isEmpty())
        return;
    for (QAction *action : { m_pActCopy, m_pActCopyMessage, m_pActCancel, m_pActDelete,
             m_pActAddFavorite, m_pActReply, m_pActSaveAs, m_pActAddExpression }) {
        if (action->isVisible()) {
            m_pContextMenu->move(event->globalPos());
            m_pContextMenu->show();
            return;
        }
    }
}

// --- Clipboard and menu slots ---

void CKXWebView::SLOT_CopyAction()
{
    // No picture was hit, so the page copies its selection itself.
    if (m_strContextImagePath.isEmpty()) {
        triggerPageAction(QWebPage::Copy);
        return;
    }
    // A picture may have its original stored beside it under the same name plus _org: for a.png
    // that is a.png_org. The original is copied when it exists, otherwise the displayed file.
    QString file = m_strContextImagePath + QLatin1String("_org");
    if (!QFileInfo(file).isFile())
        file = m_strContextImagePath;
    // Both forms are offered, so the picture can be pasted as a file or as an image. The clipboard
    // takes ownership of the data object, which is why it is not deleted here.
    auto *data = new QMimeData();
    data->setUrls({ QUrl::fromLocalFile(file) });
    data->setImageData(QImage(file));
    QApplication::clipboard()->setMimeData(data);
}

// Puts the message on the clipboard twice: its id under the private format myData, and readable
// text for other programs. If the account or the history item is not found, the id goes alone.
void CKXWebView::SLOT_CopyMsgAction()
{
    if (m_strContextMsgId.isEmpty())
        return;
    auto *data = new QMimeData();
    data->setData(QStringLiteral("myData"), m_strContextMsgId.toLatin1());
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    if (account) {
        // The history item returned here is owned by the caller, so the smart pointer frees it
        // once the text has been generated.
        std::unique_ptr<CMessageItem> item(
            account->getMessageHistoryManager()->getMessageHistoryItem(m_strContextMsgId));
        if (item)
            data->setText(CMessageItem::genClipboardText(item.get(), nullptr));
    }
    QApplication::clipboard()->setMimeData(data);
}

void CKXWebView::SLOT_CancelAction()
{
    if (!m_strContextMsgId.isEmpty())
        emit CancelMessage(m_strContextMsgId);
}

void CKXWebView::SLOT_DeleteAction()
{
    if (!m_strContextMsgId.isEmpty())
        emit DeleteMessage(m_strContextMsgId);
}

void CKXWebView::SLOT_ReplyAction()
{
    if (!m_strContextMsgId.isEmpty())
        emit ReplyMessage(m_strContextMsgId);
}

void CKXWebView::SLOT_AddFavoriteAction()
{
    if (!m_strContextMsgId.isEmpty())
        emit AddFavorite(m_strContextMsgId);
}

void CKXWebView::SLOT_SaveAsAction()
{
    SaveContextImageAs(this);
}

void CKXWebView::SLOT_AddIntoExpressionAction()
{
    AddContextImageToExpressions();
}

void CKXWebView::SLOT_SelectAllAction()
{
    triggerPageAction(QWebPage::SelectAll);
}

// Once the selection changes, the remembered picture is dropped; otherwise SLOT_CopyAction would
// go on copying that picture instead of the new selection.
void CKXWebView::SLOT_SelectChanged()
{
    m_strContextImagePath.clear();
    m_pActCopy->setEnabled(!selectedHtml().isEmpty());
}

// Uses the resend id, which is kept apart from m_strContextMsgId because the resend menu is
// separate from the message menu.
void CKXWebView::SLOT_OnResendMessage()
{
    emit ResendMessage(m_strResendMsgId);
}

void CKXWebView::SLOT_actionChat()
{
    emit actionChat(m_strContextHeadJid);
}

void CKXWebView::SLOT_actionAddFriend()
{
    emit actionAddFriend(m_strContextHeadJid);
}

void CKXWebView::SLOT_actionAtMember()
{
    emit actionAtMember(m_strContextHeadJid);
}

void CKXWebView::SLOT_actionInformation()
{
    emit actionMemberInfo(m_strContextHeadJid);
}

// --- Link clicks ---

void CKXWebView::loadMore()
{
    ShowNextPage();
    SendReadNotices();
}

// HandleLinkClick parses the address into a LinkClickInfo, and the first filled field in the order
// below decides which signal goes out. If none is filled, nothing more happens here.
void CKXWebView::SLOT_linkClicked(QUrl link)
{
    LinkClickInfo info;
    info.url = link;
    HandleLinkClick(info);
    if (!info.strJID.isEmpty()) {
        emit JIDLinkIsClicked(info.strJID);
    } else if (!info.strVoiceID.isEmpty() && info.strVoiceID.contains(QLatin1Char('|'))) {
        // The clip is named by its task id: only a plain name inside "voice" is played.
        QString path = KxSaveFolders::fileIn(
            KxSaveFolders::Voice, info.strVoiceID.section(QLatin1Char('|'), 1));
        if (path.isEmpty()) {
            qCWarning(lcKxMessageView) << "the voice link" << info.strVoiceID << "names no clip";
            return;
        }
        emit VoiceControlTrigger(info.strVoiceID, path);
    } else if (info.bLoadMore) {
        loadMore();
    } else if (info.bViewHistory) {
        emit ViewHistory(m_strOldestMsgId);
    } else if (!info.strSaveFileMsgID.isEmpty()) {
        emit RecvFile(info.strSaveFileMsgID, false);
    } else if (!info.strSaveAsFileMsgID.isEmpty()) {
        emit RecvFile(info.strSaveAsFileMsgID, true);
    }
}

// --- In-place updates ---

void CKXWebView::RefreshMediaItem(const MessageRenderInfo &info)
{
    // Applies new link and picture data to each anchor drawn for the item, without redrawing the
    // message. An item that is not on the page is left alone.
    QWebElementCollection anchors
        = all(QStringLiteral("a[id=\"%1\"]").arg(selectorValue(info.strItemId)));
    if (anchors.count() == 0)
        return;
    // Has to be asked before the changes: a picture of another height moves the end of the page,
    // and a reader who was at the bottom would no longer be counted as such.
    const bool atBottom = IsAtBottom();
    for (QWebElement anchor : anchors) {
        // The two arrays run in parallel, so an argument and its action must keep the same index.
        // The first filled argument wins: with both a voice and a position argument the link
        // becomes playvoice.
        const QString *args[] = { &info.strVoiceArg, &info.strPositionArg, &info.strReloadImageArg,
            &info.strReloadAudioArg, &info.strReloadPositionArg };
        const char *actions[]
            = { "playvoice", "openposition", "reloadimage", "reloadaudio", "reloadposition" };
        bool set = false;
        for (int i = 0; i < 5 && !set; ++i) {
            if (!args[i]->isEmpty()) {
                anchor.setAttribute(QStringLiteral("href"),
                    QStringLiteral("@KXLINK:%1:").arg(QLatin1String(actions[i])) + *args[i]);
                set = true;
            }
        }
        // The view link is the fallback, used only when none of the five arguments was filled.
        if (!set && info.bViewLink)
            anchor.setAttribute(
                QStringLiteral("href"), QStringLiteral("@KXLINK:viewimage:") + info.strViewArg);
        // The picture is expected to be the anchor's last child; anything drawn in front of it
        // stays untouched.
        QWebElement picture = anchor.lastChild();
        if (picture.isNull())
            continue;
        const QString source = QString(info.strSource).replace(QLatin1Char('\\'), QLatin1Char('/'));
        picture.setAttribute(QStringLiteral("src"), source);
        // The reader gets the size from the file without loading the whole picture into the view.
        // The limits go into the style, while the width of 100% lets the picture shrink with a
        // narrow window and grow no further than those limits.
        if (info.bFitSize) {
            const QString path
                = source.startsWith(QLatin1String("file://")) ? QUrl(source).toLocalFile() : source;
            const QSize size = GetImageMaxSize(QImageReader(path).size());
            picture.setAttribute(QStringLiteral("style"),
                QStringLiteral("max-width:%1px; max-height:%2px;")
                    .arg(size.width())
                    .arg(size.height()));
            picture.setAttribute(QStringLiteral("width"), QStringLiteral("100%"));
        }
    }
    if (atBottom)
        ScrollToBottom();
}

// Swaps the picture of a voice message when playback starts or stops, leaving its link unchanged.
void CKXWebView::SetVoicePlaying(const QString &voiceId, bool playing)
{
    QWebElement anchor = first(QStringLiteral("a[id=\"%1\"]").arg(selectorValue(voiceId)));
    if (anchor.isNull())
        return;
    const bool atBottom = IsAtBottom();
    QWebElement picture = anchor.lastChild();
    const QString src = picture.attribute(QStringLiteral("src"));
    // The current file name is the only record here of which picture set the message uses: names
    // with 2.png or 4.png belong to one set, the rest to the other. New icons must keep this
    // numbering, or the set would change on the first playback.
    const bool own
        = src.indexOf(QLatin1String("2.png")) > 0 || src.indexOf(QLatin1String("4.png")) > 0;
    picture.setAttribute(QStringLiteral("src"), getVoiceImagePath(false, !playing, own));
    if (atBottom)
        ScrollToBottom();
}

void CKXWebView::SLOT_MapImageDownloaded(
    const QString &msgID, const QString &strFilePath, int nErrorCode, const QString &strUrl)
{
    // Only items still waiting for a map are served, so a result for any other id is ignored.
    if (!m_mapLocationItems.contains(msgID))
        return;
    const bool atBottom = IsAtBottom();
    MessageRenderInfo info;
    info.strItemId = msgID;
    // On failure the entry stays in m_mapLocationItems, so the result of a later retry is still
    // accepted. With clickable images the failure picture also becomes the link that starts such a
    // retry.
    if (nErrorCode != 0) {
        info.strSource
            = qrc(QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/LocationFailed.png"));
        if (m_bImageClickable)
            info.strReloadPositionArg = msgID;
    } else {
        info.strSource
            = QUrl::fromLocalFile(QString(strFilePath).replace(QLatin1Char('\\'), QLatin1Char('/')))
                  .toString();
        info.bViewLink = true;
        // Only a web address becomes the map's link.
        info.strPositionArg = webAddressToOpen(strUrl);
        // The map has arrived, so a further result for the same message will be ignored.
        m_mapLocationItems.remove(msgID);
    }
    RefreshMediaItem(info);
    if (atBottom)
        ScrollToBottom();
}

// Rewrites only the label of the confirmation link. With 5 people mentioned and 3 having read, it
// shows 2 unread; with 5 of 5 it shows the all-read text.
void CKXWebView::UpdateReadConfirm(const QString &msgId, int readCount, int mentionedCount)
{
    QWebElement anchor = first(QStringLiteral("a[id=\"msgconfirm_%1\"]").arg(selectorValue(msgId)));
    if (anchor.isNull())
        return;
    anchor.setPlainText(readCount == mentionedCount
            ? translated("IDS_MSGCONFIRM_ALLREADED")
            : fill(translated("IDS_MSGCONFIRM_UNREADED"),
                { QString::number(mentionedCount - readCount) }));
}

// The message is looked up by its bare id, without the msgdiv_ prefix that the context menu
// strips. The class must equal received_file exactly: an element with a second class beside it
// would not match.
QWebElement CKXWebView::FindFileCard(const QString &msgId) const
{
    const QWebElement message = first(QStringLiteral("div[id=\"%1\"]").arg(selectorValue(msgId)));
    return message.isNull() ? QWebElement()
                            : message.findFirst(QStringLiteral("[class=\"received_file\"]"));
}

QWebElement CKXWebView::FindFileStateText(const QString &msgId) const
{
    const QWebElement card = FindFileCard(msgId);
    // The id statetxt may occur in many cards, so the search stays inside this message's card
    // instead of the whole page.
    return card.isNull() ? QWebElement() : card.findFirst(QStringLiteral("span[id=\"statetxt\"]"));
}

// Adds an empty progress bar right after the state text, in own-phone mode only. Call it once for
// a card and before UpdateFileState, which expects the bar as the text's next sibling.
void CKXWebView::ShowFileProgress(const QString &msgId)
{
    if (!m_bOwnPhoneMode)
        return;
    QWebElement state = FindFileStateText(msgId);
    if (state.isNull())
        return;
    // One value serves as the bar's height and its corner radius: with a factor of 1.5 it is 6
    // pixels.
    const QString radius = QString::number(int(4 * KxClient::uiFactor()));
    state.appendOutside(
        fill(u"<div style=\"width:90%;height:%1px;border:solid 1px #ccc; padding:1px; "
             u"border-radius:%1px;\"><div style=\"background-color:%2; width:0%;"
             u"height:100%;border-radius:%1px;\"></div></div>",
            { radius, encode(CSkinStyle::getSkinColor()) }));
}

// Writes the percentage into both the text and the bar. At 42 the text ends in (42%) and the inner
// block's width becomes 42%.
void CKXWebView::UpdateFileState(const QString &msgId, int percent, bool sending)
{
    if (!m_bOwnPhoneMode)
        return;
    QWebElement state = FindFileStateText(msgId);
    if (state.isNull())
        return;
    state.setPlainText(fill(u"%1(%2%)",
        { translated(
              sending ? "IDS_MESSAGE_FILE_STATUS_SENDING" : "IDS_MESSAGE_FILE_STATUS_RECVING"),
            QString::number(percent) }));
    // The next sibling is the frame added by ShowFileProgress and its first child is the coloured
    // part. Without a bar this comes out null and just the text changes.
    QWebElement bar = state.nextSibling().firstChild();
    if (!bar.isNull())
        bar.setStyleProperty(QStringLiteral("width"), QString::number(percent) + QLatin1Char('%'));
}

// Replaces each drawn head photo of this JID. A missing card or a card without a photo gives the
// default picture, so the image always has a source.
void CKXWebView::UpdateHeadPhoto(const QString &jid)
{
    QString photo;
    if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel()) {
        std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(jid, false));
        if (card && !card->photo().isEmpty())
            photo = QUrl::fromLocalFile(
                QString(card->photo()).replace(QLatin1Char('\\'), QLatin1Char('/')))
                        .toString();
    }
    if (photo.isEmpty())
        photo = qrc(QStringLiteral(":/Contacts"),
            CAppInstance::GetInstance()->isHighDpi()
                ? QStringLiteral("/contacts/default_headphoto_online_4.png")
                : QStringLiteral("/contacts/default_headphoto_online_1.png"));
    // The new element repeats the class head and the JID as id, because the next update and the
    // head menu both find it by them.
    QWebElementCollection heads = all(QStringLiteral("img[id=\"%1\"]").arg(selectorValue(jid)));
    for (QWebElement head : heads)
        head.setOuterXml(
            fill(u"<img class=\"head\" id=\"%1\" src=\"%2\"/>", { encode(jid), encode(photo) }));
}

void CKXWebView::UpdateUserName(const QString &jid)
{
    if (jid.isEmpty())
        return;
    QString name;
    if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel()) {
        std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(jid, false));
        if (card)
            name = card->cn();
    }
    // An unknown name leaves the drawn one in place rather than blanking it.
    if (name.isEmpty())
        return;
    // The prefix keeps the name's id distinct from the head photo, which uses the bare JID.
    const QString id = QStringLiteral("user_name_") + jid;
    QWebElementCollection names = all(QStringLiteral("span[id=\"%1\"]").arg(selectorValue(id)));
    for (QWebElement span : names)
        span.setOuterXml(
            fill(u"<span id=\"%2\" class=\"user_name\">%1</span>", { encode(name), encode(id) }));
}

// --- Prompt bars ---

void CKXWebView::SLOT_LocateCertainMessage(QString &strMessageID)
{
    QObject *from = sender();
    if (from == m_pNewMsgPrompt) {
        page()->mainFrame()->setScrollBarValue(
            Qt::Vertical, page()->mainFrame()->scrollBarMaximum(Qt::Vertical));
        return;
    }
    const QWebElement message
        = first(QStringLiteral("div[id=\"%1\"]").arg(selectorValue(strMessageID)));
    if (!message.isNull())
        page()->mainFrame()->setScrollPosition(message.geometry().topLeft());
    // Runs even when the message is not on the page, so the bar's state is settled either way.
    promptClosed(from);
}

void CKXWebView::SLOT_PromptToolbarClose()
{
    promptClosed(sender());
}

// The bars take turns: the unread tip can follow once the mention bar is done, and closing the tip
// ends the unread count.
void CKXWebView::promptClosed(QObject *from)
{
    if (from == m_pAtMePrompt) {
        // The tip appears from 11 unread messages on; with 10 or fewer the count is dropped.
        // Counting stays on while the tip is shown, and the tip's own closing resets it.
        if (m_bCountingUnread && m_nUnreadTipCount > 10) {
            m_pUnreadTip->SetPrompt(QString(),
                fill(translated("IDS_UNREAD_MESSAGE_TIPS"), { QString::number(m_nUnreadTipCount) }),
                m_strFirstUnreadId);
            m_pUnreadTip->show();
        } else {
            m_bCountingUnread = false;
            m_nUnreadTipCount = 0;
        }
    } else if (from == m_pUnreadTip) {
        m_bCountingUnread = false;
        m_nUnreadTipCount = 0;
        m_strFirstUnreadId.clear();
    }
}

void CKXWebView::SLOT_CheckScrollTimeout()
{
    OnScrollCheck();
}

void CKXWebView::SLOT_MissToolbarTimeout()
{
    OnTipHideTimeout();
}

void CKXWebView::SLOT_CheckActiveWindowTimeout()
{
    OnActiveCheckTimeout();
}

void CKXWebView::RemoveLoadMore()
{
    // Matches the exact class attribute; without such a separator nothing happens.
    QWebElement more = first(QStringLiteral("[class=\"loadmore_separator\"]"));
    if (!more.isNull())
        more.removeFromDocument();
}

// --- Scrolling and the page's life ---

void CKXWebView::wheelEvent(QWheelEvent *event)
{
    QWebFrame *frame = page()->mainFrame();
    // Only upward turns at the very top count. A page too short to scroll is at its minimum too,
    // so older messages can be fetched there as well.
    if (frame->scrollBarValue(Qt::Vertical) == frame->scrollBarMinimum(Qt::Vertical)
        && event->angleDelta().y() > 0) {
        // The first three turns raise the count from 0 to 3 and the fourth loads a page, so merely
        // arriving at the top with some momentum does not fetch history.
        if (m_nWheelCount == 3) {
            m_nWheelCount = 0;
            loadMore();
        } else {
            ++m_nWheelCount;
        }
    }
    QWebView::wheelEvent(event);
}

// Takes only the first finish after a page was set; SLOT_ClearAction lowers the flag for the next
// page. The load result is not looked at.
void CKXWebView::SLOT_loadFinished(bool)
{
    if (m_bPageLoaded)
        return;
    m_bPageLoaded = true;
    m_bScrollAfterLoad = true;
    // Content that arrived early can go in now that there is a body. The member is emptied before
    // the append, so the same content is not written twice.
    if (!m_strHeldContent.isEmpty()) {
        const QString held = m_strHeldContent;
        m_strHeldContent.clear();
        body().appendInside(held);
    }
    m_timerScroll.start();
}

// Makes the one jump to the end that a fresh page is owed. The flag is lowered afterwards, so
// later calls do not pull the reader away from an older message.
void CKXWebView::onScrollAfterResize()
{
    if (!m_bScrollAfterLoad)
        return;
    QWebFrame *frame = page()->mainFrame();
    frame->setScrollBarValue(Qt::Vertical, frame->scrollBarMaximum(Qt::Vertical));
    m_bScrollAfterLoad = false;
}

// Keeps a reader who was at the bottom there when the view is resized. A filter sees the event
// before the view's own handler, so the scroll bar still describes the old layout. While the first
// scroll after loading is pending, it stays out of the way.
bool CKXWebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Resize && !m_bScrollAfterLoad) {
        const QWebFrame *frame = page()->mainFrame();
        if (frame->scrollBarValue(Qt::Vertical) == frame->scrollBarMaximum(Qt::Vertical))
            ScrollToBottom();
    }
    return QWebView::eventFilter(watched, event);
}

void CKXWebView::SLOT_contentsSizeChanged(const QSize &size)
{
    // An empty size is not yet the new layout, so the request stays open until a real height is
    // reported.
    if (!m_bRestoreScroll || size.height() <= 0)
        return;
    // One restore per request: later growth, such as a picture finishing, must not move the reader
    // again.
    m_bRestoreScroll = false;
    // What was prepended pushed the reader's message down by its height: scrolling down by the
    // same keeps it where it was.
    // Set after the layout that reported the size has ended.
    const int value = m_nScrollBeforeRender + size.height() - m_sizeBeforeRender.height();
    // The view is the timer's context object, so the call is dropped if the view is destroyed
    // first.
    QTimer::singleShot(
        0, this, [this, value] { page()->mainFrame()->setScrollBarValue(Qt::Vertical, value); });
}

void CKXWebView::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so receivers of Resized find the page already fitted to the new
    // size.
    QWebView::resizeEvent(event);
    emit Resized();
}

// Replaces the page with an empty one. The loaded flag falls before setHtml, so that the coming
// loadFinished is taken as this page's and not ignored as a repeat.
void CKXWebView::SLOT_ClearAction()
{
    m_bPageLoaded = false;
    m_bPageSet = true;
    // Held content belonged to the conversation being cleared and would otherwise be written into
    // the empty page when it loads.
    m_strHeldContent.clear();
    setHtml(m_pStyle->BuildEmptyPage(), pageBase());
    m_nImageCounter = 0;
    ClearItemMaps();
}
