#pragma once

#include <QString>

// Session keys: a row or unread entry that stands for one message of one sender (a notice) is
// keyed by the sender id and the message id joined by "@_@_". A key without the separator is an
// ordinary conversation id.
QString JoinHistoryKey(const QString &first, const QString &second);
// The part before the first separator; the whole key when it has none.
QString HistoryKeyFirstPart(const QString &key);
// The part between the first and a second separator; empty when the key has no separator.
QString HistoryKeySecondPart(const QString &key);
