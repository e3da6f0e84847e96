// The map picture: its request, one download per message, and the description band drawn on
// the picture fetched from a local HTTP server.
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "lifecycle/KxCore.h"
#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/ICommandContext.h"
#include "session/messaging/CMapDownloader.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Supplies the settings the downloader works from. Resource strings come back as their own key, so
// no string table is needed.
class SettingsContext : public ICommandContext
{
public:
    CSystemSettings *commandSystemSettings() const override
    {
        // The accessor is const but hands out a mutable pointer. The tests keep the context in a
        // non-const variable, so writing through it is allowed.
        return const_cast<CSystemSettings *>(&settings);
    }
    CUserAccount *commandUserAccount() const override { return nullptr; }
    QString commandResString(const QString &key) const override { return key; }
    CSystemSettings settings;
};

QByteArray pngOf(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The height of the dark band at the picture's foot, read up the left column.
int bandHeight(const QImage &image)
{
    // Counts upward from the bottom row and stops at the first light pixel. An image that failed
    // to load has height 0 and gives 0, so the "greater than 10" checks fail for it as well.
    int n = 0;
    for (int y = image.height() - 1; y >= 0; --y) {
        const QColor c = image.pixelColor(2, y);
        // JPEG blurs the white text into the band's edge; the picture itself is white.
        if (c.lightness() > 100)
            break;
        ++n;
    }
    return n;
}

} // namespace

TEST(MapDownloaderUrl, longitudeFirstInGeneralFormatUnderTheBase)
{
    const QUrl url(CMapDownloader::buildRequestUrl(
        "https://maps.example/", "k&y", 22.5, 113.3245678, 300, 200));
    EXPECT_EQ(url.path(), "/v3/staticmap");
    EXPECT_EQ(url.host(), "maps.example");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("location"), "113.325,22.5");
    EXPECT_EQ(query.queryItemValue("markers"), "mid,,A:113.325,22.5");
    EXPECT_EQ(query.queryItemValue("size"), "300*200");
    EXPECT_EQ(query.queryItemValue("zoom"), "14");
    // The ampersand in the key must be escaped in the address, or it would start a new query item
    // and cut the key down to "k".
    EXPECT_EQ(query.queryItemValue("key", QUrl::FullyDecoded), "k&y");
}

TEST(MapDownloaderText, bandGrowsOneLinePerPictureWidthAndFileBecomesJpeg)
{
    kxtest::TempDataRoot root;
    const QString path = root.filePath("map.png");
    // Drawing replaces the file, so each case needs a fresh white picture; otherwise the second
    // band would be measured on top of the first.
    auto write = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(300, 200, Qt::white));
    };
    write();
    // Even an empty text gets a band one line high, which serves as the measure for the longer
    // text.
    CMapDownloader::AddTextToImage(path, QString(), 0);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.read(3).startsWith("\xFF\xD8\xFF")); // JPEG, whatever the name says
    const int oneLine = bandHeight(QImage(path));
    EXPECT_GT(oneLine, 10);

    write();
    CMapDownloader::AddTextToImage(path, QString(200, QLatin1Char('w')), 0);
    const QString wide(200, QLatin1Char('w'));
    QFont font;
    font.setPixelSize(15);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.ascent() + metrics.descent();
    // The same line count as the drawing is expected to use, in whole-number division: a text 1450
    // pixels wide gives 1460 / 300 = 4, plus 1, so 5 lines.
    const int lines = (metrics.horizontalAdvance(wide) + 10) / 300 + 1;
    EXPECT_NEAR(oneLine, lineHeight + 10, 1);
    const QImage drawn(path);
    // The 10 pixels of padding are added once for the band, not once per line. One pixel of
    // tolerance covers the blurred edge.
    EXPECT_NEAR(bandHeight(drawn), lines * lineHeight + 10, 1);

    // Not a picture: left as it came.
    QFile text(root.filePath("error.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("{\"error\":1}");
    text.close();
    CMapDownloader::AddTextToImage(root.filePath("error.png"), "x", 0);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("{\"error\":1}"));
}

TEST(MapDownloaderFetch, oneDownloadPerMessageAndFailureReported)
{
    SettingsContext context;
    // Installed before the first request, so the address and key set below are in place when the
    // downloader needs them.
    CIMCommandHandler::setContext(&context);
    LocalHttpServer http;
    ASSERT_TRUE(http.listenHttp());
    http.addFile("/v3/staticmap", pngOf(300, 200, Qt::white), "image/png");
    context.settings.setStaticMapUrl(http.httpUrl(QString()));
    context.settings.setStaticMapKey("test-key");
    kxtest::TempDataRoot root;

    CMapDownloader *maps = CMapDownloader::GetInstance();
    struct Done
    {
        QString msgId;
        int error;
        QString url;
    };
    std::vector<Done> spy;
    QObject::connect(maps, &CMapDownloader::MapImageDownloaded,
        [&](const QString &id, const QString &, int error, const QString &url) {
            spy.push_back({ id, error, url });
        });
    const QString path = root.filePath("m1.jpg");
    maps->GetMapImage(22.5, 113.9, "m1", path, 300, 200, "https://web/map", "Dock 4");
    // Repeats the request while the first is still under way. It must join that download, not
    // start another, and so lead to a single signal and a single request.
    maps->GetMapImage(22.5, 113.9, "m1", path, 300, 200, "https://web/map", "Dock 4");
    EXPECT_EQ(maps->GetMapFileStatus("m1"), MAP_DOWNLOADING);
    // Message ids are compared with regard to case, so "M1" is a different message.
    EXPECT_EQ(maps->GetMapFileStatus("M1"), MAP_NOT_DOWNLOADING);
    ASSERT_TRUE(kxtest::waitUntil([&] { return spy.size() == 1; }));
    EXPECT_EQ(spy[0].msgId, "m1");
    EXPECT_EQ(spy[0].error, 0);
    EXPECT_EQ(spy[0].url, "https://web/map");
    EXPECT_EQ(maps->GetMapFileStatus("m1"), MAP_NOT_DOWNLOADING);
    // The picture served is plain white and would measure 0, so a band here shows that the
    // description was drawn into the saved file.
    EXPECT_GT(bandHeight(QImage(path)), 10);
    int mapRequests = 0;
    for (const auto &request : http.requests())
        mapRequests += request.path == "/v3/staticmap";
    EXPECT_EQ(mapRequests, 1);

    // Points the base address at a path where the server has no file. The change takes effect on
    // the next request, without creating the downloader anew.
    context.settings.setStaticMapUrl(http.httpUrl(QString()) + "/missing");
    maps->GetMapImage(1, 2, "m2", root.filePath("m2.jpg"), 300, 200, "u", "d");
    ASSERT_TRUE(kxtest::waitUntil([&] { return spy.size() == 2; }));
    EXPECT_EQ(spy[1].error, 1);
    // On failure the signal carries an empty address, not the "u" that was passed in.
    EXPECT_TRUE(spy[1].url.isEmpty());

    CMapDownloader::Release();
    KxCore::shutdown();
    // The context is a local variable, so the handler's pointer to it is cleared before it goes
    // out of scope, and only after the downloader and the core have been shut down.
    CIMCommandHandler::setContext(nullptr);
}
