/*
 * Checks the service number model: the conversion between sids and JIDs, the two record lists
 * behind a lookup, icon paths, the cache file, the title search and the keyword messages. Each
 * model test builds its own CIMSNModel over a ModelHost, which stands in for the application and
 * mainly supplies a user id and two paths. Records enter the model either as subscriptions or as
 * cached items, and the tests pin which of the two lists answers a given call. The portal JID
 * source is different: it is one pointer shared by the whole process, so its test must leave it
 * empty.
 */
#include "KxTestSupport.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CPortalServiceJids.h"
#include "servicenumbers/IServiceNumberHost.h"
#include "store/messages/CMessageItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The two functions judge a JID separately. The lower-case text "service_no_" may stand anywhere
// for isServiceJID, so "xservice_no_7" counts as a service, but its sid is 0 because something
// other than digits is left beside the marker. A sid of 0 therefore doesn't mean that the JID
// belongs to a user.
TEST(CIMSNModel, JidsAndSids)
{
    const struct
    {
        const char *jid;
        bool service;
        int sid;
    } cases[] = {
        { "service_no_42", true, 42 },
        { "service_no_42@velka.test", true, 0 },
        { "Service_No_42", false, 0 },
        { "bob", false, 0 },
        { "service_no_", true, 0 },
        { "service_no_abc", true, 0 },
        { "xservice_no_7", true, 0 },
        { "service_no_service_no_9", true, 9 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CIMSNModel::isServiceJID(c.jid), c.service) << c.jid;
        EXPECT_EQ(CIMSNModel::getSidFromJID(c.jid), c.sid) << c.jid;
    }
    EXPECT_EQ(CIMSNModel::getServiceJID(42), "service_no_42");
    EXPECT_EQ(CIMSNModel::getSidFromJID(CIMSNModel::getServiceJID(7)), 7);
}

TEST(CPortalServiceJids, NoneUntilThePortalInstallsItself)
{
    // This holds only while nothing else in the process has installed a source, since the source
    // is static state and not part of a test object.
    EXPECT_TRUE(CPortalServiceJids::allServiceJIDs().isEmpty());
    EXPECT_TRUE(CPortalServiceJids::serviceJID(10).isEmpty());
    struct Portal : IPortalServiceJids
    {
        QString portalServiceJID(int type) const override
        {
            return type == 10 ? QStringLiteral("service_no==a") : QString();
        }
        QStringList allPortalServiceJIDs() const override { return { "service_no==a" }; }
    } portal;
    // Only the pointer is kept: installed() later returns this same address. The portal object
    // must stay alive for as long as it is installed.
    CPortalServiceJids::install(&portal);
    EXPECT_EQ(CPortalServiceJids::serviceJID(10), "service_no==a");
    EXPECT_EQ(CPortalServiceJids::allServiceJIDs(), QStringList { "service_no==a" });
    CPortalServiceJids::install(nullptr);
    EXPECT_TRUE(CPortalServiceJids::allServiceJIDs().isEmpty());

    // A source that goes removes only itself.
    Portal other;
    CPortalServiceJids::install(&portal);
    CPortalServiceJids::uninstall(&other);
    EXPECT_EQ(CPortalServiceJids::installed(), &portal);
    // The portal is a local object, so it has to be taken out before the test ends. Otherwise the
    // static pointer would dangle for whatever runs next.
    CPortalServiceJids::uninstall(&portal);
    EXPECT_EQ(CPortalServiceJids::installed(), nullptr);
}

namespace {
// A host with no settings, model or portal service behind it. The home path stays empty unless a
// test sets it, which is needed before the cache file is saved or loaded.
struct ModelHost : IServiceNumberHost
{
    const CSystemSettings *snSettings() const override { return nullptr; }
    QString snUserId() const override { return QStringLiteral("alice"); }
    QString snPassword() const override { return QString(); }
    QString snUserHomePath() const override { return home; }
    QString snVCardPath() const override { return QStringLiteral("/v/VCard/"); }
    CIMSNModel *snModel() const override { return nullptr; }
    CZevService *snZevService() const override { return nullptr; }
    QString snDisplayName(const QString &jid) const override { return jid; }
    QString home;
};

// Fields not set here keep their defaults, which is why the saved cache text further down shows
// empty strings and a false defaultSub.
CSNListItemInfo record(int sid, const char *title, const char *icon = "")
{
    CSNListItemInfo item;
    item.setSid(sid);
    item.setTitle(title);
    item.setIcon(icon);
    return item;
}
} // namespace

TEST(CIMSNModel, NamesIconsAndSubscriptions)
{
    ModelHost host;
    CIMSNModel model(&host);
    // A sid with no record is named by its JID, while a record with an empty title gives the empty
    // title. The fallback depends on the record being absent, not on the title being blank.
    EXPECT_EQ(model.getSNName(9), "service_no_9");
    EXPECT_TRUE(model.getIconPath(9).isEmpty());
    model.addCashedSNItem(record(4, ""));
    EXPECT_EQ(model.getSNName(4), "");

    // The local file name is built from the sid, and only the extension comes from the remote
    // address. An extension that is too long or holds characters such as "?", ";" or "/" is
    // dropped, though the dot stays: "a.png?v=2" gives "service_no_12.". This keeps text from the
    // server out of the path.
    const struct
    {
        const char *icon;
        const char *path;
    } icons[] = {
        { "https://h/i/a.png", "/v/VCard/service_no_12.png" },
        { "https://h/i/a.jpeg", "/v/VCard/service_no_12.jpeg" },
        { "https://h/i/noext", "/v/VCard/service_no_12." },
        { "https://h/i/a.png?v=2", "/v/VCard/service_no_12." },
        { "https://h/i/a.sh;x", "/v/VCard/service_no_12." },
        { "https://h/i/a.toolong", "/v/VCard/service_no_12." },
        { "https://h/i/a./../x", "/v/VCard/service_no_12." },
    };
    for (const auto &c : icons) {
        // Adding sid 12 again replaces the cached record, so getIconPath follows the icon of the
        // current row.
        model.addCashedSNItem(record(12, "Twelve", c.icon));
        EXPECT_EQ(model.getIconPath(12), c.path) << c.icon;
        EXPECT_EQ(model.iconPathFor(12, QString::fromLatin1(c.icon)), c.path) << c.icon;
    }

    model.addMySubItem(record(3, "Three"));
    // A second subscription with the same sid is ignored. The size stays 1 and the name is still
    // "Three" below, not "Again".
    model.addMySubItem(record(3, "Again"));
    model.removeMySubItem(77);
    ASSERT_EQ(model.getMySubItems().size(), 1);
    model.addCashedSNItem(record(3, "Cached three"));
    EXPECT_EQ(model.getSNName(3), "Three"); // the subscription first
    CSNListItemInfo found;
    // findMySubItem looks at the subscriptions alone; findSNInfo also reaches the cached records,
    // where sid 12 lives.
    EXPECT_FALSE(model.findMySubItem(12, found));
    EXPECT_TRUE(model.findSNInfo(12, found));
    EXPECT_EQ(found.getTitle(), "Twelve");
}

TEST(CIMSNModel, CacheFileOrderAndLoading)
{
    kxtest::TempDataRoot root;
    ModelHost host;
    // The trailing slash is needed because the file name is appended to the home path as it is.
    host.home = root.path() + QStringLiteral("/");
    const QString file = host.home + QStringLiteral("sernoinfo.json");
    {
        CIMSNModel empty(&host);
        ASSERT_TRUE(empty.saveCashItems());
        // With no records the file holds the JSON value null, not an empty array.
        EXPECT_EQ(kxtest::readFile(file), QByteArray("null"));
    }
    CIMSNModel model(&host);
    model.addCashedSNItem(record(5, "Five"));
    model.addCashedSNItem(record(3, "Cached"));
    // Sid 3 is now in both lists. In the file the cached record wins ("Cached"), the reverse of
    // getSNName, where the subscription comes first. The merged records are written once per sid
    // in ascending order: 3, 5, 8.
    model.setMySubItems({ record(3, "Subscribed"), record(8, "Eight 八") });
    ASSERT_TRUE(model.saveCashItems());
    const QByteArray saved = kxtest::readFile(file);
    EXPECT_EQ(saved,
        QByteArray(R"([{"appKey":"","createTime":"","defaultSub":false,"icon":"","sid":3,)"
                   R"("summary":"","title":"Cached"},{"appKey":"","createTime":"","defaultSub":false,)"
                   R"("icon":"","sid":5,"summary":"","title":"Five"},{"appKey":"","createTime":"",)"
                   R"("defaultSub":false,"icon":"","sid":8,"summary":"","title":"Eight 八"}])"));

    const struct
    {
        const char *name;
        QByteArray content;
        QStringList titles; // of sids 1, 2 when cached
    } cases[] = {
        { "later record wins", R"([{"sid":1,"title":"a"},{"sid":1,"title":"b"},7,{"sid":2}])",
            { "b", "" } },
        { "not JSON", "[{", {} },
        { "no array", R"({"sid":1})", {} },
        { "zero byte ends it", QByteArray(R"([{"sid":2,"title":"z"}])") + '\0' + "junk",
            { QString(), "z" } },
        { "empty", "", {} },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(kxtest::writeFile(file, c.content));
        CIMSNModel loaded(&host);
        // Sid 99 is not in the file. Loading starts from an empty cache, so this record has to
        // vanish even when the content can't be parsed.
        loaded.addCashedSNItem(record(99, "old"));
        loaded.loadCashItems();
        EXPECT_FALSE(loaded.hasCashed(99)) << c.name;
        CSNListItemInfo item;
        for (int sid = 1; sid <= 2; ++sid) {
            // A null string means "not cached" and an empty one means "cached without a title".
            // For the row { "b", "" } sid 2 must be found with an empty title; for a row with no
            // titles both sids must be missing.
            const QString expected = sid <= c.titles.size() ? c.titles[sid - 1] : QString();
            const bool cached = loaded.findSNInfo(sid, item);
            EXPECT_EQ(cached, !expected.isNull()) << c.name << " sid " << sid;
            if (cached) {
                EXPECT_EQ(QString::fromStdString(item.getTitle()), expected) << c.name;
            }
        }
    }
}

TEST(CIMSNModel, SearchAndKeywordItems)
{
    ModelHost host;
    CIMSNModel model(&host);
    model.setMySubItems({ record(1, "NEWS Desk"), record(2, "Weather"), record(4, "食堂") });
    model.addCashedSNItem(record(3, "news cached"));
    QList<CSNListItemInfo> out;
    // An empty key is accepted but matches nothing, rather than listing every subscription.
    EXPECT_TRUE(model.searchSNList(QString(), out));
    EXPECT_TRUE(out.isEmpty());
    // Matching ignores case, so "news" finds "NEWS Desk". The cached record 3 also contains the
    // word but is not returned, because the search covers subscriptions only.
    EXPECT_TRUE(model.searchSNList(QStringLiteral("news"), out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].getSid(), 1);
    // By the title's pinyin and its initials.
    for (const char *key : { "shitang", "st" }) {
        out.clear();
        model.searchSNList(QString::fromLatin1(key), out);
        ASSERT_EQ(out.size(), 1) << key;
        EXPECT_EQ(out[0].getSid(), 4) << key;
    }

    CMessageItem typed, reply;
    // The typed keyword goes from the user to the service, and the reply goes the other way with
    // sub type 1. Both take the same service JID as their argument; the user's side comes from the
    // host.
    EXPECT_TRUE(model.genMessageFromKeyWord(QStringLiteral("service_no_1"), "hi", typed));
    EXPECT_TRUE(model.genMessageFromKeyWordReply(QStringLiteral("service_no_1"), "{}", reply));
    EXPECT_EQ(typed.m_nType, 7);
    EXPECT_EQ(typed.m_nSubType, 0);
    EXPECT_EQ(typed.m_strFromJID, "alice");
    EXPECT_EQ(typed.m_strToJID, "service_no_1");
    EXPECT_EQ(reply.m_nSubType, 1);
    EXPECT_EQ(reply.m_strFromJID, "service_no_1");
    EXPECT_EQ(reply.m_strToJID, "alice");
    EXPECT_NE(typed.m_strMsgID, reply.m_strMsgID);
}

// The local search copies the subscriptions on its worker while the GUI thread changes them
// (the sanitized suite shows a race here).
TEST(CIMSNModel, SearchOnAWorkerWhileTheListChanges)
{
    ModelHost host;
    CIMSNModel model(&host);
    std::atomic<bool> stop { false };
    std::atomic<int> searches { 0 };
    std::thread worker([&] {
        while (!stop) {
            // The result list belongs to the worker, so the model's own list is the only data the
            // two threads share.
            QList<CSNListItemInfo> out;
            model.searchSNList(QStringLiteral("news"), out);
            // The two titles that match both start with "News", so a hit with other text would
            // mean the worker read a record in the middle of a change.
            for (const CSNListItemInfo &item : out)
                EXPECT_EQ(item.getTitle().rfind("News", 0), 0u);
            ++searches;
        }
    });
    // The loop makes at least 2000 rounds and goes on until 50 searches are done, so the changes
    // overlap with the worker even if that thread starts late.
    for (int i = 0; i < 2000 || searches < 50; ++i) {
        model.setMySubItems({ record(1, "News one"), record(2, "Other") });
        model.addMySubItem(record(3 + i % 5, "News more"));
        model.removeMySubItem(1);
    }
    // The flag must be set before the join, as the worker leaves its loop only when it sees it.
    stop = true;
    worker.join();
    EXPECT_GT(searches.load(), 0);
}
