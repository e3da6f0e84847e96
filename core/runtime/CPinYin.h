#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// Pinyin spelling and initials of a text, for searching names by typed Latin letters. Works on
// the GB2312 code of each Chinese character with one reading per character.
class KXCORE2_EXPORT CPinYin
{
public:
    // Uppercase syllable of a GB2312 zone * 100 + position code, "?" when it has none.
    static QString syllable(int code);

    // ASCII passes through; a GB2312 character gives its syllable and the syllable's first
    // letter; other GB2312 symbols give "?". A character outside GB2312 is skipped with
    // `skipUnknown`, otherwise the call returns false and leaves both outputs unchanged.
    // Both results are upper case.
    static bool genPinYin(
        const QString &text, QString &pinyin, QString &initials, bool skipUnknown);
};
