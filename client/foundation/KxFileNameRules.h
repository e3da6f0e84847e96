#pragma once

#include <QString>

// Names that came from outside (a message, a peer's offer, a server's list) name a local file
// only as a plain base name, and the file they name must lie inside the folder meant for it: a
// crafted name must never reach another file of the user.
namespace KxFileNameRules {

// Not empty, no '/', '\' or NUL, no "..", and not beginning with '.'.
bool isPlainFileName(const QString &name);

// The receive folder of a save folder: the save folder without its trailing separators, then
// "/filerecv". Empty for an empty save folder.
QString receiveFolder(const QString &saveFolder);
// The signed-in user's receive folder (`CUserSettings::getLocalSavePath`); empty without one.
QString receiveFolder();

// <receive folder>/<name> when the name is a plain file name and that path lies inside the
// receive folder; else empty, with a warning naming the refused name.
QString receivedFileTarget(const QString &saveFolder, const QString &name);
// The same in the signed-in user's receive folder.
QString receivedFileTarget(const QString &name);

} // namespace KxFileNameRules
