#pragma once

#include "shell/EmbeddedBrowserSetup.h"

#include <QString>

// The engine's process-wide settings, as the client chooses them. The engine is QtWebEngine:
// it runs its own threads and processes, and the Qt event loop serves the views.
struct BrowserSettings
{
    // The user's profile folder followed by "/.cache".
    QString cachePath;
    QString locale;
    // 99: the engine writes no log.
    int logSeverity = 0;
    // A page whose server certificate does not verify is not loaded.
    bool ignoreCertificateErrors = false;
};

// Starts the engine once with the client's settings (after the application object, before the
// event loop). Returns -1, which the caller does not look at: a start that fails leaves the
// views without a browser.
int initEmbeddedBrowser();
void fillBrowserSettings(BrowserSettings &settings);
// Ends the engine once, after the event loop: pop-up windows still open close.
void shutdownEmbeddedBrowser();
