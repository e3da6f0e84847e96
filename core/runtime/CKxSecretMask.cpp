#include "runtime/CKxSecretMask.h"

#include "runtime/CKxLog.h"

#include <QMutex>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The one table of key names whose values never reach a log. Lower case; compared without
// regard to case. Identifiers that merely look similar stay readable: "sid" and "cid" name
// the command, "sId" the conversation, "appKey" the application, "keygen" is a flag.
const char *const kSecretKeys[] = {
    // passwords
    "password",
    "passwd",
    "pwd",
    "pass",
    "passcode",
    "newpassword",
    "oldpassword",
    "new_password",
    "old_password",
    // tokens (login, app management, portal, single sign-on)
    "token",
    "access_token",
    "accesstoken",
    "mapaccesstoken",
    "refresh_token",
    "refreshtoken",
    "velka_token",
    "velka_sso_token",
    "velkatest_sso_token",
    "velka",
    "ssotoken",
    "sso_token",
    "zevtoken",
    "oamtoken",
    "sessiontoken",
    "session_token",
    // secret and cipher keys (the session's AES key travels as "key")
    "secret",
    "secretkey",
    "secret_key",
    "appsecret",
    "app_secret",
    "client_secret",
    "key",
    "aeskey",
    "aes_key",
    "sessionkey",
    "session_key",
    "apikey",
    "api_key",
    "x-api-key",
    "privatekey",
    "private_key",
    "credential",
    "credentials",
    "ticket",
    // session ids
    "session",
    "sessionid",
    "session_id",
    "jsessionid",
    // signatures
    "sign",
    "signature",
    // HTTP headers that carry credentials
    "authorization",
    "cookie",
    "set-cookie",
};

// Names outside the table that still name a secret: anything ending in one of these words
// ("x-auth-token", "refreshToken", "userPassword", "client-secret"), but not a name that merely
// holds one ("token_count", "tokenname").
const char kSecretEndings[] = "[A-Za-z0-9_\\-]*(?:token|password|passwd|secret)";
const char *const kSecretEndingWords[] = { "token", "password", "passwd", "secret" };

QString keyAlternation(const QStringList &extra)
{
    QStringList keys;
    for (const char *k : kSecretKeys)
        keys << QRegularExpression::escape(QString::fromLatin1(k));
    for (const QString &k : extra)
        keys << QRegularExpression::escape(k);
    return QString::fromLatin1(kSecretEndings) + QLatin1Char('|') + keys.join(QLatin1Char('|'));
}

struct Patterns
{
    QStringList extraKeys;
    QRegularExpression jsonString;
    QRegularExpression escapedJsonString;
    QRegularExpression jsonNumber;
    QRegularExpression jsonStructure;
    QRegularExpression form;
    QRegularExpression quotedForm;
    QRegularExpression line;
    QRegularExpression xmlElement;
    QRegularExpression bearer;
    QRegularExpression loginRoute;
    QRegularExpression percentRun;
    // What a text must hold for any of the patterns above to match: a quick look for one of
    // these words first, then one pass of the gate, whose branches are the patterns' beginnings.
    // Most log lines fail the first or the second and are handed back without the full passes.
    std::vector<std::string> triggers; // lower-case ASCII
    size_t keyedTriggers = 0; // the first ones, words of key names; the rest need no key
    std::vector<std::string> keyNames; // the table's and the installation's, lower case, sorted
    bool asciiTriggers = true; // false: a name outside ASCII, the gate decides alone
    // Every name is of letters, digits, '_' and '-' only: where a name found ends can be told
    // (and so whether a separator follows it).
    bool plainKeyNames = true;
    QRegularExpression gate;
};

const char *const kUnkeyedTriggerWords[] = { "bearer", "basic", "index.html#/login/", "%" };
constexpr size_t kUnkeyedTriggers = sizeof(kUnkeyedTriggerWords) / sizeof(kUnkeyedTriggerWords[0]);

// What a key name of the table and of the secret endings is made of (compared in lower case).
bool isKeyNameChar(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c == '-';
}

// Words one of which every alternative of keyAlternation holds: the table's and the extra
// names that hold no shorter one, and the secret endings.
std::vector<std::string> triggerWords(const QStringList &extra)
{
    QStringList words;
    for (const char *w : kSecretEndingWords)
        words << QString::fromLatin1(w);
    for (const char *k : kSecretKeys)
        words << QString::fromLatin1(k);
    words += extra;
    std::vector<std::string> out;
    for (const QString &w : words) {
        bool holdsShorter = false;
        for (const QString &other : words)
            holdsShorter = holdsShorter || (other.size() < w.size() && w.contains(other));
        const std::string word = w.toLower().toStdString();
        if (!holdsShorter && std::find(out.begin(), out.end(), word) == out.end())
            out.push_back(word);
    }
    // the patterns that need no key name, last
    for (const char *w : kUnkeyedTriggerWords)
        out.emplace_back(w);
    return out;
}

const Patterns *buildPatterns(const QStringList &extra)
{
    const QString k = keyAlternation(extra);
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    const QString number = QStringLiteral("(-?\\d+(?:\\.\\d+)?(?:[eE][+-]?\\d+)?)");
    auto *r = new Patterns;
    r->extraKeys = extra;
    // "key" : "value"  (value with JSON escapes)
    r->jsonString = QRegularExpression(
        QStringLiteral("\"(?:%1)\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\"").arg(k), ci);
    // \"key\" : \"value\"  (a JSON text carried inside a JSON string); an inner escaped
    // quote appears as \\\" and does not end the value.
    r->escapedJsonString
        = QRegularExpression(QStringLiteral("\\\\\"(?:%1)\\\\\"\\s*:\\s*\\\\\"((?:\\\\\\\\\\\\\"|"
                                            "\\\\\\\\|\\\\[^\"]|[^\"\\\\])*)\\\\\"")
                                 .arg(k),
            ci);
    // "key" : 123   and   \"key\" : 123
    r->jsonNumber
        = QRegularExpression(QStringLiteral("\\\\?\"(?:%1)\\\\?\"\\s*:\\s*%2").arg(k, number), ci);
    // "key" : [ ... ]  and  "key" : { ... }: group 1 is the opening bracket; the value runs to
    // its closing one (maskStructures).
    r->jsonStructure
        = QRegularExpression(QStringLiteral("\\\\?\"(?:%1)\\\\?\"\\s*:\\s*([\\[{])").arg(k), ci);
    // key=value in forms, URLs and cookies, also "key = value"
    r->form = QRegularExpression(
        QStringLiteral("(?<![A-Za-z0-9_.\\-])(?:%1)[ \\t]*=[ \\t]*([^&\\s\"'#;,<>\\\\]+)").arg(k),
        ci);
    // key="value" and key='value' (XML attributes, hand-written texts)
    r->quotedForm = QRegularExpression(
        QStringLiteral("(?<![A-Za-z0-9_.\\-])(?:%1)[ \\t]*=[ \\t]*(?:\"([^\"]*)\"|'([^']*)')")
            .arg(k),
        ci);
    // key: value lines (headers, hand-written log texts); the value runs to the line end
    r->line = QRegularExpression(
        QStringLiteral("(?<![A-Za-z0-9_.\\-\"'\\\\:])(?:%1)[ \\t]*:(?!:)[ \\t]*([^\\r\\n]+)")
            .arg(k),
        ci | QRegularExpression::MultilineOption);
    // <key>value</key>, also with a name space prefix and attributes
    r->xmlElement = QRegularExpression(
        QStringLiteral("<(?:[A-Za-z0-9_.\\-]+:)?(?:%1)(?:\\s[^<>]*)?>([^<]+)<").arg(k), ci);
    // credentials of an authorisation scheme wherever they stand
    r->bearer = QRegularExpression(
        QStringLiteral("(?<![A-Za-z0-9_\\-])(?:Bearer|Basic)[ \\t]+([A-Za-z0-9._~+/=\\-]+)"), ci);
    // the single-sign-on token in a web application's login route:
    // "…index.html#/login/<token>/<page>"
    r->loginRoute
        = QRegularExpression(QStringLiteral("index\\.html#/login/([^/\\s\"'<>\\\\]+)"), ci);
    // a word holding percent-encoded bytes: read once more after one decoding
    r->percentRun = QRegularExpression(QStringLiteral("\\S*%[0-9A-Fa-f]{2}\\S*"));
    r->triggers = triggerWords(extra);
    r->keyedTriggers = r->triggers.size() - kUnkeyedTriggers;
    for (const char *key : kSecretKeys)
        r->keyNames.emplace_back(key);
    for (const QString &name : extra)
        r->keyNames.push_back(name.toLower().toStdString());
    std::sort(r->keyNames.begin(), r->keyNames.end());
    for (const QString &name : extra) {
        for (const QChar c : name) {
            r->asciiTriggers = r->asciiTriggers && c.unicode() < 0x80;
            r->plainKeyNames = r->plainKeyNames && isKeyNameChar(c.unicode());
        }
    }
    // Each branch is the beginning of one or more patterns above, with the same look-behind and
    // options: a text that none of them matches is one that no pattern matches.
    const QString keyed = QStringLiteral(
        // jsonString, escapedJsonString, jsonNumber, jsonStructure
        "\"(?:%1)\\\\?\"\\s*:"
        // form, quotedForm
        "|(?<![A-Za-z0-9_.\\-])(?:%1)[ \\t]*="
        // line
        "|(?<![A-Za-z0-9_.\\-\"'\\\\:])(?:%1)[ \\t]*:(?!:)"
        // xmlElement
        "|<(?:[A-Za-z0-9_.\\-]+:)?(?:%1)[\\s>]")
                              .arg(k);
    const QString unkeyed = QStringLiteral(
        // bearer, loginRoute, percentRun
        "|(?<![A-Za-z0-9_\\-])(?:Bearer|Basic)[ \\t]+[A-Za-z0-9._~+/=\\-]"
        "|index\\.html#/login/[^/\\s\"'<>\\\\]"
        "|%[0-9A-Fa-f]{2}");
    r->gate = QRegularExpression(keyed + unkeyed, ci);
    // Compiled at their first match, not here: the first message of a program's start would
    // otherwise wait for all of them, though most texts stop at the trigger words or the gate.
    return r;
}

// Kept to the very end of the process: messages are still masked during shutdown. A new set
// of names replaces it; the old one stays alive for a mask that still reads it (a handful, as
// the names change only when the settings are read).
std::atomic<const Patterns *> g_patterns { nullptr };
QBasicMutex g_patternsMutex;
// The sets replaced, still reachable (under g_patternsMutex).
std::vector<const Patterns *> *const g_retiredPatterns = new std::vector<const Patterns *>;

const Patterns &patterns()
{
    const Patterns *p = g_patterns.load(std::memory_order_acquire);
    if (p)
        return *p;
    QMutexLocker lock(&g_patternsMutex);
    p = g_patterns.load(std::memory_order_relaxed);
    if (!p) {
        p = buildPatterns(QStringList());
        g_patterns.store(p, std::memory_order_release);
    }
    return *p;
}

// Replaces every non-empty capture group of every match by the mask.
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
        for (int group = 1; group <= m.lastCapturedIndex(); ++group) {
            if (m.capturedLength(group) == 0 || m.captured(group) == replacement
                || m.capturedStart(group) < pos)
                continue;
            out += text.midRef(pos, m.capturedStart(group) - pos);
            out += replacement;
            pos = m.capturedEnd(group);
        }
    }
    out += text.midRef(pos);
    return out;
}

// Where the array or object opening at `open` ends (one past its closing bracket), brackets
// inside strings not counted; the text's end when it never closes.
int structureEnd(const QString &text, int open)
{
    int depth = 0;
    bool inString = false;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // \" is a quote of a JSON text inside a string: its strings are not followed.
            if (i == 0 || text.at(i - 1) != QLatin1Char('\\'))
                inString = true;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if ((c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

// An array or object as the value of a secret key becomes the mask as a whole.
QString maskStructures(const QString &text, const QRegularExpression &re)
{
    QString out;
    int pos = 0;
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return text;
    while (m.hasMatch()) {
        const int open = m.capturedStart(1);
        const int end = structureEnd(text, open);
        out += text.midRef(pos, open - pos);
        out += CKxSecretMask::maskText();
        pos = end;
        m = re.match(text, end);
    }
    out += text.midRef(pos);
    return out;
}

QString maskPlain(const Patterns &p, const QString &text)
{
    QString out = maskStructures(text, p.jsonStructure);
    out = maskGroup(out, p.jsonString);
    out = maskGroup(out, p.escapedJsonString);
    out = maskGroup(out, p.jsonNumber);
    out = maskGroup(out, p.form);
    out = maskGroup(out, p.quotedForm);
    out = maskGroup(out, p.line);
    out = maskGroup(out, p.xmlElement);
    out = maskGroup(out, p.bearer);
    out = maskGroup(out, p.loginRoute);
    return out;
}

// A word that holds a secret only once decoded (a URL in a parameter, JSON in a form field) is
// written decoded with the secret masked; a word without one stays as it was.
QString maskPercentEncoded(const Patterns &p, const QString &text)
{
    QRegularExpressionMatchIterator it = p.percentRun.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    int pos = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString run = m.captured(0);
        const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(run.toUtf8()));
        const QString masked = maskPlain(p, decoded);
        if (masked == decoded)
            continue;
        out += text.midRef(pos, m.capturedStart(0) - pos);
        out += masked;
        pos = m.capturedEnd(0);
    }
    if (pos == 0)
        return text;
    out += text.midRef(pos);
    return out;
}

// Characters outside ASCII that caseless matching takes for an ASCII letter of a name: the
// Kelvin sign (k), the long s (s), the dotted and the dotless i.
bool foldsToAscii(ushort c)
{
    return c == 0x130 || c == 0x131 || c == 0x17F || c == 0x212A;
}

// PCRE's \s without Unicode properties; a byte outside ASCII ('\x80' in the lowered text) may
// count as one too.
bool mayBeSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x80';
}

// Whether the key name holding a trigger word that ends at `end` of the lowered text is followed
// as the gate's keyed branches need: '\?"\s*:' (JSON), '[ \t]*[=:]' (forms, lines), or
// '[\s>]' after a '<' (XML). A program's path or a word like "VelkaConnect" thus costs no pass
// of the gate.
bool followedBySeparator(std::string_view lower, size_t end)
{
    size_t i = end;
    while (i < lower.size() && isKeyNameChar(ushort(uchar(lower[i]))))
        ++i;
    if (i == lower.size())
        return false;
    const char c = lower[i];
    if (c == '\\' || c == '"') {
        size_t j = i + (c == '\\' ? 1 : 0);
        if (j < lower.size() && lower[j] == '"') {
            ++j;
            while (j < lower.size() && mayBeSpace(lower[j]))
                ++j;
            if (j < lower.size() && lower[j] == ':')
                return true;
        }
        return false;
    }
    size_t j = i;
    while (j < lower.size() && (lower[j] == ' ' || lower[j] == '\t'))
        ++j;
    if (j < lower.size() && (lower[j] == '=' || lower[j] == ':'))
        return true;
    return (c == '>' || mayBeSpace(c)) && lower.substr(0, end).find('<') != std::string_view::npos;
}

// Whether the run of key-name characters around the trigger word at [at, end) of the lowered
// text is a name the gate's keyed branches take: one of the table's or the installation's, or
// one with a secret ending. Those branches begin and end a name where such a run does (a quote,
// '<', ':' or a character outside names before it; a separator after it), so a function's name
// like "searchByKey" or "appKey" costs no pass of the gate.
bool isKeyNameRun(const Patterns &p, std::string_view lower, size_t at, size_t end)
{
    while (at > 0 && isKeyNameChar(ushort(uchar(lower[at - 1]))))
        --at;
    while (end < lower.size() && isKeyNameChar(ushort(uchar(lower[end]))))
        ++end;
    const std::string_view name = lower.substr(at, end - at);
    for (const std::string_view ending : kSecretEndingWords) {
        if (name.size() >= ending.size() && name.substr(name.size() - ending.size()) == ending)
            return true;
    }
    return std::binary_search(p.keyNames.begin(), p.keyNames.end(), name);
}

bool holdsTrigger(const Patterns &p, const QString &text)
{
    if (!p.asciiTriggers)
        return true;
    QVarLengthArray<char, 512> lower(text.size());
    const QChar *const chars = text.constData();
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = chars[i].unicode();
        if (c >= 0x80) {
            if (foldsToAscii(c))
                return true;
            lower[i] = '\x80'; // in no trigger word
        } else {
            lower[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        }
    }
    const std::string_view view(lower.constData(), size_t(lower.size()));
    for (size_t w = 0; w < p.triggers.size(); ++w) {
        const std::string &word = p.triggers[w];
        const bool keyed = w < p.keyedTriggers && p.plainKeyNames;
        for (size_t at = view.find(word); at != std::string_view::npos;
             at = view.find(word, at + 1)) {
            if (!keyed
                || (isKeyNameRun(p, view, at, at + word.size())
                    && followedBySeparator(view, at + word.size())))
                return true;
        }
    }
    return false;
}

// False when no pattern can match the text, so masking would hand it back as it is.
bool mayHoldSecret(const Patterns &p, const QString &text)
{
    return holdsTrigger(p, text) && p.gate.match(text).hasMatch();
}

QString maskEveryPattern(const Patterns &p, const QString &text)
{
    return maskPercentEncoded(p, maskPlain(p, text));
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
    return keys + patterns().extraKeys;
}

bool CKxSecretMask::isSecretKey(const QString &key)
{
    const QString lower = key.toLower();
    for (const char *k : kSecretKeys) {
        if (lower == QLatin1String(k))
            return true;
    }
    if (patterns().extraKeys.contains(lower))
        return true;
    static const QRegularExpression ending(
        QStringLiteral("\\A(?:%1)\\z").arg(QLatin1String(kSecretEndings)),
        QRegularExpression::CaseInsensitiveOption);
    return ending.match(key).hasMatch();
}

void CKxSecretMask::addSecretKeys(const QStringList &names)
{
    QMutexLocker lock(&g_patternsMutex);
    const Patterns *current = g_patterns.load(std::memory_order_relaxed);
    QStringList extra = current ? current->extraKeys : QStringList();
    bool changed = false;
    for (const QString &name : names) {
        const QString lower = name.trimmed().toLower();
        bool known = lower.isEmpty() || extra.contains(lower);
        for (const char *k : kSecretKeys)
            known = known || lower == QLatin1String(k);
        if (!known) {
            extra << lower;
            changed = true;
        }
    }
    if (changed || !current) {
        if (current)
            g_retiredPatterns->push_back(current);
        g_patterns.store(buildPatterns(extra), std::memory_order_release);
    }
}

QString CKxSecretMask::mask(const QString &text)
{
    if (text.isEmpty())
        return text;
    const Patterns &p = patterns();
    return mayHoldSecret(p, text) ? maskEveryPattern(p, text) : text;
}

QString CKxSecretMask::maskWithoutPreCheck(const QString &text)
{
    return text.isEmpty() ? text : maskEveryPattern(patterns(), text);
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
