// Favourites on the app-management service.
#include "UserFixture.h"

#include "models/people/CIMFavoriteModel.h"

using namespace usertest;

namespace {

// Returns the ids of group 0 in the order the model holds them, so comparing the result with a
// list checks the order as well as the membership.
QStringList idsIn(CIMFavoriteModel *model)
{
    QList<CIMFavoriteItem> items;
    model->getGroupItems(0, items);
    QStringList out;
    for (const CIMFavoriteItem &item : items)
        out << item.getFavoriteId();
    return out;
}

} // namespace

TEST_F(UserTest, FavouritesListedPageByPageAddedAndRemoved)
{
    login("alice", "alice-pass");
    CIMFavoriteHandler *favorites = handlers()->GetFavoriteHandler();
    CIMFavoriteModel *model = hub()->GetFavoriteModel();
    // The handler counts pages from 0 while the service counts from 1: page 0 here goes out as
    // pageNum=1. The null id is sent as an empty parameter.
    favorites->fetchFavoriteList(FAVORITE_ITEM_NONE, 0, QString());
    ASSERT_TRUE(events->waitFor<CIMFavoriteListFetechedEvent>());
    EXPECT_EQ(events->last<CIMFavoriteListFetechedEvent>().getErrorCode(), 0);
    EXPECT_EQ(requestsTo("/mam-api/my/favorite/list").first().query,
              "accessToken=alice-token&id=&pageNum=1&type=0");
    ASSERT_NE(model->findGroup(0), nullptr);
    EXPECT_EQ(model->findGroup(0)->getGroupName(), "default");
    EXPECT_EQ(idsIn(model), QStringList({ "f-1", "f-2" }));
    // Kept beyond these checks: the copy of f-2 is put back into the model near the end of the
    // test.
    CIMFavoriteItem picture;
    ASSERT_TRUE(model->findItemByID("f-2", picture));
    EXPECT_EQ(picture.getType(), 8);
    EXPECT_FALSE(model->findGroup(0)->hasMoreData());

    // A message added: its id comes from the content, its person's name from the id.
    favorites->addFavorite(FAVORITE_ITEM_PICTURE, R"({"mid":"m-9","body":"a & b"})", "bob",
                           "Chat with Bob");
    ASSERT_TRUE(events->waitFor<CIMFavoriteItemAddedEvent>());
    EXPECT_EQ(events->last<CIMFavoriteItemAddedEvent>().getErrorCode(), 0);
    const LocalHttpServer::Request add = requestsTo("/mam-api/my/favorite/add").first();
    EXPECT_EQ(add.fields.value("mid"), "m-9");
    EXPECT_EQ(add.fields.value("favorite_type"), "8");
    // The user id sent is that of the signed-in account; "bob", passed as the id, ends up only in
    // user_name.
    EXPECT_EQ(add.fields.value("user_id"), "alice");
    EXPECT_EQ(add.fields.value("user_name"), "bob");
    EXPECT_EQ(add.fields.value("source_name"), "Chat with Bob");
    EXPECT_EQ(add.fields.value("content"), R"({"mid":"m-9","body":"a & b"})");
    EXPECT_EQ(service()->favoriteCount("alice"), 3);

    // The next page appends to what the model holds (two a page).
    favorites->fetchFavoriteList(FAVORITE_ITEM_NONE, 1, QString());
    // The number is a running total of events of this type, not a count of new ones. Plain waitFor
    // would be satisfied at once by the event of the first page.
    ASSERT_TRUE(events->waitFor<CIMFavoriteListFetechedEvent>(2));
    // Three favourites at two a page leave only the new one, fav-1, on the second page.
    EXPECT_EQ(idsIn(model), QStringList({ "f-1", "f-2", "fav-1" }));
    EXPECT_EQ(model->findGroup(0)->getTotalItemCounts(), 3);

    favorites->removeFavorite("f-1");
    ASSERT_TRUE(events->waitFor<CIMFavoriteItemRemovedEvent>());
    EXPECT_EQ(events->last<CIMFavoriteItemRemovedEvent>().getErrorCode(), 0);
    EXPECT_EQ(events->last<CIMFavoriteItemRemovedEvent>().getFavoriteId(), "f-1");
    EXPECT_EQ(idsIn(model), QStringList({ "f-2", "fav-1" }));
    EXPECT_EQ(service()->favoriteCount("alice"), 2);

    // A refused delete (the service no longer holds it): error 2 with the service's text, and
    // the item stays in the model: only a removal the service confirms takes it out.
    favorites->removeFavorite("f-2");
    // This second removal succeeds. It is the preparation for the refused one, since the service
    // must no longer hold f-2.
    ASSERT_TRUE(events->waitFor<CIMFavoriteItemRemovedEvent>(2));
    EXPECT_EQ(idsIn(model), QStringList({ "fav-1" }));
    // Only the model gets f-2 back, so model and service now disagree and the next removal is one
    // the service must refuse.
    model->findGroup(0)->addItem(picture);
    favorites->removeFavorite("f-2");
    ASSERT_TRUE(events->waitFor<CIMFavoriteItemRemovedEvent>(3));
    EXPECT_EQ(events->last<CIMFavoriteItemRemovedEvent>().getErrorCode(), 2);
    EXPECT_EQ(events->last<CIMFavoriteItemRemovedEvent>().getMessage(), "no such favourite");
    EXPECT_EQ(events->last<CIMFavoriteItemRemovedEvent>().getFavoriteId(), "f-2");
    // f-2 comes last because putting it back appended it, and the refusal left it there.
    EXPECT_EQ(idsIn(model), QStringList({ "fav-1", "f-2" }));
}

TEST_F(UserTest, FavouritesOfOneKind)
{
    login("alice", "alice-pass");
    handlers()->GetFavoriteHandler()->fetchFavoriteList(FAVORITE_ITEM_PICTURE, 0, QString());
    ASSERT_TRUE(events->waitFor<CIMFavoriteListFetechedEvent>());
    // f-1 is absent although the first test lists it for the same user without a filter, so the
    // kind asked for narrows the list.
    EXPECT_EQ(idsIn(hub()->GetFavoriteModel()), QStringList({ "f-2" }));
}
