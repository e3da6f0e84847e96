#pragma once

#include <QString>

#include <functional>

class CMessageItem;
class QWidget;

// The receive routine of a file a stored message offers, shared by the windows that receive
// such files (the chat window, the favourites window); each starts the download in its own
// transfer list through `start`.
namespace KxReceiveOfferedFile {

// The task id and file name a message offers: a shared-file notice's file, or the single file
// body object of a message with exactly one body object. False when it offers none.
bool offeredFile(const CMessageItem &message, QString &taskId, QString &name);

using Starter
    = std::function<void(const QString &msgId, const QString &target, const QString &taskId)>;

// Looks the message up in the signed-in user's history (nothing happens without it), picks the
// target (the save dialog proposing the name when saveAs, else the name inside the receive
// folder under the received-file name rule), reports a target that cannot be replaced
// ("IDS_FILE_IS_OCCUPIED"), and calls start. An existing file is not removed first: the
// download replaces it only when it has finished. True when start was called.
bool receive(const QString &msgId, bool saveAs, QWidget *owner, const Starter &start);

} // namespace KxReceiveOfferedFile
