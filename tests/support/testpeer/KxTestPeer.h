#pragma once

// The frame of the test peers (kx-testpeer, and kx-clientpeer with the client's transfers):
// one signed-in core in a process of its own, driven over stdin and stdout by a test. Each input
// line is one JSON command {"cmd": name, "id": any, ...}; each output line is one JSON object:
// {"event": type, ...} for an event the bus delivered, {"answer": name, "id": ..., ...} for a
// command's answer, {"error": text} for a line it could not take.

#include "runtime/CIMEvent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <typeinfo>

namespace kxpeer {

// A command: takes its input line, returns the answer's members.
using Command = std::function<QJsonObject(const QJsonObject &input)>;
// An event's members beyond its type.
using EventWriter = std::function<QJsonObject(CIMEvent *event)>;

// Commands by name and event writers by type; each area of the core adds its own.
class Registry
{
public:
    void addCommand(const std::string &name, Command command) { m_commands[name] = std::move(command); }
    void addEvent(int type, EventWriter writer) { m_events[type] = std::move(writer); }
    // A writer of the events of that type that are of class Event (eventAs); an event of
    // another class under the type prints its class instead of being read as this one.
    template <class Event, class Writer> void addEvent(int type, Writer writer)
    {
        m_events[type] = [writer](CIMEvent *e) -> QJsonObject {
            if (Event *typed = eventAs<Event>(e))
                return writer(typed);
            return QJsonObject { { QStringLiteral("unexpectedClass"),
                QString::fromLatin1(typeid(*e).name()) } };
        };
    }
    const std::map<std::string, Command> &commands() const { return m_commands; }
    const std::map<int, EventWriter> &events() const { return m_events; }

private:
    std::map<std::string, Command> m_commands;
    std::map<int, EventWriter> m_events;
};

// What makes one peer program: its name, whether it runs a QApplication (on the offscreen
// platform unless one is named) or a QCoreApplication, and the commands and events it adds.
// They are added once the core has started; session commands come with the frame.
struct PeerProgram
{
    const char *name;
    bool widgets = false;
    std::function<void(Registry &)> addCommands;
    // Runs after the loop, before the core ends: what the program made of its own goes.
    std::function<void()> atEnd;
};

// The whole life of a peer: options, the installation below --root, the core, the sign-in and
// the steps after it, the line loop until "quit" or the end of stdin, the core's end. The
// program's exit code.
int runPeer(int argc, char *argv[], const PeerProgram &program);

// Writes one line to stdout at once.
void writeLine(const QJsonObject &line);

// The texts of a JSON array of ids in an input line.
inline QList<QString> idsOf(const QJsonValue &value)
{
    QList<QString> ids;
    for (const QJsonValue &id : value.toArray())
        ids.append(id.toString());
    return ids;
}

// A text member of an input line; empty when absent.
inline QString str(const QJsonObject &in, const char *key)
{
    return in.value(QLatin1String(key)).toString();
}

inline QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// The answer of a command that was sent: its sequence number.
inline QJsonObject seq(int id)
{
    return QJsonObject{ { QStringLiteral("seq"), id } };
}

// The frame's own: login and logout, "quit", events 1, 50 and 51.
void addSessionCommands(Registry &registry);
// Presence, typing, the settings cache and profiles, with their events.
void addUserCommands(Registry &registry);
// Sending, recalls, read notices, the history and the roamed history, with their events.
void addMessageCommands(Registry &registry);
// One command per team operation, the team model and every team event.
void addTeamCommands(Registry &registry);
// Bulletins, shared files, portraits and task management, with the events the team commands
// do not print in full (registered after them: a writer replaces theirs for the same type).
void addTeamServiceCommands(Registry &registry);
// Service numbers and the portal's jump page, with their events.
void addServiceNumberCommands(Registry &registry);
// File transfers through the manager, one line per manager signal ({"signal": name, ...}).
void addFileCommands(Registry &registry);
// The sharing side of remote help on this peer's X display, with its signals
// ({"vncSignal": subtype}), the engine's boxes ({"vncBox": text}) and the display's button
// presses ({"click": {x, y, button}}).
void addVncCommands(Registry &registry);

} // namespace kxpeer
