/*
 * Runs the update service inside the test program behind a local HTTP and HTTPS server, and makes
 * the signing keys with the openssl command. The constructor goes step by step: fixture, service,
 * certificate authority, listeners, signature. A failing step leaves its reason in m_error and
 * skips the rest, so a test checks error() before it uses service() or baseUrl(). The keys are
 * made once per program and shared by its servers. Requests are answered on the event loop of the
 * server's thread, so blocking client work goes through runAside().
 */
#include "UpdateServer.h"

#include "KxTestFiles.h"
#include "KxTestLoop.h"
#include "LocalFixture.h"
#include "TestCertificateAuthority.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <atomic>
#include <thread>

namespace kxtest {

namespace {

bool openssl(const QString &dir, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    // openssl writes its complaints to standard error; merging the channels brings them into the
    // readAll() below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // Waits a minute at most. The result is also false when the program could not start, and a
    // crash is caught by exitStatus(), since the exit code means nothing then.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1 failed: %2")
                         .arg(arguments.join(QLatin1Char(' ')),
                             QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

} // namespace

const PublisherKeys *PublisherKeys::shared(QString *error)
{
    static QString failure;
    static PublisherKeys keys;
    // A static initialiser runs once, so a failure is final for the program, and later callers get
    // the same reason from the static text. The chain stops at the first key that fails.
    static const bool made = keys.m_dir.isValid()
        && keys.make(QStringLiteral("publisher"),
            { QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:P-256") },
            &failure)
        && keys.make(QStringLiteral("other"),
            { QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:P-256") },
            &failure)
        && keys.make(QStringLiteral("rsa"),
            { QStringLiteral("-algorithm"), QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
                QStringLiteral("rsa_keygen_bits:2048") },
            &failure)
        && keys.make(QStringLiteral("ed25519"),
            { QStringLiteral("-algorithm"), QStringLiteral("ED25519") }, &failure);
    // The text is still empty when the folder check failed, because make() was never reached.
    if (!made && error)
        *error = failure.isEmpty() ? QStringLiteral("no temporary folder") : failure;
    return made ? &keys : nullptr;
}

QString PublisherKeys::privateKey(const QString &name) const
{
    return m_dir.filePath(name + QStringLiteral(".key"));
}

QString PublisherKeys::publicKey(const QString &name) const
{
    return m_dir.filePath(name + QStringLiteral(".pem"));
}

bool PublisherKeys::make(const QString &name, const QStringList &generate, QString *error)
{
    // The order matters: the second command reads the private key file that the first one writes.
    return openssl(m_dir.path(),
               QStringList { QStringLiteral("genpkey") } + generate
                   + QStringList { QStringLiteral("-out"), privateKey(name) },
               error)
        && openssl(m_dir.path(),
            { QStringLiteral("pkey"), QStringLiteral("-in"), privateKey(name),
                QStringLiteral("-pubout"), QStringLiteral("-out"), publicKey(name) },
            error);
}

bool PublisherKeys::sign(
    const QString &name, const QString &file, const QString &signature, QString *error) const
{
    // Ed25519 signs the message itself and not a digest made beforehand, hence pkeyutl with
    // -rawin. The other keys sign a SHA-256 digest through dgst. Both commands run in the key
    // folder, so file and signature need absolute paths.
    if (name == QLatin1String("ed25519"))
        return openssl(m_dir.path(),
            { QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                QStringLiteral("-inkey"), privateKey(name), QStringLiteral("-in"), file,
                QStringLiteral("-out"), signature },
            error);
    return openssl(m_dir.path(),
        { QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"),
            privateKey(name), QStringLiteral("-out"), signature, file },
        error);
}

UpdateServer::UpdateServer()
{
    m_tokens.insert(QLatin1String(kToken), QStringLiteral("alice"));
    CLocalFixture fixture;
    const QByteArray json = R"({"update": {"latestVersion": {"version": "1.0.3",
        "releaseNote": "Faster.\\nSafer.", "forceUpdate": true},
        "installer": {"size": )"
        + QByteArray::number(kInstallerSize) + "}}}";
    if (!fixture.loadJson(json, &m_error))
        return;
    // The lambda looks in m_tokens when it is called, so tokens added later count too; an unknown
    // token gives an empty user.
    m_service = std::make_unique<CLocalUpdateService>(
        fixture, [this](const QString &token) { return m_tokens.value(token); });
    m_http.addService(m_service.get());
    const TestCertificateAuthority *authority = TestCertificateAuthority::shared(&m_error);
    if (!authority)
        return;
    m_caPath = authority->caPath();
    if (!m_http.listenHttps(authority->serverCertPath(), authority->serverKeyPath(), 0, &m_error)
        || !m_http.listenHttp()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the server cannot listen");
        return;
    }
    signWith(QStringLiteral("publisher"));
}

UpdateServer::~UpdateServer()
{
    // Members are destroyed in reverse order, which would take the service and the tokens away
    // before m_http. Closing first ends the serving while they still exist.
    m_http.close();
}

bool UpdateServer::signWith(const QString &keyName)
{
    const PublisherKeys *keys = PublisherKeys::shared(&m_error);
    if (!keys)
        return false;
    // Needs m_service, so the constructor calls this last.
    return m_service->setSigningKey(kxtest::readFile(keys->privateKey(keyName)), &m_error);
}

QString UpdateServer::baseUrl() const
{
    return m_http.httpsUrl(QStringLiteral("/mam-api/"));
}

QString UpdateServer::caPath() const
{
    return m_caPath;
}

void runAside(const std::function<void()> &work)
{
    std::atomic<bool> done { false };
    std::thread worker([&] {
        work();
        done = true;
    });
    waitUntil([&] { return done.load(); }, 300000);
    // The worker refers to done and work on this stack, so it must end before the function
    // returns; destroying a thread that is not joined would also end the program.
    worker.join();
}

} // namespace kxtest
