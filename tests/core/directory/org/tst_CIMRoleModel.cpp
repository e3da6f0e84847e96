// The visibility rules: the role reply, comparison and the "orgrole" file.
#include "OrgTestSupport.h"
#include "directory/org/CRoleParam.h"

#include <QFile>

using namespace orgtest;

namespace {

// The roles are pasted in as raw JSON and must already be valid, with commas between them. Code 1
// stands for success; the tests pass 0 for a reply that must be ignored.
std::string reply(const char *roles, int code = 1)
{
    return "{\"code\":" + std::to_string(code) + ",\"msg\":\"ok\",\"data\":[" + roles + "]}";
}

// The tests fill this by position, and as all six fields have one type, the compiler would not
// notice a changed order. It has to agree with listsOf() and with the expected values below.
struct Lists
{
    QStringList deptsInclude, deptsExclude, usersInclude, usersExclude, deptsHide, usersHide;
};

Lists listsOf(const CIMRoleModel &m)
{
    return { m.getDeptsInclude(), m.getDeptsExclude(), m.getUsersInclude(), m.getUsersExclude(),
        m.getDeptHide(), m.getUserHide() };
}

} // namespace

TEST(CIMRoleModel, RepliesFillTheSixListsByTheExactCode)
{
    // Each case is a whole reply and the six lists it should leave, in the field order of Lists;
    // {} means that all six are empty.
    const struct
    {
        const char *name;
        std::string text;
        Lists expected;
    } cases[] = {
        { "one of each kind, in reply order",
            reply(R"({"code":"CONTACT_DEPART_INCLUDE","value":"10"},
                     {"code":"CONTACT_DEPART_INCLUDE","value":"11"},
                     {"code":"CONTACT_DEPART_EXCLUDE","value":"12"},
                     {"code":"CONTACT_USER_INCLUDE","value":"u1"},
                     {"code":"CONTACT_USER_EXCLUDE","value":"u2"},
                     {"code":"CONTACT_DEPART_HIDE","value":"13"},
                     {"code":"CONTACT_USER_HIDE","value":"u3"})"),
            { { "10", "11" }, { "12" }, { "u1" }, { "u2" }, { "13" }, { "u3" } } },
        { "letter case and a trailing blank make another code",
            reply(R"({"code":"contact_depart_include","value":"10"},
                     {"code":"CONTACT_DEPART_INCLUDE ","value":"11"},
                     {"code":"OTHER","value":"12"})"),
            {} },
        { "numbers and booleans are read as their text",
            reply(R"({"code":"CONTACT_DEPART_EXCLUDE","value":42},
                     {"code":"CONTACT_USER_HIDE","value":true})"),
            { {}, { "42" }, {}, {}, {}, { "true" } } },
        { "values are UTF-8",
            reply(R"({"code":"CONTACT_USER_INCLUDE","value":"研发部"})"),
            { {}, {}, { QString::fromUtf8("研发部") }, {}, {}, {} } },
    };
    for (const auto &c : cases) {
        CIMRoleModel model;
        // Put in beforehand to show that a successful reply replaces the old rules: it must vanish
        // even where the reply has no hidden department.
        model.setDeptsHide({ "stale" });
        // The model gets a copy, so the table's own text stays untouched whatever the call does
        // with its argument.
        std::string text = c.text;
        model.initFromJson(text);
        const Lists got = listsOf(model);
        EXPECT_EQ(got.deptsInclude, c.expected.deptsInclude) << c.name;
        EXPECT_EQ(got.deptsExclude, c.expected.deptsExclude) << c.name;
        EXPECT_EQ(got.usersInclude, c.expected.usersInclude) << c.name;
        EXPECT_EQ(got.usersExclude, c.expected.usersExclude) << c.name;
        EXPECT_EQ(got.deptsHide, c.expected.deptsHide) << c.name;
        EXPECT_EQ(got.usersHide, c.expected.usersHide) << c.name;
    }
}

TEST(CIMRoleModel, RepliesThatAreNotSuccessChangeNothing)
{
    // Four ways to fail: a code other than success, text that is no JSON, an object without a
    // code, and an array in place of the object.
    for (const std::string &text :
        { reply(R"({"code":"CONTACT_DEPART_INCLUDE","value":"10"})", 0), std::string("not json"),
            std::string(R"({"msg":"no code"})"), std::string("[]") }) {
        CIMRoleModel model;
        // This value must survive, so a bad reply leaves the present rules in force and does not
        // clear them.
        model.setUsersExclude({ "kept" });
        std::string t = text;
        model.initFromJson(t);
        EXPECT_EQ(model.getUsersExclude(), QStringList { "kept" }) << text;
    }
}

TEST(CIMRoleModel, ChangeIsPerListAndIgnoresOrder)
{
    CIMRoleModel current;
    current.setDeptsInclude({ "1", "2" });
    // A copy starts out equal, so each later difference comes from the one list that was set.
    CIMRoleModel fresh = current;
    EXPECT_FALSE(fresh.isChanged(&current));
    fresh.setDeptsInclude({ "2", "1" });
    EXPECT_FALSE(fresh.isChanged(&current));
    // The added "3" is a real difference, while the swapped "2" and "1" above were not.
    fresh.setDeptsInclude({ "2", "1", "3" });
    EXPECT_TRUE(fresh.isChanged(&current));
    fresh = current;
    // Only one of the six lists differs, which is enough to count as a change.
    fresh.setUsersHide({ "u" });
    EXPECT_TRUE(fresh.isChanged(&current));
    // Without a model to compare with, the answer is "not changed", even though fresh does hold a
    // rule.
    EXPECT_FALSE(fresh.isChanged(nullptr));
}

TEST(CRoleListParam, ReadsCodeMessageAndRoles)
{
    CRoleListParam param;
    // The code comes as text and the id as a number, the reverse of the types they are stored in,
    // so both have to be converted: "1" becomes 1 and 7 becomes "7".
    ASSERT_TRUE(param.getFromJsonString(
        R"({"code":"1","msg":"fine","data":[{"appKey":"k","code":"c","createTime":"t1","id":7,
            "roleCode":"r","updateTime":"t2","value":"v"}]})"));
    EXPECT_EQ(param.code, 1);
    EXPECT_EQ(param.msg, "fine");
    ASSERT_EQ(param.roles.size(), 1u);
    const CRoleParam &role = param.roles.front();
    EXPECT_EQ(role.id, "7");
    EXPECT_EQ(role.value, "v");
    EXPECT_EQ(role.updateTime, "t2");
    // A role whose field is no text keeps the fields before it and marks the read failed.
    CRoleListParam bad;
    // The code of this role is an object, which has no text form. The field appKey is read before
    // it and so is kept.
    EXPECT_FALSE(bad.getFromJson([] {
        Json::Value v;
        CJsonParam::parseJson(R"({"code":1,"data":[{"appKey":"k","code":{"x":1}}]})", v);
        return v;
    }()));
    // The half-read role still lands in the list, so a caller has to look at the return value and
    // not at the size.
    ASSERT_EQ(bad.roles.size(), 1u);
    EXPECT_EQ(bad.roles.front().appKey, "k");
}

// Adds nothing to the base; it gives the file tests a name of their own and the signed-in account
// that filePath() needs.
class RoleFileTest : public DirectoryTest
{
};

TEST_F(RoleFileTest, OrgroleIsReplacedWholeAndLoadedAtTheNextLogin)
{
    const QString path = CIMRoleModel::filePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/alice/orgrole"))) << path.toStdString();
    CIMRoleModel model;
    model.loadFromFile(); // no file: nothing changes
    EXPECT_TRUE(model.getDeptsInclude().isEmpty());

    const std::string first = reply(R"({"code":"CONTACT_DEPART_INCLUDE","value":"5"})");
    model.saveToFile(QString::fromStdString(first));
    // The file holds the reply byte for byte, not a form rebuilt from the lists.
    EXPECT_EQ(kxtest::readFile(path), QByteArray::fromStdString(first));
    const std::string second = reply(R"({"code":"CONTACT_USER_HIDE","value":"王"})");
    model.saveToFile(QString::fromStdString(second));
    EXPECT_EQ(kxtest::readFile(path), QByteArray::fromStdString(second));

    CIMRoleModel loaded;
    loaded.loadFromFile();
    // The hidden user comes from the second reply alone: the department 5 of the first is gone, as
    // saving replaces the file and does not add to it.
    EXPECT_EQ(loaded.getUserHide(), QStringList { QString::fromUtf8("王") });
    EXPECT_TRUE(loaded.getDeptsInclude().isEmpty());

    // A stored reply with code 0 loads nothing.
    ASSERT_TRUE(kxtest::writeFile(path, QByteArray::fromStdString(reply(
        R"({"code":"CONTACT_DEPART_INCLUDE","value":"5"})", 0))));
    CIMRoleModel none;
    none.loadFromFile();
    EXPECT_TRUE(none.getDeptsInclude().isEmpty());
}

TEST_F(RoleFileTest, LoginFollowUpLoadsTheRulesFirst)
{
    // The file has to be in place before the login result is handled, because that is when it is
    // read.
    ASSERT_TRUE(kxtest::writeFile(CIMRoleModel::filePath(),
        QByteArray::fromStdString(reply(R"({"code":"CONTACT_USER_EXCLUDE","value":"u9"})"))));
    EXPECT_GE(registry->GetConnectHandler()->getLoginFollowUpCount(), 1);
    // The follow-ups run on a successful login result; the roles' slot is the first.
    CIMLoginResultEvent login;
    login.setLoginResult(LOGIN_RESULT_SUCCESS);
    // The handler is called directly and not through the bus, so the rules can be checked in the
    // next line without waiting.
    registry->GetConnectHandler()->HandleEvent(&login);
    EXPECT_EQ(roles->getUsersExclude(), QStringList { "u9" });
}
