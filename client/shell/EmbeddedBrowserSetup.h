#pragma once

#include <QString>

class QWidget;

// What must hold before the application object exists: the GL contexts shared, Chromium's
// switches (no log), and the sandbox off only when the process runs as root, which Chromium
// requires. A program that links the browser calls it first (the browser's test mains).
void prepareEmbeddedBrowser();
// The same for a program that loads the browser's module later (program entry): the switches
// only. The shared GL context is made when the module loads (startEmbeddedBrowserModule), not by
// the application object at its start, where it would cost the login's first paint a GL context.
void prepareEmbeddedBrowserModule();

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

// A new view of the embedded browser (a QCefWebView) for windows outside the browser's own
// library: they reach it through its meta-object only, so the one copy of the browser's code
// and state stays in the module. The started module installs its maker; a program that links
// the browser library itself (its tests) installs one of its own. Null without a maker.
using WebViewMaker = QWidget *(*)(QWidget *parent);
void setWebViewMaker(WebViewMaker maker);
QWidget *createWebView(QWidget *parent);

} // namespace KxShell
