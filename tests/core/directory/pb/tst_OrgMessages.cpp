/*
 * Pins down the wire format of the IM.OrgDept and IM.OrgUser messages: type names, tags, the
 * required id, unknown fields and broken input. Most inputs are put together by text() and
 * varint() instead of the generated classes, so a changed field number or type shows up as a
 * mismatch rather than cancelling out between writer and reader.
 */
#include "directory/pb/IM.OrgDept.pb.h"
#include "directory/pb/IM.OrgUser.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wire pieces: a length-delimited field and a varint field.
std::string text(int field, const std::string &value)
{
    std::string out;
    // The tag is the field number shifted by three plus wire type 2, itself a varint. From field
    // 16 on it needs two bytes: 16 gives 130, written as 82 01.
    uint32_t tag = uint32_t(field) << 3 | 2;
    while (tag >= 0x80) {
        out += char((tag & 0x7F) | 0x80);
        tag >>= 7;
    }
    out += char(tag);
    // The length is a single byte, so value must stay below 128 bytes.
    out += char(value.size());
    return out + value;
}

std::string varint(int field, uint64_t value)
{
    std::string out;
    // The tag is one byte here, which limits field to 15.
    out += char(uint32_t(field) << 3);
    // Low seven bits go first, with the top bit set while more follow: 300 becomes AC 02.
    while (value >= 0x80) {
        out += char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    return out + char(value);
}

} // namespace

TEST(OrgMessages, TypeNamesAndTags)
{
    EXPECT_EQ(IM::OrgDept::Dept().GetTypeName(), "IM.OrgDept.Dept");
    EXPECT_EQ(IM::OrgDept::DeptList().GetTypeName(), "IM.OrgDept.DeptList");
    EXPECT_EQ(IM::OrgUser::User().GetTypeName(), "IM.OrgUser.User");
    EXPECT_EQ(IM::OrgUser::UserList().GetTypeName(), "IM.OrgUser.UserList");

    IM::OrgUser::User user;
    user.set_uid("u");
    user.set_positionname("p");
    user.set_positionnameen("e");
    // 82 01 is the tag of field 16 and E2 01 that of field 28. The literals are split because a
    // hex escape swallows every hex digit after it, such as the "e" here and the "1" and "d"
    // below.
    EXPECT_EQ(user.SerializeAsString(),
        std::string("\x0A\x01u", 3) + "\x82\x01\x01p"
            + "\xE2\x01\x01"
              "e");

    IM::OrgDept::Dept dept;
    dept.set_departmentnumber("1");
    dept.set_displaynameen("d");
    EXPECT_EQ(dept.SerializeAsString(),
        std::string("\x0A\x01"
                    "1\x72\x01"
                    "d"));
}

TEST(OrgMessages, UserWithOnlyItsIdParses)
{
    IM::OrgUser::User user;
    ASSERT_TRUE(user.ParseFromString(text(1, "u1")));
    EXPECT_EQ(user.uid(), "u1");
    EXPECT_EQ(user.cn(), "");
    EXPECT_EQ(user.appkey(), "");
    // An absent number reads as 0, so only has_displayid tells it from a stored zero.
    EXPECT_FALSE(user.has_displayid());
    EXPECT_EQ(user.displayid(), 0);
}

TEST(OrgMessages, NegativeDisplayIdIsATenByteVarint)
{
    IM::OrgUser::User user;
    user.set_uid("u");
    user.set_displayid(-1);
    const std::string wire = user.SerializeAsString();
    // 0x38 is field 7 as a varint. A negative value is sign-extended to 64 bits, which takes ten
    // bytes.
    EXPECT_EQ(wire, text(1, "u") + "\x38" + std::string(9, '\xFF') + "\x01");

    IM::OrgUser::User back;
    ASSERT_TRUE(back.ParseFromString(wire));
    EXPECT_EQ(back.displayid(), -1);
}

TEST(OrgMessages, RequiredIdIsEnforced)
{
    // Holds fields 2 to 28, with 7 as the one number among strings.
    std::string allButId;
    for (int field = 2; field <= 28; ++field)
        allButId += field == 7 ? varint(7, 5) : text(field, "x");
    IM::OrgUser::User user;
    EXPECT_FALSE(user.ParseFromString(allButId));
    // The partial parse skips the required check, which shows that the bytes are well formed and
    // only the id was missing.
    EXPECT_TRUE(user.ParsePartialFromString(allButId));
    EXPECT_EQ(user.positionnameen(), "x");
    EXPECT_TRUE(user.ParseFromString(text(1, "u") + allButId));

    IM::OrgDept::Dept dept;
    EXPECT_FALSE(dept.ParseFromString(text(2, "name")));
    EXPECT_TRUE(dept.ParseFromString(text(1, "10") + text(12, "kept, never read")));
    EXPECT_EQ(dept.attr12(), "kept, never read");

    // A list is valid only when every element is.
    IM::OrgUser::UserList list;
    EXPECT_FALSE(list.ParseFromString(text(1, text(1, "a")) + text(1, text(2, "no id"))));
    EXPECT_TRUE(list.ParseFromString(text(1, text(1, "a")) + text(1, text(1, "b"))));
    EXPECT_EQ(list.user_size(), 2);
}

TEST(OrgMessages, UnknownFieldsSurviveARoundTrip)
{
    const struct
    {
        const char *name;
        std::string extra;
    } cases[] = {
        { "a number past the schema", text(29, "future") },
        { "a known number with another wire type", varint(2, 300) },
    };
    for (const auto &c : cases) {
        IM::OrgUser::User user;
        ASSERT_TRUE(user.ParseFromString(text(1, "u") + c.extra)) << c.name;
        EXPECT_EQ(user.cn(), "") << c.name;
        // In both cases the extra bytes are kept as an unknown field and written out again. That
        // includes field 2, a string in the schema, when it arrives as a varint.
        const std::string wire = user.SerializeAsString();
        EXPECT_NE(wire.find(c.extra), std::string::npos) << c.name;
        IM::OrgUser::User again;
        ASSERT_TRUE(again.ParseFromString(wire));
        EXPECT_EQ(again.SerializeAsString(), wire) << c.name;
    }
}

TEST(OrgMessages, RepeatedScalarKeepsTheLastValue)
{
    IM::OrgUser::User user;
    ASSERT_TRUE(user.ParseFromString(
        text(1, "u") + text(2, "first") + varint(7, 1) + text(2, "second") + varint(7, 2)));
    EXPECT_EQ(user.cn(), "second");
    EXPECT_EQ(user.displayid(), 2);
}

TEST(OrgMessages, TruncatedInputFails)
{
    const std::string wire = text(1, "u1") + text(2, "name");
    IM::OrgUser::User user;
    // The last field announces four bytes but has two left.
    EXPECT_FALSE(user.ParseFromString(wire.substr(0, wire.size() - 2)));
    // Both 0xFF bytes say that another byte follows, so the number never ends.
    EXPECT_FALSE(user.ParseFromString(text(1, "u") + "\x38\xFF\xFF"));
}
