#pragma once

// The main window as the list controllers and other client windows see it, for tests: it
// records every call in order, as "<operation>(<arguments>)". Only for tests that link the main
// window's library.

#include "mainwindow/IMainWindowOps.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace kxclienttest {

class RecordingMainWindow : public IMainWindowOps
{
public:
    QWidget *mainWindowWidget() override
    {
        calls << QStringLiteral("mainWindowWidget()");
        return &window;
    }
    void showInformationDialog(const QString &jid) override
    {
        calls << QStringLiteral("showInformationDialog(%1)").arg(jid);
    }

    QStringList calls;
    QWidget window;
};

// Installs a recording main window while it lives.
class InstalledMainWindow : public RecordingMainWindow
{
public:
    InstalledMainWindow() { IMainWindowOps::install(this); }
    ~InstalledMainWindow() { IMainWindowOps::install(nullptr); }
};

} // namespace kxclienttest
