/*
 * Checks where the folder lookup points: first with its root redirected to a temporary directory,
 * then with the desktop's own places, and last through the shared KxPlatform accessor. The
 * accessor's implementation is shared state, so the test that replaces it also checks that the
 * earlier one comes back.
 */
#include "KxTestSupport.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeKnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(KnownFolders, RedirectedRootKeepsEveryFolderBelowIt)
{
    kxtest::TempDataRoot root;
    CKnownFolders folders(root.path());
    const struct
    {
        int id;
        const char *sub;
    } cases[] = { { IKnownFolders::Documents, "/Documents" },
        { IKnownFolders::AppData, "/AppData" }, { IKnownFolders::Profile, "/Profile" } };
    for (const auto &c : cases) {
        const QString path = folders.folderPath(c.id);
        EXPECT_EQ(path, root.path() + QLatin1String(c.sub));
        // The folder has to exist on disk by now, so a well-formed path alone does not pass.
        EXPECT_TRUE(QFileInfo(path).isDir()) << c.sub;
        EXPECT_FALSE(path.endsWith(QLatin1Char('/')));
    }
    // An id that is none of the three gives an empty text, not the root, so it cannot be taken for
    // a folder.
    EXPECT_EQ(folders.folderPath(0), QString());
    EXPECT_EQ(folders.folderPath(35), QString());
    EXPECT_EQ(folders.applicationDir(), root.path() + QStringLiteral("/Program"));
}

TEST(KnownFolders, DesktopLocations)
{
    CKnownFolders folders;
    EXPECT_EQ(folders.folderPath(IKnownFolders::Profile), QDir::homePath());
    EXPECT_FALSE(folders.folderPath(IKnownFolders::AppData).isEmpty());
    EXPECT_EQ(folders.applicationDir(), QCoreApplication::applicationDirPath());
}

TEST(KnownFolders, AccessorTakesAFakeAndGoesBack)
{
    kxtest::TempDataRoot root;
    const std::shared_ptr<IKnownFolders> original = KxPlatform::knownFolders();
    ASSERT_TRUE(original);
    {
        auto fake = std::make_shared<FakeKnownFolders>(root.path());
        // The override lasts as long as this block; leaving it puts the original back for the
        // check that follows.
        KxPlatform::ScopedOverride<IKnownFolders> scope(&KxPlatform::setKnownFolders, fake);
        EXPECT_EQ(KxPlatform::knownFolders(), fake);
        EXPECT_EQ(KxPlatform::knownFolders()->folderPath(IKnownFolders::AppData),
            root.path() + QStringLiteral("/AppData"));
        fake->setFailing(IKnownFolders::AppData, true);
        EXPECT_EQ(KxPlatform::knownFolders()->folderPath(IKnownFolders::AppData), QString());
    }
    EXPECT_EQ(KxPlatform::knownFolders(), original);

    // nullptr puts a Linux implementation back.
    const std::shared_ptr<IKnownFolders> previous = KxPlatform::setKnownFolders(nullptr);
    EXPECT_EQ(previous, original);
    // The type is checked and not the pointer, since this need not be the same object as original.
    EXPECT_TRUE(dynamic_cast<CKnownFolders *>(KxPlatform::knownFolders().get()));
}
