/*
 * Checks the conversion of Chinese text to upper-case pinyin and initials, and the table behind it
 * that maps a numeric character code to a syllable. The text tests go through genPinYin, whose
 * last argument decides what happens to characters outside GB2312; the table test calls syllable
 * directly, with samples first and then a sweep of the codes.
 */
#include "runtime/CPinYin.h"

#include <gtest/gtest.h>

namespace {
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

TEST(CPinYin, ConvertsNamesAndPassesAscii)
{
    const struct
    {
        const char *name, *text, *pinyin, *initials;
    } cases[] = {
        { "two level-1 characters", "张三", "ZHANGSAN", "ZS" },
        { "Latin letters first", "abc张三", "ABCZHANGSAN", "ABCZS" },
        { "full-width comma reads ?", "张，三", "ZHANG?SAN", "Z?S" },
        { "digits and spaces pass", "Li 4号", "LI 4HAO", "LI 4H" },
        { "u-umlaut is written U", "吕女驴", "LUNULU", "LNL" },
        { "level-2 name characters", "琪瑾璐婕昊璇钰", "QIJINLUJIEHAOXUANYU", "QJLJHXY" },
        { "a character GBK lacks passes as ?", "张😀", "ZHANG?", "Z?" },
        { "empty text", "", "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The old content shows that results replace the strings rather than append to them, even
        // for empty text.
        QString pinyin = "old", initials = "old";
        ASSERT_TRUE(CPinYin::genPinYin(u(c.text), pinyin, initials, true));
        EXPECT_EQ(pinyin.toStdString(), c.pinyin);
        EXPECT_EQ(initials.toStdString(), c.initials);
    }
    // Half a pair at the end of one text stays with it: the next text reads as on its own.
    QString pinyin, initials;
    QString half = u("张");
    // A lone high surrogate, the first half of a pair. If the converter carried it over, the next
    // call would no longer give plain SAN.
    half.append(QChar(0xD83D));
    CPinYin::genPinYin(half, pinyin, initials, true);
    ASSERT_TRUE(CPinYin::genPinYin(u("三"), pinyin, initials, true));
    EXPECT_EQ(pinyin, u("SAN"));
    EXPECT_EQ(initials, u("S"));
}

TEST(CPinYin, GbkExtensionCharacters)
{
    // 丂 is 81 40 and 芃 C6 4D in GBK: outside GB2312.
    QString pinyin, initials;
    // With true, such characters are left out of both results, so four characters give two
    // syllables.
    ASSERT_TRUE(CPinYin::genPinYin(u("丂张芃三"), pinyin, initials, true));
    EXPECT_EQ(pinyin, u("ZHANGSAN"));
    EXPECT_EQ(initials, u("ZS"));

    // With false, one such character fails the whole call, and both strings keep their earlier
    // content.
    pinyin = "kept";
    initials = "kept too";
    EXPECT_FALSE(CPinYin::genPinYin(u("张芃"), pinyin, initials, false));
    EXPECT_EQ(pinyin, u("kept"));
    EXPECT_EQ(initials, u("kept too"));
    EXPECT_FALSE(CPinYin::genPinYin(u("丂"), pinyin, initials, false));

    // Without such characters the flag makes no difference.
    ASSERT_TRUE(CPinYin::genPinYin(u("张三"), pinyin, initials, false));
    EXPECT_EQ(pinyin, u("ZHANGSAN"));
}

TEST(CPinYin, SyllableTable)
{
    const struct
    {
        int code;
        const char *syllable;
    } cases[] = {
        // level-1 ranges
        { 1601, "A" },
        { 1602, "A" },
        { 1603, "AI" },
        { 1615, "AI" },
        { 1616, "AN" },
        { 1625, "ANG" },
        { 1628, "AO" },
        { 1637, "BA" },
        { 1654, "BA" },
        { 5566, "ZU" },
        { 5573, "ZU" },
        { 5574, "ZUAN" },
        { 5576, "ZUI" },
        { 5580, "ZUN" },
        { 5582, "ZUO" },
        { 5589, "ZUO" },
        // level-2 readings
        { 5601, "CHU" },
        { 5603, "WU" },
        { 5701, "TONG" },
        { 8701, "AO" },
        { 8793, "HAN" },
        { 8794, "ZHA" },
        { 7187, "QI" },
        { 7220, "LU" },
        // no syllable
        { 101, "?" },
        { 1600, "?" },
        { 5590, "?" },
        { 5600, "?" },
        { 5695, "?" },
        { 8795, "?" },
        { 9494, "?" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CPinYin::syllable(c.code).toStdString(), c.syllable) << c.code;

    // Every Chinese character of level 2 has a reading, and every level-1 position is covered.
    for (int code = 1601; code <= 8794; ++code) {
        // The last two digits are the position in a row, valid from 1 to 94; 1700 and 1795 are
        // therefore skipped. The excluded span 5590 to 5600 lies between the two levels.
        const int pos = code % 100;
        if (pos >= 1 && pos <= 94 && (code < 5590 || code > 5600)) {
            EXPECT_NE(CPinYin::syllable(code), QString("?")) << code;
        }
    }
}
