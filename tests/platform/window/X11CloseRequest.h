#pragma once

// Asks a window to close as a window manager does: WM_DELETE_WINDOW in a WM_PROTOCOLS client
// message. False without a display.
bool requestClose(unsigned long window);
// The key symbols the tests type.
namespace keys {
unsigned long a();
unsigned long one();
unsigned long shift();
unsigned long enter();
unsigned long escape();
unsigned long tab();
unsigned long backspace();
unsigned long left();
unsigned long del();
unsigned long f5();
unsigned long minus();
} // namespace keys
