#pragma once

#include <QString>

// The files of messages in the signed-in user's save folder: pictures in "images", voice clips
// in "voice", map pictures in "position", each named by an id that came with a message or from
// the file server. Such an id names a file only when it is a plain name and the file lies inside
// its folder.
namespace KxSaveFolders {

inline constexpr char Images[] = "images";
inline constexpr char Voice[] = "voice";
inline constexpr char Position[] = "position";

// The save folder (made on first use, with its sub-folders), without a trailing separator;
// empty without a signed-in user.
QString savePath();
// Not empty, no '/' or '\', and not beginning with '.' (which also refuses "." and "..").
bool isPlainName(const QString &name);
// <save folder>/<folder>/<name><suffix>; empty when the name is not plain, there is no save
// folder, or the path would not lie inside the folder.
QString fileIn(const char *folder, const QString &name, const QString &suffix = QString());

} // namespace KxSaveFolders
