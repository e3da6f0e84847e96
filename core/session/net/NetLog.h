#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>
#include <QString>

// The IM connection's lines ("kx.net"); debug is off until the log is opened.
KXCORE2_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKxNet)

// Formats one debug line of the connection. Called only from KX_NET_DEBUG, that is once the
// category is known to write debug lines. Every written line is masked by the process message
// handler; a line that carries a text of the peer is masked here as well, so that it holds no
// secret even before that handler (a program or test may install its own in front).
KXCORE2_EXPORT QString netDebugText(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
KXCORE2_EXPORT QString netDebugMaskedText(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
// How many lines netDebugText has formatted: a test proves with it that nothing is formatted
// per packet while debug lines are off.
KXCORE2_EXPORT quint64 netDebugTextCount();

// printf-style debug lines, neither formatted nor masked unless they are written.
#define KX_NET_DEBUG(...) qCDebug(lcKxNet).noquote() << netDebugText(__VA_ARGS__)
#define KX_NET_DEBUG_MASKED(...) qCDebug(lcKxNet).noquote() << netDebugMaskedText(__VA_ARGS__)
