#pragma once

#include <QString>

#include <functional>

// Names of received files. A name that came from a message or a server's list is reduced to its
// base name before it names a file, and the final path must lie inside its folder.
namespace KxFileNames {

// The text after the last '/' or '\'; empty when that is empty, "." or "..".
QString baseName(const QString &name);
// folder + "/" + name when the name is a base name and the result lies inside the folder; else
// empty.
QString pathInside(const QString &folder, const QString &name);
// The name, or when folder + name is taken "base(n).ext" with n drawn from next() until one is
// free (the extension from the last '.', with its dot). Empty when the name is no base name.
QString freeName(const QString &folder, const QString &name, const std::function<int()> &next);

// The one counter of the whole process that numbers taken names: starts at 1, grows by one for
// every name tried, whatever the file.
int nextSaveAsNumber();
// Tests set where it goes on from.
void setNextSaveAsNumber(int next);

} // namespace KxFileNames
