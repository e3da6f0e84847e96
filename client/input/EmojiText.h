#pragma once

#include <QString>

class IKXEmotionParseSuccess;

// Emoji in text: messages carry them as Unicode (keycaps as the character and U+20E3, the
// copyright and registered signs as U+E24E and U+E24F), the client shows them as pictures named
// by their codes (EmojiTable.h). The conversions keep no state and run on any thread; only the
// two-argument parseEmotionText reads the localizer, on the GUI thread.

// The text with every emoji replaced by the localised "IDS_CHAT_REPLACE_EMOTION"; the listener,
// which may be null, is handed the plain pieces, URLs and emoji codes in their order. GUI thread.
QString parseEmotionText(const QString &text, IKXEmotionParseSuccess *listener);
// The same with the replacement word given: for list builders, which read the word on the GUI
// thread when their job is queued. Any thread.
QString parseEmotionText(
    const QString &text, IKXEmotionParseSuccess *listener, const QString &replacement);

// The Unicode text a code stands for: at most two code points; empty for a code that is no
// hexadecimal number or names no code point.
QString emojiCodeToText(const QString &code);

// Whether a code point below U+10000 is in the basic-plane emoji set (every point from U+10000
// up counts as an emoji without being listed, and is not in the set).
bool isEmojiCodePoint(uint codePoint);

// How many code points (1 or 2) the emoji beginning with `first` uses, followed by `next`;
// its code goes to `code`.
int emojiCodeOfPair(uint first, uint next, QString &code);

// Hands a plain run to the listener as text and URL pieces; nothing without a listener.
void splitTextAndUrls(const QString &text, IKXEmotionParseSuccess *listener);
