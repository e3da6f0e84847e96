/*
 * Checks which size, default picture and photo the head photo functions give for a kind of user or
 * team, and how image files that are missing or misnamed load. Each test walks a table of rows.
 * Default pictures are compared by pointer with those of the application's image cache, so
 * identity counts and not pixels. A photo that cannot be had leaves the output image null while
 * the call still returns true. Team references are passed in directly, or looked up from a cache
 * file that one test writes and the shared group model then loads.
 */
#include "ListTestSupport.h"
#include "mainwindow/HeadPhotos.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/teamservices/CGroupPortraits.h"
#include "teams/CTeamParam.h"

#include <QDir>
#include <QFile>
#include <QMutex>

using namespace kxlisttest;

namespace {

class HeadPhotos : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // Taken after the base set-up, and not to be used once the base TearDown has released the
        // application object.
        m_images = CAppInstance::GetInstance()->getImageCache();
    }
    void TearDown() override
    {
        // Both are released by static calls, so what a test left in them would otherwise stay for
        // the next one. They go before the application object.
        CIMBussHandlers::Release();
        CIMCommandHandler::Release();
        ListFixture::TearDown();
    }

    // Hands out the cache's own pointer, which the tests compare with the default picture a
    // function chose.
    QImage *image(int index) const { return m_images->getImage(index); }
    // A picture file of one colour, under the installation's folder.
    QString picture(const QString &name, QRgb colour, const char *format = "PNG") const
    {
        // The format picks the encoder whatever extension the name has, which lets a test write a
        // PNG called .jpg.
        const QString path = m_installation.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(kxclienttest::solidImage(QSize(90, 90), colour).save(path, format));
        return path;
    }

    CImageCache *m_images = nullptr;
};

// A sentinel that tells "left as it was" from a picture.
QImage g_untouched;

} // namespace

TEST_F(HeadPhotos, UserKindsGiveSizeAndDefaultPicture)
{
    struct Row
    {
        int kind;
        bool grey;
        int size;
        int picture; // -1: left as it was
    };
    // For kinds 0, 5 and 18 the coloured picture comes five places after the grey one, as 1 and 6
    // for kind 0. Kind 28 has one picture for both states. Kinds 7 and 99 have no default here but
    // still get the 40-pixel size.
    const Row rows[] = {
        { 0, true, 40, 1 },
        { 0, false, 40, 6 },
        { 20, false, 40, 6 },
        { 3, true, 30, 0 },
        { 25, false, 30, 5 },
        { 5, true, 20, 4 },
        { 5, false, 20, 9 },
        { 18, true, 30, 1 },
        { 18, false, 30, 6 },
        { 28, true, 40, 38 },
        { 28, false, 40, 38 },
        { 7, false, 40, -1 },
        { 99, true, 40, -1 },
    };
    for (const double factor : { 1.0, 1.5 }) {
        // The base SetUp puts the factor back to 1 for the next test.
        KxClient::setUIFactor(factor);
        for (const Row &row : rows) {
            SCOPED_TRACE(QStringLiteral("kind %1 grey %2 factor %3")
                             .arg(row.kind)
                             .arg(row.grey)
                             .arg(factor)
                             .toStdString());
            QSize size;
            // Starts at the sentinel for each row, so a kind without a default shows up as an
            // untouched pointer.
            QImage *defaultImage = &g_untouched;
            EXPECT_TRUE(userHeadPhotoMetrics(row.kind, row.grey, size, defaultImage));
            // The scaled size is cut to whole pixels: 30 at factor 1.5 gives 45.
            EXPECT_EQ(size, QSize(int(row.size * factor), int(row.size * factor)));
            EXPECT_EQ(defaultImage, row.picture < 0 ? &g_untouched : image(row.picture));
        }
    }
}

TEST_F(HeadPhotos, UserPhotosAreMaskedAndGreyedWhenOffline)
{
    const QString photo = picture(QStringLiteral("p.png"), qRgb(30, 160, 90));
    struct Row
    {
        const char *name;
        int kind;
        QString path;
        bool grey;
        int picture;
        QSize size; // empty: no photo
    };
    // Kind 27 gives no photo even though the file exists. A photo that loads does not replace the
    // default: kind 3 gets picture 5 and the 30-pixel photo together.
    const Row rows[] = {
        { "no path", 0, QString(), true, 1, QSize() },
        { "own device ignores the path", 27, photo, true, 69, QSize() },
        { "own device online", 27, photo, false, 70, QSize() },
        { "photo of kind 3", 3, photo, false, 5, QSize(30, 30) },
        { "missing file", 0, photo + QStringLiteral(".gone"), false, 6, QSize() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage *defaultImage = nullptr;
        QImage out;
        EXPECT_TRUE(getUserHeadPhoto(getHeadPhotoMutex(), QStringLiteral("u1"), row.kind, row.path,
            row.grey, defaultImage, out));
        EXPECT_EQ(defaultImage, image(row.picture));
        // A default QSize is (-1, -1) while a null QImage reports (0, 0), so "no photo" is
        // translated before the comparison.
        EXPECT_EQ(out.size(), row.size.isEmpty() ? QSize(0, 0) : row.size);
    }
    // Round: the corner is transparent, the middle the photo's colour, grey when offline.
    const QImage online = maskedHeadImage(photo, false, 40, 40);
    EXPECT_EQ(qAlpha(online.pixel(0, 0)), 0);
    EXPECT_EQ(online.pixel(20, 20), qRgb(30, 160, 90));
    const QImage offline = maskedHeadImage(photo, true, 40, 40);
    // The expected grey comes from the application's own conversion, so this checks that the photo
    // uses the same one.
    const int g = CAppInstance::greyOf(qRgb(30, 160, 90));
    EXPECT_EQ(offline.pixel(20, 20), qRgb(g, g, g));
    // The loader reports a missing file by a null pointer, not by an empty image.
    EXPECT_EQ(loadMaskedHeadImage(photo + QStringLiteral("x"), false, 40, 40), nullptr);
    // Every call must give the same mutex, or callers locking it would not exclude one another.
    EXPECT_EQ(getHeadPhotoMutex(), getHeadPhotoMutex());
}

// Team pictures by reference: a number picks one of the 18 built-in team pictures, anything
// outside them keeps the kind's default; a path is loaded masked.
TEST_F(HeadPhotos, GroupReferencesPickTeamPictures)
{
    const QString photo = picture(QStringLiteral("team.png"), qRgb(200, 120, 20));
    QString backslashed = photo;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    struct Row
    {
        const char *name;
        int kind;
        QString reference;
        int picture; // -1: left as it was
        QSize photo;
    };
    // Reference n stands for cache picture 20 + n, so 17 gives 37 and 18 falls outside. The
    // defaults are 21 for kind 3, 20 for kind 5 and 22 for kinds 7 and 9. Text that is no number
    // gives 20 even for kind 3, whereas an empty reference keeps the default.
    const Row rows[] = {
        { "3 picks picture 23", 3, QStringLiteral("3"), 23, QSize() },
        { "0 picks the first", 5, QStringLiteral("0"), 20, QSize() },
        { "17 is the last", 7, QStringLiteral("17"), 37, QSize() },
        { "18 keeps the default", 7, QStringLiteral("18"), 22, QSize() },
        { "99 keeps the default", 3, QStringLiteral("99"), 21, QSize() },
        { "-25 keeps the default", 3, QStringLiteral("-25"), 21, QSize() },
        { "-21 keeps the default", 9, QStringLiteral("-21"), 22, QSize() },
        { "no number counts as 0", 3, QStringLiteral("abc"), 20, QSize() },
        { "empty keeps the default", 5, QString(), 20, QSize() },
        { "other kind, no default", 8, QStringLiteral("99"), -1, QSize() },
        { "a path", 3, photo, 21, QSize(30, 30) },
        { "a path with backslashes", 9, backslashed, 22, QSize(80, 80) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage *defaultImage = &g_untouched;
        QImage out;
        EXPECT_TRUE(groupHeadPhotoFromReference(row.kind, row.reference, false, defaultImage, out));
        EXPECT_EQ(defaultImage, row.picture < 0 ? &g_untouched : image(row.picture));
        EXPECT_EQ(out.size(), row.photo.isEmpty() ? QSize(0, 0) : row.photo);
    }
    // getGroupHeadPhoto with head information does not look the team up.
    QImage *defaultImage = nullptr;
    QImage out;
    // No team called "nobody" was added, yet picture 23 comes back, because the given reference is
    // enough.
    EXPECT_TRUE(getGroupHeadPhoto(getHeadPhotoMutex(), QStringLiteral("nobody"), 3,
        QStringLiteral("3"), false, defaultImage, out));
    EXPECT_EQ(defaultImage, image(23));
    EXPECT_TRUE(out.isNull());
}

// Without head information the team is read by the group model from its cache file, and its
// portrait path comes from the team handler for the kind's size.
TEST_F(HeadPhotos, TeamPortraitComesFromTheTeamHandler)
{
    m_installation.signIn(QStringLiteral("alice"));
    {
        // A separate model writes the teams and is gone before the shared one loads them, so the
        // data can only arrive through the file.
        CIMGroupModel writer;
        CTeamParam builtIn;
        builtIn.setTeamId("t-built-in");
        builtIn.setName("Built in");
        builtIn.setHeadInfo("group_head_02");
        writer.addGroup(builtIn);
        CTeamParam uploaded;
        uploaded.setTeamId("t-uploaded");
        uploaded.setName("Uploaded");
        uploaded.setHeadInfo("https://files.example/portraits/t-uploaded.png");
        writer.addGroup(uploaded);
        ASSERT_TRUE(writer.saveToFile());
    }
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    ASSERT_TRUE(groups->loadFromFile());
    // The uploaded portrait is in the card folder already, so nothing is downloaded.
    const QString local = CGroupPortraits::getLocalPortraitPath(
        QStringLiteral("t-uploaded"), QStringLiteral("png"));
    ASSERT_FALSE(local.isEmpty());
    // QImage::save does not create folders, so the card folder must exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(local).absolutePath()));
    ASSERT_TRUE(kxclienttest::solidImage(QSize(60, 60), qRgb(10, 90, 200)).save(local));

    struct Row
    {
        const char *name;
        const char *team;
        int kind;
        QString reference;
        int picture;
        QSize photo;
    };
    // The reference is the picture index times three plus a size step: index 1 gives 3 for kind 9,
    // 4 for kind 3 and 5 for kind 7. Adding 20 gives cache pictures 23, 24 and 25. An uploaded
    // portrait has its local path as reference and keeps the kind's default beside the photo.
    const Row rows[] = {
        // group_head_02 is picture 1: three sizes each, the small one for 30-pixel rows.
        { "built-in, small", "t-built-in", 3, QStringLiteral("4"), 24, QSize() },
        { "built-in, medium", "t-built-in", 7, QStringLiteral("5"), 25, QSize() },
        { "built-in, other size", "t-built-in", 9, QStringLiteral("3"), 23, QSize() },
        { "uploaded", "t-uploaded", 7, local, 22, QSize(40, 40) },
        { "unknown team", "t-none", 3, QString(), 21, QSize() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The empty last argument means no head information, which is what makes the function look
        // the team up.
        EXPECT_EQ(groupHeadReference(QLatin1String(row.team), row.kind, QString()), row.reference);
        QImage *defaultImage = nullptr;
        QImage out;
        EXPECT_TRUE(getGroupHeadPhoto(getHeadPhotoMutex(), QLatin1String(row.team), row.kind,
            QString(), false, defaultImage, out));
        EXPECT_EQ(defaultImage, image(row.picture));
        EXPECT_EQ(out.size(), row.photo.isEmpty() ? QSize(0, 0) : row.photo);
        if (!row.photo.isEmpty()) {
            // Sampled in the middle, away from the corners that the round mask makes transparent.
            EXPECT_EQ(out.pixel(row.photo.width() / 2, row.photo.height() / 2), qRgb(10, 90, 200));
        }
    }
}

// A picture whose extension names another format is still read; a file that holds no picture
// gives none.
TEST_F(HeadPhotos, LoadsPicturesWhoseExtensionLies)
{
    const QString png = picture(QStringLiteral("photo.jpg"), qRgb(250, 10, 10), "PNG");
    const QString jpeg = picture(QStringLiteral("photo.png"), qRgb(10, 10, 250), "JPG");
    const QString text = m_installation.path() + QStringLiteral("/notes.png");
    // The extension promises a picture but the content is plain text, so neither the name nor the
    // bytes lead to an image.
    ASSERT_TRUE(kxtest::writeFile(text, "not a picture"));
    struct Row
    {
        const char *name;
        QString path;
        QSize size;
    };
    const Row rows[] = {
        { "PNG named .jpg", png, QSize(90, 90) },
        { "JPEG named .png", jpeg, QSize(90, 90) },
        { "text named .png", text, QSize() },
        { "missing", png + QStringLiteral(".x"), QSize() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = loadImageFile(row.path);
        EXPECT_EQ(image.size(), row.size.isEmpty() ? QSize(0, 0) : row.size);
        // The pixmap loader must agree with the image loader on each row, including the (0, 0)
        // size on failure.
        EXPECT_EQ(loadPixmapFile(row.path).size(), image.size());
    }
    // Only the PNG is compared by exact colour, since JPEG compression is lossy and may shift it.
    EXPECT_EQ(loadImageFile(png).pixel(5, 5), qRgb(250, 10, 10));
}
