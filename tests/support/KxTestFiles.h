#pragma once

#include <QByteArray>
#include <QString>

namespace kxtest {

// Reads a whole file; empty when it cannot be opened.
QByteArray readFile(const QString &path);
// Writes a whole file, creating folders; returns success.
bool writeFile(const QString &path, const QByteArray &data);
// The permission bits of a path itself (a link is not followed); 0 when it is not there.
unsigned fileMode(const QString &path);
// Writes a script the tests run as a program (owner may read and run it); returns success.
bool writeProgram(const QString &path, const QByteArray &script);

} // namespace kxtest
