// File transfer: uploads and downloads, offline and online, stops, the online-file notice, and
// one line per signal of the transfer manager.
#include "KxTestPeer.h"

#include "filetransfer/CIMFileTransferManager.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QJsonArray>

namespace kxpeer {
namespace {

// Registers the transfer commands, each of which passes its input to the one shared transfer
// manager and answers at once with what the call returned. What happens to a transfer afterwards
// is reported apart from the answers: the manager's signals are connected to lambdas that print a
// line of their own, without going through the registry's event writers. A session id ties the two
// together, since an upload or download answers with it and every signal line carries it.
// Connecting is the last step of registration, and a second registration would print each signal
// twice.
CIMFileTransferManager *transfers()
{
    return CIMFileTransferManager::GetInstance();
}

// Asks for the account on each call, so a command sees whoever is signed in when it runs. Without
// an account the id is empty, and the transfer commands pass it on like that.
QString me()
{
    CUserAccount *account = CIMCommandHandler::userAccount();
    return account ? account->getUserId() : QString();
}

// The two sizes are written as text because a reader that keeps JSON numbers as doubles is exact
// only up to 2^53: 9007199254740993 would come back as 9007199254740992.
QJsonObject describe(const CIMFileTaskParam &task)
{
    return QJsonObject{ { "taskId", task.getTaskId() },
        { "status", int(task.getStatus()) },
        { "size", QString::number(task.getFileSize()) },
        { "current", QString::number(task.getCurrentFileSize()) },
        { "path", task.getFilePath() },
        { "upload", task.getUpload() },
        { "errCode", task.getErrCode() },
        { "toUser", task.getToUser() } };
}

// The task's members and the signal's own share one flat object. With a null task only "signal"
// and "sessionId" are printed.
void printSignal(const char *name, const QString &sessionId, const CIMFileTaskParam *task)
{
    QJsonObject line = task ? describe(*task) : QJsonObject();
    line.insert("signal", QLatin1String(name));
    line.insert("sessionId", sessionId);
    writeLine(line);
}

// The manager's intervals and server, as a test asks for them (milliseconds).
void applySettings(const QJsonObject &in)
{
    // A setting changes only when its key is present, so {"tickMs": 50} leaves the other three as
    // they were. A value that is not a number reads as 0 and is still set.
    CIMFileTransferManager *m = transfers();
    if (in.contains("tickMs"))
        m->setTickInterval(in.value("tickMs").toInt());
    if (in.contains("passMs"))
        m->setSessionTickInterval(in.value("passMs").toInt());
    if (in.contains("silenceMs"))
        m->setSessionSilenceTimeout(in.value("silenceMs").toInt());
    if (in.contains("connectMs"))
        m->setSessionConnectTimeout(in.value("connectMs").toInt());
}

void connectSignals()
{
    CIMFileTransferManager *m = transfers();
    using Task = CIMFileTaskParam;
    // No receiver object is given, so the lambda runs directly in the thread that emits. The task
    // reference is used up before the lambda returns, and nothing keeps its address.
    QObject::connect(m, &CIMFileTransferManager::FileTaskFinished,
        [](const QString &id, Task &t) { printSignal("FileTaskFinished", id, &t); });
    QObject::connect(m, &CIMFileTransferManager::FileTaskError,
        [](const QString &id, Task &t) { printSignal("FileTaskError", id, &t); });
    QObject::connect(m, &CIMFileTransferManager::FileTaskPause,
        [](const QString &id, Task &t) { printSignal("FileTaskPause", id, &t); });
    QObject::connect(m, &CIMFileTransferManager::FileTaskDisconnect,
        [](const QString &id, Task &t) { printSignal("FileTaskDisconnect", id, &t); });
    QObject::connect(m, &CIMFileTransferManager::FileTaskInfoRsp,
        [](const QString &id, Task &t) { printSignal("FileTaskInfoRsp", id, &t); });
    QObject::connect(m, &CIMFileTransferManager::FilePrepared,
        [](const QString &id) { printSignal("FilePrepared", id, nullptr); });
}

} // namespace

void addFileCommands(Registry &registry)
{
    registry.addCommand("fileSettings", [](const QJsonObject &in) {
        applySettings(in);
        return QJsonObject();
    });
    // {"path", "to", "online", "action", "sessionId", "connect"}
    registry.addCommand("upload", [](const QJsonObject &in) {
        // Connecting at once is the default; only an explicit false turns it off.
        const bool connectNow = in.value("connect").toBool(true);
        // Without "online" the offline call is made. "action" counts only there: absent it is 0,
        // and a negative number wraps when made unsigned, -1 becoming 4294967295.
        const QString id = in.value("online").toBool()
            ? transfers()->uploadOnlineFile(str(in, "path"), me(), str(in, "to"), QString(),
                str(in, "userParam"), str(in, "sessionId"), connectNow)
            : transfers()->uploadOfflineFile(str(in, "path"), me(), str(in, "to"), QString(),
                str(in, "userParam"), unsigned(in.value("action").toInt()),
                str(in, "sessionId"), connectNow);
        return QJsonObject{ { "sessionId", id } };
    });
    // {"path", "taskId", "online", "action", "sessionId", "connect"}
    registry.addCommand("download", [](const QJsonObject &in) {
        const bool connectNow = in.value("connect").toBool(true);
        const QString id = in.value("online").toBool()
            ? transfers()->downloadOnlineFile(str(in, "path"), str(in, "taskId"), me(),
                QString(), str(in, "userParam"), str(in, "sessionId"), connectNow)
            : transfers()->downloadOfflineFile(str(in, "path"), str(in, "taskId"), me(),
                QString(), str(in, "userParam"), unsigned(in.value("action").toInt()),
                str(in, "sessionId"), connectNow);
        return QJsonObject{ { "sessionId", id } };
    });
    registry.addCommand("stopTransfer", [](const QJsonObject &in) {
        return QJsonObject{ { "issued", transfers()->stopSession(str(in, "sessionId")) } };
    });
    registry.addCommand("transfer", [](const QJsonObject &in) {
        // The presence of "taskId" decides, even when its text is empty. With {"taskId": "a",
        // "sessionId": "b"} only "a" is looked up.
        QJsonObject out = in.contains("taskId")
            ? describe(transfers()->getFileTaskById(str(in, "taskId")))
            : describe(transfers()->getFileTask(str(in, "sessionId")));
        // These three describe the manager as a whole, not the task looked up above.
        out.insert("tasks", transfers()->taskCount());
        out.insert("unfinished", transfers()->hasUnfinishedTasks());
        out.insert("ticks", transfers()->tickCount());
        return out;
    });
    // {"to", "taskIds", "kind"}: kind as CIMMsgSendHandler::ONLINE_FILE_MSG (0 finished).
    registry.addCommand("onlineFileNotice", [](const QJsonObject &in) {
        QStringList ids = idsOf(in.value("taskIds"));
        // The number is cast to the enum without a range check, and an absent "kind" gives 0.
        const int sq = CIMBussHandlers::GetInstance()->GetMsgSendHandler()->sendOnlineFileMsg(
            str(in, "to"), ids,
            static_cast<CIMMsgSendHandler::ONLINE_FILE_MSG>(in.value("kind").toInt()), QString());
        return QJsonObject{ { "sq", sq } };
    });
    // A message arrived: the online-file notices among them (another area may print more).
    if (!registry.events().count(IMEVENT_NEW_MESSAGE_GOT)) {
        // addEvent replaces an existing writer, so the check keeps the fuller one when the message
        // commands were added first. Added later, theirs takes the place of this one.
        registry.addEvent<
            CIMNewMessageGotEvent>(IMEVENT_NEW_MESSAGE_GOT, [](CIMNewMessageGotEvent *e) {
            CMessageItem *item = e->getMessageItem();
            return item ? QJsonObject{ { "from", item->m_strFromJID },
                       { "type", item->m_nType }, { "subType", item->m_nSubType } }
                        : QJsonObject();
        });
    }
    connectSignals();
}

} // namespace kxpeer
