/*
 * Answers an updater's version check and serves the installer with its detached signature, laying
 * the fixture's chosen faults over otherwise normal replies. The constructor turns the "update"
 * section into members that the request handlers read; handle() picks the handler by path, and
 * both handlers record what they were asked. The signature is computed when the installer or the
 * key changes, not per request, so code that replaces m_installer or m_key has to call sign()
 * afterwards.
 */
#include "LocalUpdateService.h"

#include "LocalHttpRequest.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// Bounds the padding only: a script longer than this is still served whole. The limit also keeps
// the int casts of the padded size in range.
constexpr qint64 kMaxInstallerBytes = 64 * 1024 * 1024;

QString defaultPath(const QString &version)
{
    return QStringLiteral("/update/VelkaConnect_install_%1.exe").arg(version);
}

} // namespace

// Owns one OpenSSL key and frees it once, so it is held through a unique_ptr and must not be
// copied.
struct CLocalUpdateService::Key
{
    ~Key() { EVP_PKEY_free(key); }
    EVP_PKEY *key = nullptr;
};

CLocalUpdateService::CLocalUpdateService(const CLocalFixture &fixture, TokenCheck tokens)
    : m_tokens(std::move(tokens))
{
    // A missing section gives an empty object, so each value below falls back to its default.
    const QJsonObject update = fixture.root.value(QStringLiteral("update")).toObject();
    m_code = update.value(QStringLiteral("code")).toInt(0);
    m_isLatest = update.value(QStringLiteral("isLatest")).toBool(false);
    m_latest = update.value(QStringLiteral("latestVersion")).toObject();
    const QJsonObject installer = update.value(QStringLiteral("installer")).toObject();
    m_installerPath = installer.value(QStringLiteral("path")).toString();
    // Needs m_latest filled in first: version "1.2" gives /update/VelkaConnect_install_1.2.exe.
    if (m_installerPath.isEmpty())
        m_installerPath = defaultPath(m_latest.value(QStringLiteral("version")).toString());
    // Tests for presence, not content: a "script" of "" gives an empty installer instead of the
    // default script.
    QByteArray bytes = installer.contains(QStringLiteral("script"))
        ? installer.value(QStringLiteral("script")).toString().toUtf8()
        : defaultScript();
    const qint64 size = qMin<qint64>(
        installer.value(QStringLiteral("size")).toVariant().toLongLong(), kMaxInstallerBytes);
    // Padding only lengthens: a 100-byte script with "size" 1000 gets 900 test bytes, with "size"
    // 50 it stays at 100. The default script ends in "exit 0", so a shell stops before the
    // padding.
    if (size > bytes.size())
        bytes += LocalHttpServer::testBytes(int(size - bytes.size()));
    m_installer = bytes;

    const QJsonObject failures = update.value(QStringLiteral("failures")).toObject();
    const QString ranges = failures.value(QStringLiteral("ranges")).toString();
    if (ranges == QLatin1String("ignore"))
        m_failures.ranges = Ranges::Ignore;
    else if (ranges == QLatin1String("416"))
        m_failures.ranges = Ranges::Refuse416;
    // 0 is a real setting that cuts before the first body byte, so a missing value has to become
    // -1.
    m_failures.cutAfter = failures.contains(QStringLiteral("cutAfter"))
        ? failures.value(QStringLiteral("cutAfter")).toVariant().toLongLong()
        : -1;
    m_failures.cutAnswers = failures.value(QStringLiteral("cutAnswers")).toInt(1);
    m_failures.tamper = failures.value(QStringLiteral("tamper")).toBool(false);
    m_failures.noSignature = failures.value(QStringLiteral("noSignature")).toBool(false);
    m_failures.throttle = failures.value(QStringLiteral("throttle")).toVariant().toLongLong();
    for (const QJsonValue &user : update.value(QStringLiteral("forcedUsers")).toArray())
        m_forcedUsers << user.toString();
    m_failures.prefix = failures.value(QStringLiteral("prefix")).toString().toUtf8();
    m_failures.status = failures.value(QStringLiteral("status")).toInt(0);
    const QString reply = failures.value(QStringLiteral("reply")).toString();
    if (reply == QLatin1String("badJson"))
        m_failures.answer = Answer::BadJson;
    else if (reply == QLatin1String("mistyped"))
        m_failures.answer = Answer::Mistyped;
    else if (reply == QLatin1String("hostileVersion"))
        m_failures.answer = Answer::HostileVersion;
    else if (reply == QLatin1String("silent"))
        m_failures.answer = Answer::Silent;

    // Comes after m_installer is final, because loading the key signs those bytes. A failure does
    // not stop construction: the text stays in m_loadError and no signature is served.
    const QString keyFile = update.value(QStringLiteral("signingKey")).toString();
    if (!keyFile.isEmpty()) {
        const QString base = fixture.baseDir.isEmpty() ? QStringLiteral(".") : fixture.baseDir;
        setSigningKeyFile(QDir(base).filePath(keyFile), &m_loadError);
    }
}

// Defined here because deleting m_key needs the complete Key type, which the header only declares.
CLocalUpdateService::~CLocalUpdateService() = default;

QByteArray CLocalUpdateService::defaultScript()
{
    return "#!/bin/sh\n"
           "# The local server's test installer: records how it was started, beside itself.\n"
           "printf '%s\\n' \"$@\" >> \"$0.started\"\n"
           "exit 0\n";
}

void CLocalUpdateService::setInstaller(const QByteArray &bytes)
{
    m_installer = bytes;
    sign();
}

bool CLocalUpdateService::setSigningKey(const QByteArray &pem, QString *error)
{
    // The old key and signature go first, so a key that cannot be read leaves the service unsigned
    // instead of still using the former key.
    m_key.reset();
    m_signature.clear();
    if (pem.isEmpty())
        return true;
    // The BIO reads pem's memory in place, so it must be freed before pem goes away.
    BIO *bio = BIO_new_mem_buf(pem.constData(), pem.size());
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!key) {
        // OpenSSL's error queue belongs to the thread; an entry left here could be taken for the
        // failure of a later, unrelated call.
        ERR_clear_error();
        if (error)
            *error = QStringLiteral("the update signing key is not a PEM private key");
        return false;
    }
    m_key = std::make_unique<Key>();
    m_key->key = key;
    sign();
    return true;
}

bool CLocalUpdateService::setSigningKeyFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the update signing key %1").arg(path);
        return false;
    }
    return setSigningKey(file.readAll(), error);
}

// Leaves m_signature either complete or empty, and empty makes answerInstaller reply 404 for the
// ".sig" path.
void CLocalUpdateService::sign()
{
    m_signature.clear();
    if (!m_key)
        return;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const int type = EVP_PKEY_get_base_id(m_key->key);
    // Ed25519 and Ed448 hash the message themselves: they take no digest and sign only in one
    // call. Other keys sign a SHA-256 digest fed in by update and final.
    const bool whole = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448;
    const auto *data = reinterpret_cast<const unsigned char *>(m_installer.constData());
    size_t length = 0;
    bool ok = ctx
        && EVP_DigestSignInit(ctx, nullptr, whole ? nullptr : EVP_sha256(), nullptr, m_key->key)
            == 1;
    if (ok && whole) {
        // The first call, with no buffer, only asks for the length; the second writes the
        // signature.
        ok = EVP_DigestSign(ctx, nullptr, &length, data, size_t(m_installer.size())) == 1;
        m_signature.resize(int(length));
        ok = ok
            && EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(m_signature.data()), &length,
                   data, size_t(m_installer.size()))
                == 1;
    } else if (ok) {
        ok = EVP_DigestSignUpdate(ctx, data, size_t(m_installer.size())) == 1
            && EVP_DigestSignFinal(ctx, nullptr, &length) == 1;
        m_signature.resize(int(length));
        ok = ok
            && EVP_DigestSignFinal(
                   ctx, reinterpret_cast<unsigned char *>(m_signature.data()), &length)
                == 1;
    }
    EVP_MD_CTX_free(ctx);
    if (!ok) {
        ERR_clear_error();
        qWarning() << "update: the installer could not be signed";
        m_signature.clear();
        return;
    }
    // The length asked for can be an upper bound: a P-256 signature may reserve 72 bytes and fill
    // 70, and the unused tail must not be served.
    m_signature.resize(int(length));
}

void CLocalUpdateService::setAnswer(int code, bool isLatest, const QJsonObject &latestVersion)
{
    // Taken before m_latest changes: going from "1.0" to "2.0" moves a path equal to the "1.0"
    // default, while any other path stays.
    const QString before = defaultPath(m_latest.value(QStringLiteral("version")).toString());
    m_code = code;
    m_isLatest = isLatest;
    m_latest = latestVersion;
    // A path the fixture did not name follows the version.
    if (m_installerPath == before)
        m_installerPath = defaultPath(m_latest.value(QStringLiteral("version")).toString());
}

// m_cuts is kept, so answers already cut still count towards cutAnswers.
void CLocalUpdateService::clearRecords()
{
    m_checks.clear();
    m_fetches.clear();
}

bool CLocalUpdateService::handle(
    const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply)
{
    const QString path = request.normalPath();
    if (path.endsWith(QLatin1String("/app/checkupdate")))
        return answerCheck(request, tls, reply);
    if (request.method() == "GET"
        && (path == m_installerPath || path == m_installerPath + QLatin1String(".sig"))) {
        answerInstaller(request, reply);
        return true;
    }
    return false;
}

bool CLocalUpdateService::answerCheck(
    const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply)
{
    Check check;
    check.query = request.query();
    check.token = request.queryValue(QStringLiteral("accessToken"));
    // Calling an empty std::function throws, hence the test of m_tokens. Without a checker every
    // token counts as unknown.
    check.user = m_tokens && !check.token.isEmpty() ? m_tokens(check.token) : QString();
    check.hasLang = !request.header("lang").isNull();
    check.lang = QString::fromUtf8(request.header("lang"));
    check.tls = tls;
    m_checks.append(check);

    // Refused checks are already recorded, but return before the faults below, which therefore
    // touch only known users.
    if (check.user.isEmpty()) {
        reply.setAnswer(401, QJsonValue(), QStringLiteral("invalid access token"));
        return true;
    }
    // A copy, so forcing the update for one user does not carry over to the next check.
    QJsonObject latest = m_latest;
    if (m_forcedUsers.contains(check.user))
        latest.insert(QStringLiteral("forceUpdate"), true);
    if (!latest.contains(QStringLiteral("bundle"))) {
        const QString host = QString::fromLatin1(request.header("host"));
        latest.insert(QStringLiteral("bundle"),
            (tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host
                + m_installerPath);
    }
    QJsonObject answer { { QStringLiteral("code"), m_code },
        { QStringLiteral("isLatest"), m_isLatest },
        { QStringLiteral("data"), QJsonObject { { QStringLiteral("latestVersion"), latest } } } };
    switch (m_failures.answer) {
    case Answer::Silent:
        reply.silent = true;
        return true;
    case Answer::BadJson:
        // Breaks off inside the version string, so it cannot be parsed; the mistyped body below
        // parses but has wrong types.
        reply.body = R"({"code":0,"isLatest":false,"data":{"latestVersion":{"version":"1.0)";
        break;
    case Answer::Mistyped:
        reply.body = R"({"code":"0","isLatest":"no","data":[],"forceUpdate":"yes"})";
        break;
    case Answer::HostileVersion:
        latest.insert(QStringLiteral("version"), QStringLiteral("9.9/../../../escaped"));
        // The answer holds its own copy of latest, so the changed object has to be inserted again.
        answer.insert(
            QStringLiteral("data"), QJsonObject { { QStringLiteral("latestVersion"), latest } });
        reply.setJson(answer);
        break;
    case Answer::Normal:
        reply.setJson(answer);
        break;
    }
    // Runs after the switch, so prefix and status also apply to the malformed bodies, but not to a
    // silent reply.
    reply.body.prepend(m_failures.prefix);
    if (m_failures.status)
        reply.status = m_failures.status;
    return true;
}

void CLocalUpdateService::answerInstaller(
    const LocalHttpRequest &request, LocalHttpServer::Reply &reply)
{
    Fetch fetch;
    fetch.path = request.normalPath();
    fetch.range = request.header("range");
    reply.contentType = "application/octet-stream";
    if (fetch.path.endsWith(QLatin1String(".sig"))) {
        if (m_failures.noSignature || m_signature.isEmpty()) {
            reply.status = 404;
            reply.contentType = "text/html";
            reply.body = "<html><body><h1>404 Not Found</h1></body></html>";
        } else {
            reply.body = m_signature;
        }
    } else {
        QByteArray bytes = m_installer;
        // Writing detaches this copy from m_installer, so the signature still belongs to the
        // unchanged bytes. XOR with a nonzero value always alters the byte; of 10 bytes it is
        // index 5.
        if (m_failures.tamper && !bytes.isEmpty())
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x5a);
        // Eighteen digits always fit a qint64. Other forms, such as "bytes=-500" or several
        // ranges, do not match and get the whole installer.
        static const QRegularExpression range(
            QStringLiteral("^bytes=([0-9]{1,18})-([0-9]{0,18})$"));
        const QRegularExpressionMatch ranged = range.match(QString::fromLatin1(fetch.range));
        const qint64 size = bytes.size();
        if (ranged.hasMatch() && m_failures.ranges != Ranges::Ignore) {
            // With 1000 bytes, "bytes=200-" gives from 200 and last 999: 800 bytes, announced as
            // "bytes 200-999/1000".
            const qint64 from = ranged.captured(1).toLongLong();
            // "n-m" ends at m (or the installer's end), "n-" at the installer's end.
            const qint64 last = ranged.captured(2).isEmpty()
                ? size - 1
                : qMin(ranged.captured(2).toLongLong(), size - 1);
            // An empty installer also ends here, since from is never below a size of 0.
            if (m_failures.ranges == Ranges::Refuse416 || from >= size || last < from) {
                reply.status = 416;
                reply.contentType = "text/html";
                reply.body = "<html><body><h1>416 Range Not Satisfiable</h1></body></html>";
                reply.headers = "Content-Range: bytes */" + QByteArray::number(size) + "\r\n";
            } else {
                reply.status = 206;
                reply.body = bytes.mid(int(from), int(last - from + 1));
                reply.headers = "Content-Range: bytes " + QByteArray::number(from) + '-'
                    + QByteArray::number(last) + '/' + QByteArray::number(size) + "\r\n";
            }
        } else {
            reply.body = bytes;
        }
        // The limit counts from the start of this answer's body, not of the installer. With
        // cutAfter 300, an 800-byte range is cut and a 200-byte one goes out whole without using
        // up a cut.
        if (reply.status < 300 && m_failures.cutAfter >= 0
            && (m_failures.cutAnswers < 0 || m_cuts < m_failures.cutAnswers)
            && m_failures.cutAfter < reply.body.size()) {
            ++m_cuts;
            reply.cutAfter = m_failures.cutAfter;
        }
    }
    if (reply.status < 300 && m_failures.throttle > 0)
        reply.bytesPerSecond = m_failures.throttle;
    fetch.status = reply.status;
    // Counts the body after any cut; for a 404 or 416 it is the length of the error page.
    fetch.bytes = reply.cutAfter >= 0 ? reply.cutAfter : reply.body.size();
    m_fetches.append(fetch);
}
