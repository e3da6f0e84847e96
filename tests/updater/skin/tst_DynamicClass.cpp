// The create-by-name registry.
#include "TestHandler.h"

#include "updater/skin/CDynamicClass.h"

#include <gtest/gtest.h>

namespace {

// The two window classes differ in type only, so that a dynamic_cast can tell which registration
// made an object. The tests share one class map per process and therefore depend on their order:
// the first needs the entries made by static initialisers, and the last throws the map away.
class FirstWindow : public TestHandler
{
};

class SecondWindow : public TestHandler
{
};

// Can be registered like any dynamic object but is no IHandler. The counter shows whether a
// rejected instance was deleted.
class NotAHandler : public CDynamicObject
{
public:
    static inline int alive = 0;
    NotAHandler() { ++alive; }
    ~NotAHandler() override { --alive; }
};

} // namespace

// First, while the map still holds what static initialisers registered.
TEST(DynamicClass, AClassOnlyRegisteringItselfInALibraryIsFound)
{
    // Only a string names the class here, so the lookup succeeds just when the linker kept its
    // object file and the static initialiser in it ran.
    const CDynamicClass *record = CDynamicClass::FindClass(QStringLiteral("UnreferencedHandler"));
    ASSERT_NE(record, nullptr);
    IHandler *handler = CreateHandler(QStringLiteral("UnreferencedHandler"));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetName(), QStringLiteral("UnreferencedHandler"));
    handler->Release();
    EXPECT_EQ(TestHandler::alive, 0);
}

TEST(DynamicClass, TheFirstRegistrationOfANameWins)
{
    CDynamicClass *first = CDynamicClass::Register<FirstWindow>(QStringLiteral("MainWindow"));
    // Registering a taken name hands back the existing record, and SecondWindow is never made.
    CDynamicClass *second = CDynamicClass::Register<SecondWindow>(QStringLiteral("MainWindow"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(CDynamicClass::FindClass(QStringLiteral("MainWindow")), first);
    EXPECT_EQ(first->GetName(), QStringLiteral("MainWindow"));
    // An object made straight from the record belongs to the caller and is deleted; one from
    // CreateHandler() is given back with Release().
    CDynamicObject *object = first->CreateObject();
    EXPECT_NE(dynamic_cast<FirstWindow *>(object), nullptr);
    delete object;

    IHandler *handler = CreateHandler(QStringLiteral("MainWindow"));
    ASSERT_NE(handler, nullptr);
    EXPECT_NE(dynamic_cast<FirstWindow *>(handler), nullptr);
    handler->Release();
    EXPECT_EQ(TestHandler::alive, 0);
}

TEST(DynamicClass, LooksUpExactNamesWithoutAddingAny)
{
    // Harmless if the name is already there, and it lets this test run on its own.
    CDynamicClass::Register<FirstWindow>(QStringLiteral("MainWindow"));
    const size_t size = CDynamicClass::GetClassMap().size();
    EXPECT_EQ(CDynamicClass::FindClass(QStringLiteral("mainwindow")), nullptr);
    EXPECT_EQ(CDynamicClass::FindClass(QStringLiteral("MainWindow ")), nullptr);
    EXPECT_EQ(CDynamicClass::FindClass(QStringLiteral("DialogMessageBox")), nullptr);
    // Asked twice on purpose: a lookup that inserted an empty entry on a miss would show in the
    // size compared below.
    EXPECT_EQ(CDynamicClass::FindClass(QStringLiteral("DialogMessageBox")), nullptr);
    EXPECT_EQ(CDynamicClass::GetClassMap().size(), size);
    EXPECT_EQ(CreateHandler(QStringLiteral("DialogMessageBox")), nullptr);
    EXPECT_EQ(CDynamicClass::GetClassMap().size(), size);
}

TEST(DynamicClass, MakesNoHandlerOfAnotherClass)
{
    CDynamicClass::Register<NotAHandler>(QStringLiteral("Plain"));
    EXPECT_EQ(CreateHandler(QStringLiteral("Plain")), nullptr);
    EXPECT_EQ(NotAHandler::alive, 0); // made and deleted again
}

// Last: it empties the map of this process.
TEST(DynamicClass, AReleasedMapStartsAgainEmpty)
{
    CDynamicClass::Register<FirstWindow>(QStringLiteral("MainWindow"));
    // Makes sure the name was there, so that the null below can only come from the release.
    ASSERT_NE(CDynamicClass::FindClass(QStringLiteral("MainWindow")), nullptr);
    CDynamicClass::ReleaseClassMap();
    EXPECT_EQ(CDynamicClass::FindClass(QStringLiteral("MainWindow")), nullptr);
    EXPECT_TRUE(CDynamicClass::GetClassMap().empty());
    // Releasing a map that was never used again makes one to release.
    CDynamicClass::ReleaseClassMap();
    EXPECT_TRUE(CDynamicClass::GetClassMap().empty());
}
