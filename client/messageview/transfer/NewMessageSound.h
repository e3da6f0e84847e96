#pragma once

#include <QString>

// The main window's sound for a new message: it sounds for a message shown in mode 1 (an
// unread entry that alerts) while the user wants sounds, and only when the shared player is
// silent, so a sound still playing is never cut off or doubled. True when it was started.
bool playNewMessageSound(int showMode, bool promptSound, const QString &soundFile);
