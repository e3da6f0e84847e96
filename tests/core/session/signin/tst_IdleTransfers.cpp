// The idle rule and the transfer manager: the manager installs the dispatcher's check itself,
// so a task it holds keeps the message session open.
#include "SigninFixture.h"

#include "filetransfer/CIMFileTransferManager.h"

using namespace signintest;

TEST_F(SigninTest, IdleCloseWaitsWhileTheTransferManagerHoldsATask)
{
    startServer();
    idle->input();
    connector->OnSystemLocked(false);
    loginAlice();
    CIMModels::GetInstance()->getUserAccount()->getUserSettings()->setAutoLogoutWhenIdle(true);
    // Registered, never connected: a task all the same.
    CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
    transfers->downloadOnlineFile("incoming.bin", "t1", "alice", "", "", "s1", false);
    const int lost = events->disconnects.size();
    connector->OnSystemLocked(true);
    idle->setIdleMs(1000000000);
    runTicks();
    EXPECT_EQ(events->disconnects.size(), lost);
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);

    // Without a manager the check holds nothing back; it does not make one.
    CIMFileTransferManager::Release();
    runTicks();
    ASSERT_TRUE(waitDisconnects(lost + 1));
    EXPECT_TRUE(dispatcher->isIdleClosed());
    EXPECT_EQ(CIMFileTransferManager::instanceIfCreated(), nullptr);
    connector->OnSystemLocked(false);
}
