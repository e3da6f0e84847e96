#pragma once

#include <QList>

class CMessageObj;

namespace KxChat {

// Copies of the body objects a window draws while the sender takes the originals: text,
// picture, mention, voice and file objects; other kinds are left out. The caller frees them
// (CMessageItem::FreeMessageObjList).
QList<CMessageObj *> drawnCopies(const QList<CMessageObj *> &objects);

} // namespace KxChat
