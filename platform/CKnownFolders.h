#pragma once

#include "platform/IKnownFolders.h"
#include "platform/KxPlatformGlobal.h"

#include <QString>

// The folders of the desktop's standard locations (QStandardPaths), or below one root.
class KXPLATFORM_EXPORT CKnownFolders : public IKnownFolders
{
public:
    // An empty root uses the desktop's standard locations. A root puts every folder below it
    // ("Documents", "AppData", "Profile", "Program"), so tests keep to a temporary folder.
    explicit CKnownFolders(const QString &root = QString());

    QString folderPath(int folder) const override;
    QString applicationDir() const override;
    QString root() const { return m_root; }

private:
    QString m_root;
};
