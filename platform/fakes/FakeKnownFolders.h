#pragma once

#include "platform/CKnownFolders.h"

#include <QDir>
#include <QMap>

// Known folders below a test's temporary root; a folder can be made to fail (empty text).
class FakeKnownFolders : public IKnownFolders
{
public:
    explicit FakeKnownFolders(const QString &root)
        : m_real(root)
    {
    }

    QString folderPath(int folder) const override
    {
        if (m_failing.value(folder, false))
            return QString();
        return m_real.folderPath(folder);
    }
    QString applicationDir() const override
    {
        const QString dir = m_real.applicationDir();
        QDir().mkpath(dir);
        return dir;
    }

    void setFailing(int folder, bool failing) { m_failing[folder] = failing; }

private:
    CKnownFolders m_real;
    QMap<int, bool> m_failing;
};
