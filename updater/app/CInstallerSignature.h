#pragma once

#include <QString>

// The check that an installer comes from the publisher: a detached signature of the whole file
// by the publisher's key, which the installation pins (a PEM public key). RSA and EC keys sign
// the SHA-256 digest (as "openssl dgst -sha256 -sign" writes it); Ed25519 and Ed448 keys sign
// the file itself.
class CInstallerSignature
{
public:
    // The longest signature and key file read.
    static constexpr qint64 kMaxSignatureBytes = 64 * 1024;
    static constexpr qint64 kMaxKeyBytes = 64 * 1024;

    // True when signaturePath holds a valid signature of file by the key in publicKeyPath.
    // *reason: why not, for the log.
    static bool Verify(const QString &file, const QString &signaturePath,
        const QString &publicKeyPath, QString *reason = nullptr);
};
