/*
 * Tests the picture cache and the pictures behind it. The cache tests check that an index keeps
 * one picture at one address, that indexes outside the table are refused and that first loads from
 * several threads agree. The picture tests read the skin list used by the build and compare it
 * with what the resources deliver, in size and in content. The helpers parse that list, judge
 * whether an image shows something and turn pixels into comparable bytes.
 */
#include "KxClientTestSupport.h"
#include "foundation/CImageCache.h"
#include "resources/KxClientResources.h"

#include <QFile>
#include <QMovie>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

namespace {

// A picture of the list the build draws the bundle from.
struct Listed
{
    QString resourcePath;
    QSize size;
    // A mark that lies small in a picture of its button's size, on nothing (the title bar's
    // system buttons, the drop-down arrows).
    bool sparse = false;
};

// Takes the words of one list line. The fourth names the mark, and value() gives an empty text
// when a line is shorter, which matches no mark.
bool isSparseMark(const QStringList &words)
{
    static const QStringList marks { QStringLiteral("winmin"), QStringLiteral("winmax"),
        QStringLiteral("winrestore"), QStringLiteral("winclose"), QStringLiteral("pin"),
        QStringLiteral("chevrondown"), QStringLiteral("chevronup") };
    // A background other than none fills the picture, so the stricter share of visible pixels
    // applies even to these marks.
    for (const QString &word : words)
        if (word.startsWith(QLatin1String("bg=")) && word != QLatin1String("bg=none"))
            return false;
    return marks.contains(words.value(3));
}

QList<Listed> listedPictures()
{
    QList<Listed> pictures;
    QFile file(QStringLiteral(KX_CLIENT_SKIN_LIST));
    // A list that cannot be opened gives no pictures; EveryNamedPictureIsThere asserts that the
    // result is not empty.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pictures;
    QTextStream in(&file);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The words are the skin folder, the path below it, the size and the mark, followed by
        // options. Login and /login/bg.png become :/Login/skin/login/bg.png.
        const QStringList words = line.split(spaces);
        // A size word such as 32x32 splits into its width and height.
        const QStringList size = words.value(2).split(QLatin1Char('x'));
        // A picture with a path of its own ("at=") lies there, else below its skin folder.
        QString path = QStringLiteral(":/%1/skin%2").arg(words.value(0), words.value(1));
        for (const QString &word : words)
            if (word.startsWith(QLatin1String("at=")))
                path = word.mid(3);
        pictures.append({ path, QSize(size.value(0).toInt(), size.value(1).toInt()),
            isSparseMark(words) });
    }
    return pictures;
}

// Something one can make out: enough visible pixels (a tenth, a fiftieth for a sparse mark),
// more than one colour.
void expectRecognisable(const QImage &image, const QString &path, bool sparse = false)
{
    SCOPED_TRACE(path.toStdString());
    // A failed assertion leaves just this helper, and the calling test goes on with its next
    // picture.
    ASSERT_FALSE(image.isNull());
    // Brings all images to one format, so that alpha and colour are read the same way whatever the
    // file held.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    int visible = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            visible += qAlpha(p) > 0;
            // Transparent pixels are counted as well, so a mark of one colour on nothing already
            // has two.
            colours.insert(p);
        }
    }
    EXPECT_GE(colours.size(), 2);
    // Multiplied out to avoid integer division. A picture of 32 by 32 has 1024 pixels and needs
    // 103 visible ones, or 21 when it is sparse.
    EXPECT_GE(visible * (sparse ? 50 : 10), argb.width() * argb.height());
}

// The bytes are copied, since the converted image ends with the function. Four bytes a pixel leave
// no padding at the row ends, so equal pictures of one size give equal bytes.
QByteArray pixelsOf(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return QByteArray(reinterpret_cast<const char *>(argb.constBits()), int(argb.sizeInBytes()));
}

} // namespace

TEST(ImageCache, HandsOutOnePictureAnIndex)
{
    CImageCache cache;
    QImage *first = cache.getImage(CImageCache::MessageBoxIcon);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.getImage(CImageCache::MessageBoxIcon), first);
    EXPECT_TRUE(cache.isCachedImage(first));
    // Same pixels at another address: the cache recognises its pictures by address and not by
    // content.
    QImage own(*first);
    EXPECT_FALSE(cache.isCachedImage(&own));
    EXPECT_FALSE(cache.isCachedImage(nullptr));
    // 72 and 73 name the same picture but are slots of their own.
    EXPECT_EQ(CImageCache::imagePath(72), CImageCache::imagePath(73));
    EXPECT_NE(cache.getImage(72), cache.getImage(73));
}

TEST(ImageCache, IndexesOutsideTheTableGiveNull)
{
    CImageCache cache;
    // 90 is the first index past the table. The extremes of int are there for code that would
    // negate or offset an index before checking it.
    for (int index : { 90, 91, 1000, INT_MAX, -1, -90, INT_MIN }) {
        SCOPED_TRACE(index);
        EXPECT_EQ(cache.getImage(index), nullptr);
        EXPECT_TRUE(CImageCache::imagePath(index).isEmpty());
        // The path is a good one, so the refusal can only come from the index.
        EXPECT_FALSE(cache.loadImage(index, CImageCache::imagePath(0)));
    }
    EXPECT_NE(cache.getImage(0), nullptr);
    EXPECT_NE(cache.getImage(89), nullptr);
}

TEST(ImageCache, LoadImageReplacesTheSlot)
{
    kxtest::TempDataRoot root;
    const QString path = root.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(kxclienttest::solidImage(QSize(3, 3), qRgb(255, 0, 0)).save(path));
    CImageCache cache;
    // Slot 5 is filled before anyone asked for it, and getImage() must return this picture and not
    // load the usual one over it.
    EXPECT_TRUE(cache.loadImage(5, path));
    EXPECT_EQ(cache.getImage(5)->pixel(1, 1), qRgb(255, 0, 0));
    // An unreadable file leaves an empty picture, never null.
    EXPECT_FALSE(cache.loadImage(5, root.filePath(QStringLiteral("missing.png"))));
    ASSERT_NE(cache.getImage(5), nullptr);
    EXPECT_TRUE(cache.getImage(5)->isNull());
    EXPECT_FALSE(cache.loadImage(5, QString()));
}

TEST(ImageCache, FirstLoadsFromManyThreadsAtOnce)
{
    CImageCache cache;
    constexpr int kThreads = 8;
    // Each thread writes to its own inner vector, so the test needs no lock, and the main thread
    // reads them after the joins.
    std::vector<std::vector<QImage *>> seen(
        kThreads, std::vector<QImage *>(CImageCache::ImageCount));
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            // Spins until all eight threads have arrived, so that none has walked the table before
            // the others start.
            while (ready.load() < kThreads) { }
            // Each thread walks the table from another place, so first loads collide.
            for (int i = 0; i < CImageCache::ImageCount; ++i) {
                // Thread 1 starts at index 11 and thread 7 at 77. The remainder wraps each walk
                // round, so every thread still visits the whole table.
                const int index = (i + t * 11) % CImageCache::ImageCount;
                seen[t][index] = cache.getImage(index);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int index = 0; index < CImageCache::ImageCount; ++index) {
        SCOPED_TRACE(index);
        QImage *image = cache.getImage(index);
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->isNull());
        // A thread holding another address would have been given a picture that was later
        // replaced.
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][index], image);
    }
}

// Every picture the cache names is in the bundle, decodes at its listed size and shows
// something; no two paths share one picture.
TEST(ClientPictures, EveryNamedPictureIsThere)
{
    const QList<Listed> listed = listedPictures();
    ASSERT_FALSE(listed.isEmpty());
    // Maps a resource path to the size in the list, to be looked up by the paths of the cache.
    QHash<QString, QSize> sizeOf;
    for (const Listed &picture : listed)
        sizeOf.insert(picture.resourcePath, picture.size);

    CImageCache cache;
    QHash<QByteArray, QString> seen;
    for (int index = 0; index < CImageCache::ImageCount; ++index) {
        const QString path = CImageCache::imagePath(index);
        SCOPED_TRACE(path.toStdString());
        // Stops here because looking up an unknown path would yield an invalid size and a
        // misleading message below.
        ASSERT_TRUE(sizeOf.contains(path)) << "not drawn by the build";
        const QImage *image = cache.getImage(index);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), sizeOf.value(path));
        expectRecognisable(*image, path);
        const QByteArray pixels = pixelsOf(*image);
        const QString other = seen.value(pixels);
        // Two indexes may share a path, as 72 and 73 do, and then have equal pixels. Equal pixels
        // under different paths are an error.
        EXPECT_TRUE(other.isEmpty() || other == path) << "same picture as " << other.toStdString();
        seen.insert(pixels, path);
    }
}

TEST(ClientPictures, WaitingAnimationMoves)
{
    // The resources are registered by hand, as no cache is created in this test; the movie's path
    // lies inside them.
    KxInitClientResources();
    const QString path = QStringLiteral(":/Organization/skin/organization/waiting.gif");
    QMovie movie(path);
    ASSERT_TRUE(movie.isValid());
    ASSERT_GE(movie.frameCount(), 2);
    QSet<QByteArray> frames;
    for (int i = 0; i < movie.frameCount(); ++i) {
        // Each frame is decoded in order, starting from the first.
        ASSERT_TRUE(movie.jumpToFrame(i));
        const QImage frame = movie.currentImage();
        EXPECT_EQ(frame.size(), QSize(32, 32));
        expectRecognisable(frame, path);
        frames.insert(pixelsOf(frame));
    }
    // The set drops equal frames, so the counts agree only when every frame differs from the
    // others.
    EXPECT_EQ(frames.size(), movie.frameCount());
    EXPECT_GT(movie.nextFrameDelay(), 0);
}

TEST(ClientPictures, EveryListedPictureLoads)
{
    KxInitClientResources();
    for (const Listed &picture : listedPictures()) {
        // An animation is more than QImage reads here; the waiting one has a test of its own.
        if (picture.resourcePath.endsWith(QLatin1String(".gif")))
            continue;
        const QImage image(picture.resourcePath);
        EXPECT_EQ(image.size(), picture.size) << picture.resourcePath.toStdString();
        // Goes by the list and not by the cache's indexes, so it also meets sparse marks and
        // passes on the flag that lowers the share of visible pixels.
        expectRecognisable(image, picture.resourcePath, picture.sparse);
    }
}
