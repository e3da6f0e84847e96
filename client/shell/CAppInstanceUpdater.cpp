// The application object's start of the updater.
#include "shell/CAppInstance.h"

#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "runtime/CKxLog.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "shell/ShellLog.h"
#include "store/CUserAccount.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QProcess>

namespace {

CUserSettings *userSettings()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserSettings() : nullptr;
}

} // namespace

QString CAppInstance::updaterPath(const QString &programDir)
{
    return QStringLiteral("%1/Liftgate/Liftgate").arg(programDir);
}

QString CAppInstance::updaterLanguageSwitch(int language)
{
    if (language == Localizer::SimplifiedChinese)
        return QStringLiteral("/chs");
    if (language == Localizer::Japanese)
        return QStringLiteral("/ja");
    return QStringLiteral("/enu");
}

int CAppInstance::updaterMode(bool afterLogin, bool byUser)
{
    if (byUser)
        return 0;
    return afterLogin ? 1 : 2;
}

QStringList CAppInstance::updaterArguments(const QString &version, const QString &languageSwitch,
    quint32 windowId, int mode, const QString &serverUrl)
{
    return { QStringLiteral("VelkaConnectUpdate"), QStringLiteral("Velka"), version, languageSwitch,
        QString::number(windowId), QString::number(mode), serverUrl, QStringLiteral("-") };
}

void CAppInstance::removeOldUpdaters()
{
    // Installers are downloaded and removed by the updater itself, into its own private data
    // folder: the client leaves them alone.
}

void CAppInstance::forgetUpdaterProcess()
{
    if (!m_updaterProcess)
        return;
    // Let go: never deleted (its destructor would end the updater), it outlives the client.
    // Held here to the end of the process, so a leak check does not count it.
    static auto *letGo = new QList<QProcess *>();
    m_updaterProcess->setParent(nullptr);
    letGo->append(m_updaterProcess);
    m_updaterProcess = nullptr;
}

void CAppInstance::startUpdater(bool afterLogin, bool byUser, bool timed)
{
    CUserSettings *settings = userSettings();
    if ((afterLogin || timed) && (!settings || !settings->getCheckUpdateOnStartup()))
        return;
    // The after-login start happens once per process, unless the user asked in between.
    if (!byUser && !timed && !m_lastStartByUser)
        return;
    removeOldUpdaters();
    const QString program
        = updaterPath(m_updaterProgramDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                    : m_updaterProgramDir);
    if (!QFileInfo(program).isFile()) {
        qCInfo(lcKxShell).noquote() << "no updater at" << program;
        return;
    }
    CSystemSettings *system = CIMModels::GetInstance()->getSystemSettings();
    const QString token = system ? system->getMapAccessToken() : QString();
    const QString server = system ? system->getMapServerUrl() : QString();
    if (token.isEmpty()) {
        qCInfo(lcKxShell, "no access token: the updater is not started");
        return;
    }
    if (m_updaterProcess) {
        m_updaterProcess->kill();
        m_updaterProcess->waitForFinished(1000);
        delete m_updaterProcess;
        m_updaterProcess = nullptr;
    }
    const QStringList arguments = updaterArguments(getVersion(),
        updaterLanguageSwitch(Localizer::GetInstance()->GetLanguage()), m_updaterWindowId,
        updaterMode(afterLogin, byUser), server);
    if (CIMBussHandlers::GetLogOpen())
        CKxLog::KX_LOG(QStringLiteral("\"%1\" %2").arg(program, arguments.join(QLatin1Char(' '))));
    m_updaterProcess = new QProcess();
    // Its output goes where the client's goes; nothing is left in a pipe nobody reads.
    m_updaterProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    m_updaterProcess->start(program, arguments, QIODevice::ReadWrite);
    // The token on standard input: a command line is readable by every local user.
    m_updaterProcess->write(token.toUtf8() + '\n');
    m_updaterProcess->closeWriteChannel();
    m_lastStartByUser = byUser;
}
