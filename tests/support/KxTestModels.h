#pragma once

// Surroundings for tests that bring up the model hub.

#include "KxTestSupport.h"
#include "models/CIMLocalizer.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kxtest {

// Shows each text id as "<id>", so a test sees which text was asked for.
class FakeLocalizer : public CIMLocalizer
{
public:
    QString translate(const QString &id) override { return QStringLiteral("<%1>").arg(id); }
};

// Shows each text id with two placeholders, "<id>[%1|%2]", so a test sees which text was asked
// for and what the caller filled in.
class FakeArgLocalizer : public CIMLocalizer
{
public:
    QString translate(const QString &id) override
    {
        return QLatin1Char('<') + id + QLatin1String(">[%1|%2]");
    }
};

// The known folders below a private temporary root, installed while the object lives; the
// folders used before come back with its end.
class TempInstallation
{
public:
    // Without its temporary folder it points nowhere rather than at the user's own folders.
    TempInstallation()
        : m_folders(std::make_shared<CKnownFolders>(
            m_root.isValid() ? m_root.path() : QStringLiteral("/nonexistent/kxtest")))
        , m_scope(&KxPlatform::setKnownFolders, m_folders)
    {
    }

    bool isValid() const { return m_root.isValid(); }
    QString path() const { return m_root.path(); }
    const std::shared_ptr<CKnownFolders> &folders() const { return m_folders; }

    // The installation's copy of the system settings, which names the deployment.
    QString systemSettingsPath() const
    {
        return m_folders->applicationDir() + QStringLiteral("/settings/sys_prod.ini");
    }
    bool writeAppKey(const QByteArray &appKey) const
    {
        return writeFile(systemSettingsPath(), "[sys]\r\nAppKey=" + appKey + "\r\n");
    }

private:
    TempDataRoot m_root;
    std::shared_ptr<CKnownFolders> m_folders;
    KxPlatform::ScopedOverride<IKnownFolders> m_scope;
};

} // namespace kxtest
