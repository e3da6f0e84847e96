#pragma once

// Registers the client's resource bundle (the built-in pictures). A static library's bundle is
// registered only when asked, so every program and test of the client calls this once before
// the first picture is loaded; calling it again does nothing.
void KxInitClientResources();
