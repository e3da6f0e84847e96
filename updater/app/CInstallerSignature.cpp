/*
 * Checks an installer against a detached signature with OpenSSL, going through key, signature and
 * installer in that order and stopping at the first failure. Verify then picks the way by key
 * type: verifyDigest streams the file in chunks, verifyWhole maps it into memory. The unique_ptr
 * deleters free the OpenSSL objects on every return, and failures leave through fail(), which also
 * empties the thread's error queue.
 */
#include "updater/app/CInstallerSignature.h"

#include <QByteArray>
#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <vector>

namespace {

constexpr qint64 kChunk = 1024 * 1024;

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};

// Always returns false, so a caller can set the reason and leave in one statement. reason may be
// null.
bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    // Nothing of this check stays behind for the next user of the library on this thread.
    ERR_clear_error();
    return false;
}

// A small file read whole; false when it is missing, empty or larger than limit.
bool readSmall(const QString &path, qint64 limit, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > limit)
        return false;
    *bytes = file.read(limit + 1);
    // Checked again on the bytes themselves: the read asks for one more than limit, so a file that
    // grew since the size check is refused, not cut.
    return !bytes->isEmpty() && bytes->size() <= limit;
}

// Signatures over the file's SHA-256 digest, read in chunks.
bool verifyDigest(EVP_MD_CTX *ctx, EVP_PKEY *key, QFile &file, const QByteArray &signature)
{
    if (EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) != 1)
        return false;
    // Memory use stays at one chunk, however large the installer is.
    std::vector<char> buffer(static_cast<size_t>(kChunk));
    for (;;) {
        const qint64 n = file.read(buffer.data(), kChunk);
        // A read error must not pass for the end of the file, or only the part read so far would
        // be checked.
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (EVP_DigestVerifyUpdate(ctx, buffer.data(), size_t(n)) != 1)
            return false;
    }
    // Only 1 means a match; 0 is a mismatch and other values are errors, so a plain test for
    // non-zero would accept too much.
    return EVP_DigestVerifyFinal(ctx,
               reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()))
        == 1;
}

// Signatures over the whole file at once (the Edwards curves hash it themselves).
bool verifyWhole(EVP_MD_CTX *ctx, EVP_PKEY *key, QFile &file, const QByteArray &signature)
{
    // No digest is named, as OpenSSL requires for these keys; they also work only with the
    // one-shot EVP_DigestVerify, hence the mapping.
    if (EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) != 1)
        return false;
    // An empty file cannot be mapped, so this byte supplies a valid pointer to go with the length
    // 0.
    static const unsigned char kEmpty = 0;
    const unsigned char *data = &kEmpty;
    if (file.size() > 0) {
        data = file.map(0, file.size());
        if (!data)
            return false;
    }
    const bool valid
        = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
              size_t(signature.size()), data, size_t(file.size()))
        == 1;
    if (file.size() > 0)
        file.unmap(const_cast<unsigned char *>(data));
    return valid;
}

} // namespace

bool CInstallerSignature::Verify(const QString &file, const QString &signaturePath,
    const QString &publicKeyPath, QString *reason)
{
    if (publicKeyPath.isEmpty())
        return fail(reason, QStringLiteral("the installation names no publisher key"));
    QByteArray pem;
    if (!readSmall(publicKeyPath, kMaxKeyBytes, &pem))
        return fail(
            reason, QStringLiteral("the publisher key %1 cannot be read").arg(publicKeyPath));
    // The BIO reads pem's bytes in place without copying them, so pem has to outlive it.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return fail(reason, QStringLiteral("%1 is not a PEM public key").arg(publicKeyPath));

    QByteArray signature;
    if (!readSmall(signaturePath, kMaxSignatureBytes, &signature))
        return fail(reason, QStringLiteral("there is no signature %1").arg(signaturePath));
    QFile installer(file);
    if (!installer.open(QIODevice::ReadOnly))
        return fail(
            reason, QStringLiteral("%1 cannot be read: %2").arg(file, installer.errorString()));

    std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
    if (!ctx)
        return fail(reason, QStringLiteral("out of memory"));
    const int type = EVP_PKEY_get_base_id(key.get());
    const bool whole = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448;
    const bool valid = whole ? verifyWhole(ctx.get(), key.get(), installer, signature)
                             : verifyDigest(ctx.get(), key.get(), installer, signature);
    if (!valid)
        return fail(reason, QStringLiteral("the signature does not match the publisher's key"));
    return true;
}
