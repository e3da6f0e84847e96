#include "KxTestSupport.h"
#include "runtime/logwindow/CKxLogDialog.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "runtime/registry/CIMBussHandlers.h"

#include <gtest/gtest.h>

TEST(CIMBussHandlers, OneRegistryAndOneLogWindow)
{
    CIMBussHandlers *registry = CIMBussHandlers::GetInstance();
    EXPECT_EQ(registry, CIMBussHandlers::GetInstance());

    CIMBussHandlers::SetLogOpen(true);
    CKxLogDialog *window = CKxLogUtil::GetLogDialog();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    CIMBussHandlers::SetLogOpen(true);
    EXPECT_EQ(CKxLogUtil::GetLogDialog(), window);
    EXPECT_TRUE(CIMBussHandlers::GetLogOpen());

    // Closing the window by hand switches logging off.
    window->close();
    EXPECT_FALSE(CIMBussHandlers::GetLogOpen());

    CIMBussHandlers::SetLogOpen(true);
    EXPECT_TRUE(window->isVisible());
    CIMBussHandlers::SetLogOpen(false);
    EXPECT_FALSE(CIMBussHandlers::GetLogOpen());
    EXPECT_FALSE(window->isVisible());

    CKxLogUtil::DestroyLogDialog();
    CIMBussHandlers::Release();
}
