/*
 * Registers, removes and lists a team's shared files, and mirrors the server's answers in the
 * shared-file model. Requests go out through kxteam::sendTeamCommand, and OnCmdComplete handles
 * the replies by command type, changing the model before the matching event is posted. The model
 * is touched only on a reply without the error flag, never when the request is sent. Apart from
 * that flow, m_mapUploads keeps the local path of each registered file under its task id for
 * FindMyUploadShareFile.
 */
#include "session/teamservices/CIMGroupShareFileHandler.h"

#include "models/people/CIMGroupShareFileModel.h"
#include "runtime/CUtil.h"
#include "session/command/CIMBaseCommand.h"
#include "session/command/CIMCommandTypes.h"
#include "session/teamservices/ITeamServiceContext.h"
#include "session/teamservices/TeamRequests.h"
#include "session/teamservices/TeamServicesLog.h"
#include "store/CGroupSharedFileItem.h"
#include "store/CUserAccount.h"
#include "teams/ShareFileParams.h"
#include "teams/TeamEvents.h"
#include "teams/TeamReplyBodies.h"

using kxteam::text;
using kxteam::utf8;

namespace {

// Null when no context is installed; OnCmdComplete then skips the model changes but still posts
// its events.
CIMGroupShareFileModel *shareFileModel()
{
    ITeamServiceContext *ctx = ITeamServiceContext::installed();
    return ctx ? ctx->teamShareFileModel() : nullptr;
}

} // namespace

CIMGroupShareFileHandler::CIMGroupShareFileHandler() = default;
CIMGroupShareFileHandler::~CIMGroupShareFileHandler() = default;

int CIMGroupShareFileHandler::addShareFile(const QString &teamId, const QString &taskId,
                                           const QString &filePath, uint64_t fileSize,
                                           uint32_t expireTime)
{
    // Recorded first: the file is on the file server whether or not the list takes it.
    m_mapUploads.insert(taskId, filePath);
    auto *param = new CShareFileAddParam();
    // The false leaves the app key out of the request. On failure the parameter has not been
    // handed over yet and must be deleted here, while the path recorded above stays.
    if (!kxteam::fillAction(*param, teamId, false)) {
        delete param;
        return 0;
    }
    // The context and its account need no test here: fillAction has just succeeded, which it does
    // only when both exist.
    ITeamServiceContext *ctx = ITeamServiceContext::installed();
    param->setFromNick(utf8(ctx->teamUserAccount()->getDisplayName()));
    CShareFileParam &file = param->getShareFileinfo();
    file.setTaskId(utf8(taskId));
    // Just the file name goes to the server; the local path stays in m_mapUploads.
    file.setFileName(utf8(CUtil::filePath2FileName(filePath)));
    file.setFileSize(fileSize);
    file.setExpireTime(expireTime);
    return kxteam::sendTeamCommand(this, TCP_CMD_ADD_TEAM_SHAREFILE, param);
}

int CIMGroupShareFileHandler::deleteShareFile(const QString &teamId,
                                              std::list<int32_t> &shareFileIds)
{
    auto *param = new CShareFileRemoveParam();
    if (!kxteam::fillAction(*param, teamId, false)) {
        delete param;
        return 0;
    }
    // All ids travel in one command, so one reply and one removed event answer the whole list.
    param->setShareFileIds(shareFileIds);
    return kxteam::sendTeamCommand(this, TCP_CMD_REMOVE_TEAM_SHAREFILE, param);
}

int CIMGroupShareFileHandler::getShareFileList(const QString &teamId, int32_t page,
                                               int32_t pageSize)
{
    auto *param = new CShareFileGetListParam();
    // Page 1 is stored as index 0. The size matters to the reply too, as the list branch of
    // OnCmdComplete replaces the team's files with what it receives.
    kxteam::fillPage(*param, teamId, page, pageSize);
    return kxteam::sendTeamCommand(this, TCP_CMD_GET_TEAM_SHAREFILE_LIST, param);
}

QString CIMGroupShareFileHandler::FindMyUploadShareFile(const QString &taskId) const
{
    return m_mapUploads.value(taskId);
}

void CIMGroupShareFileHandler::HandleNotifyMessage(const CMessageParam &) {}

void CIMGroupShareFileHandler::OnCmdError(int, const QString &, CIMBaseCommand *) {}

CGroupSharedFileItem CIMGroupShareFileHandler::CShareFileParam2CGroupSharedFileItem(
    CShareFileParam file)
{
    // Copies the record field by field, its team account included; the list branch overwrites that
    // account afterwards.
    CGroupSharedFileItem item;
    item.setShareFileId(file.getShareFileId());
    item.setTeamAccount(file.getTeamAccount());
    item.setUserAccount(file.getUserAccount());
    item.setTaskId(file.getTaskId());
    item.setFileName(file.getFileName());
    item.setFileSize(file.getFileSize());
    item.setExpireTime(file.getExpireTime());
    item.setStatus(file.getStatus());
    item.setCreateAt(file.getCreateAt());
    item.setUpdateAt(file.getUpdateAt());
    return item;
}

void CIMGroupShareFileHandler::OnCmdComplete(CIMBaseCommand *command)
{
    Json::Value result;
    bool error = false;
    // Anything but a TCP command is ignored, with neither an event nor a model change.
    if (!command || !kxteam::tcpReply(command, result, error))
        return;
    CIMGroupShareFileModel *model = shareFileModel();
    switch (command->getCommandType()) {
    case TCP_CMD_ADD_TEAM_SHAREFILE:
        kxteam::postReplyEvent<CIMGroupShareFileAddedEvent>(error, [&](auto &event) {
            CMessageShareFile reply;
            reply.getFromJson(result);
            const CShareFileParam file = reply.getShareFileInfo();
            // The add reply names its team inside the file record, whereas the other two replies
            // carry a team id of their own.
            event.setGroupId(file.getTeamAccount());
            CGroupSharedFileItem item = CShareFileParam2CGroupSharedFileItem(file);
            if (model)
                model->addShareFile(item);
        });
        break;
    case TCP_CMD_REMOVE_TEAM_SHAREFILE:
        kxteam::postReplyEvent<CIMGroupShareFileRemovedEvent>(error, [&](auto &event) {
            // When the reply has no usable "team_id", the event's group id is left as constructed.
            kxteam::takeReplyTeamId(event, result);
            std::list<int32_t> ids;
            // Looking up a member by name is allowed only on a JSON object or null, so any other
            // reply is replaced by a null value and gives an empty id list.
            const Json::Value files = result.isObject() ? result["sharefiles"] : Json::Value();
            if (files.isArray()) {
                for (const Json::Value &value : files) {
                    // Taken as a plain number: anything else reads as 0.
                    const int32_t id = value.isInt() ? value.asInt() : 0;
                    // A reply of [7, "8", 9] puts 7, 0 and 9 in the event, and each of them is
                    // also passed to the model's removal.
                    ids.push_back(id);
                    if (model)
                        model->removeShareFile(id);
                }
            }
            event.setShareFiles(ids);
        });
        break;
    case TCP_CMD_GET_TEAM_SHAREFILE_LIST:
        kxteam::postReplyEvent<CIMGroupShareFileGetListEvent>(error, [&](auto &event) {
            CMessageShareFileList reply;
            reply.getFromJson(result);
            event.setGroupId(reply.getTeamId());
            // Leaves only the lambda: the event is still posted, with the group id set above.
            if (!model)
                return;
            // Emptying the team first drops files that are no longer on the server. It also means
            // that fetching a partial page leaves just that page in the model.
            model->removeAll(text(reply.getTeamId()));
            // Every record is filed under the list's team, whatever it says itself.
            for (const CShareFileParam &file : reply.getShareFileItems()) {
                CGroupSharedFileItem item = CShareFileParam2CGroupSharedFileItem(file);
                item.setTeamAccount(reply.getTeamId());
                model->addShareFile(item);
            }
        });
        break;
    default:
        break;
    }
}
