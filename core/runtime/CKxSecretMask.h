#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>
#include <QStringList>

#include <string>

// Hides the values of passwords, tokens, secret keys, session ids and signatures in a text
// before it reaches the log file, the log window or the debug output. Understood forms:
//   JSON          "token":"abc"  "token" : 123   \"token\":\"abc\" (JSON inside a JSON text)
//   form / URL    ...?accessToken=abc&uid=1   password=x; path=/
//   header lines  Authorization: Bearer abc   (the value runs to the end of the line)
// Key names are compared without regard to case and must match a whole name of the table, so
// "appKey", "sid", "cid" or "keygen" are kept. Empty values stay empty (an empty token is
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

    // Routes every qDebug/qWarning/... message of the process through mask() before the
    // previous message handler sees it, and then hands the masked records of the core's
    // categories to the core log (CKxLog: its file and its sinks). Done when the library loads;
    // a program that installs a message handler of its own calls it again afterwards to put the
    // mask in front of it.
    static void installMessageFilter();

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext &context,
                              const QString &msg);
};
