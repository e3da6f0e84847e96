/*
 * Exercises a cache of user presence entries and the manager that refreshes them. Adding ids to
 * the update list raises a count on each user's entry, and users with a count above zero make up
 * the refresh list. Presence updates are merged into the same entries, and the ids that changed
 * come back to the caller. The manager test installs a fetcher through a static setter and checks
 * which ids it is handed.
 */
#include "KxTestSupport.h"
#include "models/people/CIMUserPresenceModel.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

CIMUserPresenceParam presence(const char *id, int pc, int mobile)
{
    CIMUserPresenceParam p;
    p.setUserId(id);
    p.setPCPresenceShow(pc);
    p.setPresenceShowMobile(mobile);
    return p;
}

QList<QString> list(std::initializer_list<const char *> ids)
{
    QList<QString> out;
    for (const char *id : ids)
        out << QString::fromUtf8(id);
    return out;
}

} // namespace

TEST(PresenceModel, RefreshListCountsTheViewsThatAsked)
{
    CIMUserPresenceModel model;
    QList<QString> u1 = list({ "u1" });
    model.addUserToUpdateList(u1);
    model.addUserToUpdateList(u1);
    // Two adds and one delete leave a count of 1, so one view going away does not stop the refresh
    // another view still needs.
    model.deleteUserFromUpdateList(u1);
    ASSERT_EQ(model.getUpdatePresence().size(), 1);
    EXPECT_EQ(model.getUpdatePresence().first().getUpdateCount(), 1);
    model.deleteUserFromUpdateList(u1);
    EXPECT_TRUE(model.getUpdatePresence().isEmpty());
    CIMUserPresenceParam held;
    ASSERT_TRUE(model.getUserPresence("u1", held)); // the cached entry stays
    EXPECT_FALSE(held.getTimerUpdate());
    EXPECT_EQ(held.getUpdateCount(), 0);
    // A delete at zero must leave the count at 0; at -1 the next add would bring it back to 0 and
    // the user would miss the refresh.
    model.deleteUserFromUpdateList(u1);
    ASSERT_TRUE(model.getUserPresence("u1", held));
    EXPECT_EQ(held.getUpdateCount(), 0);
    QList<QString> stranger = list({ "nobody" });
    model.deleteUserFromUpdateList(stranger);
    EXPECT_FALSE(model.getUserPresence("nobody", held));
}

TEST(PresenceModel, ChangesAreReportedAndRefreshStateKept)
{
    CIMUserPresenceModel model;
    QList<QString> watched = list({ "u2", "u1" });
    model.addUserToUpdateList(watched);
    QList<CIMUserPresenceParam> first{ presence("u1", 1, 0), presence("u3", 0, 0) };
    // u3 is reported although both its values are 0, because it had no entry before. The ids come
    // back in the order of the input.
    EXPECT_EQ(model.setUserPresence(first), list({ "u1", "u3" }));

    // The rows share one model and build on each other: u1 goes from 1/0 to 1/1 and then to 0/1,
    // so their order matters.
    const struct
    {
        const char *name;
        CIMUserPresenceParam update;
        bool changed;
    } cases[] = {
        { "same presence", presence("u1", 1, 0), false },
        { "mobile only", presence("u1", 1, 1), true },
        { "pc off", presence("u1", 0, 1), true },
        { "new user", presence("u4", 0, 0), true },
    };
    for (const auto &c : cases) {
        QList<CIMUserPresenceParam> one{ c.update };
        EXPECT_EQ(model.setUserPresence(one).size(), c.changed ? 1 : 0) << c.name;
    }
    CIMUserPresenceParam u1;
    ASSERT_TRUE(model.getUserPresence("u1", u1));
    EXPECT_TRUE(u1.getTimerUpdate());
    // The updates from presence() carry no refresh state, so the merge has to keep the count of 1
    // from the add.
    EXPECT_EQ(u1.getUpdateCount(), 1);
    EXPECT_EQ(u1.getPresenceShowMobile(), 1);

    QList<QString> asked = list({ "u3", "missing", "u1" });
    const QList<CIMUserPresenceParam> got = model.getUserPresence(asked);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(0).getUserId(), "u3");
    EXPECT_EQ(got.at(1).getUserId(), "u1");

    // The refresh list in ascending id order, and the whole map under the caller's lock.
    const QList<CIMUserPresenceParam> refresh = model.getUpdatePresence();
    ASSERT_EQ(refresh.size(), 2);
    EXPECT_EQ(refresh.at(0).getUserId(), "u1");
    model.enterCS();
    const auto all = model.getAllPresence();
    model.exitCS();
    // u1 and u2 came from the update list, u3 and u4 from updates; asking for "missing" added
    // nothing.
    EXPECT_EQ(all.size(), 4);
}

TEST(PresenceManager, OneRequestForTheRefreshListAndNoTimer)
{
    CIMUserPresenceModel model;
    CIMUserPresenceManager manager(&model);
    EXPECT_FALSE(manager.getTimer()->isActive());
    QList<QList<QString>> requests;
    CIMUserPresenceManager::setStatusFetcher([&](QList<QString> &ids, bool onlyChanged) {
        EXPECT_TRUE(onlyChanged);
        requests << ids;
        return 1;
    });
    manager.updateOnlineStatus();
    EXPECT_TRUE(requests.isEmpty());

    QList<QString> ids = list({ "b", "a@partner", "c" });
    model.addUserToUpdateList(ids);
    QList<QString> gone = list({ "c" });
    model.deleteUserFromUpdateList(gone);
    manager.slot_timerUpdateOnlineStatus();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first(), list({ "a@partner", "b" }));

    model.deleteUserFromUpdateList(ids);
    manager.updateOnlineStatus();
    EXPECT_EQ(requests.size(), 1);
    EXPECT_FALSE(manager.getTimer()->isActive());
    // The fetcher is static and holds a reference to the local requests list, so it is cleared
    // before that list goes away.
    CIMUserPresenceManager::setStatusFetcher({});
}
