// A team's bulletins, shared files and portraits, and the task-management link: one command
// per request, what the models hold, and their events.
#include "KxTestPeer.h"

#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMGroupShareFileModel.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "session/teamservices/CAppTaskmngHandler.h"
#include "session/teamservices/CAppTaskmngTaskCreatedEvent.h"
#include "session/teamservices/CIMGroupBulletinHandler.h"
#include "session/teamservices/CIMGroupShareFileHandler.h"
#include "store/CGroupSharedFileItem.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "teams/TeamEvents.h"

#include <QJsonArray>

#include <list>
#include <memory>

namespace kxpeer {
namespace {

// Registers the commands for a team's bulletins, shared files, portraits and task management, and
// three events with details of their own. Commands that start a request answer with the handler's
// int through seq, and the outcome follows as an event. Others, such as shareFiles, messageFile
// and portraitPath, read what is held locally and put the result straight into the answer. A test
// therefore sends a request, waits for its event and then reads the model.
CIMBussHandlers *handlers()
{
    return CIMBussHandlers::GetInstance();
}

// The common start of both bulletin events. It returns an object the caller can extend, so the
// extra keys are inserted after it.
QJsonObject teamEvent(const std::string &teamId, int code)
{
    return QJsonObject{ { QStringLiteral("team"), qs(teamId) }, { QStringLiteral("code"), code } };
}

} // namespace

void addTeamServiceCommands(Registry &registry)
{
    // Bulletins: {"team", "subject", "content", "tag"}, {"team", "bulletin"}, {"team"}.
    registry.addCommand("addBulletin", [](const QJsonObject &in) {
        return seq(handlers()->GetGroupBulletinHandler()->addBulletin(
            str(in, "team"), str(in, "subject"), str(in, "content"), str(in, "tag")));
    });
    registry.addCommand("updateBulletin", [](const QJsonObject &in) {
        // The bulletin id must be a JSON number: 12 is read as 12, but the string "12" gives 0, as
        // does a missing key.
        return seq(handlers()->GetGroupBulletinHandler()->updateBulletin(
            str(in, "team"), in.value("bulletin").toInt(), str(in, "subject"),
            str(in, "content"), str(in, "tag")));
    });
    registry.addCommand("deleteBulletin", [](const QJsonObject &in) {
        return seq(handlers()->GetGroupBulletinHandler()->deleteBulletin(
            str(in, "team"), in.value("bulletin").toInt()));
    });
    registry.addCommand("getBulletins", [](const QJsonObject &in) {
        // Both numbers are fixed, so a test chooses only the team.
        return seq(handlers()->GetGroupBulletinHandler()->getBulletinList(str(in, "team"), 1, 1));
    });

    // Shared files: {"team", "task", "path", "size", "expire"}, {"team", "files": [ids]}.
    registry.addCommand("addShareFile", [](const QJsonObject &in) {
        return seq(handlers()->GetGroupShareFileHandler()->addShareFile(
            str(in, "team"), str(in, "task"), str(in, "path"),
            uint64_t(in.value("size").toDouble()), uint32_t(in.value("expire").toInt())));
    });
    registry.addCommand("deleteShareFiles", [](const QJsonObject &in) {
        std::list<int32_t> ids;
        // Order and duplicates are kept, and an element that isn't a whole number becomes 0. If
        // "files" is missing the loop doesn't run and the handler gets an empty list.
        for (const QJsonValue &v : in.value("files").toArray())
            ids.push_back(v.toInt());
        return seq(handlers()->GetGroupShareFileHandler()->deleteShareFile(str(in, "team"), ids));
    });
    registry.addCommand("getShareFiles", [](const QJsonObject &in) {
        return seq(handlers()->GetGroupShareFileHandler()->getShareFileList(str(in, "team"), 1, 10000));
    });
    // The shared-file model's items of a team: {"team"}.
    registry.addCommand("shareFiles", [](const QJsonObject &in) {
        QList<CGroupSharedFileItem> items;
        // This fills items from the model and starts no request, unlike getShareFiles, so there is
        // no sequence number in the answer.
        CIMModels::GetInstance()->getGroupShareFileModel()->getGroupShareFiles(str(in, "team"), items);
        QJsonArray out;
        // The file size is converted to double because a JSON number in Qt is built from a double,
        // an int or a signed 64-bit value.
        for (const CGroupSharedFileItem &i : items)
            out.append(QJsonObject{ { "id", i.getShareFileId() },
                                    { "task", qs(i.getTaskId()) },
                                    { "name", qs(i.getFileName()) },
                                    { "user", qs(i.getUserAccount()) },
                                    { "size", double(i.getFileSize()) } });
        return QJsonObject{ { "files", out } };
    });
    // The local file of a stored message: {"mid"}.
    registry.addCommand("messageFile", [](const QJsonObject &in) {
        CMessageHistoryManager *history
            = CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
        // The unique_ptr takes ownership of the item that the history returns and deletes it when
        // the lambda ends. With no history manager it is null, the same as for a message that
        // isn't found.
        std::unique_ptr<CMessageItem> item(history ? history->getMessageHistoryItem(str(in, "mid"))
                                                   : nullptr);
        // The path is copied into the answer before the item is deleted. An empty path with "held"
        // true means a stored message without a file name; with "held" false there is no message.
        return QJsonObject{ { "held", bool(item) },
                            { "path", item ? item->m_strFileName : QString() } };
    });

    // Portraits: {"team", "path"}; {"team", "head", "type"} as a list paints it.
    registry.addCommand("uploadPortrait", [](const QJsonObject &in) {
        return seq(handlers()->GetGroupHandler()->uploadGroupPortrait(str(in, "team"), str(in, "path")));
    });
    registry.addCommand("portraitPath", [](const QJsonObject &in) {
        // The path is returned directly, so this answer has no sequence number.
        return QJsonObject{ { "path", handlers()->GetGroupHandler()->getPortraitPath(
                                          str(in, "team"), str(in, "head"), in.value("type").toInt()) } };
    });

    // Task management: {"server", "app"} set the service's addresses; {"team"}; {"url"}.
    registry.addCommand("taskmngSetup", [](const QJsonObject &in) {
        // The two addresses live in different objects, the server's in the models hub and the
        // app's in the system settings. Each call writes both, so send both keys even to change
        // one.
        CIMModels::GetInstance()->setTaskmngServerURL(str(in, "server"));
        CIMModels::GetInstance()->getSystemSettings()->setTaskmngUrl(str(in, "app"));
        return QJsonObject();
    });
    registry.addCommand("createTaskmng", [](const QJsonObject &in) {
        return seq(handlers()->GetAppTaskmngHandler()->createTaskmng(str(in, "team")));
    });
    registry.addCommand("directURL", [](const QJsonObject &in) {
        return QJsonObject{ { "url", handlers()->GetAppTaskmngHandler()->getDirectURL(str(in, "url")) } };
    });

    // Beyond the team and the outcome the team commands print: the bulletin published, the
    // announcement a list leaves, the task team that failed.
    registry.addEvent<CIMGroupBulletinAddedEvent>(
        IMEVENT_GROUP_BULLETIN_ADDED, [](CIMGroupBulletinAddedEvent *added) -> QJsonObject {
            QJsonObject out = teamEvent(added->getGroupId(), added->getErrorCode());
            // A copy of the inner bulletin is held by value, so both reads below use the same
            // object, whatever getBulletin returns.
            const CBulletinParam b = added->getBulletin().getBulletin();
            out.insert("bulletin", b.getBulletinId());
            out.insert("content", qs(b.getContent()));
            return out;
        });
    registry.addEvent<CIMGroupBulletinGetListEvent>(
        IMEVENT_GROUP_BULLETIN_GET_LIST, [](CIMGroupBulletinGetListEvent *l) -> QJsonObject {
            QJsonObject out = teamEvent(l->getGroupId(), l->getErrorCode());
            CTeamParam team;
            // The announcement comes from the team model at the moment the event is handled, not
            // from the event. It shows what the list left in the model, so it should be read
            // together with the code.
            CIMModels::GetInstance()->GetGroupModel()->findGroupByID(qs(l->getGroupId()), team);
            out.insert("announcement", qs(team.getAnnouncement()));
            return out;
        });
    registry.addEvent<CAppTaskmngTaskCreatedEvent>(
        IMEVENT_APP_TASKMNG_TASK_CREATED, [](CAppTaskmngTaskCreatedEvent *c) -> QJsonObject {
            // The group id goes in without qs here, which is why this event doesn't use teamEvent.
            return { { "code", c->getErrorCode() }, { "team", c->getGroupId() } };
        });
}

} // namespace kxpeer
