#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcLiftgate)

// The updater's log: Qt's messages go to standard error, and every secret named here is
// replaced by "***" in every line, whoever writes it.
namespace UpdaterLog {

void install();
void addSecret(const QString &secret);
void clearSecrets();
// The line as it is written: each secret masked.
QString masked(const QString &line);

} // namespace UpdaterLog
