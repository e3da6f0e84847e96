#pragma once

// kx-testpeer: one signed-in core in a process of its own, driven over stdin and stdout by a
// test. Each input line is one JSON command {"cmd": name, "id": any, ...}; each output line is
// one JSON object: {"event": type, ...} for an event the bus delivered, {"answer": name,
// "id": ..., ...} for a command's answer, {"error": text} for a line it could not take.

#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <string>

class CIMEvent;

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
    const std::map<std::string, Command> &commands() const { return m_commands; }
    const std::map<int, EventWriter> &events() const { return m_events; }

private:
    std::map<std::string, Command> m_commands;
    std::map<int, EventWriter> m_events;
};

// Writes one line to stdout at once.
void writeLine(const QJsonObject &line);

// The frame's own: login and logout, "quit", events 1, 50 and 51.
void addSessionCommands(Registry &registry);
// Presence, typing, the settings cache and profiles, with their events.
void addUserCommands(Registry &registry);
// File transfers through the manager, one line per manager signal ({"signal": name, ...}).
void addFileCommands(Registry &registry);

} // namespace kxpeer
