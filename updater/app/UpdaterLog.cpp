/*
 * Formats Qt's log messages and masks the registered secrets in them before they reach standard
 * error. The message handler passes its text through masked(), which shares one mutex-guarded list
 * with the functions that add and clear secrets, so a secret is masked only in lines handled while
 * it is listed.
 */
#include "updater/app/UpdaterLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cstdio>

Q_LOGGING_CATEGORY(lcLiftgate, "liftgate", QtInfoMsg)

namespace {

QMutex g_mutex;
QStringList g_secrets;

void writeLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const char *level = "info";
    switch (type) {
    case QtDebugMsg:
        level = "debug";
        break;
    case QtWarningMsg:
        level = "warning";
        break;
    case QtCriticalMsg:
        level = "critical";
        break;
    case QtFatalMsg:
        level = "fatal";
        break;
    case QtInfoMsg:
        break;
    }
    const QByteArray line = UpdaterLog::masked(message).toLocal8Bit();
    const char *category = context.category ? context.category : "default";
    std::fprintf(stderr, "Liftgate %s %s: %s\n", level, category, line.constData());
    std::fflush(stderr);
}

} // namespace

namespace UpdaterLog {

void install()
{
    qInstallMessageHandler(writeLine);
}

void addSecret(const QString &secret)
{
    if (secret.isEmpty())
        return;
    QMutexLocker lock(&g_mutex);
    if (g_secrets.contains(secret))
        return;
    // Longer ones first: a secret inside another must not leave the rest of that one in view.
    auto at = g_secrets.begin();
    // With "abc" listed, "abcdef" goes in front of it, so the text "abcdef" becomes "***" and not
    // "***def".
    while (at != g_secrets.end() && at->size() >= secret.size())
        ++at;
    g_secrets.insert(at, secret);
}

void clearSecrets()
{
    QMutexLocker lock(&g_mutex);
    g_secrets.clear();
}

QString masked(const QString &line)
{
    // The mutex is not recursive and the message handler comes through here, so code holding it
    // must not log through Qt.
    QMutexLocker lock(&g_mutex);
    QString out = line;
    for (const QString &secret : qAsConst(g_secrets))
        out.replace(secret, QStringLiteral("***"));
    return out;
}

} // namespace UpdaterLog
