// The texts the windows show for a message: summaries, notice sentences, the withdraw and
// file notices, and the folders of a chat's pictures and voice clips.
#include "store/messages/CMessageItem.h"

#include "models/CIMJid.h"
#include "runtime/CUtil.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageShare.h"
#include "session/messages/MessageJson.h"
#include "store/messages/MessageItemContext.h"
#include "store/messages/MessagesLog.h"
#include "teams/BulletinParams.h"
#include "teams/ShareFileParams.h"
#include "teams/TeamNotices.h"

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// name(merged(id, app key)): a member of another enterprise carries its key.
QString memberName(const std::string &id, const std::string &appKey)
{
    return msgctx::nameOf(CIMJid::mergeUserId(fromUtf8(id), fromUtf8(appKey)));
}

// A notice body as its record; false when it is no JSON or the record refuses it.
bool readNotice(const QString &body, CJsonParam &notice)
{
    Json::Value value;
    // The record is asked only after the parse has succeeded, so it does not see a value from
    // broken JSON.
    return CJsonParam::parseJson(body.toStdString(), value) && notice.getFromJson(value);
}

// Fills %1 (and %2) in one pass, so a name that holds "%2" stays as it is.
QString sentence(const char *key, const QString &first)
{
    return msgctx::tr(key).arg(first);
}

QString sentence(const char *key, const QString &first, const QString &second)
{
    return msgctx::tr(key).arg(first, second);
}

// A share card shows its title, else its subtitle, else the bracketed share title.
QString shareCardText(const QString &body)
{
    CMessageShare card;
    QString text;
    // An unreadable card leaves the text empty and so shares the fallback below with a card that
    // has neither title nor subtitle.
    if (card.getFromJsonString(body.toStdString()))
        text = fromUtf8(card.getTitle().empty() ? card.getSubTitle() : card.getTitle());
    // Thanks to the brackets the result is not empty, whatever the body holds.
    if (text.isEmpty())
        text = QLatin1Char('[') + msgctx::tr("IDS_MESSAGE_MYSHARE_TITLE") + QLatin1Char(']');
    return text;
}

// The managers of notices 7 and 8, by name, joined by ","; empty when the lists disagree.
QString managerNames(CMessageTeamManagerAdded &notice)
{
    const std::list<std::string> &accounts = notice.getAccounts();
    const std::list<std::string> &appKeys = notice.getAccountAppkeys();
    // The two lists belong together by position. The loop advances the key iterator without
    // testing for its end, so equal lengths are a precondition for it.
    if (accounts.size() != appKeys.size())
        return QString();
    QStringList names;
    auto appKey = appKeys.begin();
    for (const std::string &account : accounts)
        names << memberName(account, *appKey++);
    return names.join(QLatin1Char(','));
}

// Each case reads the body into the record of its own notice. A body that cannot be read and an
// unknown sub-type both give an empty string, which callers have to expect.
QString teamNoticeText(const CMessageItem &item)
{
    const QString &body = item.m_strBody;
    // The scene tells discussions from groups, and it changes the wording just for members added
    // and members gone.
    const bool discussion = CMessageItem::getJIDType(item.m_strScene) == JID_TYPE_DISCUSSION;
    switch (item.m_nSubType) {
    case TEAM_SUBTYPE_APPLY: {
        CMessageTeamApply notice;
        // The record is filled merely to find out whether the body is readable; nothing from it
        // enters the sentence. The refusal and the joined notice work the same way.
        return readNotice(body, notice) ? msgctx::tr("IDS_GROUPNOTIFY_REQUEST") : QString();
    }
    case TEAM_SUBTYPE_REJECT: {
        CMessageTeamReject notice;
        return readNotice(body, notice) ? msgctx::tr("IDS_GROUP_REFUSE_JOIN_GROUP") : QString();
    }
    case TEAM_SUBTYPE_MEMBER_ADDED: {
        CMessageTeamAdd notice;
        if (!readNotice(body, notice))
            return QString();
        return sentence(discussion ? "IDS_DISCUSSION_MEMBER_ADDED" : "IDS_GROUP_MEMBER_ADDED",
            memberName(notice.getFrom(), notice.getFromApp()));
    }
    case TEAM_SUBTYPE_MEMBER_LEAVE: {
        CMessageTeamLeave notice;
        if (!readNotice(body, notice))
            return QString();
        const QString name = memberName(notice.getFrom(), notice.getFromApp());
        // Removed by a manager reads the same in groups and discussions.
        if (notice.getReason() == 1)
            return sentence("IDS_GROUP_KICKOUT", name);
        // Any reason other than 1 is worded as the member having gone, with separate texts for
        // discussions and groups.
        return sentence(
            discussion ? "IDS_DISCUSSION_MEMBER_DELETED" : "IDS_GROUP_MEMBER_DELETED", name);
    }
    case TEAM_SUBTYPE_TRANSFERED: {
        CMessageTeamTransfered notice;
        if (!readNotice(body, notice))
            return QString();
        // The sentence names the one who receives the team, not the one who gives it away.
        return sentence(
            "IDS_MESSAGE_TRANSFER_GROUP", memberName(notice.getTo(), notice.getToApp()));
    }
    case TEAM_SUBTYPE_MANAGER_ADDED:
    case TEAM_SUBTYPE_MANAGER_REMOVED: {
        // Adding and removing managers share one record, and the sub-type picks the sentence. When
        // managerNames finds unequal lists, the sentence appears with a blank in place of the
        // names.
        CMessageTeamManagerAdded notice;
        if (!readNotice(body, notice))
            return QString();
        return sentence(item.m_nSubType == TEAM_SUBTYPE_MANAGER_ADDED
                ? "IDS_NOTIFY_ADD_GROUPMEMBER"
                : "IDS_NOTIFY_REMOVE_GROUPMEMBER",
            managerNames(notice));
    }
    case TEAM_SUBTYPE_TEAM_UPDATED: {
        CMessageTeamUpdated notice;
        if (!readNotice(body, notice))
            return QString();
        // The name comes from the item's sender and not from the body, which here just has to be
        // readable.
        const QString who = item.m_strFromJID == msgctx::myId()
            ? msgctx::tr("IDS_GROUPNOTIFY_MYSELF")
            : msgctx::nameOf(item.m_strFromJID);
        return sentence("IDS_MESSAGE_NOTIFY_TEAMINFO_CHANGED", who);
    }
    case TEAM_SUBTYPE_DISMISSED: {
        CMessageTeamDismissed notice;
        if (!readNotice(body, notice))
            return QString();
        // The team's name is taken from the notice itself, without a name lookup.
        return sentence("IDS_GROUP_DEL", fromUtf8(notice.getTeamName()));
    }
    case TEAM_SUBTYPE_BULLETIN_ADDED: {
        CBulletinAddParam notice;
        if (!readNotice(body, notice))
            return QString();
        // Bulletins of the management console name nobody.
        const QString who = notice.getFrom() == "imconsole"
            ? QString()
            : msgctx::nameOf(fromUtf8(notice.getFrom()));
        return sentence("IDS_MESSAGE_NEW_BULLETIN", who);
    }
    case TEAM_SUBTYPE_SHAREFILE_ADDED: {
        CShareFileAddParam notice;
        if (!readNotice(body, notice))
            return QString();
        CShareFileParam &file = notice.getShareFileinfo();
        // The person named is the account in the file's own record, not a sender field of the
        // notice.
        return sentence("IDS_GROUP_FILESHARE_FILE_NOTIFY_NEW",
            msgctx::nameOf(fromUtf8(file.getUserAccount())), fromUtf8(file.getFileName()));
    }
    case TEAM_SUBTYPE_SHAREFILE_REMOVED: {
        CShareFileRemoveParam notice;
        if (!readNotice(body, notice))
            return QString();
        // No file name is given for a removal. The empty second value makes a "%2" in the
        // translated text disappear instead of being shown.
        return sentence("IDS_GROUP_FILESHARE_FILE_NOTIFY_DELETE",
            msgctx::nameOf(fromUtf8(notice.getFrom())), QString());
    }
    case TEAM_SUBTYPE_JOINED: {
        CMessageTeamInfo notice { CTeamParam() };
        return readNotice(body, notice) ? msgctx::tr("IDS_GROUPNOTIFY_JOINED") : QString();
    }
    case TEAM_SUBTYPE_LEAVED: {
        CMessageTeamLeave notice;
        if (!readNotice(body, notice))
            return QString();
        // The team name is appended after a colon and not filled into the sentence. The record is
        // the one used for a leaving member, read here for its team name.
        return msgctx::tr("IDS_GROUPNOTIFY_LEAVED") + QLatin1Char(':')
            + fromUtf8(notice.getTeamName());
    }
    default:
        return QString();
    }
}

QString remoteHelpText(const CMessageItem &item)
{
    // The body is not read: the sub-type, set by genVNCMessage from the remote-control type, and
    // the sender are enough. Asking for control and asking for help read alike.
    switch (item.m_nSubType) {
    case RC_REQUEST_CONTROL:
    case RC_REQUEST_HELP:
        return sentence("IDS_VNC_INIT",
            item.IsSendFromMe() ? msgctx::tr("IDS_MESSAGE_GET_YOURSELF")
                                : msgctx::nameOf(item.m_strFromJID));
    case RC_ACCEPT_CONTROL:
    case RC_ACCEPT_HELP:
        return msgctx::tr("IDS_VNC_CONNECTED");
    // A refused request and a session that was stopped are shown with the same text.
    case RC_REJECT_CONTROL:
    case RC_REJECT_HELP:
    case RC_STOP:
        return msgctx::tr("IDS_VNC_DISCONNECTED");
    case RC_START_CONTROL:
        return msgctx::tr("IDS_TAB_START_CONTROL");
    case RC_PAUSE_CONTROL:
        return msgctx::tr("IDS_TAB_PAUSE_CONTROL");
    default:
        return QString();
    }
}

// Only the file's own name names a file inside a chat folder: no folders, no leading dots.
QString plainFileName(const QString &name)
{
    // Both separators count, whatever the platform, since the name may come from another system.
    // With neither present the result is -1, and mid(0) keeps the whole name.
    const int sep = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString plain = name.mid(sep + 1);
    int dots = 0;
    // All leading dots go, so "a/..pic.png" becomes "pic.png", while ".." and "folder/" both end
    // up empty and are refused by the callers.
    while (dots < plain.size() && plain.at(dots) == QLatin1Char('.'))
        ++dots;
    return plain.mid(dots);
}

// A name with nothing left of it (empty, only dots, a folder) would name the chat folder itself.
QString refusedChatPath(const QString &fileName)
{
    // Percent-encoding keeps the log entry on one line, as a line break in the name is written as
    // %0A. Slashes and backslashes are left readable.
    qCWarning(lcKxMessages).noquote()
        << QStringLiteral("chat file name refused, it names no file: \"%1\"")
               .arg(QString::fromUtf8(fileName.toUtf8().toPercentEncoding("/\\")));
    // An empty path is the sign of refusal, so callers have to test for it before they open or
    // write a file.
    return QString();
}

} // namespace

QString CMessageItem::GetEventDspText(const CMessageItem *item)
{
    if (!item)
        return QString();
    // Team notices and remote-help signals have event texts; for every other type the result is
    // empty.
    if (item->m_nType == MESSAGE_TYPE_TEAM_NOTIFY)
        return teamNoticeText(*item);
    if (item->m_nType == MESSAGE_TYPE_VNC)
        return remoteHelpText(*item);
    return QString();
}

QString CMessageItem::GetSimpleDspText(const CMessageItem *item, bool singleLine)
{
    if (!item)
        return QString();
    switch (item->m_nType) {
    case MESSAGE_TYPE_CHAT:
        switch (item->m_nSubType) {
        case CHAT_SUBTYPE_VIBRATE:
            if (item->m_strFromJID == msgctx::myId())
                return msgctx::tr("IDS_TIP_SEND_VIBRATE");
            // The receiver sees who shook the window, while the sender gets the fixed text above.
            return sentence("IDS_MESSAGE_GET_VIBRATE", msgctx::nameOf(item->m_strFromJID));
        case CHAT_SUBTYPE_SHARE:
            return shareCardText(item->m_strBody);
        case CHAT_SUBTYPE_HONGBAO:
            return msgctx::tr("IDS_MESSAGE_SEND_HONGBAO_TIP");
        default: {
            QList<CMessageObj *> objects;
            // The objects made here belong to this function and have to be freed once the text is
            // built. If the body cannot be parsed the list stays empty, and so does the text.
            ParseMsgObjects(item, objects);
            const QString text = GetSimpleDspText(objects, singleLine);
            FreeMessageObjList(objects);
            return text;
        }
        }
    case MESSAGE_TYPE_TEAM_NOTIFY:
    case MESSAGE_TYPE_VNC:
        return GetEventDspText(item);
    case MESSAGE_TYPE_NOTIFY:
        // These texts depend on the sub-type alone, so cloneFromJsonMessage can leave out the body
        // of the online-file notices.
        switch (item->m_nSubType) {
        case NOTIFY_SUBTYPE_ONLINE_FILE_CANCEL:
            return msgctx::tr("IDS_MESSAGE_ONLINE_FILE_CANCEL");
        case NOTIFY_SUBTYPE_ONLINE_FILE_FINISH:
            return msgctx::tr("IDS_MESSAGE_ONLINE_FILE_FINISH");
        case NOTIFY_SUBTYPE_ONLINE_FILE_TO_OFFLINE:
            return msgctx::tr("IDS_CHANGETO_OFFLINE_FILE");
        case NOTIFY_SUBTYPE_OFFLINE_FILE_RECEIVED:
            return msgctx::tr("IDS_CHAT_MESSAGE_OFFLINE_RECEIVED");
        default:
            return QString();
        }
    case MESSAGE_TYPE_SERVICE_NO:
        // A service-number push is read as a share card, so a body that is no card shows the
        // bracketed share title.
        return shareCardText(item->m_strBody);
    default:
        return QString();
    }
}

// Joins the parts in list order without separators, with a translated placeholder for what is not
// text. genMessageParam uses this overload for the push summary as well. The objects are just read
// and stay the caller's.
QString CMessageItem::GetSimpleDspText(const QList<CMessageObj *> &objects, bool singleLine)
{
    QString text;
    for (const CMessageObj *object : objects) {
        if (!object)
            continue;
        switch (object->getType()) {
        case MSG_OBJ_TEXT:
            text += fromUtf8(static_cast<const CMessageTextObj *>(object)->getText());
            break;
        case MSG_OBJ_IMAGE:
            text += msgctx::tr("IDS_CHAT_REPLACE_IMAGE");
            break;
        case MSG_OBJ_FILE:
            text += msgctx::tr("IDS_MSGBODY_FILE");
            break;
        case MSG_OBJ_LOCATION:
            text += msgctx::tr("IDS_MYLOCATION_TITLE");
            break;
        case MSG_OBJ_AUDIO:
            text += msgctx::tr("IDS_CHAT_REPLACE_VOICE");
            break;
        case MSG_OBJ_REMIND:
            text += fromUtf8(static_cast<const CMessageRemindObj *>(object)->getText());
            break;
        case MSG_OBJ_TASKMNG:
            text += msgctx::tr("IDS_TASKMNG_TITLE");
            break;
        default:
            break;
        }
    }
    if (singleLine) {
        // The pair must be replaced before the single line feed: "a\r\nb" becomes "a b", whereas
        // the other order would leave the carriage return behind. A carriage return on its own is
        // kept.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return text;
}

QString CMessageItem::getMessageSimpleText() const
{
    // The withdrawn mark comes first, so the text of a withdrawn message no longer appears in
    // summaries.
    if (m_nCancelFlag == 1)
        return getCanceledText();
    return GetSimpleDspText(this, true);
}

QString CMessageItem::getCanceledText() const
{
    // The key is spelled so in the translation files.
    return sentence("IDS_CHAT_MESSAGE_CABCEL",
        m_strFromJID == msgctx::myId() ? msgctx::tr("IDS_MESSAGE_GET_YOURSELF")
                                       : msgctx::nameOf(m_strFromJID));
}

QString CMessageItem::getOfflineFileText(int subType, const QString &body) const
{
    // Sub-type and body are the arguments, not the item's own fields, so the caller can ask about
    // another notice than the one stored here.
    if (subType != NOTIFY_SUBTYPE_OFFLINE_FILE_RECEIVED)
        return QString();
    Json::Value value;
    if (!CJsonParam::parseJson(body.toStdString(), value))
        return QString();
    // The file name follows in brackets, so a received report.pdf ends the text with
    // "(report.pdf)".
    return msgctx::tr("IDS_CHAT_MESSAGE_OFFLINE_RECEIVED") + QLatin1Char('(')
        + fromUtf8(kxjson::text(value, "fName")) + QLatin1Char(')');
}

QString CMessageItem::getOnlineFileText(
    int subType, bool byMe, bool iAmSender, const QString &fileName) const
{
    const QString name = CUtil::getShortFileName(fileName);
    if (subType == NOTIFY_SUBTYPE_ONLINE_FILE_TO_OFFLINE)
        return sentence("IDS_CHAT_MESSAGE_ONLINE_FILE_TO_OFFLINE", name);
    // Past this point it is a cancelled transfer; a finished one gets an empty text here.
    if (subType != NOTIFY_SUBTYPE_ONLINE_FILE_CANCEL)
        return QString();
    if (byMe)
        return sentence(iAmSender ? "IDS_CHAT_MESSAGE_ONLINE_FILE_SEND_CANCEL_ME"
                                  : "IDS_CHAT_MESSAGE_ONLINE_FILE_RECV_CANCEL_ME",
            name);
    return sentence(iAmSender ? "IDS_CHAT_MESSAGE_ONLINE_FILE_RECV_CANCEL"
                              : "IDS_CHAT_MESSAGE_ONLINE_FILE_SEND_CANCEL",
        name);
}

QString CMessageItem::getDisplayTime(const QString &text)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    // Cuts off the fraction of a second: "10:20:30.123" becomes "10:20:30". A text without a dot,
    // or with one as its first character, is returned whole.
    return dot > 0 ? text.left(dot) : text;
}

QString CMessageItem::getChatAudioPath(const QString &fileName)
{
    // Folders in the given name are dropped, so "x/y.amr" leads to y.amr directly in the voice
    // folder. The path is only put together; no folder is created and no file is looked for.
    const QString plain = plainFileName(fileName);
    if (plain.isEmpty())
        return refusedChatPath(fileName);
    return msgctx::localSavePath() + QStringLiteral("/voice/") + plain;
}

QString CMessageItem::getChatImagePath(const QString &fileName, bool thumbnail)
{
    const QString plain = plainFileName(fileName);
    if (plain.isEmpty())
        return refusedChatPath(fileName);
    QString path = msgctx::localSavePath() + QStringLiteral("/images/") + plain;
    // Thumbnail and full picture share a folder and differ by the ending, which goes after the
    // extension: "a.png" is the thumbnail and "a.png_org" the full picture.
    if (!thumbnail)
        path += QStringLiteral("_org");
    return path;
}

QString CMessageItem::genClipboardText(
    const CMessageItem *item, const QList<CMessageObj *> *objects)
{
    if (!item)
        return QString();
    // A plain text is copied straight from the body, and the objects are not consulted even when
    // they are given.
    if (item->m_nSubType == CHAT_SUBTYPE_TEXT)
        return item->m_strBody;
    QList<CMessageObj *> own;
    // Objects passed in are used as they are and remain the caller's. Without them the body is
    // parsed into the local list, which must live until the text is complete.
    if (!objects) {
        ParseMsgObjects(item, own);
        objects = &own;
    }
    QString text;
    // Texts and reminders are joined without separators; pictures, files and other kinds add
    // nothing, so a message of pictures alone gives an empty text.
    for (const CMessageObj *object : *objects) {
        if (!object)
            continue;
        if (object->getType() == MSG_OBJ_TEXT)
            text += fromUtf8(static_cast<const CMessageTextObj *>(object)->getText());
        else if (object->getType() == MSG_OBJ_REMIND)
            text += fromUtf8(static_cast<const CMessageRemindObj *>(object)->getText());
    }
    // Frees what was parsed here. When the caller supplied the objects this list is empty, and
    // theirs are left alone.
    FreeMessageObjList(own);
    return text;
}
