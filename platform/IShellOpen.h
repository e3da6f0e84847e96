#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>
#include <QStringList>

class QUrl;

// Hands links, mail, files and folders to the desktop. Nothing passes through a shell: a program
// is started with its arguments exactly as given.
class KXPLATFORM_EXPORT IShellOpen
{
public:
    virtual ~IShellOpen();
    // Opens the URL with the desktop's handler of its scheme (browser, mail program, viewer).
    virtual bool openUrl(const QUrl &url) = 0;
    // Shows a folder or a file in the desktop's file manager; a file is shown, never opened.
    virtual bool showInFileManager(const QUrl &place) = 0;
    // Starts the program detached, each argument passed as one argument.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};
