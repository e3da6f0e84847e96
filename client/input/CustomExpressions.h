#pragma once

#include <QString>
#include <QStringList>

// The custom expressions on disk: one folder per group under the signed-in user's local save
// folder, the group "Favorites" always present, one picture file per expression.
namespace kxexpressions {

// The folder name of the group that always exists; the picker shows it under its translated
// name.
inline const QString FavoritesFolder = QStringLiteral("Favorites");
// The largest picture file offered to the groups.
constexpr qint64 kMaxExpressionFileSize = 2097152;
// A group chooser allows this many groups, Favorites included.
constexpr int kMaxGroupCount = 5;

// Whether a name names a folder directly inside the root: not empty, no "." or "..", no path
// separator.
bool isPlainGroupName(const QString &name);

// The text of an IDS key: the core's translator's (the application object), else the
// client's localizer's; empty when neither has it.
QString text(const char *key);

} // namespace kxexpressions

// The root folder of the custom expressions: the local save folder + "/kxface"; empty while no
// user is signed in.
QString getCustomExpressionRoot();
// The root (out) and the groups appended to `groups`: "Favorites" first, then the other direct
// sub-folders (hidden ones too, no links) by name ignoring case. Creates the root and its
// "Favorites" folder when they are missing.
void getCustomExpressionGroups(QString &root, QStringList &groups);
// Removes a folder's visible entries, then the folder and each parent left empty. An empty path
// gives false, a missing folder true; hidden entries stay, and so does their folder (false).
bool removeFolderTree(const QString &folder);
