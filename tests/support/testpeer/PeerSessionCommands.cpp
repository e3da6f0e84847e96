// The frame's commands and events: sign-in and out, quit, command failures.
#include "KxTestPeer.h"

#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMDisconnectEvent.h"
#include "session/command/CIMLoginResultEvent.h"

#include <QCoreApplication>

namespace kxpeer {

// Registers the commands that sign the account in and out and stop the program, and the events
// that report how a session goes. A login or logout command hands over to the connect handler and
// answers at once with an empty object, which says nothing of success. The login result arrives
// later as an event, so a caller waits for that event rather than for the answer.
void addSessionCommands(Registry &registry)
{
    // Called directly, quit would run inside this handler before it returns; queued, it waits
    // until control is back in the event loop.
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
        // A missing or non-string value becomes an empty string, and Login is still called with
        // it.
        CIMBussHandlers::GetInstance()->GetConnectHandler()->Login(
            in.value(QStringLiteral("user")).toString(),
            in.value(QStringLiteral("password")).toString());
        return QJsonObject();
    });

    registry.addEvent<CIMLoginResultEvent>(IMEVENT_LOGIN_RESULT, [](CIMLoginResultEvent *login) {
        // The result is sent as the enum's number, not its name.
        return QJsonObject{ { QStringLiteral("code"), int(login->getLoginResult()) },
                            { QStringLiteral("reconnecting"), login->getIsReconnecting() } };
    });
    registry.addEvent<CIMDisconnectEvent>(IMEVENT_DISCONNECT, [](CIMDisconnectEvent *e) {
        return QJsonObject { { QStringLiteral("reason"), int(e->getDisconnectType()) } };
    });
    registry.addEvent<CIMCmdErrorEvent>(IMEVENT_CMD_ERROR, [](CIMCmdErrorEvent *error) {
        return QJsonObject{ { QStringLiteral("command"), error->getCommandId() },
                            { QStringLiteral("type"), error->getCommandType() },
                            { QStringLiteral("code"), error->getErrorCode() } };
    });
}

} // namespace kxpeer
