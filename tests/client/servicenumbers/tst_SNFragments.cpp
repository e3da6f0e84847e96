#include "SNViewFixture.h"

using sntest::SNViewTest;

TEST_F(SNViewTest, ViewLoadsItsEmptyPage)
{
    makeView();
    ASSERT_TRUE(waitLoaded());
    EXPECT_FALSE(element(QStringLiteral("body")).isNull());
}
