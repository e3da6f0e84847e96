// The frame's commands and events: sign-in and out, quit, command failures.
#include "KxTestPeer.h"

#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMDisconnectEvent.h"
#include "session/command/CIMLoginResultEvent.h"

#include <QCoreApplication>

namespace kxpeer {

void addSessionCommands(Registry &registry)
{
    registry.addCommand("quit", [](const QJsonObject &) {
        // Leaves the loop once this answer is out.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
        return QJsonObject();
    });
    registry.addCommand("logout", [](const QJsonObject &) {
        CIMBussHandlers::GetInstance()->GetConnectHandler()->LogOut();
        return QJsonObject();
    });
    registry.addCommand("login", [](const QJsonObject &in) {
        CIMBussHandlers::GetInstance()->GetConnectHandler()->Login(
            in.value(QStringLiteral("user")).toString(),
            in.value(QStringLiteral("password")).toString());
        return QJsonObject();
    });

    registry.addEvent(IMEVENT_LOGIN_RESULT, [](CIMEvent *e) {
        auto *login = static_cast<CIMLoginResultEvent *>(e);
        return QJsonObject{ { QStringLiteral("code"), int(login->getLoginResult()) },
                            { QStringLiteral("reconnecting"), login->getIsReconnecting() } };
    });
    registry.addEvent(IMEVENT_DISCONNECT, [](CIMEvent *e) {
        return QJsonObject{
            { QStringLiteral("reason"), int(static_cast<CIMDisconnectEvent *>(e)->getDisconnectType()) } };
    });
    registry.addEvent(IMEVENT_CMD_ERROR, [](CIMEvent *e) {
        auto *error = static_cast<CIMCmdErrorEvent *>(e);
        return QJsonObject{ { QStringLiteral("command"), error->getCommandId() },
                            { QStringLiteral("type"), error->getCommandType() },
                            { QStringLiteral("code"), error->getErrorCode() } };
    });
}

} // namespace kxpeer
