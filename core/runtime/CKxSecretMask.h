#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>
#include <QStringList>

#include <string>

// Hides the values of passwords, tokens, secret keys, session ids and signatures in a text
// before it reaches the log file, the log window or the debug output. Understood forms:
//   JSON          "token":"abc"  "token" : 123   "token":["a"]  "key":{...}
//                 \"token\":\"abc\" (JSON inside a JSON text)
//   form / URL    ...?accessToken=abc&uid=1   password=x; path=/   password = x
//   attributes    <login password="x"/>   token='x'
//   XML elements  <token>abc</token>   <ns:password>x</ns:password>
//   header lines  Authorization: Bearer abc   X-Auth-Token: abc (the value runs to the line end)
//   schemes       Bearer abc   Basic abc
//   encoded       a word with percent-encoded bytes is read once more decoded; when that shows
//                 a secret, the word is written decoded with the secret hidden
// Key names are compared without regard to case: a whole name of the table, a name added by
// addSecretKeys, or a name ending in "token", "password", "passwd" or "secret". So "appKey",
// "sid", "cid", "keygen" or "token_count" are kept. Empty values stay empty (an empty token is
// worth seeing in a log).
class KXCORE2_EXPORT CKxSecretMask
{
public:
    static QString mask(const QString &text);
    // UTF-8 in, UTF-8 out.
    static std::string mask(const std::string &text);
    static std::string mask(const char *text);

    // The replacement of every hidden value.
    static QString maskText();
    // The key names whose values are hidden (lower case).
    static QStringList secretKeys();
    static bool isSecretKey(const QString &key);
    // Names the installation configures for its secrets (the single-sign-on cookie, the net
    // disk's token): masked like those of the table from now on.
    static void addSecretKeys(const QStringList &names);

    // Routes every qDebug/qWarning/... message of the process through mask() before the
    // previous message handler sees it, and then hands the masked records of the core's
    // categories to the core log (CKxLog: its file and its sinks). Done when the library loads;
    // a program that installs a message handler of its own calls it again afterwards to put the
    // mask in front of it.
    static void installMessageFilter();

private:
    friend class CKxSecretMaskTest;
    // mask() without its quick look for what a secret needs: every pattern runs.
    static QString maskWithoutPreCheck(const QString &text);

    static void handleMessage(QtMsgType type, const QMessageLogContext &context,
                              const QString &msg);
};
