#pragma once

#include <QByteArray>
#include <QString>

namespace kxtest {

// Writes bytes to a local socket from a child process whose effective uid is another user's
// (the one a peer's credentials name) while it still reaches root-owned folders through the
// file system uid; root only. Spins the event loop while the child runs, so a window of this
// process can take the connection. Returns the child's exit code: 0 when the connection was
// closed without an answer, 1 when something was read back, above 1 when the child could not
// connect or write; -1 when no child could run or it did not end within ms.
int writeAsOtherUid(
    const QString &socketPath, const QByteArray &bytes, unsigned uid = 65534, int ms = 30000);

} // namespace kxtest
