#pragma once

#include "platform/window/WindowTypes.h"

#include <Qt>

class QKeyEvent;

namespace KxWin {

// The virtual-key code of a Qt key on a US keyboard layout (a shifted symbol gives its key's
// code); 0 for a key without one.
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers);
// Whether the key sits in the extended block (arrows, the editing keys, right modifiers).
bool IsExtendedKey(int key);
// The lParam of a key message for the event: repeat count 1, scan code, extended bit, the
// context bit (Alt held) and, for a release, the previous-state and transition bits.
LPARAM KeyMessageLParam(const QKeyEvent *event, bool release);

} // namespace KxWin
