#pragma once

class QString;

// What the windows below the main window ask of it: the one narrow way they reach it. The main
// window implements it and installs itself while it lives; tests install a recording one.
class IMainDialog
{
public:
    // Opens the list of who has read a sent message.
    virtual void showMessageConfirm(const QString &msgId) = 0;

    // The main window installed, or null. GUI thread.
    static IMainDialog *installed();
    // Installs the main window (null to remove it).
    static void install(IMainDialog *dialog);

protected:
    ~IMainDialog() = default;
};
