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

    // The pop-ups and the personal information window.
    void openChatDialog(const QString &jid, const QString &selfId, int kind, int extra) override
    {
        calls
            << QStringLiteral("openChatDialog(%1,%2,%3,%4)").arg(jid, selfId).arg(kind).arg(extra);
    }
    void addFriend(const QString &jid) override
    {
        calls << QStringLiteral("addFriend(%1)").arg(jid);
    }
    void showChangeHeadPhotoDialog(const QString &path) override
    {
        calls << QStringLiteral("showChangeHeadPhotoDialog(%1)").arg(path);
    }
    void openNewMessage(const QString &key, int jidType, const QString &extra, int kind,
        bool openPortalPage) override
    {
        calls << QStringLiteral("openNewMessage(%1,%2,%3,%4,%5)")
                     .arg(key)
                     .arg(jidType)
                     .arg(extra)
                     .arg(kind)
                     .arg(openPortalPage ? 1 : 0);
    }
    void ignoreNewMessages(int mode) override
    {
        calls << QStringLiteral("ignoreNewMessages(%1)").arg(mode);
    }
    void openAllNewMessages(int mode, int extra) override
    {
        calls << QStringLiteral("openAllNewMessages(%1,%2)").arg(mode).arg(extra);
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
