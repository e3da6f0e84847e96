// kx-seedlogin: saves a login on an installation of the client as a successful sign-in would,
// so that the client started next fills it in (and, with --auto, signs in by itself).
//
//   kx-seedlogin --program-dir build/client --user alice --user-id alice [--auto]
//
// The password is read from standard input (one line): a command line is readable by every
// local user. The data folders are the desktop's (XDG), as the client started with the same
// environment finds them.
#include "models/hub/CIMModels.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"
#include "store/CAccountManager.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// The desktop's folders, with the client's program folder as the installation.
class ClientFolders : public IKnownFolders
{
public:
    explicit ClientFolders(QString programDir)
        : m_programDir(std::move(programDir))
    {
    }
    QString folderPath(int folder) const override { return m_desktop.folderPath(folder); }
    QString applicationDir() const override { return m_programDir; }

private:
    CKnownFolders m_desktop;
    QString m_programDir;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx-seedlogin"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Saves a login of the client; the password comes on standard input."));
    parser.addHelpOption();
    const QCommandLineOption programDir(QStringLiteral("program-dir"),
        QStringLiteral("The client's program folder (its settings/sys_prod.ini)."),
        QStringLiteral("DIR"));
    const QCommandLineOption user(
        QStringLiteral("user"), QStringLiteral("The account as typed at login."), QStringLiteral("NAME"));
    const QCommandLineOption userId(QStringLiteral("user-id"),
        QStringLiteral("The user's id (the account when not given)."), QStringLiteral("ID"));
    const QCommandLineOption autoLogin(
        QStringLiteral("auto"), QStringLiteral("Sign in automatically at the client's start."));
    parser.addOptions({ programDir, user, userId, autoLogin });
    parser.process(app);
    if (parser.value(programDir).isEmpty() || parser.value(user).isEmpty()) {
        std::fputs("kx-seedlogin: --program-dir and --user are needed\n", stderr);
        return 2;
    }
    QTextStream input(stdin);
    const QString password = input.readLine();
    if (password.isEmpty()) {
        std::fputs("kx-seedlogin: no password on standard input\n", stderr);
        return 2;
    }

    KxPlatform::setKnownFolders(std::make_shared<ClientFolders>(parser.value(programDir)));
    CIMModels *hub = CIMModels::GetInstance();
    // The client's own identity: its data folder and its key of saved passwords.
    if (!hub->init(QStringLiteral("VelkaConnect"), QStringLiteral("VelkaConnectProd"),
            QStringLiteral("1.0.2"))) {
        std::fputs("kx-seedlogin: the installation's settings do not start the client's "
                   "data (no app key?)\n",
            stderr);
        CIMModels::Release();
        return 1;
    }
    CAccountManager *accounts = hub->getAccountManager();
    const QString id = parser.value(userId).isEmpty() ? parser.value(user) : parser.value(userId);
    const bool saved = accounts && accounts->isOpen()
        && accounts->addLoginAccount(
            parser.value(user), password, true, parser.isSet(autoLogin), 1, id);
    if (!saved)
        std::fprintf(stderr, "kx-seedlogin: the login of %s was not saved\n",
            qPrintable(parser.value(user)));
    CIMModels::Release();
    return saved ? 0 : 1;
}
