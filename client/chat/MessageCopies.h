#pragma once

#include <QList>
#include <QString>

#include <memory>

class CMessageItem;
class CMessageObj;

namespace KxChat {

// Copies of the body objects a window draws while the sender takes the originals: text,
// picture, mention, voice and file objects; other kinds are left out. The caller frees them
// (CMessageItem::FreeMessageObjList).
QList<CMessageObj *> drawnCopies(const QList<CMessageObj *> &objects);

// The signed-in user's stored message of an id, the caller's; null when there is none.
std::unique_ptr<CMessageItem> storedMessage(const QString &msgId);

} // namespace KxChat
