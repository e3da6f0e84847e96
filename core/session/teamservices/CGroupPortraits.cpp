/*
 * Finds, downloads and uploads team pictures and keeps them in a local cache. getPortraitPath
 * answers at once with a built-in picture's number, a cached file or an empty string; in the last
 * case it may start a download whose end is told by an event. Commands carry the team id with
 * them, and the answer handlers read it back from there. Two records steer the downloads: a count
 * of running ones per team and the time of the last failure per address.
 */
#include "session/teamservices/CGroupPortraits.h"

#include "runtime/CIMEventBus.h"
#include "runtime/CKxClock.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"
#include "session/teamservices/ITeamServiceContext.h"
#include "session/teamservices/TeamServicesLog.h"
#include "session/user/UserRequests.h"
#include "teams/TeamEvents.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Used both to write the team id into a command and to read it back, so the two sides cannot drift
// apart.
const QString kTeamIdKey = QStringLiteral("teamId");
const QString kBuiltInPrefix = QStringLiteral("group_head_");
const int kPictures = 7;

void postUploaded(int code, const QString &teamId, const QString &path, const QString &url)
{
    auto *event = new CIMGroupPortraitUploadedEvent();
    event->setErrorCode(code);
    event->setGroupId(teamId);
    event->setPortraitPath(path);
    event->setPortraitURL(url);
    CIMEventBus::GetInstance()->postEvent(event);
}

void postFetched(int code, const QString &teamId, const QString &path)
{
    auto *event = new CIMGroupPortraitFetchedEvent();
    event->setErrorCode(code);
    event->setGroupId(teamId);
    event->setPortraiPath(path);
    CIMEventBus::GetInstance()->postEvent(event);
}

// Downloads carry the team id in their encoded form text; uploads carry it in the field map, so
// this does not serve them.
QString downloadTeamId(CIMHttpCommand *command)
{
    return kxuser::readForm(command->getPostData()).value(kTeamIdKey);
}

} // namespace

CGroupPortraits::CGroupPortraits() = default;
CGroupPortraits::~CGroupPortraits() = default;

bool CGroupPortraits::isPortraitURL(const QString &headInfo)
{
    return headInfo.startsWith(QLatin1String("http"));
}

// Each picture takes three consecutive numbers: the small size adds 1, the medium one 2, any other
// type 0. "group_head_03" in medium gives (3 - 1) * 3 + 2 = 8. The picture is clamped to 0..6, so
// "group_head_12" counts as the seventh. Text without the prefix or without a readable number
// gives the first picture.
int CGroupPortraits::builtInIndex(const QString &headInfo, int type)
{
    int picture = 0;
    if (headInfo.startsWith(kBuiltInPrefix)) {
        bool ok = false;
        // Takes exactly two characters, so the number needs its leading zero: "group_head_5"
        // yields "_5", which does not parse.
        const int number = headInfo.right(2).toInt(&ok);
        picture = ok ? qBound(0, number - 1, kPictures - 1) : 0;
    }
    const int size = type == GROUP_HEAD_TYPE_SMALL ? 1 : type == GROUP_HEAD_TYPE_MEDIUM ? 2 : 0;
    return picture * 3 + size;
}

QString CGroupPortraits::getRandomPortrait()
{
    // bounded(4) gives 0 to 3, so the names run from "group_head_01" to "group_head_04". The
    // padding to two digits is what builtInIndex expects.
    const int number = int(QRandomGenerator::global()->bounded(4)) + 1;
    return kBuiltInPrefix + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString CGroupPortraits::getLocalPortraitPath(const QString &teamId, const QString &ext)
{
    ITeamServiceContext *ctx = ITeamServiceContext::installed();
    return ctx ? kxuser::cachedPicturePath(ctx->teamVCardPath(), teamId, ext) : QString();
}

// The order of the checks matters: a cached file is used even after a failed download, and a new
// download starts only if none is running and the last failure is old enough. An empty result
// means no picture for now.
QString CGroupPortraits::getPortraitPath(const QString &teamId, const QString &headInfo, int type)
{
    if (!isPortraitURL(headInfo))
        return QString::number(builtInIndex(headInfo, type));
    const QString local = getLocalPortraitPath(teamId, CUtil::getFileExt(headInfo));
    if (local.isEmpty())
        return QString();
    if (QFileInfo::exists(local))
        return local;
    if (isFetching(teamId))
        return QString();
    // Failures are kept by address and not by team, so a team that gets a new picture address is
    // not held back by the old one.
    const auto failed = m_failedUrls.constFind(headInfo);
    if (failed != m_failedUrls.constEnd()
        && CKxClock::monotonicMs() - failed.value() < m_nRetryIntervalMs)
        return QString();
    startDownload(teamId, headInfo, local);
    return QString();
}

// Unlike getPortraitPath this ignores running downloads and earlier failures. A 0 covers three
// cases: no cache path, a file already there without force, or a command that was not sent.
int CGroupPortraits::fetchGroupPortrait(const QString &teamId, const QString &url, bool force)
{
    const QString local = getLocalPortraitPath(teamId, CUtil::getFileExt(url));
    if (local.isEmpty()) {
        qCInfo(lcKxTeamServices) << "team portrait: no cache file for team" << teamId;
        return 0;
    }
    if (!force && QFileInfo::exists(local))
        return 0;
    return startDownload(teamId, url, local);
}

int CGroupPortraits::startDownload(const QString &teamId, const QString &url, const QString &local)
{
    const std::string form = kxuser::CFormText().add(kTeamIdKey, teamId).utf8();
    auto *command = new CIMHttpCommand(this, DownloadCommand, HTTP_MODE_DOWNLOAD,
                                       url.toUtf8().toStdString(), form);
    command->setFilePath(local);
    // Counted before DoCommand, so an answer arriving during that call would find its mark. It is
    // a count because fetchGroupPortrait can start a second download for the same team: 2 falls to
    // 1 at the first answer, and the team stays marked until the second.
    m_inFlight[teamId] += 1;
    const int id = CIMCommandHandler::GetInstance()->DoCommand(command);
    // Nothing went out: no answer will clear the mark.
    if (id == 0 && --m_inFlight[teamId] <= 0)
        m_inFlight.remove(teamId);
    return id;
}

// Returns 0 without an event when there are no settings. Otherwise the outcome comes later as an
// upload event.
int CGroupPortraits::uploadGroupPortrait(const QString &teamId, const QString &filePath)
{
    ITeamServiceContext *ctx = ITeamServiceContext::installed();
    CSystemSettings *settings = ctx ? ctx->teamSystemSettings() : nullptr;
    if (!settings) {
        qCWarning(lcKxTeamServices, "team portrait: no installation; the upload is not sent");
        return 0;
    }
    // Fields go out as they are; the answer handling reads the team id back from them.
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("appKey"), settings->getAppKey());
    fields.insert(kTeamIdKey, teamId);
    auto *command = new CIMHttpCommand(
        this, UploadCommand, HTTP_MODE_UPLOAD,
        QStringLiteral("%1/api/group/uploadPhoto").arg(ctx->teamUserServerURL()).toUtf8().toStdString(),
        fields);
    // The path also serves the answer handling, which copies the picture from there into the
    // cache; the file has to stay in place until then.
    command->setFilePath(filePath);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

// A completed transfer is not yet a success; the handlers judge by the reply in the body.
void CGroupPortraits::OnCmdComplete(CIMBaseCommand *command)
{
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http)
        return;
    const QString body = QString::fromUtf8(http->getResponse());
    if (command->getCommandType() == UploadCommand)
        handleUploadPortraitResponse(body, http);
    else if (command->getCommandType() == DownloadCommand)
        handleDownloadPortraitResponse(body, http);
}

// A transfer that failed (no connection, an HTTP status of 400 or more) is told as an
// unreadable answer; the caller would otherwise wait for ever.
void CGroupPortraits::OnCmdError(int code, const QString &, CIMBaseCommand *command)
{
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http)
        return;
    qCInfo(lcKxTeamServices) << "team portrait: transfer failed with" << code;
    if (command->getCommandType() == UploadCommand) {
        postUploaded(2, http->getFields().value(kTeamIdKey), QString(), QString());
    } else if (command->getCommandType() == DownloadCommand) {
        // The books are closed before the event is posted, so a listener that asks for the picture
        // again finds the retry pause already running.
        downloadEnded(http, false);
        postFetched(2, downloadTeamId(http), QString());
    }
}

void CGroupPortraits::handleUploadPortraitResponse(const QString &body, CIMHttpCommand *command)
{
    Json::Value root;
    if (!kxuser::parseReply(body.toUtf8(), root)) {
        postUploaded(2, QString(), QString(), QString());
        return;
    }
    const QString teamId = command->getFields().value(kTeamIdKey);
    const Json::Value reply = kxuser::replyObject(root);
    if (!kxuser::isSuccess(reply)) {
        postUploaded(kxuser::failureCode(reply), teamId, QString(), QString());
        return;
    }
    const Json::Value data = kxuser::replyObject(reply["data"]);
    // A success reply without the new picture's address is of no use to the team and is reported
    // as 2.
    if (data.empty() || !data.isMember("headPhoto")) {
        postUploaded(2, teamId, QString(), QString());
        return;
    }
    const QString url = kxuser::textMember(data, "headPhoto");
    const QString source = QFile::decodeName(command->getFilePath().c_str());
    QString path = getLocalPortraitPath(teamId, CUtil::getFileExt(source));
    // The new picture replaces the cached one whole; a failed copy keeps the old one.
    if (!path.isEmpty() && !kxuser::replaceWithCopy(source, path)) {
        qCWarning(lcKxTeamServices, "team portrait: the uploaded picture could not be cached");
        // The upload itself succeeded, so the event still carries code 0 and the address; the
        // empty path says that there is no local copy.
        path.clear();
    }
    // Runs before the event is posted, so the updater has been called by the time listeners hear
    // of the new picture.
    if (m_headUpdater)
        m_headUpdater(teamId, url);
    postUploaded(0, teamId, path, url);
}

// Each way out passes through downloadEnded once, before its event; a path that skipped it would
// leave the team marked as downloading.
void CGroupPortraits::handleDownloadPortraitResponse(const QString &body, CIMHttpCommand *command)
{
    Json::Value root;
    if (!kxuser::parseReply(body.toUtf8(), root)) {
        downloadEnded(command, false);
        postFetched(2, QString(), QString());
        return;
    }
    const QString teamId = downloadTeamId(command);
    const Json::Value reply = kxuser::replyObject(root);
    const bool ok = kxuser::isSuccess(reply);
    downloadEnded(command, ok);
    if (!ok) {
        postFetched(kxuser::failureCode(reply), teamId, QString());
        return;
    }
    postFetched(0, teamId, QFile::decodeName(command->getFilePath().c_str()));
}

// Takes one download off the team's count and notes the outcome for the address. Success wipes an
// earlier failure; a failure stores the present time, from which getPortraitPath measures its
// retry pause.
void CGroupPortraits::downloadEnded(CIMHttpCommand *command, bool ok)
{
    const QString teamId = downloadTeamId(command);
    // find, unlike operator[], adds no entry for a team that is not there. The entry goes when its
    // count reaches 0.
    auto it = m_inFlight.find(teamId);
    if (it != m_inFlight.end() && --it.value() <= 0)
        m_inFlight.erase(it);
    // Has to be the same text as the headInfo given to getPortraitPath, since that is the key it
    // looks up.
    const QString url = QString::fromStdString(command->getUrl());
    if (ok)
        m_failedUrls.remove(url);
    else
        m_failedUrls.insert(url, CKxClock::monotonicMs());
}
