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

namespace KxWin {

// The state of Shift, Ctrl and Alt while the current message is handled: what the host window
// read from its last key or mouse event (a test or a synthesised message may set it).
Qt::KeyboardModifiers KeyModifiers();
void SetKeyModifiers(Qt::KeyboardModifiers modifiers);
// GetKeyState for VK_SHIFT, VK_CONTROL and VK_MENU: negative while the key is held; 0 for the
// others.
short GetKeyState(int virtualKey);

} // namespace KxWin
