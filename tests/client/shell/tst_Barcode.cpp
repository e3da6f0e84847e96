// The QR encoder: symbols read back by a decoder of its own (zbarimg), the sizes and the null
// cases of its description, and the standard's fixed values.
#include "KxGrab.h"
#include "shell/CBarcodeInstance.h"
#include "shell/CQrEncoder.h"
#include "shell/CQrSymbol.h"
#include "shell/QrSegmentation.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace QrSegmentation;

// What zbarimg reads from a picture; empty when it finds no code. The bytes as encoded.
QByteArray decode(const QString &png)
{
    // zbarimg runs as a separate program, so the symbol is judged by a reader that shares no code
    // with the encoder. With --raw it prints the bare payload, without the symbol type in front.
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
        { QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("--nodbus"), png });
    // waitForFinished also returns false when the program could not be started, so a machine
    // without zbarimg gets an empty result and fails the comparisons.
    if (!zbar.waitForFinished(60000))
        return QByteArray();
    QByteArray out = zbar.readAllStandardOutput();
    // zbarimg puts a newline after the payload. Exactly one is taken off, so a text that ends in a
    // newline of its own keeps it.
    if (out.endsWith('\n'))
        out.chop(1);
    return out;
}

// The pixmap scaled without smoothing, as callers show it, and saved.
QString saveScaled(const QPixmap &pixmap, int factor, const QString &path)
{
    // With a whole factor and no smoothing, each source pixel becomes an even square of factor x
    // factor pixels, so module edges stay sharp.
    const QImage image = pixmap.toImage().scaled(
        pixmap.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.save(path) ? path : QString();
}

// Walks a band four pixels deep along all four sides. The width serves for both axes, so the image
// has to be square, and four pixels equal the four-module quiet zone because the pixmap has one
// pixel per module.
bool quietZoneIsWhite(const QImage &image)
{
    const int n = image.width();
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 4; ++k) {
            for (const QPoint p :
                { QPoint(i, k), QPoint(i, n - 1 - k), QPoint(k, i), QPoint(n - 1 - k, i) }) {
                if (image.pixel(p) != qRgb(255, 255, 255))
                    return false;
            }
        }
    }
    return true;
}

TEST(Barcode, SymbolsAreReadBackAsTheirText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row
    {
        const char *name;
        QString text;
        int minVersion;
    };
    const QString vcard = QStringLiteral(
        "BEGIN:VCARD\nVERSION:3.0\nN:Tea party\nFN:Tea party\nORG:1000000000000001\n"
        "NOTE:group\nEND:VCARD");
    // The minimum versions push the longer rows into sizes where the layout changes: version
    // information appears from version 7, and the length counts grow wider at versions 10 and 27.
    // They are lower bounds, not the exact versions.
    const Row rows[] = {
        { "eight digits", QStringLiteral("12345678"), 1 },
        { "alphanumeric", QStringLiteral("HELLO WORLD $%*+-./: 42"), 1 },
        { "lower case", QStringLiteral("hello, world"), 1 },
        { "mixed runs", QStringLiteral("ABC123def4567890GHIJ klm"), 1 },
        { "Chinese", QStringLiteral("你好，世界！茶会"), 1 },
        { "team card", vcard, 1 },
        { "version information", QString(180, QLatin1Char('x')), 7 },
        { "digits after letters", QStringLiteral("order-") + QString(600, QLatin1Char('7')), 10 },
        { "large group", QString(1500, QLatin1Char('k')), 27 },
    };
    CBarcodeInstance *qr = CBarcodeInstance::GetInstance();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The caller owns the returned pixmap. A null result means that no symbol was made.
        std::unique_ptr<QPixmap> pixmap(qr->encodeToPixmap(row.text));
        ASSERT_TRUE(pixmap);
        // The encoder keeps the result of the latest call, so its version must be read before the
        // next text is encoded.
        EXPECT_GE(qr->encoder().version(), row.minVersion);
        const int n = CQrSymbol::sizeOf(qr->encoder().version());
        // One pixel per module plus four quiet modules on both sides gives n + 8.
        EXPECT_EQ(pixmap->size(), QSize(n + 8, n + 8));
        EXPECT_TRUE(quietZoneIsWhite(pixmap->toImage()));
        // The row name becomes the file name, so names must differ and hold no path separator.
        const QString png
            = saveScaled(*pixmap, 4, dir.filePath(QString::fromLatin1(row.name) + ".png"));
        ASSERT_FALSE(png.isEmpty());
        EXPECT_EQ(QString::fromUtf8(decode(png)), row.text);
    }
}

TEST(Barcode, ATeamCardAtTheSizeOfItsLabelIsReadBack)
{
    // The group settings dialog shows the card on a label of 170 x 170, scaled without
    // smoothing and without keeping the aspect.
    const QString vcard = QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nN:茶会 Tea party\n"
                                         "ORG:1000000000000001\nEND:VCARD");
    std::unique_ptr<QPixmap> pixmap(CBarcodeInstance::GetInstance()->encodeToPixmap(vcard));
    ASSERT_TRUE(pixmap);
    QLabel label;
    label.setFixedSize(170, 170);
    // The factor is usually not whole here. A symbol 45 pixels wide grows by 170 / 45, about 3.8,
    // so some modules become 3 pixels wide and others 4, and the reader has to cope with that.
    label.setPixmap(pixmap->scaled(170, 170, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    const QImage grab = kxtest::grabToFile(&label, QStringLiteral("team-card"));
    ASSERT_FALSE(grab.isNull());
    EXPECT_EQ(grab.size(), QSize(170, 170));
    EXPECT_EQ(
        QString::fromUtf8(decode(kxtest::grabFolder() + QStringLiteral("/team-card.png"))), vcard);
}

TEST(Barcode, SizesAndNullCases)
{
    CBarcodeInstance *qr = CBarcodeInstance::GetInstance();
    std::unique_ptr<QPixmap> digits(qr->encodeToPixmap(QStringLiteral("12345678")));
    ASSERT_TRUE(digits);
    // Version 1 has 21 modules a side, and 21 + 8 = 29.
    EXPECT_EQ(digits->size(), QSize(29, 29));
    EXPECT_EQ(qr->encoder().version(), 1);
    ASSERT_EQ(qr->encoder().segments().size(), 1);
    EXPECT_EQ(qr->encoder().segments().first().mode, Numeric);
    // Four bits of mode, ten of count and 27 for the digits: groups of 3, 3 and 2 take 10 + 10 + 7
    // bits.
    EXPECT_EQ(qr->encoder().segmentBits(), 41);

    // The largest text in bytes: 4 + 16 + 2331 * 8 = 18668 bits fit into 2334 * 8 = 18672. One
    // more letter needs 18676, so the next call must return null.
    std::unique_ptr<QPixmap> fits(qr->encodeToPixmap(QString(2331, QLatin1Char('a'))));
    ASSERT_TRUE(fits);
    EXPECT_EQ(qr->encoder().version(), 40);
    EXPECT_EQ(CQrSymbol::dataCodewords(40), 2334);
    EXPECT_EQ(fits->size(), QSize(185, 185));
    EXPECT_EQ(
        std::unique_ptr<QPixmap>(qr->encodeToPixmap(QString(2332, QLatin1Char('a')))), nullptr);
    EXPECT_EQ(std::unique_ptr<QPixmap>(qr->encodeToPixmap(QString())), nullptr);

    // Chinese text is byte mode holding its UTF-8 bytes, never Kanji.
    std::unique_ptr<QPixmap> chinese(qr->encodeToPixmap(QStringLiteral("你好世界")));
    ASSERT_TRUE(chinese);
    ASSERT_EQ(qr->encoder().segments().size(), 1);
    EXPECT_EQ(qr->encoder().segments().first().mode, Byte);
    // Four characters of three UTF-8 bytes each; the length counts bytes, not characters.
    EXPECT_EQ(qr->encoder().segments().first().length, 12);
}

TEST(Barcode, TheSameTextGivesTheSamePixmap)
{
    CBarcodeInstance *qr = CBarcodeInstance::GetInstance();
    std::unique_ptr<QPixmap> first(qr->encodeToPixmap(QStringLiteral("https://velka.example/t/1")));
    // A different text between the two equal ones shows whether the shared instance carries
    // anything over from one call to the next.
    std::unique_ptr<QPixmap> other(qr->encodeToPixmap(QStringLiteral("something else")));
    std::unique_ptr<QPixmap> again(qr->encodeToPixmap(QStringLiteral("https://velka.example/t/1")));
    ASSERT_TRUE(first && other && again);
    EXPECT_EQ(first->toImage(), again->toImage());
    EXPECT_NE(first->toImage(), other->toImage());
}

TEST(Barcode, SegmentationByTheDescribedRules)
{
    struct Row
    {
        const char *name;
        QByteArray text;
        QVector<Segment> expected;
    };
    // In versions 1 to 9 a byte segment costs 12 bits of header and a numeric one 14. Splitting
    // "a1234567b" takes 20 + 38 + 20 = 78 bits against 84 as bytes, while splitting "a12b" takes
    // 20 + 21 + 20 = 61 against 44, so its digits are merged.
    const Row rows[] = {
        { "digits alone", "12345678", { { Numeric, 8 } } },
        { "digits and capitals joined", "123ABC", { { Alphanumeric, 6 } } },
        { "short digits inside bytes merged", "a12b", { { Byte, 4 } } },
        { "long digits inside bytes kept", "a1234567b",
            { { Byte, 1 }, { Numeric, 7 }, { Byte, 1 } } },
        { "a capital and a digit into the bytes", "xA1", { { Byte, 3 } } },
        { "bytes of 128 and above", "\xe8\x8c\xb6", { { Byte, 3 } } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QVector<Segment> got = segment(row.text, Small);
        // Stops here on a different count, since the loop indexes both lists by the same position.
        ASSERT_EQ(got.size(), row.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].mode, row.expected[i].mode) << i;
            EXPECT_EQ(got[i].length, row.expected[i].length) << i;
        }
    }
}

TEST(Barcode, FormatAndVersionBitsOfTheStandard)
{
    // Level M, masks 0 to 7, as the standard lists them.
    const int format[8] = { 0x5412, 0x5125, 0x5E7C, 0x5B4B, 0x45F9, 0x40CE, 0x4F97, 0x4AA0 };
    for (int mask = 0; mask < 8; ++mask)
        EXPECT_EQ(CQrSymbol::formatBits(mask), format[mask]) << mask;
    // The upper six bits are the version itself and the lower twelve its check bits: 0x07C94 is 7
    // followed by 0xC94.
    EXPECT_EQ(CQrSymbol::versionBits(7), 0x07C94);
    EXPECT_EQ(CQrSymbol::versionBits(21), 0x15683);
    EXPECT_EQ(CQrSymbol::versionBits(40), 0x28C69);
    // The last centre lies seven modules before the far edge: version 7 is 45 modules wide, which
    // gives 38. Version 32 has uneven gaps, 28 first and then 26.
    EXPECT_EQ(CQrSymbol::alignmentPositions(7), (QVector<int> { 6, 22, 38 }));
    EXPECT_EQ(CQrSymbol::alignmentPositions(32), (QVector<int> { 6, 34, 60, 86, 112, 138 }));
    EXPECT_EQ(CQrSymbol::alignmentPositions(40), (QVector<int> { 6, 30, 58, 86, 114, 142, 170 }));
}

TEST(Barcode, ReedSolomonOfTheStandardsExample)
{
    // The standard's version 1-M example "01234567": data and its ten check codewords.
    const QByteArray data = QByteArray::fromHex("10200c566180ec11ec11ec11ec11ec11");
    CQrEncoder encoder;
    ASSERT_TRUE(encoder.encode("01234567"));
    // Mode, count and eight digits take 41 bits. The four-bit terminator and zero bits fill six
    // bytes, and ten alternating pad bytes 0xEC and 0x11 bring them to the 16 that version 1-M
    // holds.
    EXPECT_EQ(encoder.dataCodewords().toHex(), data.toHex());
    // Version 1-M is a single block, so one call over all the data gives the complete set of check
    // codewords.
    EXPECT_EQ(CQrEncoder::reedSolomon(data, 10).toHex(), QByteArray("a524d4c1ed36c7872c55"));
}

} // namespace
