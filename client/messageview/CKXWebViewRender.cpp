// The drawing of one message in the web view: notices, announcement cards, task notices and the
// bubble with its text runs, pictures, voice clips, maps, file, share and task cards.
#include "messageview/CKXWebView.h"

#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/FileTypeIcons.h"
#include "messageview/KxPageText.h"
#include "messageview/MessageViewLog.h"
#include "messageview/transfer/CChatFileDownloader.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageOnlineFileNotify.h"
#include "session/messages/CMessageShare.h"
#include "session/messaging/CMapDownloader.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "teams/BulletinParams.h"

#include <QDateTime>
#include <QFileInfo>

#include <memory>

using KxPageText::encode;
using KxPageText::fill;

namespace {

// Scales a length by the interface factor. The product is cut to a whole number, not rounded, so
// 50 at a factor of 1.25 gives 62.
int L(int n)
{
    return int(n * KxClient::uiFactor());
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

QString displayName(const QString &jid)
{
    return CIMModels::GetInstance()->getDisplayNameByJID(jid, JID_TYPE_USER, false, true);
}

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

// Whether a new time header is due: the first, or more than the gap after the last (an earlier
// time counts as far after, as the difference is read unsigned).
bool timeHeaderDue(const QString &last, const QString &now, int gap)
{
    // With no earlier time there is nothing to measure from, so the header is due whatever the
    // gap.
    if (last.isEmpty())
        return true;
    // secsTo gives 0 when either time cannot be parsed in this format, so with a gap of 0 or more
    // an unreadable time brings no header.
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const qint64 seconds
        = QDateTime::fromString(last, format).secsTo(QDateTime::fromString(now, format));
    // A message 5 seconds earlier than the last gives -5, which reads as 4294967291 unsigned and
    // so exceeds any ordinary gap.
    return quint32(seconds) > quint32(gap);
}

// Builds the format of one run. A null text is allowed and gives a plain black run, as each style
// test is guarded by the pointer; for a real text object the foreground is left unset.
QTextCharFormat textFormat(const CMessageTextObj *text)
{
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("微软雅黑"));
    // The point size is cut to a whole number: a factor of 1.25 gives 12, not 12.5.
    format.setFontPointSize(int(KxClient::uiFactor() * 10));
    // 75 and 50 are the bold and normal weights on the Qt 5 font scale.
    format.setFontWeight(text && text->getBold() ? 75 : 50);
    format.setFontItalic(text && text->getItalic());
    format.setFontUnderline(text && text->getUnderline());
    format.setFontStrikeOut(text && text->getStrikeout());
    if (!text)
        format.setForeground(QColor(0, 0, 0));
    return format;
}

} // namespace

// Picks a picture by base name and suffix: no suffix for the normal one, 2 for highlighted, 3 for
// high DPI and 4 for both. bPlay has no effect when bPath is set. For example, a highlighted path
// at a factor of 1.5 gives VoicePath4.png.
QString CKXWebView::getVoiceImagePath(bool bPath, bool bPlay, bool bHighlight)
{
    const bool highDpi = KxClient::uiFactor() > 1.0;
    QString name = bPath
        ? QStringLiteral("VoicePath")
        : (bPlay ? QStringLiteral("VoiceMsgPlayBtn") : QStringLiteral("VoiceMsgStopBtn"));
    if (bHighlight)
        name += highDpi ? QStringLiteral("4") : QStringLiteral("2");
    else if (highDpi)
        name += QStringLiteral("3");
    return qrc(QStringLiteral(":/ChatDialog"),
        QStringLiteral("/ChatDialog/") + name + QStringLiteral(".png"));
}

// Draws a task event as one centred line with a link, outside any bubble. It calls placeBlock
// itself, so InsertMessage must return after it instead of going on to build a bubble.
void CKXWebView::drawTaskNotice(const QString &senderJid, const QString &title, const QString &url)
{
    // The text stays unencoded here because it is measured first; it is encoded once, when it goes
    // into the markup below.
    const QString text = fill(u"%1%2,   ", { displayName(senderJid), title });
    const QString linkText = translated("IDS_TASKMNG_TEXT_VIEW");
    const int fontSize = L(12);
    // The width must cover the link words too, since they share the line, and must be measured at
    // the same font size as the span uses.
    const int width = m_pStyle->TextWidthCapped(text + linkText, fontSize, L(50));
    const QString line = fill(u"<span style=\"font-size:%1px; font-family:'%2'; line-height:%3px; "
                              u"color:#111\">%4<a href=\"@KXLINK:openbrowser:%5\">%6</a></span>",
        { QString::number(fontSize), encode(CSkinStyle::getFontName()), QString::number(L(36)),
            encode(text), encode(url), encode(linkText) });
    // The line is already markup with its parts encoded, so it goes in as it is; encoding it again
    // would show the tags as text.
    placeBlock(fill(u"<div style=\"clear:both;width:%1px;margin:0 auto;text-align:center\"><div "
                    u"class=\"taskmng_notify_content\">%2</div></div>",
        { QString::number(width), line }));
}

// Draws one message, either as a notice or card that ends the method early, or as a bubble. The
// steps depend on their order: the side is fixed before the header and the cards that read it, the
// item's kind decides whether the body objects are read at all, and the bubble is built from
// m_strContent once that is filled. The item may be null, in which case the objects alone decide
// what is drawn.
void CKXWebView::InsertMessage(const QString &senderJid, const QString &timeText,
    QList<CMessageObj *> &objects, const QString &msgId, int, const QString &, bool sendFailed,
    int jidType, const QString &scene, int atUnread, int atCount, CMessageItem *item,
    int p2pReadState, bool favourite)
{
    // Step 1: online files are not drawn.
    for (CMessageObj *object : objects) {
        // One online file among the objects drops the whole message. This happens before any
        // member is changed, so such a message leaves the last header time as it was.
        if (object->getType() == MSG_OBJ_FILE
            && static_cast<CMessageFileObj *>(object)->getIsOnline())
            return;
    }
    // Step 2: file notices count as read.
    if (item && item->m_nType == 3
        && (item->m_nSubType == 100 || item->m_nSubType == 101 || item->m_nSubType == 102))
        p2pReadState = 1;

    // Step 3.
    const QString shownTime = CUtil::formatChatDatetime(timeText);
    // The content is gathered in a member, so what the previous message left must be cleared
    // first.
    m_strContent.clear();
    m_bOwnSide = false;
    m_bGroupSession = jidType == JID_TYPE_GROUP || jidType == JID_TYPE_DISCUSSION;
    // The user's own message is put on the other side when it is shown as a favourite or when its
    // scene is "p2p_pc".
    if (senderJid == m_strOwnJid && !favourite)
        m_bOwnSide = scene != QLatin1String("p2p_pc");

    // Step 4: the time header.
    if (m_bRenderingPage) {
        // An export puts the sender's name and the time above each message that gets this far,
        // without asking for a gap, because its bubble is built without a name or head.
        if (m_bExportMode)
            InsertSenderName(displayName(senderJid) + QLatin1Char(' ') + shownTime, QString(),
                m_fmtGrey, senderJid);
        else if (timeHeaderDue(m_strBatchLastTime, timeText, m_nTimeGap))
            InsertSenderName(shownTime, QString(), m_fmtGrey, senderJid);
        // The time is kept even when no header was drawn, so the gap runs from the previous
        // message and not from the last header. With a gap of 300, messages 200 seconds apart get
        // a header only at the first.
        m_strBatchLastTime = timeText;
    } else if (!favourite) {
        // Live messages keep their own last time, apart from the batch's, so rendering a page does
        // not disturb the headers of messages that arrive later.
        if (timeHeaderDue(m_strLastTime, timeText, m_nTimeGap))
            InsertSenderName(shownTime, QString(), m_fmtGrey, senderJid);
        m_strLastTime = timeText;
    }

    // Step 5: the kind of the item.
    bool onlineFileCard = false;
    // Set when the item itself has settled the content; step 6 then leaves the body objects alone.
    bool goToBubble = false;
    if (item) {
        const int type = item->m_nType;
        const int sub = item->m_nSubType;
        // Captures by reference, which holds because it is called only while this method runs.
        auto notice
            = [&](const QString &text) { InsertSystemNotice(senderJid, shownTime, text, msgId); };
        // Tested by subtype alone and ahead of the type tests, since the later branch for types
        // other than 1 would otherwise draw a general event text.
        if (sub == 101 || sub == 102) {
            CMessageOnlineFileNotify notify;
            // Each file gets its own notice. A body that cannot be parsed draws nothing, and the
            // method still returns.
            if (notify.getFromJsonString(item->m_strBody.toStdString())) {
                for (CMessageOnlineFileItem &file : notify.getTasks()) {
                    QString name
                        = CUtil::filePath2FileName(QString::fromStdString(file.getFileName()));
                    // A size of 0 is left out of the name, so no "(0)" style suffix is shown.
                    if (file.getFileSize() != 0)
                        name += QLatin1Char('(') + formatFileSize(file.getFileSize())
                            + QLatin1Char(')');
                    notice(item->getOnlineFileText(sub, m_bOwnSide, file.getSender(), name));
                }
            }
            return;
        }
        if (type == 3 && sub == 6) {
            notice(item->getOfflineFileText(6, item->m_strBody));
            return;
        }
        // The unread count is passed on only when the sender is the logged-in user; for others, or
        // without an account, -1 is passed instead.
        if (type == 1 && sub == 22) {
            CUserAccount *a = account();
            InsertAnnouncementCard(senderJid, shownTime, item->m_strBody, msgId,
                a && a->IsMyJID(senderJid) ? atUnread : -1);
            return;
        }
        if (sub == 100) {
            CMessageOnlineFileNotify notify;
            notify.getFromJsonString(item->m_strBody.toStdString());
            for (CMessageOnlineFileItem &file : notify.getTasks()) {
                const QString name = QString::fromStdString(file.getFileName());
                RememberDrawnFile(name);
                if (m_bOwnSide)
                    m_strContent = m_pStyle->BuildReceivedFileCard(name);
                else if (m_bOwnPhoneMode)
                    m_strContent = m_pStyle->BuildSentFileCard(name, item->m_nMsgState);
                else
                    m_strContent = m_pStyle->BuildSentFileCard(name, 2);
            }
            onlineFileCard = true;
        }
        // This must come first in the chain: an online file card whose type is not 1 would
        // otherwise end as an event notice. Below the "type != 1" branch, the type is known to be
        // 1.
        if (onlineFileCard) {
            goToBubble = true;
        } else if (sub == 15 && type == 2) {
            notice(CMessageItem::GetEventDspText(item));
            return;
        } else if (sub == 13 && type == 2) {
            CBulletinAddParam bulletin;
            // Unlike the announcement of type 1, the unread count goes through unchanged here. A
            // bulletin that cannot be parsed draws no card.
            if (bulletin.getFromJsonString(item->m_strBody.toStdString()))
                InsertAnnouncementCard(senderJid, shownTime,
                    QString::fromStdString(bulletin.getBulletininfo().getContent()), msgId,
                    atUnread);
            return;
        } else if (type != 1) {
            notice(CMessageItem::GetEventDspText(item));
            return;
        } else if (item->m_nCancelFlag == 1) {
            notice(item->getCanceledText());
            return;
        } else if (sub == 15) {
            notice(CMessageItem::GetSimpleDspText(item, true));
            return;
        } else if (sub == 2) {
            CMessageShare share;
            if (share.getFromJsonString(item->m_strBody.toStdString())) {
                // This action is matched without regard to case and gives only a notice, so no
                // link number is used up.
                if (QString::fromStdString(share.getAction())
                        .compare(QLatin1String("openLocal"), Qt::CaseInsensitive)
                    == 0) {
                    notice(translated("IDS_MYSHARE_MESSAGE_BODY"));
                    return;
                }
                // The same number is the key of the URL in the map and is handed to the card, so
                // the two must agree. The counter moves on afterwards, so the next share gets a
                // different entry.
                const int n = m_nNextLinkIndex;
                m_mapLinkUrls[n] = QString::fromStdString(share.getUrl());
                m_strContent = m_pStyle->BuildShareCard(QString::fromStdString(share.getTitle()),
                    QString::fromStdString(share.getSubTitle()),
                    QString::fromStdString(share.getUrl()),
                    QString::fromStdString(share.getImageUrl()), n);
                m_nNextLinkIndex = n + 1;
            }
            goToBubble = true;
        } else if (sub == 3) {
            notice(translated("IDS_MESSAGE_SEND_HONGBAO"));
            return;
        }
    }

    // Step 6: the body objects.
    bool textDrawn = false;
    // Set only when a short text is the sole object of the message.
    bool shortText = false;
    bool voice = false;
    QStringList imageArgs;
    const QString chatDialog = QStringLiteral(":/ChatDialog");
    if (!goToBubble) {
        for (CMessageObj *object : objects) {
            switch (object->getType()) {
            case MSG_OBJ_TEXT: {
                const auto *text = static_cast<CMessageTextObj *>(object);
                InsertRichText(QString::fromStdString(text->getText()), textFormat(text));
                // The size counts bytes of UTF-8, not characters: three ASCII letters or one
                // Chinese character of 3 bytes are short, while two such Chinese characters take 6
                // and are not.
                if (objects.size() == 1 && text->getText().size() < 4)
                    shortText = true;
                textDrawn = true;
                break;
            }
            case MSG_OBJ_REMIND: {
                // A reminder counts as drawn text for the bubble's class, but is always in the
                // plain black format and never makes the message short.
                const auto *remind = static_cast<CMessageRemindObj *>(object);
                InsertRichText(QString::fromStdString(remind->getText()), textFormat(nullptr));
                textDrawn = true;
                break;
            }
            case MSG_OBJ_IMAGE: {
                const QString taskId
                    = QString::fromStdString(static_cast<CMessageImageObj *>(object)->getTaskId());
                // Only a plain name inside "images" names a picture; anything else is expired.
                const QString path = KxSaveFolders::fileIn(KxSaveFolders::Images, taskId);
                // Message and task together identify the picture, as one message may hold several.
                // The same string serves as item id, view argument, reload argument and list
                // entry.
                const QString arg = msgId + QLatin1Char('|') + taskId;
                m_mapImageItems[m_nImageCounter++] = arg;
                MessageRenderInfo info;
                info.strItemId = arg;
                info.strClass = objects.size() == 1 ? QStringLiteral("img_one") : QString();
                // An empty path is treated as missing without asking the downloader, which is
                // given real paths only.
                const int state = path.isEmpty()
                    ? CChatFileDownloader::FILE_MISSING
                    : CChatFileDownloader::GetInstance()->GetFileState(path);
                if (state == CChatFileDownloader::FILE_PRESENT) {
                    info.strSource = QUrl::fromLocalFile(path).toString();
                    info.bViewLink = true;
                    info.bFitSize = true;
                    info.strViewArg = arg;
                } else if (state == CChatFileDownloader::FILE_DOWNLOADING) {
                    info.strSource
                        = qrc(chatDialog, QStringLiteral("/ChatDialog/ShareLoading.gif"));
                } else {
                    info.strSource = expiredPicture();
                    // Reloading is offered only where clicks are enabled and the task id gave a
                    // usable path; a refused name has nowhere to be saved.
                    if (m_bImageClickable && !path.isEmpty())
                        info.strReloadImageArg = arg;
                }
                InsertImage(info, true);
                // Held back until the bubble is placed in step 9.
                imageArgs << arg;
                break;
            }
            case MSG_OBJ_AUDIO: {
                const QString taskId
                    = QString::fromStdString(static_cast<CMessageAudioObj *>(object)->getTaskId());
                const QString path = KxSaveFolders::fileIn(KxSaveFolders::Voice, taskId);
                const QString arg = msgId + QLatin1Char('|') + taskId;
                MessageRenderInfo info;
                info.strItemId = arg;
                info.strClass = QStringLiteral("pl-5 img-vcenter voice_img_margin");
                const QString failed
                    = qrc(chatDialog, QStringLiteral("/ChatDialog/VoiceMsgFailed.png"));
                // For the user's own side the file on disk decides alone; for the other side the
                // downloader's state does, which adds the loading picture as a third case.
                if (m_bOwnSide) {
                    if (!path.isEmpty() && QFileInfo(path).isFile()) {
                        // The last argument picks the highlighted picture for the user's own side;
                        // the other side passes false.
                        info.strSource = getVoiceImagePath(false, true, true);
                        info.strVoiceArg = arg;
                    } else {
                        info.strSource = failed;
                        if (m_bImageClickable && !path.isEmpty())
                            info.strReloadAudioArg = arg;
                    }
                } else {
                    const int state = path.isEmpty()
                        ? CChatFileDownloader::FILE_MISSING
                        : CChatFileDownloader::GetInstance()->GetFileState(path);
                    if (state == CChatFileDownloader::FILE_PRESENT) {
                        info.strSource = getVoiceImagePath(false, true, false);
                        info.strVoiceArg = arg;
                    } else if (state == CChatFileDownloader::FILE_DOWNLOADING) {
                        info.strSource
                            = qrc(chatDialog, QStringLiteral("/ChatDialog/ShareLoading.gif"));
                    } else {
                        info.strSource = failed;
                        if (m_bImageClickable && !path.isEmpty())
                            info.strReloadAudioArg = arg;
                    }
                }
                InsertImage(info, false);
                // The wave is a second picture beside the button. It has no item id or voice
                // argument, so those stay with the button alone.
                MessageRenderInfo wave;
                wave.strSource = getVoiceImagePath(true, true, m_bOwnSide);
                wave.strClass = info.strClass;
                InsertImage(wave, false);
                // Whole seconds only, with the rest cut off: a duration of 3900 shows 3\" and one
                // below 1000 shows 0\".
                const unsigned int seconds
                    = static_cast<CMessageAudioObj *>(object)->getDuration() / 1000;
                InsertText(QString::number(seconds) + QLatin1Char('"'), m_fmtBlack,
                    QStringLiteral("pl-5"));
                voice = true;
                break;
            }
            case MSG_OBJ_FILE: {
                if (!item)
                    break;
                const auto *file = static_cast<CMessageFileObj *>(object);
                const QString name = QString::fromStdString(file->getFileName());
                RememberDrawnFile(item->m_strFileName);
                // The order matters. In phone mode the own side shows the item's message state;
                // otherwise an empty file name on the item means an offer, built from the object's
                // name and size; after that the side chooses between a sent card with state 2 and
                // a received card. The card is assigned, so it replaces content gathered before
                // it.
                if (m_bOwnSide && m_bOwnPhoneMode)
                    m_strContent
                        = m_pStyle->BuildSentFileCard(item->m_strFileName, item->m_nMsgState);
                else if (item->m_strFileName.isEmpty())
                    m_strContent = m_pStyle->BuildFileOfferCard(name, file->getFileSize(), msgId);
                else if (m_bOwnSide)
                    m_strContent = m_pStyle->BuildSentFileCard(item->m_strFileName, 2);
                else
                    m_strContent = m_pStyle->BuildReceivedFileCard(item->m_strFileName);
                break;
            }
            case MSG_OBJ_LOCATION: {
                const auto *location = static_cast<CMessageLocationObj *>(object);
                m_mapLocationItems[msgId] = 0;
                const QString description = QString::fromStdString(location->getDescription());
                const QString navigation = locationNavigationUrl(
                    location->getLatitude(), location->getLogitude(), description);
                // The map picture is named by the message id, so a message has one map file
                // however often it is drawn.
                const QString mapPath = KxSaveFolders::fileIn(KxSaveFolders::Position, msgId);
                MessageRenderInfo info;
                info.strItemId = msgId;
                CMapDownloader *maps = CMapDownloader::GetInstance();
                const QString loading
                    = qrc(chatDialog, QStringLiteral("/ChatDialog/ShareLoading.gif"));
                if (mapPath.isEmpty()) {
                    // Without a usable path there is no place to save a map, so neither a download
                    // nor a reload is offered.
                    info.strSource
                        = qrc(chatDialog, QStringLiteral("/ChatDialog/LocationFailed.png"));
                } else if (maps->GetMapFileStatus(msgId) == MAP_DOWNLOADING) {
                    // Asked before looking at the disk, so a file that exists while its download
                    // is still running is not shown yet.
                    info.strSource = loading;
                } else if (QFileInfo(mapPath).isFile()) {
                    info.strSource = QUrl::fromLocalFile(mapPath).toString();
                    info.bViewLink = true;
                    info.strPositionArg = navigation;
                } else if (m_bAutoDownload) {
                    // The picture is requested at the scaled size, 450 by 300 at a factor of 1.5,
                    // and the loading picture holds its place under the same item id.
                    maps->GetMapImage(location->getLatitude(), location->getLogitude(), msgId,
                        mapPath, L(300), L(200), navigation, description);
                    info.strSource = loading;
                } else {
                    info.strSource
                        = qrc(chatDialog, QStringLiteral("/ChatDialog/LocationFailed.png"));
                    // With automatic download off, the map is fetched only on request, through
                    // this reload argument.
                    if (m_bImageClickable)
                        info.strReloadPositionArg = msgId;
                }
                InsertImage(info, true);
                break;
            }
            case MSG_OBJ_TASKMNG: {
                if (!item)
                    break;
                const auto *task = static_cast<CMessageTaskmngObj *>(object);
                const QString url
                    = CUtil::fileNameUrlEncode(QString::fromStdString(task->getURL()));
                // A non-zero type is an event about a task, not a card. Returning here skips the
                // bubble and drops anything gathered from earlier objects.
                if (task->getMsgType() != 0) {
                    drawTaskNotice(senderJid, QString::fromStdString(task->getTitle1()), url);
                    return;
                }
                QString icon = QStringLiteral("/ChatDialog/Taskmng_task.png");
                // Only shared tasks change the icon; a kind other than weekly or daily falls to
                // the talk icon.
                if (task->getScene() == "share") {
                    const std::string kind = task->getBusiType();
                    icon = kind == "SHARE_WEEKLY"
                        ? QStringLiteral("/ChatDialog/Taskmng_share_weekly.png")
                        : kind == "SHARE_DAILY"
                        ? QStringLiteral("/ChatDialog/Taskmng_share_daily.png")
                        : QStringLiteral("/ChatDialog/Taskmng_share_talk.png");
                }
                // The URL is encoded twice on purpose of two layers: first as a URL above, then
                // for its place in the attribute.
                m_strContent
                    = fill(u"<a href=\"@KXLINK:openbrowser:%1\"><div class=\"taskmng\"><table>"
                           u"<tr><td><img style=\"border-radius:4px\" src = \"%2\" width=\"%3\"/>"
                           u"</td><td><table><tr><td><span class=\"taskmng_title\">%4</span>"
                           u"</td></tr><tr><td><span class=\"taskmng_content\">%5</span></td>"
                           u"</tr></table></td></tr></table></div></a>",
                        { encode(url), encode(qrc(chatDialog, icon)), QString::number(L(55)),
                            encode(QString::fromStdString(task->getTitle1())),
                            encode(QString::fromStdString(task->getTitle2())) });
                break;
            }
            default:
                break;
            }
        }
    }

    // Step 7: class and side.
    const bool voiceUnread
        = !m_bOwnSide && item && item->m_nSubType == 9 && item->m_nReadedFlag == 0;
    // Voice wins over the other classes, because a voice clip draws no text object and would
    // otherwise be marked "notext". Cards and pictures without text do get that mark.
    const QString messageClass
        = voice ? QStringLiteral("audio") : (!textDrawn ? QStringLiteral("notext") : QString());
    // An online file card takes the incoming side even when m_bOwnSide is set.
    const bool incoming = !m_bOwnSide || onlineFileCard;

    // Step 8: the sender shown.
    CUserAccount *a = account();
    QString headJid;
    // When an incoming bubble was sent by the user's own account, the head is that of the item's
    // recipient, so the other party is shown and not the user.
    if (incoming)
        headJid = item && a && a->IsMyJID(senderJid) ? item->m_strToJID : senderJid;
    else
        headJid = a ? a->getUserId() : m_strOwnUserId;
    QString photo;
    if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel()) {
        // The card returned is owned here, and the unique_ptr deletes it at the end of the block.
        // Without a model, card or photo, the photo stays empty.
        std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(headJid, true));
        if (card && !card->photo().isEmpty())
            photo = QUrl::fromLocalFile(
                QString(card->photo()).replace(QLatin1Char('\\'), QLatin1Char('/')))
                        .toString();
    }
    QString bubble;
    // An export has one fixed side and no heads, links or marks: the read state is -1 and the
    // voice mark is off.
    if (m_bExportMode) {
        bubble = m_pStyle->BuildChatBubble(true, QString(), QString(), QString(), QString(),
            m_strContent, msgId, m_bGroupSession, m_fmtGrey, sendFailed, atUnread, atCount, false,
            -1, false, QString(), false);
    } else if (m_bOwnPhoneMode) {
        // Both sides are the user's own devices here, so fixed computer and phone pictures stand
        // in for the photo, and there is no link on the head.
        const QString head = qrc(QStringLiteral(":/Contacts"),
            m_bOwnSide ? QStringLiteral("/contacts/default_computer_online.png")
                       : QStringLiteral("/contacts/default_phone_online.png"));
        bubble = m_pStyle->BuildChatBubble(incoming, head, QString(), senderJid,
            m_bGroupSession ? displayName(senderJid) : QString(), m_strContent, msgId,
            m_bGroupSession, m_fmtGrey, sendFailed, atUnread, atCount, shortText, p2pReadState,
            false, QString(), false);
    } else {
        // Only in a group does the head open a chat with the sender; elsewhere the link is empty.
        const QString headLink
            = m_bGroupSession ? QStringLiteral("@KXLINK:openchatdialog:") + headJid : QString();
        bubble = m_pStyle->BuildChatBubble(incoming, photo, headLink, headJid,
            m_bGroupSession ? displayName(senderJid) : QString(), m_strContent, msgId,
            m_bGroupSession, m_fmtGrey, sendFailed, atUnread, atCount, shortText, p2pReadState,
            voiceUnread, messageClass, favourite);
    }

    // Step 9: output.
    placeBlock(bubble);
    // While a page is rendered the pictures are collected for the batch; a live message adds each
    // one to the list at once, after its bubble has been placed.
    for (const QString &arg : qAsConst(imageArgs)) {
        if (m_bRenderingPage)
            m_listBatchImages.append(arg);
        else
            AddImageToList(arg, true);
    }
}
