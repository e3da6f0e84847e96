#include "runtime/CKxSecretMask.h"

#include "runtime/CKxLog.h"

#include <QMutex>
#include <QRegularExpression>

#include <cstdio>
#include <atomic>

namespace {

// The one table of key names whose values never reach a log. Lower case; compared without
// regard to case. Identifiers that merely look similar stay readable: "sid" and "cid" name
// the command, "sId" the conversation, "appKey" the application, "keygen" is a flag.
const char *const kSecretKeys[] = {
    // passwords
    "password", "passwd", "pwd", "pass", "passcode",
    "newpassword", "oldpassword", "new_password", "old_password",
    // tokens (login, app management, portal, single sign-on)
    "token", "access_token", "accesstoken", "mapaccesstoken", "refresh_token", "refreshtoken",
    "velka_token", "velka_sso_token", "velkatest_sso_token", "velka", "ssotoken", "sso_token",
    "zevtoken", "oamtoken",
    "sessiontoken", "session_token",
    // secret and cipher keys (the session's AES key travels as "key")
    "secret", "secretkey", "secret_key", "appsecret", "app_secret", "client_secret",
    "key", "aeskey", "aes_key", "sessionkey", "session_key",
    // session ids
    "session", "sessionid", "session_id", "jsessionid",
    // signatures
    "sign", "signature",
    // HTTP headers that carry credentials
    "authorization", "cookie", "set-cookie",
};

QString keyAlternation()
{
    QStringList keys;
    for (const char *k : kSecretKeys)
        keys << QRegularExpression::escape(QString::fromLatin1(k));
    return keys.join(QLatin1Char('|'));
}

struct Patterns
{
    QRegularExpression jsonString;
    QRegularExpression escapedJsonString;
    QRegularExpression jsonNumber;
    QRegularExpression form;
    QRegularExpression line;
    QRegularExpression loginRoute;
};

const Patterns &patterns()
{
    // Kept to the very end of the process: messages are still masked during shutdown.
    static const Patterns *const p = [] {
        const QString k = keyAlternation();
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        const QString number = QStringLiteral("(-?\\d+(?:\\.\\d+)?(?:[eE][+-]?\\d+)?)");
        auto *r = new Patterns;
        // "key" : "value"  (value with JSON escapes)
        r->jsonString = QRegularExpression(
            QStringLiteral("\"(?:%1)\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\"").arg(k), ci);
        // \"key\" : \"value\"  (a JSON text carried inside a JSON string); an inner escaped
        // quote appears as \\\" and does not end the value.
        r->escapedJsonString = QRegularExpression(
            QStringLiteral("\\\\\"(?:%1)\\\\\"\\s*:\\s*\\\\\"((?:\\\\\\\\\\\\\"|\\\\\\\\|\\\\[^\"]|[^\"\\\\])*)\\\\\"")
                .arg(k),
            ci);
        // "key" : 123   and   \"key\" : 123
        r->jsonNumber = QRegularExpression(
            QStringLiteral("\\\\?\"(?:%1)\\\\?\"\\s*:\\s*%2").arg(k, number), ci);
        // key=value in forms, URLs and cookies
        r->form = QRegularExpression(
            QStringLiteral("(?<![A-Za-z0-9_.\\-])(?:%1)=([^&\\s\"'#;,<>\\\\]+)").arg(k), ci);
        // key: value lines (headers, hand-written log texts); the value runs to the line end
        r->line = QRegularExpression(
            QStringLiteral("(?<![A-Za-z0-9_.\\-\"'\\\\:])(?:%1)[ \\t]*:(?!:)[ \\t]*([^\\r\\n]+)").arg(k),
            ci | QRegularExpression::MultilineOption);
        // the single-sign-on token in a web application's login route:
        // "…index.html#/login/<token>/<page>"
        r->loginRoute = QRegularExpression(
            QStringLiteral("index\\.html#/login/([^/\\s\"'<>\\\\]+)"), ci);
        for (QRegularExpression *re : {&r->jsonString, &r->escapedJsonString, &r->jsonNumber,
                                       &r->form, &r->line, &r->loginRoute})
            re->optimize();
        return r;
    }();
    return *p;
}

// Replaces capture group 1 of every match by the mask; empty values are left alone.
QString maskGroup(const QString &text, const QRegularExpression &re)
{
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    out.reserve(text.size());
    int pos = 0;
    const QString replacement = CKxSecretMask::maskText();
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) == 0 || m.captured(1) == replacement)
            continue;
        out += text.midRef(pos, m.capturedStart(1) - pos);
        out += replacement;
        pos = m.capturedEnd(1);
    }
    out += text.midRef(pos);
    return out;
}

std::atomic<QtMessageHandler> g_previousHandler{nullptr};
QBasicMutex g_installMutex;

} // namespace

QString CKxSecretMask::maskText()
{
    return QStringLiteral("***");
}

QStringList CKxSecretMask::secretKeys()
{
    QStringList keys;
    for (const char *k : kSecretKeys)
        keys << QString::fromLatin1(k);
    return keys;
}

bool CKxSecretMask::isSecretKey(const QString &key)
{
    const QString lower = key.toLower();
    for (const char *k : kSecretKeys) {
        if (lower == QLatin1String(k))
            return true;
    }
    return false;
}

QString CKxSecretMask::mask(const QString &text)
{
    if (text.isEmpty())
        return text;
    const Patterns &p = patterns();
    QString out = maskGroup(text, p.jsonString);
    out = maskGroup(out, p.escapedJsonString);
    out = maskGroup(out, p.jsonNumber);
    out = maskGroup(out, p.form);
    out = maskGroup(out, p.line);
    out = maskGroup(out, p.loginRoute);
    return out;
}

std::string CKxSecretMask::mask(const std::string &text)
{
    if (text.empty())
        return text;
    const QString wide = QString::fromStdString(text);
    const QString masked = mask(wide);
    // Nothing hidden: hand back the bytes as they were (the text need not be valid UTF-8).
    return masked == wide ? text : masked.toStdString();
}

std::string CKxSecretMask::mask(const char *text)
{
    return text ? mask(std::string(text)) : std::string();
}

void CKxSecretMask::handleMessage(QtMsgType type, const QMessageLogContext &context,
                                  const QString &msg)
{
    // A handler installed after the mask that hands its messages on to the handler it replaced
    // (the mask) would bring each message back here, and round again for ever; so would a sink
    // of the core log that logs. Such a message goes to the standard error only.
    static thread_local bool inside = false;
    const QString masked = mask(msg);
    if (inside) {
        std::fprintf(stderr, "%s\n", masked.toLocal8Bit().constData());
        return;
    }
    inside = true;
    if (QtMessageHandler previous = g_previousHandler.load())
        previous(type, context, masked);
    else
        std::fprintf(stderr, "%s\n", masked.toLocal8Bit().constData());
    CKxLog::Record(type, context.category, masked);
    inside = false;
}

void CKxSecretMask::installMessageFilter()
{
    QMutexLocker lock(&g_installMutex);
    const QtMessageHandler current = qInstallMessageHandler(handleMessage);
    if (current != handleMessage)
        g_previousHandler.store(current);
}

namespace {
// The core's own debug lines must be masked from the first one on, whoever loads the library.
void installFilterOnLoad()
{
    CKxSecretMask::installMessageFilter();
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(installFilterOnLoad)
