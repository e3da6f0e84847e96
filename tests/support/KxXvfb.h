#pragma once

// A second X server for tests that run programs on displays of their own: Xvfb picks a free
// display number itself (-displayfd) and reports it on standard output.

#include "KxTestLoop.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kxtest {

// Starts Xvfb on the process with one screen ("WxH") and the extra arguments; its display
// (":N"), or an empty text with *error saying why. The caller ends the process.
inline QString startXvfb(
    QProcess &xvfb, const QString &screen, const QStringList &extra, QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        *error = QStringLiteral("no Xvfb (scripts/deps.sh installs it)");
        return QString();
    }
    xvfb.start(program,
        QStringList { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), screen + QStringLiteral("x24"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp") }
            + extra);
    QByteArray number;
    waitUntil(
        [&] {
            number += xvfb.readAllStandardOutput();
            return number.contains('\n') || xvfb.state() == QProcess::NotRunning;
        },
        30000);
    if (!number.contains('\n')) {
        *error = QStringLiteral("Xvfb reported no display");
        return QString();
    }
    return QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

} // namespace kxtest
