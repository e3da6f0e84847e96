/*
 * Turns a painted widget into a PNG file that a test then inspects pixel by pixel. The file lands
 * in a folder named after the running test, and the pixel checks bring the images they are given
 * to one premultiplied format before reading them, so pictures of different formats can be
 * compared.
 */
#include "KxGrab.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace kxtest {

QString grabFolder()
{
    // This name stays when GoogleTest reports no current test, as during suite set-up.
    QString test = QStringLiteral("no-test");
    if (const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        test = QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.')
            + QString::fromUtf8(info->name());
        // Parameterised names carry '/'.
        test.replace(QLatin1Char('/'), QLatin1Char('_'));
    }
    const QString folder = QStringLiteral(KX_TEST_GRAB_DIR) + QLatin1Char('/') + test;
    QDir().mkpath(folder);
    return folder;
}

QImage grabToFile(QWidget *widget, const QString &name)
{
    const QString path = grabFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget->grab().save(path, "PNG"))
        return QImage();
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRgb pixelAt(const QImage &image, QPoint at)
{
    // A point outside the image reads 0, just as a fully transparent pixel does; a null image has
    // no valid point.
    if (!image.valid(at))
        return 0;
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return image.pixel(at);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(at);
}

QString describePixel(QRgb pixel)
{
    return QStringLiteral("#%1").arg(pixel, 8, 16, QLatin1Char('0'));
}

bool sameBlock(
    const QImage &image, QPoint at, const QImage &source, const QRect &from, QString *why)
{
    const QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < from.width(); ++x) {
            // With `at` (10,20) and `from` starting at (2,3), the step x=1, y=2 compares (11,22)
            // with (3,5).
            const QPoint pa = at + QPoint(x, y);
            const QPoint pb = from.topLeft() + QPoint(x, y);
            // A point outside either image counts as a difference and is printed as #00000000. An
            // empty `from` never gets here and compares equal.
            if (!a.valid(pa) || !b.valid(pb) || a.pixel(pa) != b.pixel(pb)) {
                if (why)
                    *why = QStringLiteral("(%1,%2) is %3, source (%4,%5) is %6")
                               .arg(pa.x())
                               .arg(pa.y())
                               .arg(describePixel(a.valid(pa) ? a.pixel(pa) : 0))
                               .arg(pb.x())
                               .arg(pb.y())
                               .arg(describePixel(b.valid(pb) ? b.pixel(pb) : 0));
                return false;
            }
        }
    }
    return true;
}

} // namespace kxtest
