#pragma once

class QString;
class QWidget;

// What the list controllers ask of the main window: the one narrow way they reach it. The main
// window implements it and installs itself while it lives; a controller can also be given one
// of its own (CKxBasicController::setMainWindowOps), as the tests do.
class IMainWindowOps
{
public:
    // The window the controllers' context menus open over.
    virtual QWidget *mainWindowWidget() = 0;
    // Opens the personal information window of a jid.
    virtual void showInformationDialog(const QString &jid) = 0;

    // The main window installed, or null. GUI thread.
    static IMainWindowOps *installed();
    // Installs the main window (null to remove it).
    static void install(IMainWindowOps *ops);

protected:
    ~IMainWindowOps() = default;
};
