/*
 * Checks the sending list of a CIMMessageModel, where an entry is found by its local id or by its
 * command sequence. A local id is unique; a sequence may be shared, as 0 is here. The steps build
 * on one another, so their order matters.
 */
#include "store/messages/CIMMessageModel.h"
#include "store/messages/CKxMsgSendingList.h"

#include <gtest/gtest.h>

TEST(CKxMsgSendingList, EntriesByLocalIdAndBySequence)
{
    CIMMessageModel model;
    CKxMsgSendingList &list = *model.getSendingMsgs();
    // The ids are added in reverse order, so that finding a-upload first shows order by id and not
    // by insertion.
    list.AddItem("b-upload", 0);
    list.AddItem("a-upload", 0);
    list.AddItem("c-text", 7);
    list.AddItem("c-text", 8);

    CKxMessageSendingItem item;
    ASSERT_TRUE(list.FindByCommandSeq(0, item));
    EXPECT_EQ(item.getLocalMsgID(), "a-upload") << "the id that sorts first";
    ASSERT_TRUE(list.FindByLocalMsgID("c-text", item));
    EXPECT_EQ(item.getCommandSeq(), 8) << "a second add replaces the entry";
    EXPECT_FALSE(list.FindByCommandSeq(7, item));

    CKxMessageSendingItem untouched("kept", 3);
    EXPECT_FALSE(list.FindByCommandSeq(99, untouched));
    EXPECT_FALSE(list.FindByLocalMsgID("none", untouched));
    EXPECT_EQ(untouched.getLocalMsgID(), "kept");
    EXPECT_EQ(untouched.getCommandSeq(), 3);

    list.RemoveByCommandSeq(0);
    EXPECT_FALSE(list.FindByLocalMsgID("a-upload", item));
    ASSERT_TRUE(list.FindByCommandSeq(0, item));
    EXPECT_EQ(item.getLocalMsgID(), "b-upload") << "only the first match is removed";

    EXPECT_TRUE(list.UpdateCommandSeq("b-upload", 12));
    ASSERT_TRUE(list.FindByCommandSeq(12, item));
    EXPECT_EQ(item.getLocalMsgID(), "b-upload");
    // True is returned for an unknown id as well, and no entry is created, so the result does not
    // tell whether anything changed.
    EXPECT_TRUE(list.UpdateCommandSeq("none", 13));
    EXPECT_FALSE(list.FindByCommandSeq(13, item));

    // Removing what is not there is harmless; the other entries stay.
    list.RemoveByLocalMsgID("none");
    list.RemoveByCommandSeq(99);
    EXPECT_TRUE(list.FindByLocalMsgID("b-upload", item));
    EXPECT_TRUE(list.FindByLocalMsgID("c-text", item));
    list.RemoveByLocalMsgID("c-text");
    EXPECT_FALSE(list.FindByLocalMsgID("c-text", item));
}
