#pragma once

#include "platform/window/IMediaTimers.h"
#include "platform/window/ISystemValues.h"
#include "platform/window/IWindowTimers.h"
#include "platform/window/WindowTypes.h"

#include <QString>

#include <memory>

// The window layer's process-wide collaborators, made on first use; a setter installs another
// (a fake in tests) and returns the one it replaces, nullptr puts the default back. UI thread.
namespace KxWindowLayer {

std::shared_ptr<ISystemValues> systemValues();
std::shared_ptr<ISystemValues> setSystemValues(std::shared_ptr<ISystemValues> values);

std::shared_ptr<IWindowTimers> windowTimers();
std::shared_ptr<IWindowTimers> setWindowTimers(std::shared_ptr<IWindowTimers> timers);

std::shared_ptr<IMediaTimers> mediaTimers();
std::shared_ptr<IMediaTimers> setMediaTimers(std::shared_ptr<IMediaTimers> timers);

} // namespace KxWindowLayer

// The calling code's reads of the system, answered by the installed provider.
namespace KxWin {

// SM_CXSCREEN, SM_CYSCREEN, SM_CXICON, SM_CYICON; 0 for another index.
int GetSystemMetrics(int index);
Draw::Argb GetSysColor(int index);

// The program's string resources by module and id. A module the program registered texts for
// answers them; LoadString gives at most maxChars - 1 characters, empty for an unknown id.
using HINSTANCE = const void *;
void SetStringResource(HINSTANCE module, UINT id, const QString &text);
QString LoadString(HINSTANCE module, UINT id, int maxChars);

// Switching the keyboard layout is the desktop's business here; the request is taken.
bool ActivateKeyboardLayout(LPARAM layout, WPARAM flags);

} // namespace KxWin
