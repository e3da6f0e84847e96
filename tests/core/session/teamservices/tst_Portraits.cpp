// Team portraits: built-in picture indexes, the cache in the card folder, downloads started from
// list painting (once per team while in flight, a failed address again only after the retry
// interval), and uploads with the fields the user service reads.
#include "TeamServicesFixture.h"

#include "LocalTeamPortraits.h"
#include "session/teamservices/CGroupPortraits.h"
#include "teams/TeamEvents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace teamtest;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. The tests compare
// with non-empty bytes, so a missing file fails them.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A built-in picture is returned as a number in text form instead of a path. For group_head_0n it
// is (n - 1) * 3 + type, so group_head_03 with type 2 gives 2 * 3 + 2 = 8. Numbers above 7 count
// as 7, which is why 09 starts at 18 like 07. A name that does not fit, including one with a
// capital G, falls back to the first picture.
TEST_F(TeamServicesTest, BuiltInPortraitIndexes)
{
    CGroupPortraits *p = handlers()->GetGroupPortraits();
    const struct
    {
        const char *headInfo;
        int small; // type 0, 1, 2 give small, small + 1, small + 2
    } cases[] = {
        { "group_head_01", 0 }, { "group_head_03", 6 }, { "group_head_07", 18 },
        { "group_head_09", 18 }, { "group_head_00", 0 }, { "group_head_xy", 0 },
        { "", 0 },              { "Group_head_03", 0 }, { "something", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.headInfo);
        for (int type = 0; type < 3; ++type)
            EXPECT_EQ(p->getPortraitPath(kTeamId, c.headInfo, type),
                      QString::number(c.small + type));
        // A type outside 0 to 2 counts as type 0: group_head_03 with type 7 gives 6, not 13.
        EXPECT_EQ(p->getPortraitPath(kTeamId, c.headInfo, 7), QString::number(c.small));
    }
    // The name is drawn at random, so many draws check its range. Only 1 to 4 may come up,
    // although getPortraitPath knows pictures up to 7.
    for (int i = 0; i < 200; ++i) {
        const QString name = CGroupPortraits::getRandomPortrait();
        ASSERT_TRUE(name.startsWith("group_head_0")) << name.toStdString();
        const int n = name.right(2).toInt();
        ASSERT_TRUE(n >= 1 && n <= 4) << name.toStdString();
    }
    // None of the names above may be taken for an address, not even the empty or unknown ones.
    EXPECT_TRUE(requestsUnder("/imm-api/api/group/").isEmpty());
}

TEST_F(TeamServicesTest, CachedPortraitNamesStayInTheCardFolder)
{
    const QString folder = hub()->getVCardPath();
    // An extension that is too long or holds other characters is dropped but its dot stays, hence
    // the expected names that end in a dot. An empty team id gives no path at all.
    const struct
    {
        const char *name;
        const char *teamId;
        const char *ext;
        const char *file; // within the card folder; empty: none
    } cases[] = {
        { "plain", kTeamId, "png", "1000000000000001.png" },
        { "climbing team id", "../evil", "png", "*.png" },
        { "separator in the id", "a/b", "jpg", "*.jpg" },
        { "hostile extension", kTeamId, "sh;x", "1000000000000001." },
        { "long extension", kTeamId, "abcdef", "1000000000000001." },
        { "no id", "", "png", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = CGroupPortraits::getLocalPortraitPath(c.teamId, c.ext);
        if (!*c.file) {
            EXPECT_TRUE(path.isEmpty());
            continue;
        }
        // "*": the id reduced to a plain name, whatever its letters.
        const QString file = QString::fromUtf8(c.file);
        // For an id with path characters the test fixes only the ending, so "*.png" asks for a
        // name ending in ".png". The checks after it rule out a leading dot and separators.
        if (file.startsWith('*')) {
            const QString name = QFileInfo(path).fileName();
            EXPECT_TRUE(name.endsWith(file.mid(1))) << name.toStdString();
            EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
            EXPECT_FALSE(name.contains('/') || name.contains('\\')) << name.toStdString();
        } else {
            EXPECT_EQ(path, folder + file);
        }
        // absolutePath gives the directory that holds a file, so the folder gets a made-up file
        // name to be compared in the same form. An id that climbed out would give another
        // directory.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder + "x").absolutePath());
    }
}

TEST_F(TeamServicesTest, PortraitIsDownloadedOnceAndThenServedFromTheCache)
{
    CGroupPortraits *p = handlers()->GetGroupPortraits();
    CLocalTeamPortraits *server = servers->teamPortraits();
    server->storePicture(kTeamId, "team picture bytes", "png");
    const QString url = server->pictureUrl(kTeamId, true);
    const QString local = CGroupPortraits::getLocalPortraitPath(kTeamId, "png");

    // The empty result means there is nothing to paint yet. The call itself has started the
    // download, and the fetched event tells when to ask again.
    EXPECT_EQ(p->getPortraitPath(kTeamId, url, 1), QString());
    EXPECT_TRUE(p->isFetching(kTeamId));
    // Repaints while the download runs start nothing more.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p->getPortraitPath(kTeamId, url, 1), QString());
    // One command for six calls: while a team is being fetched, further calls return at once. The
    // count is exact because SetUp waited for an idle dispatcher.
    EXPECT_EQ(dispatcher->getPendingCommandCount(), 1);
    ASSERT_TRUE(events->waitFor<CIMGroupPortraitFetchedEvent>());
    const auto fetched = events->last<CIMGroupPortraitFetchedEvent>();
    EXPECT_EQ(fetched.getErrorCode(), 0);
    EXPECT_EQ(fetched.getGroupId(), kTeamId);
    EXPECT_EQ(fetched.getPortraiPath(), local);
    EXPECT_FALSE(p->isFetching(kTeamId));
    EXPECT_EQ(readAll(local), "team picture bytes");
    EXPECT_EQ(server->servedCount(), 1);

    // A download is a command from the moment it is asked for: none is made.
    EXPECT_EQ(p->getPortraitPath(kTeamId, url, 0), local);
    // Without force a cached picture is enough, and 0 stands for no command issued.
    EXPECT_EQ(p->fetchGroupPortrait(kTeamId, url, false), 0);
    EXPECT_EQ(dispatcher->getPendingCommandCount(), 0);
    EXPECT_EQ(requestsUnder("/imm-api/api/group/photo/").size(), 1);

    // Forced (a new picture named by a notice): fetched again over the cached file.
    server->storePicture(kTeamId, "second picture", "png");
    ASSERT_GT(p->fetchGroupPortrait(kTeamId, url, true), 0);
    // The recorder counts from the start of the test, so the second event is the forced
    // download's.
    ASSERT_TRUE(events->waitFor<CIMGroupPortraitFetchedEvent>(2));
    EXPECT_EQ(readAll(local), "second picture");
}

// Time is on the fake clock, so the test decides exactly when the retry interval is over.
TEST_F(TeamServicesTest, FailedPortraitAddressIsTriedAgainOnlyAfterTheRetryInterval)
{
    CGroupPortraits *p = handlers()->GetGroupPortraits();
    CLocalTeamPortraits *server = servers->teamPortraits();
    // Not there yet: the address answers 404.
    const QString url = server->pictureUrl(kTeamId, true);
    // The picture stored further down has no extension, so the cache path is built without one
    // too.
    const QString local = CGroupPortraits::getLocalPortraitPath(kTeamId, QString());
    // Counts requests at the server, so an attempt is noticed even if it raised no event.
    auto downloads = [&] { return requestsUnder("/imm-api/api/group/photo/").size(); };

    EXPECT_EQ(p->getPortraitPath(kTeamId, url, 0), QString());
    ASSERT_TRUE(events->waitFor<CIMGroupPortraitFetchedEvent>());
    const auto failed = events->last<CIMGroupPortraitFetchedEvent>();
    EXPECT_EQ(failed.getErrorCode(), 2);
    EXPECT_EQ(failed.getPortraiPath(), QString());
    EXPECT_FALSE(p->isFetching(kTeamId));
    // A cached error body would be served as the portrait from then on, and the address would not
    // be tried again.
    EXPECT_FALSE(QFileInfo::exists(local)) << "an error page was cached";
    EXPECT_EQ(downloads(), 1);

    // Stops one second short of the interval. The later step of 1000 ms reaches it exactly, and
    // that must already allow a new attempt.
    clock.advanceMs(CGroupPortraits::DefaultRetryIntervalMs - 1000);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p->getPortraitPath(kTeamId, url, 0), QString());
    EXPECT_EQ(dispatcher->getPendingCommandCount(), 0);
    EXPECT_EQ(downloads(), 1);

    server->storePicture(kTeamId, "now there", QString());
    clock.advanceMs(1000);
    // The call that starts the retry still returns an empty path; the file is served from the next
    // call after the event.
    EXPECT_EQ(p->getPortraitPath(kTeamId, url, 0), QString());
    ASSERT_TRUE(events->waitFor<CIMGroupPortraitFetchedEvent>(2));
    EXPECT_EQ(events->last<CIMGroupPortraitFetchedEvent>().getErrorCode(), 0);
    EXPECT_EQ(readAll(local), "now there");
    EXPECT_EQ(p->getPortraitPath(kTeamId, url, 0), local);
    EXPECT_EQ(downloads(), 2);

    // The interval is the owner's to choose.
    p->setRetryIntervalMs(10);
    server->failures().serveStatus = 404;
    // A second team is needed, since the first has its picture in the cache by now and would not
    // be fetched.
    const QString other = server->pictureUrl(kOtherTeamId, true);
    p->getPortraitPath(kOtherTeamId, other, 0);
    ASSERT_TRUE(events->waitFor<CIMGroupPortraitFetchedEvent>(3));
    // Exactly the interval of 10 ms again. Both attempts for this team fail, which makes two more
    // events and four downloads in all.
    clock.advanceMs(10);
    p->getPortraitPath(kOtherTeamId, other, 0);
    ASSERT_TRUE(events->waitFor<CIMGroupPortraitFetchedEvent>(4));
    EXPECT_EQ(downloads(), 4);
}

TEST_F(TeamServicesTest, UploadedPortraitReplacesTheCachedOne)
{
    CGroupPortraits *p = handlers()->GetGroupPortraits();
    QList<QPair<QString, QString>> heads;
    // The updater stands in for the step that gives the team its new picture address, and collects
    // the calls for the checks at the end.
    p->setHeadUpdater([&](const QString &team, const QString &url) {
        heads.append({ team, url });
        return 1;
    });
    const QString picture = install.path() + "/picked.png";
    const QString local = CGroupPortraits::getLocalPortraitPath(kTeamId, "png");

    // The second round finds a cached file already there and must replace it. As the new picture
    // is longer, one cut to the old length would show in the comparison.
    for (const QByteArray &bytes : { QByteArray("first picture"), QByteArray("second, longer picture") }) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_TRUE(kxtest::writeFile(picture, bytes));
        // Taken before the upload, so that the wait is for this round's event and not satisfied by
        // the last one.
        const int before = events->all<CIMGroupPortraitUploadedEvent>().size();
        ASSERT_GT(p->uploadGroupPortrait(kTeamId, picture), 0);
        ASSERT_TRUE(events->waitFor<CIMGroupPortraitUploadedEvent>(before + 1));
        const auto uploaded = events->last<CIMGroupPortraitUploadedEvent>();
        EXPECT_EQ(uploaded.getErrorCode(), 0);
        EXPECT_EQ(uploaded.getGroupId(), kTeamId);
        EXPECT_EQ(uploaded.getPortraitPath(), local);
        EXPECT_EQ(uploaded.getPortraitURL(), servers->teamPortraits()->pictureUrl(kTeamId, true));
        EXPECT_EQ(readAll(local), bytes);
        const auto sent = servers->teamPortraits()->uploads().last();
        EXPECT_EQ(sent.appKey, "velka-test");
        EXPECT_EQ(sent.teamId, kTeamId);
        // Only the file's own name is sent, not the folder it was picked from.
        EXPECT_EQ(sent.fileName, "picked.png");
        EXPECT_EQ(sent.bytes, bytes);
    }
    // One call for each upload that succeeded.
    ASSERT_EQ(heads.size(), 2);
    EXPECT_EQ(heads.last().first, kTeamId);
    EXPECT_EQ(heads.last().second, servers->teamPortraits()->pictureUrl(kTeamId, true));
    // No temporary file is left beside the picture.
    EXPECT_EQ(QDir(hub()->getVCardPath()).entryList(QDir::Files), QStringList{ "1000000000000001.png" });
}

TEST_F(TeamServicesTest, RefusedPortraitUploadKeepsTheTeamHead)
{
    CGroupPortraits *p = handlers()->GetGroupPortraits();
    int heads = 0;
    p->setHeadUpdater([&](const QString &, const QString &) { return ++heads; });
    const QString picture = install.path() + "/picked.jpg";
    ASSERT_TRUE(kxtest::writeFile(picture, "bytes"));
    CLocalTeamPortraits::Failures &failures = servers->teamPortraits()->failures();
    // The server's own code 17 is passed on to the event unchanged. A reply without headPhoto and
    // an HTTP 404 both end as 2, even though the code in the reply is 1 in these rows.
    const struct
    {
        const char *name;
        int status;
        int code;
        bool noHeadPhoto;
        int expected;
    } cases[] = {
        { "server refuses", 0, 17, false, 17 },
        { "no headPhoto", 0, 1, true, 2 },
        { "HTTP 404", 404, 1, false, 2 },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        failures.uploadStatus = c.status;
        failures.uploadCode = c.code;
        failures.noHeadPhoto = c.noHeadPhoto;
        ASSERT_GT(p->uploadGroupPortrait(kTeamId, picture), 0);
        // Each row raises one event, so the running count waits for this row's.
        ASSERT_TRUE(events->waitFor<CIMGroupPortraitUploadedEvent>(++n));
        const auto e = events->last<CIMGroupPortraitUploadedEvent>();
        EXPECT_EQ(e.getErrorCode(), c.expected);
        EXPECT_EQ(e.getPortraitURL(), QString());
        EXPECT_EQ(e.getPortraitPath(), QString());
    }
    // The updater must not run for a failed upload, or the team would be given an address that
    // does not exist.
    EXPECT_EQ(heads, 0);
    // The picked picture may enter the cache only once the server has accepted it.
    EXPECT_FALSE(QFileInfo::exists(CGroupPortraits::getLocalPortraitPath(kTeamId, "jpg")));
}
