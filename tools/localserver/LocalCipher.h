#pragma once

#include <QByteArray>

// Body cipher of encrypted IM packets, built directly on zlib and OpenSSL:
// gzip(text + NUL), zero-padded to 16 (or to the next block above, a full extra block for a
// multiple of 16 above 16), AES-128-CBC with a zero IV.
class CLocalCipher
{
public:
    static bool gzip(const QByteArray &in, QByteArray &out);
    // Inflates one gzip stream; bytes after its end (the zero padding) are ignored.
    static bool gunzip(const QByteArray &in, QByteArray &out);
    static QByteArray zeroPad(const QByteArray &in);
    static bool aesEncrypt(const QByteArray &key, const QByteArray &padded, QByteArray &out);
    static bool aesDecrypt(const QByteArray &key, const QByteArray &in, QByteArray &out);

    // Whole body: text -> encrypted body.
    static bool seal(const QByteArray &key, const QByteArray &text, QByteArray &body);
    // Encrypted body -> text; a final NUL is removed.
    static bool open(const QByteArray &key, const QByteArray &body, QByteArray &text);
};
