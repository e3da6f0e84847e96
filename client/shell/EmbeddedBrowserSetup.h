#pragma once

#include <QString>

// What must hold before the application object exists: the GL contexts shared, Chromium's
// switches (no log), and the sandbox off only when the process runs as root, which Chromium
// requires. Program entry and the browser's test main call it first. It needs nothing of the
// engine, so the sign-in shell calls it without loading the engine.
void prepareEmbeddedBrowser();

namespace KxShell {

// The program's embedded browser lives in a module beside the program (QtWebEngine and its
// 60 libraries are not loaded before the login shows): loaded and started on the first call,
// once; true when it runs. A module that is missing or does not load is logged as a warning
// and leaves the client without a browser.
bool startEmbeddedBrowserModule(const QString &modulePath);
bool isEmbeddedBrowserModuleStarted();
// Ends the engine the module started (the module itself stays loaded to the end).
void endEmbeddedBrowserModule();
// The module's file name beside the program.
QString embeddedBrowserModuleName();

} // namespace KxShell
