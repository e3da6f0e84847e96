#include "KxClientTestSupport.h"
#include "foundation/CSkinStyle.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QRawFont>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The model hub is up, so the font follows the installation's language (Chinese here).
class FontsX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_installation.isReady());
        ASSERT_TRUE(m_installation.startHub());
    }

    kxclienttest::ClientInstallation m_installation;
};

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The families the client names are drawn by the installation's CJK font, on a real display.
TEST_F(FontsX11, ChineseTextIsDrawnOnTheDisplay)
{
    CSkinStyle style;
    const QString text = utf8("中文字体显示");
    for (const QString &family : { style.getFontName(), QStringLiteral("Microsoft YaHei"),
             utf8("宋体"), QStringLiteral("SimSun"), QStringLiteral("Calibri") }) {
        SCOPED_TRACE(family.toStdString());
        QFont font(family);
        font.setPixelSize(24);
        EXPECT_TRUE(QFontInfo(font).family().startsWith(QStringLiteral("Noto S")))
            << QFontInfo(font).family().toStdString();
        const QRawFont raw = QRawFont::fromFont(font);
        for (const QChar c : text)
            EXPECT_TRUE(raw.supportsCharacter(c));

        // Each ideograph drawn on the screen on its own: real glyphs differ from one another,
        // the boxes of missing glyphs would all look alike.
        QLabel label;
        label.setFont(font);
        label.setAlignment(Qt::AlignCenter);
        label.setStyleSheet(QStringLiteral("background: white; color: black;"));
        label.resize(40, 40);
        label.show();
        ASSERT_TRUE(kxtest::waitUntil([&] { return label.windowHandle()->isExposed(); }));
        QSet<QByteArray> glyphs;
        QByteArray previous;
        for (const QChar c : text) {
            label.setText(QString(c));
            label.repaint();
            // The screen shows the new character once the grab has ink and differs from the
            // one before.
            QImage shot;
            QByteArray bytes;
            int ink = 0;
            const bool shown = kxtest::waitUntil([&] {
                shot = QGuiApplication::primaryScreen()
                           ->grabWindow(label.winId())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
                bytes = QByteArray(
                    reinterpret_cast<const char *>(shot.constBits()), int(shot.sizeInBytes()));
                ink = 0;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        ink += qGray(shot.pixel(x, y)) < 128;
                return ink > 20 && bytes != previous;
            });
            ASSERT_EQ(shot.size(), label.size());
            EXPECT_TRUE(shown) << "U+" << std::hex << c.unicode() << ": ink " << std::dec << ink
                               << ", the same as the character before: " << (bytes == previous);
            glyphs.insert(bytes);
            previous = bytes;
        }
        EXPECT_EQ(glyphs.size(), text.size());
    }
}
