#pragma once

#include "platform/IShellOpen.h"
#include "platform/KxPlatformGlobal.h"

#include <QString>
#include <QUrl>

// QDesktopServices for URLs, QProcess::startDetached for programs, and the file manager's
// D-Bus interface (org.freedesktop.FileManager1) for places; without that service the place's
// folder is opened, so a file is never run.
class KXPLATFORM_EXPORT CShellOpen : public IShellOpen
{
public:
    struct Options
    {
        QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
        int fileManagerTimeoutMs = 2000;
    };

    CShellOpen();
    explicit CShellOpen(const Options &options);

    bool openUrl(const QUrl &url) override;
    bool showInFileManager(const QUrl &place) override;
    bool startDetached(const QString &program, const QStringList &arguments) override;

    // The folder a file manager opens for the place when it cannot be asked to show the place
    // itself: the folder that holds the place's last part; a place that is only a host and
    // share, or ends in '/', is its own folder.
    static QUrl folderOf(const QUrl &place);

private:
    bool askFileManager(const QUrl &place) const;

    Options m_options;
};
