// The message item and its JSON forms: filling an item from a received, roamed or pushed
// message, splitting its body into objects and building outgoing messages.
#include "store/messages/CMessageItem.h"

#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/MessageJson.h"
#include "store/messages/CRoamMsgItem.h"
#include "store/messages/MessageItemContext.h"
#include "store/messages/MessagesLog.h"

#include <QDateTime>

#include <memory>

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// The text rule of kxjson::textOf, made a QString straight from the value's own bytes when it
// is a string: a text body is read once per received message.
QString textOf(const Json::Value &value)
{
    const char *begin = nullptr;
    const char *end = nullptr;
    // Building from both pointers keeps the full length, so a NUL inside the text does not cut it
    // short. Values that are no strings take the slower way below.
    if (value.isString() && value.getString(&begin, &end))
        return QString::fromUtf8(begin, int(end - begin));
    return fromUtf8(kxjson::textOf(value));
}

QString compact(const Json::Value &value)
{
    return fromUtf8(CJsonParam::JsonObjToString(value));
}

// A structured body as stored: JSON text, possibly a JSON string that holds the JSON text
// (peers send both). False when neither parses.
bool parseBody(const QString &body, Json::Value &out)
{
    // Parsing goes into a local first, so out keeps its old value when this returns false.
    Json::Value value;
    if (!CJsonParam::parseJson(body.toStdString(), value))
        return false;
    // One layer of quoting is removed: the stored text "{\"a\":1}", quotes included, parses to a
    // string first and to the object {"a":1} second. A string whose content is no JSON fails.
    if (value.isString()) {
        Json::Value inner;
        if (!CJsonParam::parseJson(value.asString(), inner))
            return false;
        value.swap(inner);
    }
    out.swap(value);
    return true;
}

// The sub-type of one body object when it is sent alone.
int singleObjectSubType(const CMessageObj &object)
{
    // The sub-type decides how genMessageParam writes the body and how ParseMsgObjects reads it
    // back, so a new object kind needs a matching case in both.
    switch (object.getType()) {
    case MSG_OBJ_TEXT:
        return CHAT_SUBTYPE_TEXT;
    case MSG_OBJ_IMAGE:
        return CHAT_SUBTYPE_IMAGE;
    case MSG_OBJ_FILE:
        return CHAT_SUBTYPE_FILE;
    case MSG_OBJ_LOCATION:
        return CHAT_SUBTYPE_LOCATION;
    case MSG_OBJ_AUDIO:
        return CHAT_SUBTYPE_AUDIO;
    case MSG_OBJ_TASKMNG:
        return static_cast<const CMessageTaskmngObj &>(object).getMsgType() != 0
            ? CHAT_SUBTYPE_TASKMNG_TYPED
            : CHAT_SUBTYPE_TASKMNG;
    // A kind without a sub-type of its own, such as a reminder, is sent as mixed. genMessageParam
    // takes this result as the sign to wrap the object in an array.
    default:
        return CHAT_SUBTYPE_MIXED;
    }
}

// Elements of a mixed body are written with their type, because ParseMsgObjects picks the class
// from it. An object sent alone goes without, as the message's sub-type already tells the kind.
Json::Value objectJson(CMessageObj &object, bool withType)
{
    Json::Value value(Json::objectValue);
    object.toJson(value, withType);
    return value;
}

// A task card is taken by this user only when it names the user, or names nobody, or the user
// sent it. The card's text is the stored body.
bool takeTaskCard(const Json::Value &card, const std::string &from, const std::string &me)
{
    const Json::Value &atIds = msgjson::member(card, "atIds");
    // Anything but an array counts as no restriction. An empty array is still an array: the loop
    // finds no match, and the card is left to its sender alone.
    if (!atIds.isArray())
        return true;
    if (from == me)
        return true;
    for (Json::ArrayIndex i = 0; i < atIds.size(); ++i) {
        if (kxjson::textOf(atIds[i]) == me)
            return true;
    }
    return false;
}

// The head of the push text: who sends, and for a team in which team.
QString pushHead(const QString &to, const QString &scene)
{
    if (scene == QLatin1String(msgscene::MY_MOBILE))
        return msgctx::tr("IDS_TITLE_MYCOMPUTER");
    if (scene == QLatin1String(msgscene::P2P))
        return msgctx::myDisplayName();
    // Both names go in with one arg() call, so a "%2" inside the user's name is not taken for a
    // placeholder. Ann writing in the team Sales gives "Ann(Sales)".
    return QStringLiteral("%1(%2)").arg(
        msgctx::myDisplayName(), msgctx::nameOf(to, JID_TYPE_UNKNOWN, false, true));
}

// Counted in QString units for the summary alone, without the head and the dots. A summary of 43
// stays whole; one of 50 is cut to 43 and becomes 46 with "...".
constexpr int kPushSummaryLength = 43;

// The fields every kind of arrival copies: ids, scene, kind and the local-time stamp.
void copyHeader(CMessageItem &item, CMessageParam &message)
{
    item.m_strMsgID = fromUtf8(message.getMsgID());
    item.m_strScene = fromUtf8(message.getScene());
    // The kind is derived from the item's scene, so the scene must be copied before it.
    item.m_nJidType = CMessageItem::getJIDType(item.m_strScene);
    item.m_strFromJID = fromUtf8(message.getFrom());
    item.m_strToJID = fromUtf8(message.getTo());
    item.m_nType = message.getType();
    item.m_nSubType = message.getSubType();
    item.m_strStamp = CUtil::getDateTimeStringFromSecs(message.getTime());
}

} // namespace

// Header and lists are copied before the body is looked at, so a false return leaves the item
// partly filled and it should not be used. False stands for a null message, a kind or sub-type not
// handled here, or a task card that is unreadable or meant for others.
bool CMessageItem::cloneFromJsonMessage(CMessageParam *message)
{
    if (!message)
        return false;
    copyHeader(*this, *message);
    // QStringListFromStdList appends, so without the clearing an item filled twice would keep the
    // ids of the earlier message.
    m_listAtMembers.clear();
    QStringListFromStdList(m_listAtMembers, message->getAtIds());
    m_listReadedMembers.clear();
    QStringListFromStdList(m_listReadedMembers, message->getReadIds());

    const Json::Value &body = message->getContent();
    switch (m_nType) {
    case MESSAGE_TYPE_CHAT:
        switch (m_nSubType) {
        case CHAT_SUBTYPE_TEXT:
        case CHAT_SUBTYPE_BULLETIN:
            // These bodies are stored as bare text, not as JSON, and ParseMsgObjects hands them on
            // without parsing.
            m_strBody = textOf(body);
            return true;
        case CHAT_SUBTYPE_SHARE:
        case CHAT_SUBTYPE_HONGBAO:
            // An object is turned into JSON text while a text is kept as it came, so shareCardText
            // can parse the stored body of a share card in either case.
            m_strBody = body.isObject() ? compact(body) : textOf(body);
            return true;
        case CHAT_SUBTYPE_LOCATION:
        case CHAT_SUBTYPE_FILE:
        case CHAT_SUBTYPE_IMAGE:
        case CHAT_SUBTYPE_AUDIO:
        case CHAT_SUBTYPE_MIXED:
            // The JSON is kept as text in the item, and ParseMsgObjects parses it again when the
            // objects are needed.
            m_strBody = compact(body);
            return true;
        case CHAT_SUBTYPE_VIBRATE:
            // The content that came with the message is ignored in favour of a fixed text.
            m_strBody = msgctx::tr("IDS_TIP_SEND_VIBRATE");
            return true;
        case CHAT_SUBTYPE_TASKMNG:
        case CHAT_SUBTYPE_TASKMNG_TYPED: {
            // Cards arrive as a JSON text and, relayed, as the object itself.
            Json::Value card;
            std::string text;
            // Both branches must leave the parsed card for the recipient check and the text to be
            // stored.
            if (body.isObject()) {
                card = body;
                text = CJsonParam::JsonObjToString(body);
            } else {
                text = kxjson::textOf(body);
                if (!CJsonParam::parseJson(text, card)) {
                    qCDebug(lcKxMessages) << "task card body is no JSON:" << m_strMsgID;
                    return false;
                }
            }
            if (!takeTaskCard(card, message->getFrom(), msgctx::myId().toStdString()))
                return false;
            m_strBody = fromUtf8(text);
            return true;
        }
        default:
            return false;
        }
    case MESSAGE_TYPE_TEAM_NOTIFY:
    case MESSAGE_TYPE_VNC:
        // The sub-type is not checked here. An unknown one is accepted, and GetEventDspText later
        // gives an empty text for it.
        m_strBody = compact(body);
        return true;
    case MESSAGE_TYPE_NOTIFY:
        switch (m_nSubType) {
        case NOTIFY_SUBTYPE_OFFLINE_FILE_RECEIVED:
            m_strBody = compact(body);
            return true;
        case NOTIFY_SUBTYPE_ONLINE_FILE_FINISH:
        case NOTIFY_SUBTYPE_ONLINE_FILE_CANCEL:
        case NOTIFY_SUBTYPE_ONLINE_FILE_TO_OFFLINE:
            // The task ids in the content are not taken over, and m_strBody stays as it was. The
            // display text of these notices needs just the sub-type.
            return true;
        default:
            // Read, withdraw and typing notices end here: they are signals about other messages
            // and do not become items.
            return false;
        }
    default:
        // Service-number messages are refused here too, since cloneFromSNPushMessage is their way
        // in.
        return false;
    }
}

bool CMessageItem::cloneFromRoamMessage(CRoamMsgItem *roamed)
{
    CMessageParam message;
    // Null for roamed is caught inside this call, so no check is needed before it.
    if (!RoamMessageToMessageParam(roamed, &message))
        return false;
    return cloneFromJsonMessage(&message);
}

bool CMessageItem::RoamMessageToMessageParam(CRoamMsgItem *roamed, CMessageParam *message)
{
    if (!roamed || !message)
        return false;
    // Roamed records hold type and sub-type as decimal text. "12" gives 12, while an empty text or
    // "12x" gives 0 and not a part of the number.
    const auto number = [](const std::string &text) {
        bool ok = false;
        const int n = QByteArray::fromStdString(text).toInt(&ok, 10);
        return ok ? n : 0;
    };
    message->setMsgID(roamed->getId());
    message->setFrom(roamed->getfId());
    message->setFromNick(roamed->getfName());
    message->setScene(roamed->getscene());
    message->setPush(roamed->getpush());
    message->setSessionId(roamed->getsId());
    message->setTo(roamed->gettoId());
    // The cast accepts a number with no enumerator. Such a message is sorted out by the default
    // branch of cloneFromJsonMessage.
    message->setType(static_cast<MESSAGE_TYPE>(number(roamed->gettype())));
    message->setSubType(number(roamed->getsubType()));
    message->setTime(roamed->gettimestamp());
    message->setContent(roamed->getbody());
    return true;
}

bool CMessageItem::cloneFromSNPushMessage(CMessageParam *message)
{
    // The check comes before any copying, so a refused message leaves the item unchanged, unlike
    // in cloneFromJsonMessage.
    if (!message || message->getType() != MESSAGE_TYPE_SERVICE_NO)
        return false;
    copyHeader(*this, *message);
    m_strBody = textOf(message->getContent());
    return true;
}

// Appends new heap objects to the list, which the caller then owns and frees with
// FreeMessageObjList. The result is 0 in every case, so an unreadable body shows itself only by
// nothing being added.
int CMessageItem::ParseMsgObjects(const CMessageItem *item, QList<CMessageObj *> &objects)
{
    if (!item || item->m_nType != MESSAGE_TYPE_CHAT)
        return 0;
    const auto readInto
        = [&objects](std::unique_ptr<CMessageObj> object, const Json::Value &value) {
              // Each object keeps what it could read; its own result is not a reason to drop it.
              object->getFromJson(value);
              // Ownership passes here from the unique_ptr to the raw pointer in the caller's list.
              objects.append(object.release());
          };
    Json::Value value;
    switch (item->m_nSubType) {
    case CHAT_SUBTYPE_TEXT:
    case CHAT_SUBTYPE_BULLETIN: {
        auto *text = new CMessageTextObj();
        text->setText(item->m_strBody.toStdString());
        objects.append(text);
        break;
    }
    case CHAT_SUBTYPE_LOCATION:
    case CHAT_SUBTYPE_FILE:
    case CHAT_SUBTYPE_IMAGE:
    case CHAT_SUBTYPE_AUDIO: {
        if (!parseBody(item->m_strBody, value))
            break;
        // The body of a single object need not name its kind, so the class follows from the item's
        // sub-type.
        std::unique_ptr<CMessageObj> object;
        if (item->m_nSubType == CHAT_SUBTYPE_LOCATION)
            object = std::make_unique<CMessageLocationObj>();
        else if (item->m_nSubType == CHAT_SUBTYPE_FILE)
            object = std::make_unique<CMessageFileObj>();
        else if (item->m_nSubType == CHAT_SUBTYPE_IMAGE)
            object = std::make_unique<CMessageImageObj>();
        else
            object = std::make_unique<CMessageAudioObj>();
        readInto(std::move(object), value);
        break;
    }
    case CHAT_SUBTYPE_MIXED:
        if (!parseBody(item->m_strBody, value) || !value.isArray())
            break;
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            // Each element chooses its class by its own "type". An element of another kind is
            // skipped, and those around it keep their order.
            const Json::Value &element = value[i];
            // Files, places and voice clips do not travel inside a mixed body.
            switch (CMessageObj::getObjType(kxjson::text(element, "type"))) {
            case MSG_OBJ_TEXT:
                readInto(std::make_unique<CMessageTextObj>(), element);
                break;
            case MSG_OBJ_IMAGE:
                readInto(std::make_unique<CMessageImageObj>(), element);
                break;
            case MSG_OBJ_REMIND:
                readInto(std::make_unique<CMessageRemindObj>(), element);
                break;
            default:
                break;
            }
        }
        break;
    case CHAT_SUBTYPE_TASKMNG:
    case CHAT_SUBTYPE_TASKMNG_TYPED: {
        if (!parseBody(item->m_strBody, value))
            break;
        // The typed mark is taken from the sub-type and set before the body is read. It mirrors
        // singleObjectSubType, where any non-zero message type selects the typed sub-type.
        auto task = std::make_unique<CMessageTaskmngObj>();
        if (item->m_nSubType == CHAT_SUBTYPE_TASKMNG_TYPED)
            task->setMsgType(1);
        readInto(std::move(task), value);
        break;
    }
    default:
        break;
    }
    return 0;
}

// The objects stay the caller's and may include null pointers. With no object left, neither
// content nor sub-type is set, yet the result is still true. No message id is assigned.
bool CMessageItem::genMessageParam(const QString &to, QList<CMessageObj *> &objects,
    const QString &scene, CMessageParam &message, QString &filePath, QStringList &mentions)
{
    const QString me = msgctx::myId();
    message.setFrom(me.toStdString());
    message.setTo(to.toStdString());
    message.setType(MESSAGE_TYPE_CHAT);
    message.setSessionId(getSessionId(to, scene).toStdString());
    message.setScene(scene.toStdString());
    message.setFromNick(msgctx::myDisplayName().toStdString());

    // The summary is made as a single line, so line breaks in the text do not reach the push text.
    QString summary = GetSimpleDspText(objects, true);
    if (summary.size() > kPushSummaryLength)
        summary = summary.left(kPushSummaryLength) + QStringLiteral("...");
    // A one-to-one "hello" from Ann reads "Ann:hello", and in the team Sales it reads
    // "Ann(Sales):hello".
    message.setPush((pushHead(to, scene) + QLatin1Char(':') + summary).toStdString());
    message.setTime(static_cast<int32_t>(CKxClock::currentSecsSinceEpoch()));

    // Null entries go first, because the count decides the form of the body: a text and a null are
    // one object and are sent as plain text.
    QList<CMessageObj *> present;
    for (CMessageObj *object : objects) {
        if (object)
            present.append(object);
    }
    if (present.size() >= 2) {
        // Several texts are joined without a separator into one plain text, so "Hi " and "there"
        // are sent as "Hi there". One object of another kind turns the whole body into a mixed
        // array.
        bool allText = true;
        for (const CMessageObj *object : present)
            allText = allText && object->getType() == MSG_OBJ_TEXT;
        if (allText) {
            std::string text;
            for (const CMessageObj *object : present)
                text += static_cast<const CMessageTextObj *>(object)->getText();
            message.setContent(Json::Value(text));
            message.setSubType(CHAT_SUBTYPE_TEXT);
        } else {
            Json::Value array(Json::arrayValue);
            for (CMessageObj *object : present)
                array.append(objectJson(*object, true));
            message.setContent(array);
            message.setSubType(CHAT_SUBTYPE_MIXED);
        }
    } else if (present.size() == 1) {
        CMessageObj &object = *present.first();
        const int subType = singleObjectSubType(object);
        if (object.getType() == MSG_OBJ_TEXT) {
            message.setContent(Json::Value(static_cast<CMessageTextObj &>(object).getText()));
        } else if (subType == CHAT_SUBTYPE_MIXED) {
            // An object without its own sub-type travels as an array of one, the form
            // ParseMsgObjects expects of a mixed body.
            Json::Value array(Json::arrayValue);
            array.append(objectJson(object, true));
            message.setContent(array);
        } else {
            message.setContent(objectJson(object, false));
        }
        message.setSubType(subType);
        if (object.getType() == MSG_OBJ_FILE) {
            const auto &file = static_cast<const CMessageFileObj &>(object);
            // The path is handed out just for a file sent alone; in the other cases filePath keeps
            // what the caller put in.
            filePath = fromUtf8(file.getFilePath());
            // An online file is offered, not stored: no push to the peer's other devices.
            if (file.getIsOnline())
                message.setPush(std::string());
        }
    }

    CMessageParam::IdList atIds;
    CMessageParam::IdList readIds;
    // A user who mentions himself has already seen it, so the own id also enters the read list:
    // for user u1, mentions u1 and u2 give atIds u1, u2 and readIds u1.
    for (const QString &id : mentions) {
        atIds.push_back(id.toStdString());
        if (id == me)
            readIds.push_back(id.toStdString());
    }
    const JID_TYPE kind = getJIDType(scene);
    // In a one-to-one or own-device chat without mentions the recipient is entered as the
    // mentioned one. In other chats the list stays empty.
    if (mentions.isEmpty() && (kind == JID_TYPE_USER || kind == JID_TYPE_MYDEVICE))
        atIds.push_back(to.toStdString());
    message.setAtIds(atIds);
    if (!readIds.empty())
        message.setReadIds(readIds);
    return true;
}

bool CMessageItem::genMessageItem(const QString &to, QList<CMessageObj *> &objects,
    const QString &scene, QStringList &mentions, CMessageItem *item, QString &filePath)
{
    if (!item)
        return false;
    CMessageParam message;
    if (!genMessageParam(to, objects, scene, message, filePath, mentions))
        return false;
    // A task card passes takeTaskCard at this point whatever ids it names, because the sender is
    // the own user.
    return item->cloneFromJsonMessage(&message);
}

// Rebuilds a message from the stored fields, the reverse of cloneFromJsonMessage. The mention
// list, the read list and the push text are not written.
QString CMessageItem::genSendOutJson() const
{
    CMessageParam message;
    message.setFrom(m_strFromJID.toStdString());
    message.setTo(m_strToJID.toStdString());
    message.setType(static_cast<MESSAGE_TYPE>(m_nType));
    message.setSubType(m_nSubType);
    message.setSessionId(getSessionId(m_strToJID, m_strScene).toStdString());
    message.setScene(m_strScene.toStdString());
    message.setMsgID(m_strMsgID.toStdString());
    const QDateTime stamp = CUtil::getDateTimeFromString(m_strStamp);
    // A stamp that cannot be read is sent as -1.
    message.setTime(stamp.isValid() ? static_cast<int32_t>(stamp.toSecsSinceEpoch()) : -1);
    message.setFromNick(msgctx::nameOf(m_strFromJID).toStdString());
    // Plain text must skip the parsing below: a user's text of {} would otherwise go out as an
    // empty object and not as the two characters typed.
    if (m_nType == MESSAGE_TYPE_CHAT && m_nSubType == CHAT_SUBTYPE_TEXT) {
        message.setContent(Json::Value(m_strBody.toStdString()));
    } else {
        Json::Value body;
        // A body that is no JSON leaves the content unset, and the message is still written.
        if (CJsonParam::parseJson(m_strBody.toStdString(), body))
            message.setContent(body);
    }
    return fromUtf8(message.toJsonString());
}

bool CMessageItem::ParseFromFavoriteContent(const QString &text)
{
    CMessageParam message;
    // True says that the text was a readable message. Whether cloneFromJsonMessage accepted its
    // body is not reported to the caller.
    if (!message.getFromJsonString(text.toStdString()))
        return false;
    cloneFromJsonMessage(&message);
    return true;
}

bool CMessageItem::QStringListFromStdList(QStringList &out, const std::list<std::string> &in)
{
    // Adds to what out already holds, so a caller wanting just the new ids clears the list first.
    for (const std::string &text : in)
        out << fromUtf8(text);
    return true;
}
