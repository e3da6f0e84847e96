/*
 * Checks that a core object registers itself as the instance while it lives, that a copy neither
 * takes that place nor shares its text, and that the pointer is null afterwards.
 */
#include "runtime/CKxCore2.h"

#include <gtest/gtest.h>

TEST(CKxCore2, InitCoreDoesNothingAndTheInstanceNeverDangles)
{
    EXPECT_EQ(CKxCore2::instance(), nullptr);
    {
        CKxCore2 core(QStringLiteral("text"));
        EXPECT_EQ(core.getText(), QStringLiteral("text"));
        EXPECT_TRUE(core.getName().isEmpty());
        EXPECT_EQ(core.InitCore(), -1);
        EXPECT_EQ(CKxCore2::instance(), &core);
        CKxCore2 copy(core);
        copy.setText(QStringLiteral("other"));
        EXPECT_EQ(core.getText(), QStringLiteral("text"));
        EXPECT_EQ(CKxCore2::instance(), &core);
    }
    EXPECT_EQ(CKxCore2::instance(), nullptr);
}
