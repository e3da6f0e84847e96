/*
 * Helpers for the user requests: they build and read form text, take values out of JSON replies
 * with a fallback in place of an error, report a failed command on the event bus, and name and
 * copy cached pictures. The JSON helpers fit together in order: parseReply, replyObject,
 * isSuccess, then failureCode for a reply that did not succeed, a condition failureCode does not
 * check itself.
 */
#include "session/user/UserRequests.h"

#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CUtil.h"
#include "session/command/CIMBaseCommand.h"
#include "models/CIMJid.h"
#include "session/json/CJsonParam.h"
#include "session/user/UserLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QStringList>
#include <QUrl>

namespace kxuser {

QString encodeValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Only the value is encoded, so the key must be plain text: adding a with "1 2" and then b with
// "x&y" gives a=1%202&b=x%26y.
CFormText &CFormText::add(const QString &key, const QString &value)
{
    if (!m_text.isEmpty())
        m_text += QLatin1Char('&');
    m_text += key + QLatin1Char('=') + encodeValue(value);
    return *this;
}

QMap<QString, QString> readForm(const std::string &text)
{
    QMap<QString, QString> map;
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char('&'));
    for (const QString &part : parts) {
        const QStringList pair = part.split(QLatin1Char('='));
        // A part with no '=' or more than one is dropped; "a=" gives an empty value, and a
        // repeated key keeps its last value.
        if (pair.size() == 2)
            map.insert(pair.at(0), QUrl::fromPercentEncoding(pair.at(1).toLatin1()));
    }
    return map;
}

bool parseReply(const QByteArray &body, Json::Value &root)
{
    return CJsonParam::parseJson(body.toStdString(), root);
}

Json::Value replyObject(const Json::Value &root)
{
    return root.isObject() ? root : Json::Value(Json::objectValue);
}

bool isSuccess(const Json::Value &reply)
{
    return intMember(reply, "code", 0) == 1;
}

int failureCode(const Json::Value &reply)
{
    const int code = intMember(reply, "code", 0);
    // A missing code reads as 0, which the events use for success, so it becomes 2; a code of 5
    // stays 5.
    return code == 0 ? 2 : code;
}

QString textMember(const Json::Value &object, const char *key)
{
    // JsonCpp treats a key lookup on an array, text or number as an error, so those are turned
    // away first.
    if (!object.isObject())
        return QString();
    const Json::Value &v = object[key];
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

int intMember(const Json::Value &object, const char *key, int fallback)
{
    if (!object.isObject() || !object.isMember(key))
        return fallback;
    int value = fallback;
    return CJsonParam::getInt(object[key], value) ? value : fallback;
}

void postCommandError(CIMBaseCommand *command, int code, bool withUserParam)
{
    if (!command)
        return;
    auto *event = new CIMCmdErrorEvent();
    event->setCommandId(int(command->getCommandId()));
    event->setCommandType(command->getCommandType());
    event->setErrorCode(code);
    if (withUserParam)
        event->setUserParam(command->getUserParam().toUtf8().toStdString());
    CIMEventBus::GetInstance()->postEvent(event);
}

QString cachedPicturePath(const QString &folder, const QString &id, const QString &ext)
{
    const QString name = CIMJid::fileNameOfId(id);
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    const QString kept = CUtil::plainFileExt(ext);
    if (kept != ext)
        qCInfo(lcKxUser, "a cached picture's extension is not used");
    // The name is joined straight on, so the folder has to end in '/'.
    const QString path = folder + name + QLatin1Char('.') + kept;
    // The name holds no separator and no leading dot, so the file is the folder's own.
    if (QFileInfo(path).absolutePath() != QFileInfo(folder + QLatin1Char('x')).absolutePath())
        return QString();
    return path;
}

bool replaceWithCopy(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit, so each early
    // return leaves the old target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof(buffer));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    return out.commit();
}

} // namespace kxuser
