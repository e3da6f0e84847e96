// The look-ups between emoji codes and their pictures, over the pictures the build drew.
#include "KxClientTestSupport.h"
#include "input/CKXEmotionToolbar.h"
#include "input/EmojiTable.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Counts the pixels that are nearly or fully opaque, alpha above 200, to tell a drawn picture from
// a blank transparent one. Each comparison adds 0 or 1.
int opaquePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 200;
    return n;
}

class EmotionPathsTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running on a broken installation.
    void SetUp() override { ASSERT_TRUE(install.isReady()); }
    kxclienttest::ClientInstallation install;
};

} // namespace

TEST_F(EmotionPathsTest, EveryCodeHasItsPictureAndItsUrlGivesItBack)
{
    // A set, because 1f303 is listed in two classes: 845 entries, 844 codes.
    QSet<QString> codes;
    for (int c = 0; c < kxemoji::kClassCount; ++c)
        for (const QString &code : emojiClassCodes(c))
            codes.insert(code);
    ASSERT_EQ(codes.size(), 844);
    for (const QString &code : codes) {
        const QString url = CKXEmotionToolbar::GetEmotionPath(code);
        const QString file = install.programDir() + QStringLiteral("/emotion/emoji_") + code
            + QStringLiteral(".png");
        // GetEmotionPath gives a file URL, not a path, so the expected value is made the same way
        // and the picture below is opened through toLocalFile().
        ASSERT_EQ(url, QUrl::fromLocalFile(file).toString()) << code.toStdString();
        EXPECT_EQ(CKXEmotionToolbar::GetEmotionCode(url), code) << code.toStdString();
        const QImage picture(QUrl(url).toLocalFile());
        ASSERT_FALSE(picture.isNull()) << code.toStdString();
        EXPECT_EQ(picture.size(), QSize(64, 64)) << code.toStdString();
        // More than 64 of the 4096 pixels must be opaque, so an empty picture of the right size
        // fails too.
        EXPECT_GT(opaquePixels(picture), 64) << code.toStdString();
    }
}

TEST_F(EmotionPathsTest, LookUpsAreExact)
{
    const QString smile = CKXEmotionToolbar::GetEmotionPath(QStringLiteral("1f604"));
    ASSERT_TRUE(smile.startsWith(QLatin1String("file:///")));
    EXPECT_TRUE(smile.endsWith(QLatin1String("/emotion/emoji_1f604.png")));
    EXPECT_EQ(QUrl(smile).toLocalFile(),
        install.programDir() + QStringLiteral("/emotion/emoji_1f604.png"));
    // Codes in the wrong case or outside the table give an empty string, not a path to a file that
    // does not exist.
    const struct
    {
        const char *name;
        QString code; // empty: no picture
    } unknown[] = {
        { "a code outside the table", QStringLiteral("1f9ff") },
        { "upper-case letters", QStringLiteral("1F604") },
        { "a CJK extension ideograph", QStringLiteral("20000") },
        { "no code", QString() },
    };
    for (const auto &c : unknown)
        EXPECT_EQ(CKXEmotionToolbar::GetEmotionPath(c.code), QString()) << c.name;
    EXPECT_FALSE(CKXEmotionToolbar::GetEmotionPath(QStringLiteral("1f1e8_1f1f3")).isEmpty());
    // The look-up back needs the exact URL; a changed case, a bare local path or an empty string
    // finds nothing.
    EXPECT_EQ(CKXEmotionToolbar::GetEmotionCode(smile.toUpper()), QString());
    EXPECT_EQ(CKXEmotionToolbar::GetEmotionCode(QUrl(smile).toLocalFile()), QString());
    EXPECT_EQ(CKXEmotionToolbar::GetEmotionCode(QString()), QString());
    // The code in two classes has one picture.
    EXPECT_EQ(CKXEmotionToolbar::GetEmotionCode(
                  CKXEmotionToolbar::GetEmotionPath(QStringLiteral("1f303"))),
        QStringLiteral("1f303"));
}
