// The client's transfers driven over the peer's lines: pictures and clips staged in the save
// folder as the chat window leaves them, messages sent through the outgoing-message service,
// downloads through the attachment downloader, and what each of them holds.
#include "ClientPeer.h"

#include "messageview/transfer/CChatFileDownloader.h"
#include "messageview/transfer/CKxImgSender.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "messageview/transfer/MyPhoneReadNotices.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageShare.h"
#include "session/messaging/CMapDownloader.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CIMMessageModel.h"
#include "store/messages/CKxMsgSendingList.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QFile>
#include <QJsonArray>

#include <memory>

namespace kxclientpeer {
namespace {

using kxpeer::str;

CMessageHistoryManager *history()
{
    return CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
}

QJsonArray texts(const QStringList &list)
{
    QJsonArray out;
    for (const QString &t : list)
        out.append(t);
    return out;
}

// The main window's part: the attachments of every message that arrives from someone else.
class IncomingDownloads : public CIMEventHandler
{
public:
    IncomingDownloads() { subscribeEvent(IMEVENT_NEW_MESSAGE_GOT); }
    void HandleEvent(CIMEvent *event) override
    {
        auto *got = eventAs<CIMNewMessageGotEvent>(event);
        CMessageItem *item = got ? got->getMessageItem() : nullptr;
        if (m_bOn && item && !item->IsSendFromMe())
            CChatFileDownloader::GetInstance()->DownloadMessageFiles(item, QString());
    }
    bool m_bOn = false;
};

std::unique_ptr<IncomingDownloads> g_incoming;

// A body object from its line: {"type": "text"|"image"|"voice"|"location", ...}.
CMessageObj *objectOf(const QJsonObject &o)
{
    const QString type = str(o, "type");
    if (type == QLatin1String("text")) {
        auto *text = new CMessageTextObj();
        text->setText(str(o, "text").toStdString());
        return text;
    }
    if (type == QLatin1String("image")) {
        auto *image = new CMessageImageObj();
        image->setTaskId(str(o, "taskId").toStdString());
        return image;
    }
    if (type == QLatin1String("voice")) {
        auto *voice = new CMessageAudioObj();
        voice->setTaskId(str(o, "taskId").toStdString());
        voice->setFileName((str(o, "taskId") + QStringLiteral(".amr")).toStdString());
        voice->setDuration(unsigned(o.value("duration").toInt(1000)));
        return voice;
    }
    if (type == QLatin1String("location")) {
        auto *location = new CMessageLocationObj();
        location->setLatitude(o.value("lat").toDouble());
        location->setLogitude(o.value("lon").toDouble());
        location->setDescription(str(o, "desc").toStdString());
        return location;
    }
    return nullptr;
}

// What waits for a message: its sending-list entry and the service's pending item.
QJsonObject sendingOf(const QString &localId)
{
    CKxMessageSendingItem entry;
    const bool listed
        = CIMModels::GetInstance()->GetMessageModel()->getSendingMsgs()->FindByLocalMsgID(
            localId, entry);
    CKxMsgSender *sender = CKxMsgSender::GetInstance();
    return QJsonObject { { "listed", listed }, { "seq", listed ? entry.getCommandSeq() : -1 },
        { "pending", sender->pendingSequence(localId) },
        { "pendingCount", sender->pendingCount() } };
}

// What the downloader holds, and whether a map picture is fetched for the message.
QJsonObject downloadsOf(const QString &msgId)
{
    CChatFileDownloader *downloads = CChatFileDownloader::GetInstance();
    QJsonArray states;
    for (const QString &path : downloads->queuedPaths())
        states.append(downloads->GetFileState(path));
    return QJsonObject { { "queued", texts(downloads->queuedPaths()) }, { "states", states },
        { "downloading", texts(downloads->downloadingPaths()) },
        { "mapFetching",
            CMapDownloader::GetInstance()->GetMapFileStatus(msgId) == MAP_DOWNLOADING } };
}

void connectMapPictures()
{
    QObject::connect(CMapDownloader::GetInstance(), &CMapDownloader::MapImageDownloaded,
        [](const QString &msgId, const QString &path, int code, const QString &url) {
            kxpeer::writeLine(QJsonObject {
                { "mapPicture", msgId }, { "path", path }, { "code", code }, { "url", url } });
        });
}

QJsonObject storedJson(const CMessageItem &item)
{
    return QJsonObject { { "msgId", item.m_strMsgID }, { "state", item.m_nMsgState },
        { "body", item.m_strBody }, { "subType", item.m_nSubType }, { "to", item.m_strToJID },
        { "from", item.m_strFromJID }, { "scene", item.m_strScene },
        { "fileName", item.m_strFileName }, { "read", item.m_nReadedFlag } };
}

} // namespace

void addTransferCommands(kxpeer::Registry &registry)
{
    g_incoming = std::make_unique<IncomingDownloads>();
    // One line per map picture that ended: {"mapPicture": msgId, "path", "code", "url"}.
    connectMapPictures();
    // The service exists from the start, as the main window makes it.
    CKxMsgSender::GetInstance();
    // Map pictures are asked of nothing outside this machine: a port that refuses until a test
    // names its server ("mapServer").
    CIMModels::GetInstance()->getSystemSettings()->setStaticMapUrl(
        QStringLiteral("https://127.0.0.1:1"));
    registry.addCommand("mapServer", [](const QJsonObject &in) {
        CIMModels::GetInstance()->getSystemSettings()->setStaticMapUrl(str(in, "url"));
        return QJsonObject();
    });

    // {"on": bool}
    registry.addCommand("autoDownload", [](const QJsonObject &in) {
        g_incoming->m_bOn = in.value("on").toBool(true);
        return QJsonObject();
    });
    registry.addCommand("savePath", [](const QJsonObject &) {
        return QJsonObject { { "path", KxSaveFolders::savePath() } };
    });
    // A picture or clip as the chat window leaves it: named by its MD5 in "images" (with the
    // full-size copy, "_org") or "voice", or by the name given.
    // {"source", "kind": "image"|"voice", "original": bool, "name"}
    registry.addCommand("stage", [](const QJsonObject &in) {
        const QString source = str(in, "source");
        const bool voice = str(in, "kind") == QLatin1String("voice");
        // Named by its MD5 unless a name is given.
        const QString taskId
            = in.contains("name") ? str(in, "name") : CUtil::CalFileMD5Hash(source);
        const QString path
            = KxSaveFolders::fileIn(voice ? KxSaveFolders::Voice : KxSaveFolders::Images, taskId);
        QFile::remove(path);
        bool ok = !path.isEmpty() && QFile::copy(source, path);
        if (ok && !voice && in.value("original").toBool()) {
            const QString original
                = KxSaveFolders::fileIn(KxSaveFolders::Images, taskId, QStringLiteral("_org"));
            QFile::remove(original);
            ok = QFile::copy(source, original);
        }
        return QJsonObject { { "taskId", taskId }, { "path", path }, { "ok", ok } };
    });
    // {"to", "scene", "localId", "addToHistory", "mentions": [...], "objects": [...]}
    registry.addCommand("sendMessage", [](const QJsonObject &in) {
        QList<CMessageObj *> objects;
        for (const QJsonValue &o : in.value("objects").toArray()) {
            if (CMessageObj *object = objectOf(o.toObject()))
                objects.append(object);
        }
        QString localId = str(in, "localId");
        QStringList mentions = kxpeer::idsOf(in.value("mentions"));
        CKxMsgSender::GetInstance()->SendMessage(str(in, "to"), localId, objects,
            in.value("scene").toString(QStringLiteral("p2p")),
            in.value("addToHistory").toBool(true), in.contains("mentions") ? &mentions : nullptr);
        // Read at once: the answer of a sent command may come before the next line.
        QJsonObject out = sendingOf(localId);
        out.insert("localId", localId);
        out.insert("uploading", texts(CKxImgSender::GetInstance()->uploadingPaths()));
        return out;
    });
    // A files-sent event as the uploader posts it, for what the service does with any:
    // {"localId", "code", "files": [{"path", "taskId", "type"}]}.
    registry.addCommand("postFilesSent", [](const QJsonObject &in) {
        auto *event = new CIMMessageFileSentEvent();
        event->setMsgID(str(in, "localId").toStdString());
        event->setErrorCode(in.value("code").toInt());
        QList<CIMMessageFileSentEvent::MSG_FILE_INFO> files;
        for (const QJsonValue &v : in.value("files").toArray()) {
            CIMMessageFileSentEvent::MSG_FILE_INFO file;
            file.strFilePath = str(v.toObject(), "path");
            file.strFileId = str(v.toObject(), "taskId");
            file.nIsAudio = v.toObject().value("type").toInt();
            files.append(file);
        }
        event->setFiles(files);
        CIMEventBus::GetInstance()->postEvent(event);
        return QJsonObject();
    });
    registry.addCommand(
        "sending", [](const QJsonObject &in) { return sendingOf(str(in, "localId")); });
    registry.addCommand("stored", [](const QJsonObject &in) {
        std::unique_ptr<CMessageItem> item(history()->getMessageHistoryItem(str(in, "msgId")));
        if (!item)
            return QJsonObject { { "found", false } };
        QJsonObject out = storedJson(*item);
        out.insert("found", true);
        return out;
    });
    registry.addCommand("uploads", [](const QJsonObject &) {
        CKxImgSender *uploader = CKxImgSender::GetInstance();
        return QJsonObject { { "uploading", texts(uploader->uploadingPaths()) },
            { "waiting", uploader->waitingCount() } };
    });
    // The files of a stored message. {"msgId", "filter"}
    registry.addCommand("download", [](const QJsonObject &in) {
        std::unique_ptr<CMessageItem> item(history()->getMessageHistoryItem(str(in, "msgId")));
        if (!item)
            return QJsonObject { { "found", false } };
        CChatFileDownloader::GetInstance()->DownloadMessageFiles(item.get(), str(in, "filter"));
        QJsonObject out = downloadsOf(item->m_strMsgID);
        out.insert("found", true);
        return out;
    });
    // The files of a message given whole: {"msgId", "from", "body", "subType", "filter"}.
    registry.addCommand("downloadMessage", [](const QJsonObject &in) {
        CMessageItem item;
        item.m_strMsgID = str(in, "msgId");
        item.m_strFromJID = str(in, "from");
        item.m_nType = MESSAGE_TYPE_CHAT;
        item.m_nSubType = in.value("subType").toInt(CHAT_SUBTYPE_MIXED);
        item.m_strBody = str(in, "body");
        CChatFileDownloader::GetInstance()->DownloadMessageFiles(&item, str(in, "filter"));
        return downloadsOf(item.m_strMsgID);
    });
    registry.addCommand("downloads", [](const QJsonObject &in) {
        QJsonObject out = downloadsOf(str(in, "msgId"));
        out.insert("state", CChatFileDownloader::GetInstance()->GetFileState(str(in, "path")));
        return out;
    });
    // The own phone is told of unread entries read here: {"entries": [{jid, jidType, msgId}]}.
    registry.addCommand("myPhoneReadNotice", [](const QJsonObject &in) {
        std::vector<std::unique_ptr<CMessageNotificationItem>> owned;
        QList<CMessageNotificationItem *> entries;
        for (const QJsonValue &v : in.value("entries").toArray()) {
            const QJsonObject o = v.toObject();
            owned.push_back(std::make_unique<CMessageNotificationItem>());
            owned.back()->m_strJID = str(o, "jid");
            owned.back()->m_nJIDType = o.value("jidType").toInt(JID_TYPE_USER);
            owned.back()->m_strMsgId = str(o, "msgId");
            entries.append(owned.back().get());
        }
        return kxpeer::seq(sendMyPhoneReadNotice(entries));
    });
    // {"to": [...], "title", "subTitle", "url", "imageUrl"}
    registry.addCommand("share", [](const QJsonObject &in) {
        CMessageShare share;
        share.setTitle(str(in, "title").toStdString());
        share.setSubTitle(str(in, "subTitle").toStdString());
        share.setUrl(str(in, "url").toStdString());
        share.setImageUrl(str(in, "imageUrl").toStdString());
        share.setAction("openUrl");
        CKxMsgSender::GetInstance()->SendShareMessage(kxpeer::idsOf(in.value("to")), &share);
        return QJsonObject();
    });

    registry.addEvent<CIMMessageFileSentEvent>(
        IMEVENT_MESSAGE_FILE_SENT, [](CIMMessageFileSentEvent *e) {
            QJsonArray files;
            for (const CIMMessageFileSentEvent::MSG_FILE_INFO &f : e->getFiles())
                files.append(QJsonObject {
                    { "path", f.strFilePath }, { "taskId", f.strFileId }, { "type", f.nIsAudio } });
            return QJsonObject { { "code", e->getErrorCode() },
                { "localId", kxpeer::qs(e->getMsgID()) }, { "files", files } };
        });
    registry.addEvent<CIMMessageFileDownloadedEvent>(
        IMEVENT_MESSAGE_FILE_DOWNLOADED, [](CIMMessageFileDownloadedEvent *e) {
            return QJsonObject { { "code", e->getErrorCode() }, { "path", e->getFilePath() },
                { "msgId", e->getMsgID() }, { "userId", e->getUserID() },
                { "taskId", e->getTaskID() }, { "fileType", e->getFileType() } };
        });
    registry.addEvent<CIMFileTaskIDChangedEvent>(
        IMEVENT_FILE_TASK_ID_CHANGED, [](CIMFileTaskIDChangedEvent *e) {
            return QJsonObject { { "oldId", e->getOldID() }, { "newId", e->getNewID() },
                { "fileType", int(e->getFileType()) } };
        });
}

void releaseTransfers()
{
    g_incoming.reset();
    CChatFileDownloader::Release();
    CKxImgSender::Release();
    CKxMsgSender::Release();
}

} // namespace kxclientpeer
