/*
 * Builds a small certificate chain by running the openssl command inside a temporary folder that
 * the object owns. create() writes an extension file and then makes the CA, the server's request
 * and the signed server certificate, each step using files of those before it. The path getters
 * name files that exist only after create() has succeeded, and the folder goes with the object.
 */
#include "TestCertificateAuthority.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace {

// Shared by both key-making runs: a new P-256 key, stored without encryption (-nodes) so that no
// passphrase is asked for.
const QStringList kEcKey
    = { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };

} // namespace

TestCertificateAuthority::TestCertificateAuthority() = default;

const TestCertificateAuthority *TestCertificateAuthority::shared(QString *error)
{
    // Its folder goes when the program ends.
    static QString failure;
    static TestCertificateAuthority authority;
    // Runs create() once, on the first call. A failure is kept as well: later calls get the same
    // reason and no new attempt.
    static const bool made = authority.create(&failure);
    if (!made && error)
        *error = failure;
    return made ? &authority : nullptr;
}

bool TestCertificateAuthority::openssl(const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // A command that cannot be started fails here too, as does one still running after 30 seconds.
    // The merged channels put openssl's error output into the message.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.join(' '), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool TestCertificateAuthority::create(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)) {
        *error = extensions.errorString();
        return false;
    }
    // TLS clients compare the host they connect to with these alternative names, so the address
    // and the name are both listed. The file must be closed before the last openssl run reads it.
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                     "basicConstraints=CA:FALSE\n"
                     "extendedKeyUsage=serverAuth\n");
    extensions.close();

    // The chain stops at the first failing run, whose reason stays in *error. The fixed serial
    // number in the last run spares openssl a serial file.
    return openssl(QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + kEcKey
                   + QStringList { QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                       QStringLiteral("-out"), QStringLiteral("ca.pem"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=Throw-away test CA"), QStringLiteral("-addext"),
                       QStringLiteral("basicConstraints=critical,CA:TRUE"),
                       QStringLiteral("-addext"),
                       QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") },
               error)
        && openssl(QStringList { QStringLiteral("req") } + kEcKey
                + QStringList { QStringLiteral("-keyout"), QStringLiteral("server.key"),
                    QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1") },
            error)
        && openssl(
            QStringList { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-set_serial"),
                QStringLiteral("4242"), QStringLiteral("-days"), QStringLiteral("2"),
                QStringLiteral("-extfile"), QStringLiteral("server.ext"), QStringLiteral("-out"),
                QStringLiteral("server.pem") },
            error);
}
