#pragma once

#include "platform/KxPlatformGlobal.h"

// The keyboard's lock indicators as the desktop shows them.
namespace KxKeyboardState {

// Whether Caps Lock is on: the XKB indicator on X11; false where the state cannot be read.
KXPLATFORM_EXPORT bool isCapsLockOn();

} // namespace KxKeyboardState
