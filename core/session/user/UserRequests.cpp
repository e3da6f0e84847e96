#include "session/user/UserRequests.h"

#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMBaseCommand.h"
#include "session/json/CJsonParam.h"

#include <QStringList>
#include <QUrl>

namespace kxuser {

QString encodeValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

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
    return code == 0 ? 2 : code;
}

QString textMember(const Json::Value &object, const char *key)
{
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

} // namespace kxuser
