// The process's skin picture cache: one object per key, keys shared below "/Skin", releases
// that keep or drop the picture, and loads that failed tried again.
#include "platform/draw/CDrawImage.h"
#include "updater/skin/SkinImageCache.h"

#include "KxTestFiles.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray png(QRgb colour, int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class SkinImageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseSkinImageCache();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { ReleaseSkinImageCache(); }
    QString write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(relative);
        EXPECT_TRUE(kxtest::writeFile(path, bytes));
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST(SkinImageCacheKeys, PartBelowSkin)
{
    const struct
    {
        const char *path;
        const char *key;
    } rows[] = {
        { "/opt/Liftgate/Skin/Default/Main/bg.png", "Default/Main/bg.png" },
        { "/home/a/Skin/x.png", "x.png" },
        { "/a/Skin/b/Skin/c.png", "b/Skin/c.png" }, // after the first occurrence
        { "/Skin/Default/bg.png", "/Skin/Default/bg.png" }, // at the very start
        { "/opt/skin/bg.png", "/opt/skin/bg.png" }, // case-sensitive
        { "relative/bg.png", "relative/bg.png" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(
            SkinImageCache::KeyOf(QString::fromLatin1(row.path)), QString::fromLatin1(row.key))
            << row.path;
}

TEST_F(SkinImageCacheTest, SharesOneObjectPerKey)
{
    const QString first = write(QStringLiteral("one/Skin/Default/bg.png"), png(0xFFFF0000));
    const QString second = write(QStringLiteral("two/Skin/Default/bg.png"), png(0xFF00FF00));
    CDrawImage *image = LoadSkinImage(first, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(LoadSkinImage(first, true), image);
    // Another installation's picture below its skin folder is the same entry.
    EXPECT_EQ(LoadSkinImage(second, true), image);
    EXPECT_EQ(GetSkinImageCache()->Count(), 1u);
    Draw::Argb pixel = 0;
    image->GetPixel(0, 0, &pixel);
    EXPECT_EQ(pixel, 0xFFFF0000u);

    // Without the cache every load is a picture of the caller's own.
    CDrawImage *own = LoadSkinImage(first, false);
    ASSERT_TRUE(own);
    EXPECT_NE(own, image);
    delete own;
    EXPECT_FALSE(LoadSkinImage(QString(), true));
}

TEST_F(SkinImageCacheTest, ReleaseAndDetach)
{
    const QString path = write(QStringLiteral("Skin/a.png"), png(0xFF0000FF));
    CDrawImage *holder = LoadSkinImage(m_dir.filePath(QStringLiteral("x/Skin/a.png")), true);
    EXPECT_FALSE(holder); // not there
    holder = LoadSkinImage(path, true);
    ASSERT_TRUE(holder);
    CDrawImage *const loaded = holder;

    // Not owned: nothing happens, the cache keeps the picture.
    ReleaseSkinImage(holder, false);
    EXPECT_EQ(holder, loaded);
    EXPECT_EQ(GetSkinImageCache()->Find(path), loaded);

    // Owned: out of the cache, deleted, the holder cleared; the next load reads the file again.
    ReleaseSkinImage(holder, true);
    EXPECT_FALSE(holder);
    EXPECT_FALSE(GetSkinImageCache()->Find(path));
    holder = LoadSkinImage(path, true);
    ASSERT_TRUE(holder);

    // Detached: out of the cache and the caller's.
    CDrawImage *detached = holder;
    DetachSkinImage(holder, true);
    EXPECT_FALSE(holder);
    EXPECT_FALSE(GetSkinImageCache()->Find(path));
    EXPECT_NE(LoadSkinImage(path, true), detached);
    delete detached;
    CDrawImage *kept = LoadSkinImage(path, true);
    DetachSkinImage(kept, false);
    EXPECT_TRUE(kept);
}

TEST_F(SkinImageCacheTest, FailedLoadIsTriedAgain)
{
    const QString path = m_dir.filePath(QStringLiteral("Skin/later.png"));
    EXPECT_FALSE(LoadSkinImage(path, true));
    write(QStringLiteral("Skin/broken.png"), QByteArray("not a picture"));
    EXPECT_FALSE(LoadSkinImage(m_dir.filePath(QStringLiteral("Skin/broken.png")), true));
    write(QStringLiteral("Skin/later.png"), png(0xFF123456));
    CDrawImage *image = LoadSkinImage(path, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetSize(), QSize(4, 3));
}

TEST_F(SkinImageCacheTest, StoreKeepsWhatItReplacesUntilCleared)
{
    SkinImageCache *cache = GetSkinImageCache();
    auto *first = new CDrawImage(2, 2);
    auto *second = new CDrawImage(3, 3);
    cache->Store(QStringLiteral("/i/Skin/k.png"), first);
    cache->Store(QStringLiteral("/j/Skin/k.png"), second);
    EXPECT_EQ(cache->Find(QStringLiteral("k.png")), second);
    // A control that took the first one may still draw it.
    EXPECT_EQ(first->GetWidth(), 2);
    cache->Remove(second);
    EXPECT_EQ(cache->Count(), 0u);
    delete second;
    cache->Clear(); // deletes the first
}
