// File size texts, extensions and file-type icons.
#include "messageview/FileTypeIcons.h"
#include "shell/CAppInstance.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Only the tests that load pictures use this fixture; the size test is a plain TEST because
// formatting a number needs no application object.
class FileTypeIconsTest : public ::testing::Test
{
protected:
    // The icons are built-in pictures, registered by the application object.
    void SetUp() override { CAppInstance::GetInstance(); }
    // GoogleTest runs this even when a fatal ASSERT ends the test body early, so each GetInstance
    // in SetUp stays paired with a Release.
    void TearDown() override { CAppInstance::Release(); }
};

// Comparing QImages also depends on their pixel format, and a trip through QPixmap can change that
// format. Both sides are brought to ARGB32 so that == judges the picture alone.
QImage plain(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage plain(const QPixmap &pixmap)
{
    return plain(pixmap.toImage());
}

} // namespace

TEST(FileSizeText, ByUnit)
{
    struct Row
    {
        uint64_t size;
        const char *text;
    };
    // The unit is chosen from the exact byte count before rounding: 1048575 is below 1048576, so
    // it stays in KB, and 1023.999 rounds to "1024.00 KB". The last row is 2^32, which a 32-bit
    // size would cut to 0.
    const Row rows[] = {
        { 0, "0 B" },
        { 1023, "1023 B" },
        { 1024, "1.00 KB" },
        { 1536, "1.50 KB" },
        { 1048575, "1024.00 KB" },
        { 1048576, "1.00 MB" },
        { 1073741823, "1024.00 MB" },
        { 1073741824, "1.00 GB" },
        { 5ull * 1073741824, "5.00 GB" },
        { 0xFFFFFFFFull + 1, "4.00 GB" },
    };
    for (const Row &row : rows)
        EXPECT_EQ(formatFileSize(row.size).toStdString(), row.text) << row.size;
}

TEST_F(FileTypeIconsTest, IconsByExtension)
{
    struct Row
    {
        const char *name;
        const char *extension;
        const char *icon;
    };
    // The extension is what follows the last dot, with its case kept. Icon matching depends on
    // case: "JPG" finds img, while "Jpg" and "DOCX" fall back to other.
    const Row rows[] = {
        { "archive.tar.gz", "gz", "gzip" },
        { "README", "", "other" },
        { "name.", "", "other" },
        { "", "", "other" },
        { ".bashrc", "bashrc", "other" },
        { "photo.JPG", "JPG", "img" },
        { "photo.Jpg", "Jpg", "other" },
        { "report.DOCX", "DOCX", "other" },
        { "report.docx", "docx", "word" },
        { "a.7zip", "7zip", "7z" },
        { "song.aif", "aif", "music" },
        { "clip.aiff", "aiff", "video" },
        { "page.js", "js", "html" },
        { "sheet.xlsx", "xlsx", "excel" },
        { "setup.msi", "msi", "exe" },
        { "slides.pptx", "pptx", "ppt" },
        { "notes.txt", "txt", "txt" },
        { "x.zip", "zip", "zip" },
        { "x.rar", "rar", "rar" },
        { "x.tar", "tar", "tar" },
        { "x.ps", "ps", "ps" },
        { "x.pdf", "pdf", "pdf" },
        { "x.apk", "apk", "apk" },
        { "x.ai", "ai", "ai" },
        { "x.MP3", "MP3", "music" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        EXPECT_EQ(FileNameExtension(name).toStdString(), row.extension);
        const std::string path = std::string(":/file/skin/file/") + row.icon + ".png";
        EXPECT_EQ(IconPathForFileName(name).toStdString(), path);
        // The expected extension alone must lead to the same icon as the full name.
        EXPECT_EQ(IconPathForExtension(QString::fromUtf8(row.extension)).toStdString(), path);
        // Every icon of the table is a built-in picture.
        EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    }
}

// Pixels are compared for the choice of picture, while equal cache keys at the end show that two
// pixmaps share the same data, not just the same look.
TEST_F(FileTypeIconsTest, PixmapsComeFromTheIconsAndTheGenericFile)
{
    const QImage generic = plain(QImage(QStringLiteral(":/icon/file")));
    const QImage other = plain(QImage(QStringLiteral(":/file/skin/file/other.png")));
    // Two null images compare equal, so a failed load has to stop the test here or the checks
    // below could pass without any picture.
    ASSERT_FALSE(generic.isNull());
    ASSERT_FALSE(other.isNull());
    // If these two pictures matched, the checks below could not tell the fallbacks apart.
    ASSERT_FALSE(generic == other);
    // An empty name is the generic file, not "other"; "x." is "other" (no extension).
    EXPECT_TRUE(plain(getFileTypePixmap(QString())) == generic);
    EXPECT_TRUE(plain(getFileTypePixmap(QStringLiteral("x."))) == other);
    EXPECT_TRUE(plain(getFileTypePixmap(QStringLiteral("y.unknown"))) == other);
    EXPECT_TRUE(plain(getFileTypePixmap(QStringLiteral("a.pdf")))
        == plain(QImage(QStringLiteral(":/file/skin/file/pdf.png"))));
    // The second row of a type reuses the first one's picture.
    EXPECT_EQ(getFileTypePixmap(QStringLiteral("b.pdf")).cacheKey(),
        getFileTypePixmap(QStringLiteral("c.pdf")).cacheKey());
}
