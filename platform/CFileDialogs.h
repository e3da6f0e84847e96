#pragma once

#include "platform/IFileDialogs.h"
#include "platform/KxPlatformGlobal.h"

#include <QList>
#include <QString>
#include <QStringList>

// QFileDialog in Qt's own widgets, so that the dialog can be cancelled from outside (sign-out)
// and can list executable files, which name filters alone cannot express.
class KXPLATFORM_EXPORT CFileDialogs : public IFileDialogs
{
public:
    // One entry of a filter string.
    struct Filter
    {
        QString description;
        QStringList patterns;
        // "*.exe": files the user may run, in place of a name pattern.
        bool executables = false;
        // The text QFileDialog shows and matches: "Images (*.png *.jpg)".
        QString nameFilter() const;
    };

    bool exec(const FileDialogRequest &request, QStringList &chosen, const DialogHook &opened,
        const DialogHook &closed) override;

    // The entries of a filter string; a pair without a pattern is skipped.
    static QList<Filter> parseFilter(const QString &filter);
};
