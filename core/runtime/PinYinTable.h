#pragma once

// Syllable table of the pinyin engine, generated into PinYinTable.cpp by
// tools/pinyin/gen_pinyin_table.py. Codes are GB2312 zone * 100 + position.
namespace kxpinyin {

constexpr unsigned short kNoSyllable = 0xFFFF;
constexpr int kLevel1First = 1601;
constexpr int kLevel1Last = 5589;
constexpr int kLevel2First = 5601;
constexpr int kLevel2Last = 8794;

struct Level1Range
{
    unsigned short first;
    unsigned short last;
    unsigned short syllable; // index into kSyllables
};

extern const int kSyllableCount;
extern const char *const kSyllables[];
extern const int kLevel1RangeCount;
extern const Level1Range kLevel1Ranges[];
extern const unsigned short kLevel2[kLevel2Last - kLevel2First + 1];

} // namespace kxpinyin
