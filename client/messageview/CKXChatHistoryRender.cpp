// The drawing of one message in the text message view: notices as grey lines under a sender
// line, or the sender line, the message block and the body as runs, pictures, voice items,
// maps, file offers and links.
#include "messageview/CKXChatHistory.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/FileTypeIcons.h"
#include "messageview/MessageViewLog.h"
#include "messageview/transfer/CChatFileDownloader.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageOnlineFileNotify.h"
#include "session/messages/CMessageShare.h"
#include "session/messaging/CMapDownloader.h"
#include "store/messages/CMessageItem.h"
#include "teams/ShareFileParams.h"

#include <QFileInfo>
#include <QTextCursor>

namespace {

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

QString displayName(const QString &jid)
{
    return CIMModels::GetInstance()->getDisplayNameByJID(jid, JID_TYPE_UNKNOWN, false, true);
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// The message supplies the family, weight, slant, underline and strike-out, while the point size
// is a fixed 10 scaled by the UI factor. No colour is set here, unlike plainFormat.
QTextCharFormat runFormat(const CMessageTextObj *text)
{
    QTextCharFormat format;
    const QString font = fromUtf8(text->getFontName());
    format.setFontFamily(font.isEmpty() ? CSkinStyle::getFontName() : font);
    // The scaled size is cut to whole points, so a factor of 1.25 gives 12 and not 12.5.
    format.setFontPointSize(int(10 * KxClient::uiFactor()));
    // On Qt 5's weight scale 75 is bold and 50 is normal.
    format.setFontWeight(text->getBold() ? 75 : 50);
    format.setFontItalic(text->getItalic() != 0);
    format.setFontUnderline(text->getUnderline() != 0);
    format.setFontStrikeOut(text->getStrikeout() != 0);
    return format;
}

// Sets each attribute explicitly, black included, so nothing carries over from the text drawn
// before it.
QTextCharFormat plainFormat(const QString &family, int weight)
{
    QTextCharFormat format;
    format.setFontFamily(family);
    format.setFontPointSize(int(10 * KxClient::uiFactor()));
    format.setForeground(QColor(0, 0, 0));
    format.setFontWeight(weight);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    return format;
}

// Keeps the base's font and size and overrides only colour, underline and anchor. The address
// travels in the href alone, so the visible text never has to match it.
QTextCharFormat linkOf(const QTextCharFormat &base, const QString &address)
{
    QTextCharFormat format = base;
    format.setForeground(QColor(0, 0, 255));
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    format.setAnchor(true);
    format.setAnchorHref(address);
    return format;
}

QString fileSourceOf(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// Scales a length in the same way as the font sizes: at a UI factor of 1.5, 300 becomes 450.
int L(int n)
{
    return int(n * KxClient::uiFactor());
}

} // namespace

// Name and time go in as one string and the other two texts stay empty. The peer's name format is
// used here even for the user's own notices.
void CKXChatHistory::noticeHeader(const QString &senderJid, const QString &time)
{
    InsertSenderName(
        displayName(senderJid) + QLatin1Char(' ') + time, QString(), m_fmtPeerName, QString());
}

// The order matters: the header comes before the message block is begun, and the closing line
// break keeps the next message off this notice's line.
void CKXChatHistory::insertNotice(const QString &senderJid, const QString &time,
    const QString &text, const QTextCharFormat &format)
{
    noticeHeader(senderJid, time);
    BeginMessageBlock();
    InsertRichText(text, format);
    InsertLineBreak();
}

// Works in three stages, each of which may end the message: notices, then the sender line with the
// kinds that replace the body, then the body objects. Without an item the first two groups of
// special kinds are skipped and only the objects are drawn. The objects stay the caller's;
// AppendMessage frees them as soon as this returns, so no pointer to them may be kept.
void CKXChatHistory::InsertMessage(const QString &senderJid, const QString &timeText,
    QList<CMessageObj *> &objects, const QString &msgId, int, const QString &text6, bool sendFailed,
    int jidType, const QString &, int, int, CMessageItem *item, int, bool)
{
    // Online files are shown by the file-transfer list, not here.
    for (CMessageObj *object : objects) {
        // One online file is enough to drop the whole message, and it does so before any text or
        // merge state has changed.
        if (object->getType() == MSG_OBJ_FILE
            && static_cast<CMessageFileObj *>(object)->getIsOnline())
            return;
    }
    // A view that showed its end shows the new message too.
    struct Stick
    {
        CKXChatHistory *view;
        bool atBottom;
        // A destructor does the scrolling because the method has many returns. The bottom position
        // is sampled when the object is built, before anything is inserted, since the new text
        // itself would make the view look scrolled up.
        ~Stick()
        {
            if (atBottom)
                view->ScrollToBottom();
        }
    } stick { this, IsAtBottom() };
    const QString time = CUtil::formatChatDatetime(timeText);
    // Compares the whole string, so any part after a '/' counts as well.
    m_bOwnSide = senderJid == m_strOwnJid;
    // Starts from a copy of the view's current format; attributes not set below are inherited from
    // it.
    QTextCharFormat grey = currentCharFormat();
    grey.setFontFamily(QStringLiteral("Tahoma"));
    grey.setForeground(QColor(136, 136, 136));
    grey.setFontPointSize(int(9 * KxClient::uiFactor()));

    // --- Notices ---
    if (item) {
        const int type = item->m_nType;
        const int sub = item->m_nSubType;
        // These subtypes are tested before the type, so they are notices whatever the type says.
        // The body is JSON with a list of tasks, and each task gets its own header and line. A
        // body that does not parse draws nothing.
        if (sub == 101 || sub == 102) {
            CMessageOnlineFileNotify notify;
            if (notify.getFromJsonString(item->m_strBody.toStdString())) {
                for (CMessageOnlineFileItem &file : notify.getTasks()) {
                    QString name = CUtil::filePath2FileName(fromUtf8(file.getFileName()));
                    // A size of 0 is left out rather than shown as an empty file.
                    if (file.getFileSize() != 0)
                        name += QLatin1Char('(') + formatFileSize(file.getFileSize())
                            + QLatin1Char(')');
                    insertNotice(senderJid, time,
                        item->getOnlineFileText(sub, m_bOwnSide, file.getSender(), name), grey);
                }
            }
            return;
        }
        if (type == 3 && sub == 6) {
            insertNotice(senderJid, time, item->getOfflineFileText(sub, item->m_strBody), grey);
            return;
        }
        if (sub == 100) {
            CMessageOnlineFileNotify notify;
            if (notify.getFromJsonString(item->m_strBody.toStdString())) {
                for (CMessageOnlineFileItem &file : notify.getTasks()) {
                    noticeHeader(senderJid, time);
                    BeginMessageBlock();
                    const QString full = fromUtf8(file.getFileName());
                    const QString shortName
                        = CUtil::getShortFileName(CUtil::filePath2FileName(full));
                    // The cursor is made after the header and the block, so moving to the end
                    // places it inside the new block.
                    QTextCursor cursor(document());
                    cursor.movePosition(QTextCursor::End);
                    // The user's own line ends with the full path, the peer's line shows only the
                    // shortened name.
                    if (m_bOwnSide)
                        cursor.insertText(shortName + translated("IDS_FILETRANSFER_SAVE_TIPS")
                                + full + QStringLiteral("\r\n"),
                            grey);
                    else
                        cursor.insertText(shortName + translated("IDS_FILETRANSFER_SEND_TIPS")
                                + QStringLiteral("\r\n"),
                            grey);
                    // The user's own notice names a path of this computer; a peer's names the
                    // peer's, which its links never open.
                    if (m_bOwnSide)
                        RememberDrawnFile(full);
                    insertOpenLinks(cursor, full, grey);
                    InsertLineBreak();
                }
            }
            return;
        }
        // A cancelled chat message is not treated as chat, so it skips the next test and reaches
        // the cancelled text further down.
        const bool chat = type == 1 && item->m_nCancelFlag != 1;
        if (chat && sub == 15) {
            insertNotice(senderJid, time, CMessageItem::GetSimpleDspText(item, true), m_fmtNotice);
            return;
        }
        // Everything that is not live chat ends here as a notice, except a type 2, subtype 15
        // message from somebody else, which goes on to get a sender line and its file links.
        // Notices return before the merge state is touched, so m_strLastSender still names the
        // last message drawn with a body.
        if (!chat && !(type == 2 && sub == 15 && !item->IsSendFromMe())) {
            insertNotice(senderJid, time,
                item->m_nCancelFlag == 1 ? item->getCanceledText()
                                         : CMessageItem::GetEventDspText(item),
                m_fmtNotice);
            return;
        }
    }

    // --- The sender line ---
    const QTextCharFormat &nameFormat = m_bOwnSide ? m_fmtOwnName : m_fmtPeerName;
    const bool group = jidType == JID_TYPE_GROUP || jidType == JID_TYPE_DISCUSSION;
    // Groups pass name, time and JID separately. Other chats join name and time into one string.
    // Without byDisplayName the part after the slash is preferred: "anna@host/Phone" is headed
    // "Phone", while a JID with no slash falls back to the display name.
    auto senderLine = [&](bool byDisplayName) {
        if (group) {
            InsertSenderName(displayName(senderJid), time, nameFormat, senderJid);
            return;
        }
        const int slash = senderJid.indexOf(QLatin1Char('/'));
        const QString header
            = !byDisplayName && slash > 0 ? senderJid.mid(slash + 1) : displayName(senderJid);
        InsertSenderName(header + QLatin1Char(' ') + time, QString(), nameFormat, QString());
    };
    if (m_bMergeSameSender) {
        // The header is left out when the same sender follows within 30 seconds. The time is
        // refreshed by every message, so the window slides: messages at 100, 125 and 150 share one
        // header although the last is 50 seconds after it. A stored time of 0 counts as no header
        // yet. The clock is the view's, not the message's own time, which is why ShowNextPage
        // switches merging off.
        const int s = secondsSinceCreated();
        if (!(senderJid == m_strLastSender && m_nLastHeaderTime != 0
                && s - m_nLastHeaderTime < 30)) {
            senderLine(true);
            m_strLastSender = senderJid;
        }
        m_nLastHeaderTime = s;
    } else {
        senderLine(false);
    }

    BeginMessageBlock();
    // AppendMessage passes an empty subject, so its messages never get this line.
    if (!text6.isEmpty())
        InsertRichText(translated("IDS_NOTIFY_SUBJECT_TITLE") + text6 + QStringLiteral("\r\n"),
            plainFormat(CSkinStyle::getFontName(), 75));

    // Keys are gathered while drawing and reach the shared picture list only in ending().
    QStringList imageKeys;
    // Closes the message: the failed mark has to come before the line break to stand with the
    // message it belongs to. AddImageToList ignores keys it already holds, so drawing a message
    // again does not duplicate its pictures.
    auto ending = [&]() {
        if (sendFailed)
            InsertSendFailedMark();
        for (const QString &key : qAsConst(imageKeys))
            AddImageToList(key, true);
        InsertLineBreak();
    };
    // The character count includes the final paragraph mark, so an empty document has count 1 and
    // yields position 0. This is where the next insertion lands, so it must be read before the
    // item is inserted.
    auto endPosition = [this]() { return document()->characterCount() - 1; };

    // --- Kinds drawn instead of the body ---
    if (item) {
        const int type = item->m_nType;
        const int sub = item->m_nSubType;
        if (type == 2 && sub == 15) {
            CShareFileAddParam shared;
            if (shared.getFromJsonString(item->m_strBody.toStdString())) {
                const QString name
                    = CUtil::getShortFileName(fromUtf8(shared.getShareFileinfo().getFileName()));
                QTextCursor cursor(document());
                cursor.movePosition(QTextCursor::End);
                const QTextCharFormat current = currentCharFormat();
                // An empty m_strFileName offers the save and save-as links, which carry the
                // message id; a filled one shows that path with links to open it.
                if (item->m_strFileName.isEmpty()) {
                    cursor.insertText(name + QStringLiteral("\r\n"), current);
                    cursor.insertText(translated("IDS_RECEIVE_SAVE_FILE"),
                        linkOf(current, QStringLiteral("@KXLINK:savefile:") + msgId));
                    cursor.insertText(QStringLiteral("    "), current);
                    cursor.insertText(translated("IDS_RECEIVE_SAVEAS_FILE"),
                        linkOf(current, QStringLiteral("@KXLINK:saveasfile:") + msgId));
                } else {
                    cursor.insertText(name + translated("IDS_FILETRANSFER_SAVE_TIPS")
                            + item->m_strFileName + QStringLiteral("\r\n"),
                        grey);
                    // Recorded in cleaned form, so that IsDrawnFile recognises the path later.
                    RememberDrawnFile(item->m_strFileName);
                    insertOpenLinks(cursor, item->m_strFileName, grey);
                }
                cursor.setCharFormat(current);
            }
            ending();
            return;
        }
        if (type == 1 && sub == CHAT_SUBTYPE_SHARE) {
            CMessageShare share;
            if (share.getFromJsonString(item->m_strBody.toStdString())) {
                InsertRichText(fromUtf8(share.getTitle()) + QLatin1Char(':')
                        + fromUtf8(share.getSubTitle()) + QStringLiteral("\r\n"),
                    m_fmtNotice);
                m_strLastSender = senderJid;
                // The link holds only a number and the address stays in m_mapLinkUrls: the first
                // share after ClearItemMaps gets "@KXLINK:openbrowser:1". Number and map must be
                // reset together.
                const int n = m_nNextLinkIndex++;
                m_mapLinkUrls.insert(n, fromUtf8(share.getUrl()));
                QTextCharFormat link
                    = linkOf(currentCharFormat(), QStringLiteral("@KXLINK:openbrowser:%1").arg(n));
                link.setFontPointSize(int(9 * KxClient::uiFactor()));
                QTextCursor cursor(document());
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(translated("IDS_NETDISK_BTN_VIEWSHARE"), link);
            }
            ending();
            return;
        }
        if (type == 1 && sub == CHAT_SUBTYPE_HONGBAO) {
            InsertRichText(translated("IDS_MESSAGE_SEND_HONGBAO"), m_fmtNotice);
            InsertLineBreak();
            return;
        }
        if (type == 1 && sub == CHAT_SUBTYPE_BULLETIN) {
            InsertRichText(
                translated("IDS_ANNOUNCE_TITLE") + QLatin1Char(':') + item->m_strBody, m_fmtNotice);
            InsertLineBreak();
            return;
        }
    }

    // --- The body objects ---
    CChatFileDownloader *downloader = CChatFileDownloader::GetInstance();
    // Objects are drawn in list order and may be of mixed kinds; an unknown kind is passed over
    // without stopping the rest.
    for (CMessageObj *object : objects) {
        switch (object->getType()) {
        case MSG_OBJ_TEXT: {
            const auto *text = static_cast<CMessageTextObj *>(object);
            // The text is not inserted directly but parsed, so emotions and addresses inside it
            // come back through the OnParse methods.
            InsertRichText(fromUtf8(text->getText()), runFormat(text));
            break;
        }
        case MSG_OBJ_REMIND: {
            const auto *remind = static_cast<CMessageRemindObj *>(object);
            InsertRichText(
                fromUtf8(remind->getText()), plainFormat(QStringLiteral("微软雅黑"), 50));
            break;
        }
        case MSG_OBJ_IMAGE: {
            const QString taskId = fromUtf8(static_cast<CMessageImageObj *>(object)->getTaskId());
            // HandleEvent builds the same "message id|task id" key from a download event, so both
            // places must keep the same form.
            const QString key = msgId + QLatin1Char('|') + taskId;
            // Only a plain name inside "images" names a picture; anything else is expired.
            const QString path = KxSaveFolders::fileIn(KxSaveFolders::Images, taskId);
            // This map runs from position to key, the reverse of the voice map, so a picture that
            // occurs twice keeps both places.
            m_mapImageItems.insert(endPosition(), key);
            imageKeys << key;
            // An empty path counts as missing without asking the downloader.
            const int state = path.isEmpty() ? CChatFileDownloader::FILE_MISSING
                                             : downloader->GetFileState(path);
            MessageRenderInfo info;
            // The downloader's word is checked against the disk. A file deleted after its download
            // falls through to the expired picture, and since its state is not missing no new
            // download starts.
            if (state == CChatFileDownloader::FILE_PRESENT && QFileInfo(path).isFile()) {
                info.strSource = fileSourceOf(path);
                info.bViewLink = true;
                info.bFitSize = true;
                info.strViewArg = key;
            } else if (state == CChatFileDownloader::FILE_DOWNLOADING) {
                info.strSource = chatPicture("ShareLoading.gif");
            } else {
                // The download works on the stored message, so it needs an item. The expired
                // picture is still drawn below; the finished download reaches SetImageItemState
                // through HandleEvent.
                if (state == CChatFileDownloader::FILE_MISSING && m_bAutoDownload && item
                    && !path.isEmpty())
                    downloader->DownloadMessageFiles(item, QString());
                info.strSource = expiredPicture();
                if (m_bImageClickable && !path.isEmpty())
                    info.strReloadImageArg = key;
            }
            InsertImage(info, true);
            break;
        }
        case MSG_OBJ_AUDIO: {
            const auto *audio = static_cast<CMessageAudioObj *>(object);
            const QString taskId = fromUtf8(audio->getTaskId());
            const QString key = msgId + QLatin1Char('|') + taskId;
            const QString path = KxSaveFolders::fileIn(KxSaveFolders::Voice, taskId);
            const int position = endPosition();
            // Every voice item is recorded here, but m_mapPlayableVoices gets only those whose
            // file is on disk.
            m_mapVoiceItems.insert(key, position);
            const int state = path.isEmpty() ? CChatFileDownloader::FILE_MISSING
                                             : downloader->GetFileState(path);
            MessageRenderInfo info;
            if (state == CChatFileDownloader::FILE_PRESENT && QFileInfo(path).isFile()) {
                m_mapPlayableVoices.insert(key, position);
                info.strSource = chatPicture("VoiceMsgPlayBtn.png");
                info.strVoiceArg = key;
            } else if (state == CChatFileDownloader::FILE_DOWNLOADING) {
                info.strSource = chatPicture("ShareLoading.gif");
            } else {
                if (state == CChatFileDownloader::FILE_MISSING && m_bAutoDownload && item
                    && !path.isEmpty())
                    downloader->DownloadMessageFiles(item, QString());
                info.strSource = chatPicture("VoiceMsgFailed.png");
                if (m_bImageClickable && !path.isEmpty())
                    info.strReloadAudioArg = key;
            }
            InsertImage(info, false);
            // A duration of 75400 gives 75 seconds and is drawn as 01:15; the remainder is cut
            // off, not rounded.
            const unsigned int seconds = audio->getDuration() / 1000;
            InsertText(QStringLiteral("  %1:%2")
                           .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0')),
                m_fmtNotice, QString());
            break;
        }
        case MSG_OBJ_FILE: {
            const auto *file = static_cast<CMessageFileObj *>(object);
            // The file's state lives in the stored message: nothing to draw without it.
            if (item)
                InsertFileItem(
                    item, msgId, fromUtf8(file->getTaskId()), fromUtf8(file->getFileName()), false);
            break;
        }
        case MSG_OBJ_LOCATION: {
            const auto *location = static_cast<CMessageLocationObj *>(object);
            // Keyed by the message id alone, so there is one recorded place per message.
            m_mapLocationItems.insert(msgId, endPosition());
            const QString description = fromUtf8(location->getDescription());
            const QString navigation = locationNavigationUrl(
                location->getLatitude(), location->getLogitude(), description);
            // The map is named by the message id: only a plain name inside "position".
            const QString mapPath = KxSaveFolders::fileIn(KxSaveFolders::Position, msgId);
            CMapDownloader *maps = CMapDownloader::GetInstance();
            MessageRenderInfo info;
            if (mapPath.isEmpty()) {
                info.strSource = chatPicture("LocationFailed.png");
            } else if (maps->GetMapFileStatus(msgId) == MAP_DOWNLOADING) {
                info.strSource = chatPicture("ShareLoading.gif");
            } else if (QFileInfo(mapPath).isFile()) {
                info.strSource = fileSourceOf(mapPath);
                info.bViewLink = true;
                info.strPositionArg = navigation;
            } else if (m_bAutoDownload) {
                // The size follows the UI factor: at 1.5 the map is requested as 450 by 300. The
                // loading picture is drawn in the meantime.
                maps->GetMapImage(location->getLatitude(), location->getLogitude(), msgId, mapPath,
                    L(300), L(200), navigation, description);
                info.strSource = chatPicture("ShareLoading.gif");
            } else {
                info.strSource = chatPicture("LocationFailed.png");
                if (m_bImageClickable)
                    info.strReloadPositionArg = msgId;
            }
            InsertImage(info, true);
            break;
        }
        case MSG_OBJ_TASKMNG: {
            const auto *task = static_cast<CMessageTaskmngObj *>(object);
            QTextCursor cursor(document());
            cursor.movePosition(QTextCursor::End);
            const QTextCharFormat current = currentCharFormat();
            cursor.insertText(fromUtf8(task->getTitle1()) + QStringLiteral("\r\n")
                    + fromUtf8(task->getTitle2()) + QStringLiteral("\r\n"),
                grey);
            // Here the encoded address itself follows the prefix, whereas a share puts a number
            // there, so whatever handles the link meets both forms.
            cursor.insertText(translated("IDS_FILETRANSFER_OPEN_FILEII"),
                linkOf(grey,
                    QStringLiteral("@KXLINK:openbrowser:")
                        + CUtil::fileNameUrlEncode(fromUtf8(task->getURL()))));
            cursor.setCharFormat(current);
            break;
        }
        default:
            break;
        }
    }
    ending();
}
