/*
 * Exercises a process-wide handler registry and the log switch it carries. The first tests flip
 * the static switch and check that one shared log window and the debug level of four Qt logging
 * categories follow it, also in a child process that starts with a user's logging rules. The
 * others take handlers from the registry and check that releasing it invalidates them and undoes
 * their push registration. Registry, dispatcher and log window are shared static state, so a test
 * tears down what it set up before the next one runs.
 */
#include "KxTestSupport.h"
#include "lifecycle/KxCore.h"
#include "models/hub/HubLog.h"
#include "runtime/RuntimeLog.h"
#include "runtime/logwindow/CKxLogDialog.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "runtime/logwindow/LogWindowLog.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMConnectHandler.h"
#include "session/group/CIMGroupHandler.h"
#include "session/teamservices/CAppTaskmngHandler.h"
#include "session/teamservices/CGroupPortraits.h"
#include "session/teamservices/CIMGroupBulletinHandler.h"
#include "session/teamservices/CIMGroupShareFileHandler.h"
#include "session/user/CIMFavoriteHandler.h"
#include "session/user/CIMRosterHandler.h"
#include "session/user/CIMUserHandler.h"
#include "session/net/NetLog.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Category = const QLoggingCategory &(*)();

// Holds the accessor function instead of the category, so building the static table calls no
// category function; the lookup happens inside the tests.
struct NamedCategory
{
    const char *name;
    Category category;
};

const NamedCategory kCoreCategories[] = {
    {"kx.runtime", lcKxRuntime},
    {"kx.logwindow", lcKxLogWindow},
    {"kx.net", lcKxNet},
    {"kx.hub", lcKxHub},
};

} // namespace

TEST(CIMBussHandlers, OneRegistryAndOneLogWindow)
{
    CIMBussHandlers *registry = CIMBussHandlers::GetInstance();
    EXPECT_EQ(registry, CIMBussHandlers::GetInstance());

    // The second SetLogOpen(true) below must find this window again instead of making another.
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

    // The pointer taken before the close is used again here, so closing must hide the dialog and
    // not delete it.
    CIMBussHandlers::SetLogOpen(true);
    EXPECT_TRUE(window->isVisible());
    CIMBussHandlers::SetLogOpen(false);
    EXPECT_FALSE(CIMBussHandlers::GetLogOpen());
    EXPECT_FALSE(window->isVisible());

    // Comes after the last use of `window`, which must not be touched from here on.
    CKxLogUtil::DestroyLogDialog();
    KxCore::shutdown();
}

TEST(CIMBussHandlers, OpeningTheLogSwitchesTheCoreDebugLinesOn)
{
    // The starting state needs a closed log and no environment rule that already switches these
    // debug lines on.
    for (const NamedCategory &c : kCoreCategories) {
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(c.category().categoryName(), c.name);
        EXPECT_FALSE(c.category().isDebugEnabled()) << c.name;
        EXPECT_TRUE(c.category().isInfoEnabled()) << c.name;
    }
    CIMBussHandlers::SetLogOpen(true);
    for (const NamedCategory &c : kCoreCategories)
        EXPECT_TRUE(c.category().isDebugEnabled()) << c.name;

    // Closing the window by hand closes the log: the debug lines go off with it.
    CKxLogUtil::GetLogDialog()->close();
    for (const NamedCategory &c : kCoreCategories)
        EXPECT_FALSE(c.category().isDebugEnabled()) << c.name;

    // The same result is needed when the switch closes the log and not the user.
    CIMBussHandlers::SetLogOpen(true);
    CIMBussHandlers::SetLogOpen(false);
    for (const NamedCategory &c : kCoreCategories)
        EXPECT_FALSE(c.category().isDebugEnabled()) << c.name;
    CKxLogUtil::DestroyLogDialog();
}

// Rules given in QT_LOGGING_RULES are read when the application starts, so the test runs itself
// once more with rules of a user: one category always on, one always off. The open log window
// shows every core category whatever they say; they hold again once it closes.
TEST(CIMBussHandlers, RulesOfTheEnvironmentOutliveTheSwitch)
{
    // Tells the two runs of this test apart: the parent sets the variable for the child only, and
    // the child then takes the branch with the checks.
    const char *const marker = "KX_TEST_LOGGING_RULES_CHILD";
    if (qEnvironmentVariableIsSet(marker)) {
        // Before the log is opened the environment rules stand alone: hub on, net off.
        EXPECT_TRUE(lcKxHub().isDebugEnabled());
        EXPECT_FALSE(lcKxNet().isDebugEnabled());
        CIMBussHandlers::SetLogOpen(true);
        EXPECT_TRUE(lcKxRuntime().isDebugEnabled());
        EXPECT_TRUE(lcKxNet().isDebugEnabled());
        CIMBussHandlers::SetLogOpen(false);
        // No rule names kx.runtime, so it drops back to its default, while net and hub return to
        // what their rules say.
        EXPECT_FALSE(lcKxRuntime().isDebugEnabled());
        EXPECT_FALSE(lcKxNet().isDebugEnabled());
        EXPECT_TRUE(lcKxHub().isDebugEnabled());
        CKxLogUtil::DestroyLogDialog();
        // Without this return the child would go on to start a child of its own.
        return;
    }
    QProcess child;
    // Starts from a copy of the parent's environment, because setProcessEnvironment replaces the
    // whole set and the child may need the other variables to run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("kx.hub.debug=true;kx.net.debug=false"));
    child.setProcessEnvironment(env);
    // readAll then returns stderr as well, so a failing child's messages show up in the parent's
    // report.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CIMBussHandlers.RulesOfTheEnvironmentOutliveTheSwitch")});
    // Also false when the program could not be started at all, not only after 60 seconds.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    // The exit code below means something only after a normal exit.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // A filter that matches no test also exits with 0, so the output must show that one test
    // really ran. Renaming this test means changing the filter too.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

TEST(CIMBussHandlers, PeopleHandlersAndTheirWiring)
{
    CIMBussHandlers *registry = CIMBussHandlers::GetInstance();
    EXPECT_NE(registry->GetRosterHandler(), nullptr);
    EXPECT_NE(registry->GetUserHandler(), nullptr);
    EXPECT_NE(registry->GetFavoriteHandler(), nullptr);
    EXPECT_TRUE(ICmdResultHandler::IsHandlerValid(registry->GetUserHandler()));
    CIMCommandHandler *dispatcher = CIMCommandHandler::GetInstance();
    EXPECT_EQ(dispatcher->getPushHandlerCount("setCache"), 1);
    // The roles' file, the offline messages, the team list, the service-number cache, the usage
    // record and the app-management login (or the service-number list) after each login.
    EXPECT_EQ(registry->GetConnectHandler()->getLoginFollowUpCount(), 6);
    // Fetched before the release; afterwards the pointer serves only as a key for IsHandlerValid
    // and is not followed.
    CIMUserHandler *user = registry->GetUserHandler();
    CIMBussHandlers::Release();
    EXPECT_FALSE(ICmdResultHandler::IsHandlerValid(user));
    EXPECT_EQ(dispatcher->getPushHandlerCount("setCache"), 0);
    CIMCommandHandler::Release();
}

// The dispatcher may be released first (the tests do): the registry then makes no new one.
TEST(CIMBussHandlers, ReleasedAfterTheDispatcher)
{
    CIMBussHandlers::GetInstance();
    // Building the registry has created the dispatcher as a side effect. The query must be
    // instanceIfCreated, since it reports null instead of creating an instance, which the last
    // check relies on.
    ASSERT_NE(CIMCommandHandler::instanceIfCreated(), nullptr);
    CIMCommandHandler::Release();
    CIMBussHandlers::Release();
    EXPECT_EQ(CIMCommandHandler::instanceIfCreated(), nullptr);
}

TEST(CIMBussHandlers, TeamServiceHandlersLiveWithTheRegistry)
{
    CIMBussHandlers *registry = CIMBussHandlers::GetInstance();
    // Collected before the release, so that the same pointers can be asked about once the registry
    // is gone.
    ICmdResultHandler *handlers[] = { registry->GetGroupBulletinHandler(),
                                      registry->GetGroupShareFileHandler(),
                                      registry->GetAppTaskmngHandler(),
                                      registry->GetGroupPortraits() };
    for (ICmdResultHandler *h : handlers) {
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(ICmdResultHandler::IsHandlerValid(h));
    }
    // The team handler's portrait calls reach the portraits: a built-in picture's index.
    EXPECT_EQ(registry->GetGroupHandler()->getPortraitPath("1", "group_head_02", 2), "5");
    CIMBussHandlers::Release();
    for (ICmdResultHandler *h : handlers)
        EXPECT_FALSE(ICmdResultHandler::IsHandlerValid(h));
    CIMCommandHandler::Release();
}
