/*
 * Loads a conversation's messages, hands them to the drawing operations page by page, and keeps
 * the state for prompts, read notices and media updates. LoadMessages fills m_listPending oldest
 * first; ShowNextPage takes the newest twenty from its end and passes each to AppendMessage, which
 * queues read ids and calls InsertMessage. The drawing operations are mostly empty here and are
 * left to the views. SendReadNotices later empties the queues, and HandleEvent matches finished
 * downloads to drawn items by the key "message id|task id". ShowNextPage changes the merge,
 * download and prompt flags while it runs and puts them back.
 */
#include "messageview/CKXHistoryCommon.h"

#include "controls/CKXAnimateTextEdit.h"
#include "controls/CKxMenu.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "foundation/NativeFileDialogs.h"
#include "input/CKXEmotionToolbar.h"
#include "input/EmojiText.h"
#include "messageview/CKXPromptToolbar.h"
#include "messageview/MessageViewLog.h"
#include "messageview/transfer/CChatFileDownloader.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

constexpr int kPageSize = 20;
// Number of messages that must arrive unattended before the unread tip appears.
constexpr int kUnreadTipAt = 10;

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

// Null while there is no account, so each caller tests the result first.
CMessageHistoryManager *history()
{
    CUserAccount *a = account();
    return a ? a->getMessageHistoryManager() : nullptr;
}

QString signedInUserId()
{
    CUserAccount *a = account();
    return a ? a->getUserId() : QString();
}

// Stays empty when there is no save path; joining anyway would give a folder such as "/images" at
// the root.
QString saveFolder(const char *name)
{
    const QString save = KxSaveFolders::savePath();
    return save.isEmpty() ? QString() : save + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

CKXHistoryCommon::CKXHistoryCommon(
    const QString &ownJid, bool mergeSameSender, bool autoDownload, bool showPrompts)
    : m_strOwnJid(ownJid)
    , m_bMergeSameSender(mergeSameSender)
    , m_bAutoDownload(autoDownload)
    , m_bShowPrompts(showPrompts)
{
    // The user id is the part before the '@', so "1234@host" gives "1234"; a JID without one is
    // taken whole.
    const int at = ownJid.indexOf(QLatin1Char('@'));
    m_strOwnUserId = at < 0 ? ownJid : ownJid.left(at);
    m_strImagesDir = saveFolder(KxSaveFolders::Images);
    m_strPositionDir = saveFolder(KxSaveFolders::Position);
    m_strVoiceDir = saveFolder(KxSaveFolders::Voice);
    m_pContextMenu = new CKxMenu();
    m_pContextMenu->setBgImage(CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    // Only the intervals are set here. The scroll check starts in SetPromptsEnabled, the active
    // check in AppendMessage, and the hide timer in either AppendMessage or OnActiveCheckTimeout.
    m_timerScrollCheck.setInterval(100);
    m_timerTipHide.setInterval(3000);
    m_timerActiveCheck.setInterval(1000);
    // These two events are the ones HandleEvent acts on; a new branch there needs its own
    // subscription.
    subscribeEvent(IMEVENT_MESSAGE_FILE_DOWNLOADED);
    subscribeEvent(IMEVENT_FILE_TASK_ID_CHANGED);
}

CKXHistoryCommon::~CKXHistoryCommon()
{
    delete m_pContextMenu;
    if (m_pResendMenu)
        m_pResendMenu->deleteLater();
    // Messages not yet shown are still owned by this object; shown ones were deleted by
    // ShowNextPage.
    qDeleteAll(m_listPending);
    qDeleteAll(m_listPendingIds);
}

// The static inside the function makes one opener shared by every view, created on first use.
CKXHistoryCommon::ImageViewerOpener &CKXHistoryCommon::imageViewerOpener()
{
    static ImageViewerOpener opener;
    return opener;
}

// Shared by every view like the opener, but it starts with a working default that
// setExpressionAdder can replace.
CKXHistoryCommon::ExpressionAdder &CKXHistoryCommon::expressionAdder()
{
    // The shared picker's group chooser takes the picture.
    static ExpressionAdder adder
        = [](const QString &path) { CKXEmotionToolbar::GetInstance()->AddCustomExpression(path); };
    return adder;
}

void CKXHistoryCommon::setImageViewerOpener(ImageViewerOpener opener)
{
    imageViewerOpener() = std::move(opener);
}

void CKXHistoryCommon::setExpressionAdder(ExpressionAdder adder)
{
    expressionAdder() = std::move(adder);
}

// --- Base bodies of the virtual operations ---

void CKXHistoryCommon::OnParseText(const QString &text)
{
    // The parser passes only the text, so the format comes from m_fmtCurrent, which InsertRichText
    // sets beforehand.
    InsertText(text, m_fmtCurrent, QString());
}

void CKXHistoryCommon::OnParseEmotion(const QString &code)
{
    const QString path = CKXEmotionToolbar::GetEmotionPath(code);
    if (path.isEmpty()) {
        // A code the table does not know is shown as the character it stands for, so nothing
        // of the message is lost to an empty picture.
        InsertText(emojiCodeToText(code), m_fmtCurrent, QString());
        return;
    }
    MessageRenderInfo info;
    info.strSource = path;
    // Emotions are drawn as squares of 24 scaled by the UI factor, whatever the picture's own
    // size.
    info.nWidth = int(24 * KxClient::uiFactor());
    info.nHeight = info.nWidth;
    InsertImage(info, true);
}

void CKXHistoryCommon::OnParseUrl(const QString &url)
{
    InsertUrlText(url);
}

// The empty bodies from here on let a view override only what it can draw. AppendMessage calls
// this once per message and frees the objects and, during paging, the item soon afterwards, so an
// override must copy what it wants to keep.
void CKXHistoryCommon::InsertMessage(const QString &, const QString &, QList<CMessageObj *> &,
    const QString &, int, const QString &, bool, int, const QString &, int, int, CMessageItem *,
    int, bool)
{
}

// Once a message is sent, its picture keys move from the local to the server id: "local7|pic"
// becomes "9001|pic", so lookups by the new id find them.
void CKXHistoryCommon::CompleteMessageEnd(
    const QString &localId, bool success, const QString &serverId)
{
    // The test for an empty id is essential: every string contains the empty string, and replacing
    // it would insert the server id between the characters of each entry.
    if (!success || localId.isEmpty()) {
        qDebug("CKXHistoryCommon::CompleteMessageEnd!");
        return;
    }
    for (QString &entry : m_listImages) {
        if (entry.contains(localId))
            entry.replace(localId, serverId);
    }
}

void CKXHistoryCommon::UpdateMediaItem(CIMMessageFileSentEvent *)
{
}
void CKXHistoryCommon::SetVoiceItemState(bool, const QString &, const QString &, const QString &)
{
}
void CKXHistoryCommon::SetImageItemState(bool, const QString &, const QString &)
{
}
void CKXHistoryCommon::ShowImageSendFailed(bool, const QString &, const QString &)
{
}
void CKXHistoryCommon::ShowAudioSendFailed(bool, const QString &, const QString &)
{
}
void CKXHistoryCommon::SetVoicePlaying(const QString &, bool)
{
}
void CKXHistoryCommon::ShowMessageCanceled(CMessageItem *)
{
}
void CKXHistoryCommon::SetReadFlag(const QString &)
{
}
void CKXHistoryCommon::OnMediaDownloaded(bool, const QString &, const QString &)
{
}

// Frees only the pending ids; the messages waiting in m_listPending are not touched.
void CKXHistoryCommon::ClearPendingList()
{
    qDeleteAll(m_listPendingIds);
    m_listPendingIds.clear();
}

void CKXHistoryCommon::SetVoiceReadFlag(const QString &)
{
}
void CKXHistoryCommon::InsertSenderName(
    const QString &, const QString &, const QTextCharFormat &, const QString &)
{
}
void CKXHistoryCommon::InsertSystemNotice(
    const QString &, const QString &, const QString &, const QString &)
{
}
void CKXHistoryCommon::InsertText(const QString &, const QTextCharFormat &, const QString &)
{
}
void CKXHistoryCommon::InsertImage(const MessageRenderInfo &, bool)
{
}
void CKXHistoryCommon::RefreshMediaItem(const MessageRenderInfo &)
{
}
void CKXHistoryCommon::RemoveMediaLinks(const QString &)
{
}
void CKXHistoryCommon::InsertLink(const QString &, const QString &)
{
}
void CKXHistoryCommon::InsertUrlText(const QString &)
{
}

// --- Loading and paging ---

void CKXHistoryCommon::LoadMessages(const QString &jid, int jidType)
{
    m_bHasMore = false;
    m_strSessionJid = jid;
    m_nJidType = jidType;
    CUserAccount *a = account();
    QList<CMessageItem *> unread;
    if (a)
        unread = a->getMessageNotificationManager()->getJIDMessages(
            jid, true, jidType == JID_TYPE_MYDEVICE);
    // The count is kept even when the unread items themselves are dropped below and read again
    // from the history, because ShowNextPage uses it to tell where the unread part begins.
    m_nUnreadToShow = unread.size();
    // With more than 100 unread messages the history is not read at all. Of 130, the 30 oldest are
    // deleted, 100 are kept and m_bHasMore records that there are others. The items belong to this
    // method until they are moved into m_listPending.
    if (unread.size() >= 101) {
        m_bHasMore = true;
        while (unread.size() > 100)
            delete unread.takeFirst();
        qDeleteAll(m_listPending);
        m_listPending = unread;
        m_nUnreadToShow = 100;
    } else {
        qDeleteAll(unread);
        CMessageHistoryItems page;
        page.m_nCurPage = 0;
        // One more than the 100 that are kept: if the extra message arrives there is more to show,
        // and it is then removed again.
        page.m_nPageSize = 101;
        if (CMessageHistoryManager *h = history()) {
            if (!h->getMessageHistoryItems(jid, JID_TYPE(jidType), page))
                qCWarning(lcKxMessageView) << "the history of" << jid << "could not be read";
        }
        // Frees what an earlier load left unshown before the list is replaced.
        qDeleteAll(m_listPending);
        m_listPending = page.m_listItems;
        if (m_listPending.size() >= 101) {
            m_bHasMore = true;
            while (m_listPending.size() > 100)
                delete m_listPending.takeFirst();
        }
    }
    // Taken after the trimming, so it names the oldest message that can be paged to here and not
    // one that was dropped.
    if (!m_listPending.isEmpty())
        m_strOldestMsgId = m_listPending.first()->m_strMsgID;
    ShowNextPage();
}

void CKXHistoryCommon::ShowNextPage()
{
    // Must be matched by EndRender on both ways out, the empty list included.
    BeginRender();
    if (m_listPending.isEmpty()) {
        EndRender();
        return;
    }
    RemoveLoadMore();
    // The three flags belong to the view's settings and are only borrowed for the page, so they
    // are saved here and restored before EndRender.
    const bool merge = m_bMergeSameSender;
    const bool download = m_bAutoDownload;
    const bool prompts = m_bShowPrompts;
    m_bRenderingPage = true;
    // Merging goes by the time of drawing. A page is drawn in one go, so messages sent days apart
    // by one person would otherwise share a single header.
    m_bMergeSameSender = false;
    // Keeps old messages from raising prompts; a mention among the unread ones is shown once,
    // after the page is finished.
    m_bShowPrompts = false;

    struct AtMe
    {
        QString text;
        QString jid;
        QString id;
    };
    AtMe lastAtMe;
    bool atMe = false;
    // Takes one message out of the list, draws it and deletes it. Removing it moves the next one
    // into the same position, which is why the loops pass an unchanged start. The mention is
    // copied into lastAtMe because the item is gone afterwards, and a later mention replaces an
    // earlier one.
    auto take = [&](int position, bool rememberAtMe) {
        CMessageItem *item = m_listPending.takeAt(position);
        AppendMessage(item, true);
        if (rememberAtMe && item->hasMessageAtMe()) {
            atMe = true;
            lastAtMe = { GetAtMeTipText(item), item->m_strFromJID, item->m_strMsgID };
        }
        delete item;
    };

    const int n = m_listPending.size();
    // The whole page is unread. With 50 pending and all unread, start is 30, messages 30 to 49 are
    // drawn in order, and 30 unread remain for the next pages.
    if (m_nUnreadToShow >= kPageSize) {
        // Load more pages through what is still in m_listPending; the other link appears only when
        // this page empties the list and m_bHasMore says that further messages exist.
        if (n > kPageSize)
            ShowLoadMore();
        else if (m_bHasMore)
            ShowOpenMoreHistory();
        m_bAutoDownload = true;
        const int start = qMax(0, n - kPageSize);
        for (int i = 0; i < kPageSize && start < m_listPending.size(); ++i) {
            take(start, true);
            --m_nUnreadToShow;
        }
    } else {
        // The page holds the border between read and unread. With 30 pending and 5 unread, count
        // is 20 and start is 10: 15 read messages are drawn, then the separator, then the 5
        // unread, and 10 stay pending.
        const int count = qMin(n, kPageSize);
        if (n > count)
            ShowLoadMore();
        else if (m_bHasMore)
            ShowOpenMoreHistory();
        // Read messages are drawn without starting downloads; the flag goes on again for the
        // unread ones.
        m_bAutoDownload = false;
        const int start = n - count;
        for (int i = 0; i < count - m_nUnreadToShow; ++i)
            take(start, false);
        // Drawn once per view state, so later pages of older messages do not repeat it.
        if (!m_bSeparatorShown) {
            InsertHistorySeparator();
            m_bSeparatorShown = true;
        }
        m_bAutoDownload = true;
        // The size test ends the loop when the history returned fewer messages than were counted
        // as unread.
        while (m_nUnreadToShow > 0 && start < m_listPending.size()) {
            take(start, true);
            --m_nUnreadToShow;
        }
        m_nUnreadToShow = qMax(0, m_nUnreadToShow);
    }

    m_bMergeSameSender = merge;
    m_bAutoDownload = download;
    m_bShowPrompts = prompts;
    m_bRenderingPage = false;
    EndRender();
    if (atMe && m_pAtMePrompt) {
        m_pAtMePrompt->SetPrompt(lastAtMe.jid, lastAtMe.text, lastAtMe.id);
        m_pAtMePrompt->show();
    }
}

// --- One message ---

void CKXHistoryCommon::AppendMessage(CMessageItem *item, bool showNewMessagePrompt)
{
    if (!item)
        return;
    const QString sender = item->m_strFromJID;
    // The parsed objects are owned here and freed at the end, after InsertMessage has drawn them.
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(item, objects);
    // Runs before the drawing, so that InsertMessage finds the downloader's state already up to
    // date when it picks a picture for each file.
    CChatFileDownloader::GetInstance()->DownloadObjects(item, &objects, QString());

    const QString me = signedInUserId();
    bool mentioned = false;
    if (m_bGroupChat && !item->m_listAtMembers.isEmpty())
        mentioned = item->m_listAtMembers.contains(me);

    // A mention replaces the unread tip. After that, a view scrolled up gets the new-message
    // prompt, and a view at the bottom but not active counts the message towards the unread tip.
    if (m_bShowPrompts) {
        if (m_bGroupChat && mentioned) {
            if (m_pUnreadTip && m_pUnreadTip->isVisible())
                m_pUnreadTip->hide();
            if (m_pAtMePrompt) {
                m_pAtMePrompt->SetPrompt(sender, GetAtMeTipText(item), item->m_strMsgID);
                m_pAtMePrompt->show();
            }
        }
        const bool atBottom = IsAtBottom();
        if (!atBottom && showNewMessagePrompt) {
            if (m_pNewMsgPrompt) {
                const QString text = CMessageItem::GetSimpleDspText(item, true);
                m_pNewMsgPrompt->SetPrompt(
                    item->m_nType == 1 ? sender : QString(), text, item->m_strMsgID);
                m_pNewMsgPrompt->show();
            }
        } else if (atBottom && !IsViewActive()) {
            // A running hide timer would reset the count in the middle of a new series. The active
            // check then polls until the user returns.
            m_timerTipHide.stop();
            if (!m_timerActiveCheck.isActive())
                m_timerActiveCheck.start();
            if (m_bCountingUnread) {
                ++m_nUnreadTipCount;
            } else {
                // The first message of a series also supplies the id that the tip refers to.
                m_nUnreadTipCount = 1;
                m_bCountingUnread = true;
                m_strFirstUnreadId = item->m_strMsgID;
            }
            // The tip appears with the tenth message and gives way to a visible mention prompt.
            if (m_nUnreadTipCount >= kUnreadTipAt && !(m_pAtMePrompt && m_pAtMePrompt->isVisible()))
                showUnreadTip(sender);
        } else if (IsViewActive() && m_bCountingUnread && m_nUnreadTipCount >= kUnreadTipAt) {
            // The user is back, so the tip goes away three seconds after the latest message.
            m_timerTipHide.start();
        }
    }

    // A value of -1 means there is nothing to show. With 5 mentioned members of whom 2 have read
    // the message, atUnread is 3.
    int atCount = -1;
    int atUnread = -1;
    if (item->m_strScene == QLatin1String("team_g") && item->getAtMemberCounts() != 0) {
        atCount = item->getAtMemberCounts();
        atUnread = atCount - item->getReadedMemberCounts();
    }

    // The two lists are parallel and must grow together, since SendReadNotices pairs them by
    // index. The user is added to a copy of the member list and stored at once, which keeps the
    // mention from being queued again when the message is loaded later.
    if (mentioned && !item->m_listReadedMembers.contains(me)) {
        m_listAtReadIds.append(item->m_strMsgID);
        m_listAtReadSenders.append(item->m_strFromJID);
        if (CMessageHistoryManager *h = history()) {
            QStringList members = item->m_listReadedMembers;
            members.append(me);
            if (!h->updateReadedMembers(item->m_strMsgID, members))
                qCWarning(lcKxMessageView)
                    << "the read mention of" << item->m_strMsgID << "was not stored";
        }
    }

    // Only collects ids; nothing is sent before SendReadNotices. The user's own messages are left
    // out, as are type 1, subtype 9 messages in a p2p chat, and an id already queued is not added
    // twice.
    if (item->m_nReadedFlag != 1) {
        const bool fromMe = item->IsSendFromMe();
        if (item->m_strScene == QLatin1String("p2p") && !fromMe
            && !(item->m_nType == 1 && item->m_nSubType == 9)) {
            if (!m_listP2pReadIds.contains(item->m_strMsgID))
                m_listP2pReadIds.append(item->m_strMsgID);
        } else if ((item->m_strScene == QLatin1String("team_g")
                       || item->m_strScene == QLatin1String("team_d"))
            && !fromMe) {
            if (!m_listGroupReadIds.contains(item->m_strMsgID))
                m_listGroupReadIds.append(item->m_strMsgID);
        }
    }

    // Three values: -1 outside a p2p chat, 0 for unread and 1 for read.
    int p2pRead = -1;
    if (item->m_strScene == QLatin1String("p2p"))
        p2pRead = item->m_nReadedFlag == 1 ? 1 : 0;
    InsertMessage(sender, CMessageItem::getDisplayTime(item->m_strStamp), objects, item->m_strMsgID,
        1, QString(), item->m_nMsgState == MSG_STATE_FAILED, item->m_nJidType, item->m_strScene,
        atUnread, atCount, item, p2pRead, false);
    CMessageItem::FreeMessageObjList(objects);
}

void CKXHistoryCommon::showUnreadTip(const QString &jid)
{
    if (!m_pUnreadTip)
        return;
    const QString text = translated("IDS_UNREAD_MESSAGE_TIPS")
                             .replace(QLatin1String("%1"), QString::number(m_nUnreadTipCount));
    m_pUnreadTip->SetPrompt(jid, text, m_strFirstUnreadId);
    m_pUnreadTip->show();
}

// --- Read notices ---

void CKXHistoryCommon::SendReadNotices()
{
    CKxMsgSender *sender = CKxMsgSender::GetInstance();
    // Each mention is reported singly, to the person who wrote it.
    for (int i = 0; i < m_listAtReadIds.size() && i < m_listAtReadSenders.size(); ++i)
        sender->SendReadNotices(m_listAtReadSenders.at(i), { m_listAtReadIds.at(i) });
    m_listAtReadIds.clear();
    m_listAtReadSenders.clear();

    // Stores the read state and tells the user's own mobile. An empty session id is sent as an
    // empty list, not as a list holding one empty string.
    auto markRead = [this, sender](const QStringList &ids) {
        if (CMessageHistoryManager *h = history()) {
            if (!h->updateMessageReadedState(ids, 1))
                qCWarning(lcKxMessageView)
                    << "the read state of" << ids.size() << "messages was not stored";
        }
        const QString sessionId = CMessageItem::getSessionId(
            m_strSessionJid, m_bGroupSession ? QStringLiteral("team_g") : QStringLiteral("p2p"));
        sender->SendReadNoticeToMyMobile(
            ids, sessionId.isEmpty() ? QStringList() : QStringList { sessionId });
    };
    if (!m_listP2pReadIds.isEmpty()) {
        // The queue is copied and cleared first, so ids added while the notices go out stay for
        // the next call.
        const QStringList ids = m_listP2pReadIds;
        m_listP2pReadIds.clear();
        markRead(ids);
        if (!m_strSessionJid.isEmpty())
            sender->SendReadNotices(m_strSessionJid, ids);
    }
    if (!m_listGroupReadIds.isEmpty()) {
        const QStringList ids = m_listGroupReadIds;
        m_listGroupReadIds.clear();
        // Group messages are marked and passed to the mobile, but no notice goes to the group;
        // only mentions are answered to their senders.
        markRead(ids);
    }
}

// --- Prompts ---

void CKXHistoryCommon::SetPromptsEnabled(bool enabled)
{
    m_bShowPrompts = enabled;
    if (enabled) {
        // The mention prompt stands for the whole set of bars: they are created on the first
        // enabling and afterwards only hidden and shown.
        if (!m_pAtMePrompt)
            CreatePromptToolbar();
        m_timerScrollCheck.start();
        return;
    }
    m_timerScrollCheck.stop();
    for (CKXPromptToolbar *bar : { m_pAtMePrompt, m_pNewMsgPrompt, m_pUnreadTip }) {
        if (bar)
            bar->hide();
    }
}

QString CKXHistoryCommon::GetAtMeTipText(CMessageItem *item)
{
    return item ? translated("IDS_TIP_ATME_TOOLBAR") : QString();
}

void CKXHistoryCommon::OnScrollCheck()
{
    // Polled while prompts are enabled, so the prompt disappears once the user has scrolled down
    // to the new message.
    if (m_bShowPrompts && m_pNewMsgPrompt && m_pNewMsgPrompt->isVisible() && IsAtBottom())
        m_pNewMsgPrompt->hide();
}

void CKXHistoryCommon::OnTipHideTimeout()
{
    m_timerTipHide.stop();
    // Ends the series: the next unattended message starts again at 1 and supplies a new first id.
    m_nUnreadTipCount = 0;
    m_bCountingUnread = false;
    if (m_pUnreadTip)
        m_pUnreadTip->hide();
}

void CKXHistoryCommon::OnActiveCheckTimeout()
{
    // The count is kept for now; OnTipHideTimeout clears it three seconds after the view was found
    // active.
    if (m_bCountingUnread && IsViewActive()) {
        m_timerActiveCheck.stop();
        m_timerTipHide.start();
    }
}

// --- Helpers of the views ---

void CKXHistoryCommon::InsertRichText(const QString &text, const QTextCharFormat &format)
{
    // Has to be set before parsing, because the OnParse callbacks read it during the call.
    m_fmtCurrent = format;
    parseEmotionText(text, this);
}

void CKXHistoryCommon::AddImageToList(const QString &linkArg, bool append)
{
    // A key already present keeps its place, even when it is added at the other end.
    if (m_listImages.contains(linkArg))
        return;
    if (append)
        m_listImages.append(linkArg);
    else
        m_listImages.prepend(linkArg);
}

// The link numbers start again at 1, so this belongs with clearing the drawn content: a link left
// on screen would lead to another message's address. The picture list and the drawn files are
// kept.
void CKXHistoryCommon::ClearItemMaps()
{
    m_mapImageItems.clear();
    m_mapVoiceItems.clear();
    m_mapLocationItems.clear();
    m_mapLinkUrls.clear();
    m_nNextLinkIndex = 1;
}

void CKXHistoryCommon::AddContextImageToExpressions()
{
    QString path = m_strContextImage;
    const int at = path.indexOf(QLatin1String("file:///"));
    if (at >= 0)
        path = path.mid(at + 8);
    if (!path.startsWith(QLatin1Char('/')) && at >= 0)
        path.prepend(QLatin1Char('/'));
    addToExpressions(path);
}

void CKXHistoryCommon::addToExpressions(const QString &path)
{
    if (!expressionAdder()) {
        qCInfo(lcKxMessageView) << "no custom expressions to add the picture to";
        return;
    }
    expressionAdder()(path);
}

void CKXHistoryCommon::SaveContextImageAs(QWidget *parent)
{
    const int at = m_strContextImage.indexOf(QLatin1String("file:///"));
    // The member itself is rewritten, so later uses of the context picture see a plain path.
    if (at >= 0)
        m_strContextImage = QLatin1Char('/') + m_strContextImage.mid(at + 8);
    QString path = m_strContextImage;
    // A companion file with this suffix is saved in preference to the picture shown.
    if (QFileInfo::exists(path + QLatin1String("_org")))
        path += QLatin1String("_org");
    savePictureAs(parent, path);
}

void CKXHistoryCommon::savePictureAs(QWidget *parent, const QString &path)
{
    QString name = translated("IDS_PICTURE_SAVEAS_FILENAME")
                       .replace(QLatin1String("%1"), CUtil::getScreenCaptureDefaultFileName());
    // A GIF is copied byte for byte, because loading it into a QImage would keep a single frame
    // and lose the animation.
    if (CKXAnimateTextEdit::CheckIfGifFile(path)) {
        QString target = name;
        if (SaveFileDialog(target, parent, QString(), QString(),
                QStringLiteral("Graphics Interchange Format (*.gif)"))
            && !QFile::copy(path, target))
            qCWarning(lcKxMessageView) << "the picture could not be copied to" << target;
        return;
    }
    static const char *const extensions[] = { "", ".jpg", ".png", ".gif", ".bmp" };
    const int format = CUtil::getImageFileFormat(path);
    // The format number indexes the table, 1 giving ".jpg" and 4 ".bmp". The range test keeps it
    // inside the array, and any other value leaves the name without an extension.
    if (format >= 1 && format <= 4)
        name += QLatin1String(extensions[format]);
    QString target = name;
    if (!SaveFileDialog(target, parent, QString(), QString(),
            QStringLiteral("Portable Network Graphics(*.png)")))
        return;
    // With no format given Qt goes by the target's suffix, so choosing another extension converts
    // the picture. The 100 is the highest quality.
    if (!QImage(path).save(target, nullptr, 100))
        qCWarning(lcKxMessageView) << "the picture could not be saved as" << target;
}

void CKXHistoryCommon::RememberDrawnFile(const QString &path)
{
    // Cleaning makes different spellings equal: "/a/./b" is stored as "/a/b". IsDrawnFile cleans
    // its argument in the same way, and the two have to stay in step.
    if (!path.isEmpty())
        m_setDrawnFiles.insert(QDir::cleanPath(path));
}

bool CKXHistoryCommon::IsDrawnFile(const QString &path) const
{
    return !path.isEmpty() && m_setDrawnFiles.contains(QDir::cleanPath(path));
}

// --- Events ---

void CKXHistoryCommon::HandleEvent(CIMEvent *event)
{
    if (auto *downloaded = eventAs<CIMMessageFileDownloadedEvent>(event)) {
        const QString key = downloaded->getMsgID() + QLatin1Char('|') + downloaded->getTaskID();
        const bool ok = downloaded->getErrorCode() == 0;
        switch (downloaded->getFileType()) {
        case 0: {
            // Looks up every position that holds this key. None means the picture is not waiting
            // in this view, and the event is ignored.
            const QList<int> numbers = m_mapImageItems.keys(key);
            if (numbers.isEmpty())
                break;
            SetImageItemState(ok, key, downloaded->getFilePath());
            // Entries are removed only after a success and after the view has used them; a failed
            // picture stays listed so that a later attempt can still find it.
            if (ok) {
                for (int number : numbers)
                    m_mapImageItems.remove(number);
            }
            break;
        }
        case 1:
            // Voice items are passed on without a lookup, so the override has to check whether the
            // key is one of its own.
            SetVoiceItemState(ok, key, downloaded->getFilePath(), downloaded->getUserID());
            break;
        case 2:
            OnMediaDownloaded(ok, key, downloaded->getFilePath());
            break;
        default:
            break;
        }
        return;
    }
    if (auto *changed = eventAs<CIMFileTaskIDChangedEvent>(event)) {
        // Only pictures are kept in m_listImages. An empty old id is refused for the same reason
        // as in CompleteMessageEnd: it would match every entry.
        if (changed->getFileType() != CIMFileTaskIDChangedEvent::MSG_FILE_IMAGE
            || changed->getOldID().isEmpty())
            return;
        for (QString &entry : m_listImages) {
            if (entry.contains(changed->getOldID()))
                entry.replace(changed->getOldID(), changed->getNewID());
        }
    }
}
