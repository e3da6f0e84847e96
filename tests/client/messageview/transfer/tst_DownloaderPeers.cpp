// The attachment downloader of a kx-clientpeer fetching what another one sent: one download at a
// time, newest first; present and empty files; a failed download's file removed; ids that name
// no file of the save folder refused at once; the task-id filter; map pictures of locations.
#include "TransferPeers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

using namespace transfertest;

namespace {

class DownloaderPeers : public AliceAndBobTest
{
protected:
    void SetUp() override
    {
        AliceAndBobTest::SetUp();
        if (HasFatalFailure())
            return;
        aliceSave = savePath(alice);
        bobSave = savePath(bob);
    }

    // Alice sends one message with the objects; its server id once bob has stored it.
    QString deliver(const QJsonArray &objects)
    {
        const QString localId = send(alice, "bob", objects).value("localId").toString();
        const QJsonObject done = waitEvent(alice, kSent, "localId", localId, 30000);
        EXPECT_EQ(done.value("code").toInt(-1), 0);
        const QString id = done.value("id").toString();
        EXPECT_FALSE(waitEvent(bob, kGot, "id", id).isEmpty());
        return id;
    }
    // Alice sends n pictures of their own colours in one message; their file server ids.
    QStringList deliverPictures(int n, QString *messageId)
    {
        QJsonArray objects;
        QStringList staged;
        for (int i = 0; i < n; ++i) {
            staged << stage(
                alice, picture(QStringLiteral("p%1.png").arg(i), qRgb(40 * i, 90, 200)));
            objects.append(image(staged.last()));
        }
        const QString localId = send(alice, "bob", objects).value("localId").toString();
        const QJsonObject done = waitEvent(alice, kSent, "localId", localId, 30000);
        EXPECT_EQ(done.value("code").toInt(-1), 0);
        *messageId = done.value("id").toString();
        EXPECT_FALSE(waitEvent(bob, kGot, "id", *messageId).isEmpty());
        QStringList ids;
        for (const QJsonValue &f :
            linesOf(alice, kFilesSent, "localId", localId).value(0).value("files").toArray())
            ids << f.toObject().value("taskId").toString();
        EXPECT_EQ(ids.size(), n);
        return ids;
    }
    QJsonObject download(const QString &messageId, const QString &filter = QString())
    {
        return bob->call(peerCommand("download", { { "msgId", messageId }, { "filter", filter } }));
    }
    // A message of bob's that exists only in this line: a mixed body of the objects.
    QJsonObject downloadBody(
        const QString &messageId, const QJsonArray &objects, const QString &filter = QString())
    {
        return bob->call(peerCommand("downloadMessage",
            { { "msgId", messageId }, { "from", "alice" },
                { "body",
                    QString::fromUtf8(QJsonDocument(objects).toJson(QJsonDocument::Compact)) },
                { "subType", 11 }, { "filter", filter } }));
    }
    QString bobImage(const QString &id) const { return bobSave + "/images/" + id; }
    QList<QJsonObject> downloadedOf(const QString &messageId)
    {
        return linesOf(bob, kDownloaded, "msgId", messageId);
    }

    QString aliceSave;
    QString bobSave;
};

} // namespace

TEST_F(DownloaderPeers, OneAtATimeNewestFirstThenPresentAtOnce)
{
    QString messageId;
    const QStringList ids = deliverPictures(5, &messageId);
    ASSERT_EQ(ids.size(), 5);
    QStringList paths;
    for (const QString &id : ids)
        paths << bobImage(id);

    // All five are queued and say so; only the newest is started.
    const QJsonObject queued = download(messageId);
    EXPECT_EQ(textsOf(queued.value("queued")), paths);
    EXPECT_EQ(textsOf(queued.value("downloading")), QStringList { paths.last() });
    for (const QJsonValue &state : queued.value("states").toArray())
        EXPECT_EQ(state.toInt(), 2);

    // Each end starts the newest that is left.
    ASSERT_TRUE(kxtest::waitUntil([&] { return downloadedOf(messageId).size() == 5; }, 30000))
        << dump(bob, { kDownloaded, 0 });
    QStringList order;
    for (const QJsonObject &line : downloadedOf(messageId)) {
        EXPECT_EQ(line.value("code").toInt(-1), 0);
        EXPECT_EQ(line.value("fileType").toInt(-1), 0);
        EXPECT_EQ(line.value("userId").toString(), QStringLiteral("alice"));
        order << line.value("taskId").toString();
    }
    EXPECT_EQ(order, (QStringList { ids[4], ids[3], ids[2], ids[1], ids[0] }));
    for (const QString &id : ids)
        EXPECT_EQ(kxtest::readFile(bobImage(id)), kxtest::readFile(aliceSave + "/images/" + id));

    // Present files are announced at once and fetch nothing.
    const QJsonObject present = download(messageId);
    EXPECT_TRUE(textsOf(present.value("queued")).isEmpty());
    EXPECT_TRUE(textsOf(present.value("downloading")).isEmpty());
    ASSERT_TRUE(kxtest::waitUntil([&] { return downloadedOf(messageId).size() == 10; }))
        << dump(bob, { kDownloaded, 0 });
    for (const QJsonObject &line : downloadedOf(messageId).mid(5))
        EXPECT_EQ(line.value("code").toInt(-1), 0);

    // An empty file counts as missing and comes again; the filter keeps the others out.
    {
        QFile empty(bobImage(ids[1]));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    const QJsonObject again = download(messageId, ids[1]);
    EXPECT_EQ(textsOf(again.value("queued")), QStringList { bobImage(ids[1]) });
    ASSERT_TRUE(kxtest::waitUntil([&] { return downloadedOf(messageId).size() == 11; }, 30000));
    EXPECT_EQ(downloadedOf(messageId).last().value("taskId").toString(), ids[1]);
    EXPECT_EQ(downloadedOf(messageId).last().value("code").toInt(-1), 0);
    EXPECT_EQ(
        kxtest::readFile(bobImage(ids[1])), kxtest::readFile(aliceSave + "/images/" + ids[1]));
}

TEST_F(DownloaderPeers, AFailedDownloadRemovesItsFile)
{
    // A picture the file server does not have, with an empty file left under its name.
    const QString unknown = QStringLiteral("never-uploaded-0001");
    const QString empty = m_folder.filePath("empty");
    ASSERT_TRUE(kxtest::writeFile(empty, QByteArray()));
    ASSERT_TRUE(bob->call(peerCommand("stage",
                              { { "source", empty }, { "kind", "image" }, { "name", unknown } }))
                    .value("ok")
                    .toBool());
    ASSERT_TRUE(QFile::exists(bobImage(unknown)));
    const QJsonObject queued = downloadBody("m-unknown", { image(unknown) });
    EXPECT_EQ(textsOf(queued.value("queued")), QStringList { bobImage(unknown) });
    const QJsonObject failed = waitEvent(bob, kDownloaded, "msgId", "m-unknown", 30000);
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(failed.value("code").toInt(), 1);
    EXPECT_EQ(failed.value("path").toString(), bobImage(unknown));
    EXPECT_FALSE(QFile::exists(bobImage(unknown)));
    // The queue moved on: nothing is left in it.
    const QJsonObject left = bob->call(peerCommand("downloads"));
    EXPECT_TRUE(textsOf(left.value("queued")).isEmpty());
    EXPECT_TRUE(textsOf(left.value("downloading")).isEmpty());
}

TEST_F(DownloaderPeers, IdsThatNameNoFileAreRefusedAtOnce)
{
    const QStringList refused { "", "../escape", "a/b", ".hidden", "..", "c\\d" };
    QJsonArray objects;
    for (const QString &id : refused)
        objects.append(image(id));
    const QJsonObject answer = downloadBody("m-refused", objects);
    EXPECT_TRUE(textsOf(answer.value("queued")).isEmpty());
    EXPECT_TRUE(textsOf(answer.value("downloading")).isEmpty());
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return downloadedOf("m-refused").size() == refused.size();
    })) << dump(bob, { kDownloaded });
    QStringList answered;
    for (const QJsonObject &line : downloadedOf("m-refused")) {
        EXPECT_EQ(line.value("code").toInt(), 1);
        EXPECT_TRUE(line.value("path").toString().isEmpty());
        answered << line.value("taskId").toString();
    }
    EXPECT_EQ(answered, refused);
    EXPECT_FALSE(QFile::exists(bobSave + "/escape"));
    // A later good message is not held up by them.
    QString messageId;
    const QStringList ids = deliverPictures(1, &messageId);
    download(messageId);
    const QJsonObject got = waitEvent(bob, kDownloaded, "msgId", messageId, 30000);
    EXPECT_EQ(got.value("code").toInt(-1), 0);
}

TEST_F(DownloaderPeers, LocationsFetchTheirMapUnlessItIsThere)
{
    // The static map service is the local server's.
    QImage map(300, 200, QImage::Format_RGB32);
    map.fill(qRgb(200, 220, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    map.save(&buffer, "PNG");
    m_server.servers().httpServer()->addFile("/v3/staticmap", png, "image/png");
    bob->call(peerCommand(
        "mapServer", { { "url", m_server.servers().httpServer()->httpsUrl(QString()) } }));
    const QString description = QStringLiteral("Gate & Co's %1 \u4e2d");
    const QString messageId = deliver({ QJsonObject { { "type", "location" }, { "lat", 39.9042 },
        { "lon", 116.407 }, { "desc", description } } });
    // The filter of a picture leaves the location alone.
    const QJsonObject fetching = download(messageId, QStringLiteral("some-picture"));
    EXPECT_TRUE(fetching.value("mapFetching").toBool());
    const QJsonObject ended = bob->waitFor(
        [&](const QJsonObject &l) { return l.value("mapPicture").toString() == messageId; }, 30000);
    ASSERT_FALSE(ended.isEmpty());
    EXPECT_EQ(ended.value("code").toInt(-1), 0);
    EXPECT_EQ(ended.value("path").toString(), bobSave + "/position/" + messageId);
    EXPECT_FALSE(QImage(bobSave + "/position/" + messageId).isNull());
    // The navigation page's values went in percent-encoded, longitude first.
    const QString url = ended.value("url").toString();
    EXPECT_TRUE(url.contains(QStringLiteral("dest=116.407,39.9042&"))) << url.toStdString();
    EXPECT_TRUE(url.contains(QStringLiteral("destName=")
        + QString::fromLatin1(QUrl::toPercentEncoding(description)) + "&"))
        << url.toStdString();
    EXPECT_FALSE(url.contains(QLatin1String(" ")));

    // With its picture on disk, nothing is asked for.
    EXPECT_FALSE(download(messageId).value("mapFetching").toBool());
    // A message id that names no file gets no map either.
    EXPECT_FALSE(
        downloadBody("../m", { QJsonObject { { "type", "location" }, { "latitude", 1.0 } } })
            .value("mapFetching")
            .toBool());
}
