#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away certificate authority made with the openssl command for one test run: the CA's
// certificate and a server certificate it signed for 127.0.0.1 and localhost.
class TestCertificateAuthority
{
public:
    TestCertificateAuthority();

    // Makes the keys and certificates; false (with the reason) when openssl fails.
    bool create(QString *error);
    // One authority for the whole test program, made on first use (null, with the reason, when
    // that failed); the servers of every fixture may share it.
    static const TestCertificateAuthority *shared(QString *error);

    QString caPath() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString serverCertPath() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKeyPath() const { return m_dir.filePath(QStringLiteral("server.key")); }

private:
    bool openssl(const QStringList &arguments, QString *error);

    QTemporaryDir m_dir;
};
