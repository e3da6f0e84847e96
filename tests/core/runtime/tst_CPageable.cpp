/*
 * Checks that a page object starts at page 1, size 20 and count 0, and that changing an assigned
 * copy's page number leaves the original on page 3.
 */
#include "runtime/CPageable.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(CPageable, StartsOnTheFirstPageOfTwentyAndCopiesIndependently)
{
    static_assert(std::is_copy_constructible<CPageable>::value, "a value class");
    CPageable page;
    EXPECT_EQ(page.getPageNumber(), 1);
    EXPECT_EQ(page.getPageSize(), 20);
    EXPECT_EQ(page.getCount(), 0);

    page.setPageNumber(3);
    page.setCount(75);
    CPageable copy;
    copy = page;
    copy.setPageNumber(4);
    EXPECT_EQ(page.getPageNumber(), 3);
    EXPECT_EQ(copy.getCount(), 75);
    EXPECT_EQ(copy.getPageSize(), 20);
}
