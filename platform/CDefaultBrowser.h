#pragma once

#include "platform/IDefaultBrowser.h"
#include "platform/KxPlatformGlobal.h"

#include <QString>
#include <QStringList>

// Asks xdg-settings (then xdg-mime) for the default browser's desktop entry and takes the
// program from its Exec line. The tools run without a shell and are cut off after a short wait.
class KXPLATFORM_EXPORT CDefaultBrowser : public IDefaultBrowser
{
public:
    struct Options
    {
        QString xdgSettings = QStringLiteral("xdg-settings");
        QString xdgMime = QStringLiteral("xdg-mime");
        QString systemBrowserName = QStringLiteral("x-www-browser");
        // Folders searched for desktop entries; empty: the XDG applications folders.
        QStringList applicationDirs;
        // Folders searched for programs named without a path; empty: $PATH.
        QStringList searchPaths;
        int timeoutMs = 2000;
    };

    CDefaultBrowser();
    explicit CDefaultBrowser(const Options &options);

    QString defaultBrowser() const override;
    QString systemBrowser() const override;

    // The program named by a desktop id such as "firefox-esr.desktop"; empty when the entry or
    // its program cannot be found.
    QString programOfDesktopId(const QString &desktopId) const;

private:
    QString runTool(const QString &program, const QStringList &args) const;
    QString resolveProgram(const QString &program) const;

    Options m_options;
};
