/*
 * Checks how favourites are read from JSON, kept in groups and looked up across the groups of a
 * model. Items come from item() or from getFromJson(), go into a group, and are compared by id
 * through idsOf(), so their order counts as well as their presence. The model tests fill groups
 * through the pointer that addGroup() or findGroup() returns, which reaches the group inside the
 * model and not a copy. The fetch test reads server answers alone and needs no model.
 */
#include "KxTestJson.h"
#include "models/people/CIMFavoriteModel.h"

#include <gtest/gtest.h>

using kxtest::parseJson;

namespace {

// The body is derived from the id, "a" giving "body of a", so a copied or found item can be told
// by its content.
CIMFavoriteItem item(const char *id)
{
    CIMFavoriteItem i{ QString::fromUtf8(id) };
    i.setBody(QStringLiteral("body of %1").arg(id));
    return i;
}

QStringList idsOf(const QList<CIMFavoriteItem> &items)
{
    QStringList out;
    for (const CIMFavoriteItem &i : items)
        out << i.getFavoriteId();
    return out;
}

} // namespace

TEST(FavoriteItem, TypeComesFromTheNumberAfterTheFirstUnderscore)
{
    // Only the part between the first underscore and the next one counts, so "a_8_9" gives 8. Text
    // without an underscore, or no field, keeps type 1, while a part that is not a number gives 0.
    // A value that is not text fails the read and leaves the type at 1.
    const struct
    {
        const char *json;
        bool read;
        int type;
    } cases[] = {
        { R"({"favoriteType":"message"})", true, 1 },
        { R"({"favoriteType":"favorite_7"})", true, 7 },
        { R"({"favoriteType":"a_8_9"})", true, 8 },
        { R"({"favoriteType":"favorite_x"})", true, 0 },
        { R"({})", true, 1 },
        { R"({"favoriteType":{"a":1}})", false, 1 },
    };
    for (const auto &c : cases) {
        // A new item for each case, so that no type is carried over from the one before.
        CIMFavoriteItem i{ QString() };
        EXPECT_EQ(i.getFromJson(parseJson(c.json)), c.read) << c.json;
        EXPECT_EQ(i.getType(), c.type) << c.json;
    }
    CIMFavoriteItem full{ QString() };
    ASSERT_TRUE(full.getFromJson(parseJson(
        R"({"id":"f1","favoriteZev":"bob","username":"Bob","content":"hi","favoriteTime":"t"})")));
    EXPECT_EQ(full.getFavoriteId(), "f1");
    EXPECT_EQ(full.getUserId(), "bob");
    EXPECT_EQ(full.getUserName(), "Bob");
    EXPECT_EQ(full.getBody(), "hi");
    EXPECT_EQ(full.getTime(), "t");
    // clone() hands its caller a heap copy to delete, hence the unique_ptr.
    std::unique_ptr<CIMFavoriteItem> copy(full.clone());
    EXPECT_EQ(copy->getBody(), "hi");
}

TEST(FavoriteGroup, ReAddedItemMovesToTheEndAndPagingTellsWhatIsLeft)
{
    CIMFavoriteGroup group(0, "default", FAVORITE_GROUP_DEFAULT);
    for (CIMFavoriteItem i : { item("a"), item("b"), item("a") })
        group.addItem(i);
    // Adding a, b, a leaves two items: the second "a" takes the place of the first instead of
    // standing beside it.
    EXPECT_EQ(idsOf(group.getAllItems()), QStringList({ "b", "a" }));
    CIMFavoriteItem found;
    EXPECT_TRUE(group.findItem("a", found));
    EXPECT_FALSE(group.removeItem("zzz"));

    // More is left while the server's total exceeds the items held: 20 of 30 says yes, 30 of 30
    // says no.
    const struct
    {
        int total;
        int held;
        bool more;
    } cases[] = { { 0, 0, false }, { 30, 20, true }, { 30, 30, false }, { 1, 0, true } };
    for (const auto &c : cases) {
        CIMFavoriteGroup g(1, "g", FAVORITE_GROUP_DEFAULT);
        g.setTotalItemCounts(c.total);
        for (int i = 0; i < c.held; ++i) {
            // The ids run from 0 to held - 1. They must differ, because an id added again would
            // not raise the number held.
            CIMFavoriteItem one = item(QByteArray::number(i).constData());
            g.addItem(one);
        }
        EXPECT_EQ(g.hasMoreData(), c.more) << c.total << "/" << c.held;
    }
}

TEST(FavoriteModel, GroupsItemsAndLookups)
{
    CIMFavoriteModel model;
    // 0 is the answer when no group has the default type, though it can also be a real group's id,
    // as in the copy test below.
    EXPECT_EQ(model.getDefaultGroupId(), 0);
    model.addGroup(5, "other", static_cast<FAVORITE_GROUP_TYPE>(1));
    EXPECT_EQ(model.getDefaultGroupId(), 0);
    CIMFavoriteGroup *def = model.addGroup(3, "mine", FAVORITE_GROUP_DEFAULT);
    QList<int> ids;
    model.getAllGroupIds(ids);
    // The ids come in ascending order, although 5 was added before 3.
    EXPECT_EQ(ids, QList<int>({ 3, 5 }));
    EXPECT_EQ(model.getDefaultGroupId(), 3);

    def->setFirstPage(1);
    def->setLastPage(4);
    CIMFavoriteItem a = item("a");
    def->addItem(a);
    // Adding a held id gives back the same group with its items emptied. Name and page numbers
    // stay, so "renamed" is ignored.
    EXPECT_EQ(model.addGroup(3, "renamed", FAVORITE_GROUP_DEFAULT), def);
    EXPECT_TRUE(def->getAllItems().isEmpty());
    EXPECT_EQ(def->getGroupName(), "mine");
    EXPECT_EQ(def->getLastPage(), 4);

    CIMFavoriteItem inDefault = item("x");
    inDefault.setBody("default's");
    def->addItem(inDefault);
    CIMFavoriteItem inOther = item("x");
    inOther.setBody("other's");
    model.findGroup(5)->addItem(inOther);
    CIMFavoriteItem found;
    ASSERT_TRUE(model.findItemByID("x", found));
    EXPECT_EQ(found.getBody(), "other's"); // the last group that holds it
    // Deletion takes the item from the first group that holds it, here 3, while the lookup above
    // answered from the last, 5.
    model.deleteItemByID("x");
    QList<CIMFavoriteItem> left;
    EXPECT_EQ(model.getGroupItems(3, left), 0);
    EXPECT_EQ(model.getGroupItems(5, left), 1);
    // The return value is the size of the list passed in, which is not cleared: an unknown group
    // adds nothing, so the one item from group 5 is still counted.
    EXPECT_EQ(model.getGroupItems(99, left), 1);
    model.removeGroup(5);
    EXPECT_EQ(model.findGroup(5), nullptr);
    EXPECT_EQ(model.getGroupName(3), "mine");
    EXPECT_TRUE(model.getGroupName(5).isEmpty());
}

TEST(FavoriteFetch, ReadersOfTheListAnswer)
{
    // An item that cannot be read is dropped without failing the page: f2 has an array as content,
    // so two ids remain while the total stays 3. Data or a list of the wrong shape just yields no
    // items, but a code or counter of the wrong type fails the read. What was read before the
    // failure is kept, as code 1 shows.
    const struct
    {
        const char *name;
        const char *json;
        bool read;
        int code;
        int total;
        QStringList ids;
    } cases[] = {
        { "a page", R"({"code":1,"msg":"ok","data":{"firstPage":1,"lastPage":2,"pageNum":1,
            "size":2,"total":3,"list":[{"id":"f1"},{"id":"f2","content":[1]},{"id":"f3"}]}})",
          true, 1, 3, { "f1", "f3" } },
        { "data not an object", R"({"code":1,"data":[1,2]})", true, 1, 0, {} },
        { "list not an array", R"({"code":1,"data":{"total":4,"list":{"id":"f1"}}})", true, 1, 4, {} },
        { "a counter of the wrong type", R"({"code":1,"data":{"total":"many"}})", false, 1, 0, {} },
        { "code not a number", R"({"code":"one"})", false, 0, 0, {} },
    };
    for (const auto &c : cases) {
        CIMFavoriteFetchResult result;
        EXPECT_EQ(result.getFromJson(parseJson(c.json)), c.read) << c.name;
        EXPECT_EQ(result.getResultCode(), c.code) << c.name;
        EXPECT_EQ(result.getItems().getTotal(), c.total) << c.name;
        EXPECT_EQ(idsOf(result.getItems().getItems()), c.ids) << c.name;
    }
}

TEST(FavoriteModel, CopiesAreIndependent)
{
    CIMFavoriteModel model;
    CIMFavoriteItem a = item("a");
    model.addGroup(0, "default", FAVORITE_GROUP_DEFAULT)->addItem(a);
    CIMFavoriteModel copy(model);
    // Were the group shared between the two models, emptying it here would leave the original with
    // 0 items.
    copy.findGroup(0)->clearItems();
    EXPECT_EQ(model.findGroup(0)->getAllItems().size(), 1);
}
