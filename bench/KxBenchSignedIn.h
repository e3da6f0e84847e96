#pragma once

// The surroundings of the message-view benchmarks: alice signed in to the model hub of a
// temporary installation, with the emoji pictures beside its program and the English texts.

#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"
#include "resources/KxClientResources.h"
#include "store/CUserAccount.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace kxbench {

// root lives as long as the benchmarks run; false (and a line on stderr) when the hub did not
// start. The caller releases the hub.
inline bool signInToTemporaryInstallation(
    const QTemporaryDir &root, const char *emotionDir, const char *program)
{
    KxInitClientResources();
    auto folders = std::make_shared<CKnownFolders>(root.path());
    KxPlatform::setKnownFolders(folders);
    const QString programDir = folders->applicationDir();
    QDir().mkpath(programDir + QStringLiteral("/settings"));
    QFile settings(programDir + QStringLiteral("/settings/sys_prod.ini"));
    if (!settings.open(QIODevice::WriteOnly)
        || settings.write("[sys]\r\nAppKey=benchapp\r\n") <= 0) {
        std::fprintf(stderr, "%s: the installation's settings were not written\n", program);
        return false;
    }
    settings.close();
    QFile::link(QString::fromUtf8(emotionDir), programDir + QStringLiteral("/emotion"));
    if (!CIMModels::GetInstance()->init(QStringLiteral("VelkaConnect"),
            QStringLiteral("VelkaConnectProd"), QStringLiteral("1.0.2"))) {
        std::fprintf(stderr, "%s: the model hub did not start\n", program);
        return false;
    }
    CIMModels::GetInstance()->getUserAccount()->changeCurrentAccount(
        QStringLiteral("alice"), QStringLiteral("pw"), 1);
    Localizer::GetInstance()->SetLanguage(Localizer::English);
    return true;
}

} // namespace kxbench
