#pragma once

#include <QString>
#include <QStringList>

// The emoji the picker offers: five classes of codes, each in the order of the cells on its
// page, and the basic-plane emoji set. The arrays are generated into EmojiTable.cpp by
// tools/emoji/gen_emoji_table.py. A code names one emoji and its picture: a code point in
// lower-case hexadecimal without leading zeros ("1f604"), a keycap's base character ("0031",
// "0023"), "00a9" or "00ae", or two regional indicators joined by "_" for the ten flags.
namespace kxemoji {

constexpr int kClassCount = 5;
constexpr int kBasicPlaneCount = 117;

extern const char *const *const kClassCodes[kClassCount];
extern const int kClassSizes[kClassCount];
// The code points below U+10000 that count as an emoji on their own, ascending.
extern const char32_t kBasicPlanePoints[kBasicPlaneCount];

} // namespace kxemoji

// The codes of a class in page order; empty outside 0 to 4.
QStringList emojiClassCodes(int classIndex);
// The text key of a class's name: "IDS_EXPRESSION_DEFAULT" for class 0, "IDS_EXPRESSION_1" to
// "IDS_EXPRESSION_4" for the others; empty outside 0 to 4.
QString emojiClassNameKey(int classIndex);
// The file of a code's picture in the "emotion" folder: "emoji_" + code + ".png".
QString emojiPictureFileName(const QString &code);
