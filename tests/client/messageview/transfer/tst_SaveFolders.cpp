// Which ids name files of the save folder, and what the own phone is told of unread entries.
#include "KxClientTestSupport.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "messageview/transfer/MyPhoneReadNotices.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A client installation with its hub started and alice signed in, set up anew before each test.
// The second test depends on that account: it expects alice as one half of every one-to-one
// session name.
class SignedIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isReady());
        ASSERT_TRUE(m_install.startHub());
        m_install.signIn(QStringLiteral("alice"));
        // This is fatal on purpose: with an empty save path the expected paths below would begin
        // at "/images" and no longer lie in a user's folder.
        ASSERT_FALSE(KxSaveFolders::savePath().isEmpty());
    }
    kxclienttest::ClientInstallation m_install;
};

} // namespace

TEST_F(SignedIn, OnlyPlainIdsNameFilesInsideTheirFolder)
{
    // cleanPath brings both sides to one spelling, so the paths can be compared as plain strings.
    const QString images = QDir::cleanPath(KxSaveFolders::savePath() + "/images");
    struct Row
    {
        const char *name;
        QString id;
        QString suffix;
        bool names;
    };
    // The id with the NUL is joined from three parts, because a C string literal would end at the
    // NUL and leave the valid name "a".
    const Row rows[] = {
        { "a task id", "6f1ed002ab5595859014ebf0951522d9", "", true },
        { "a GUID", "{a5b0c7e2-1d2f-4c3b-9a8e-7f6d5c4b3a21}", "", true },
        { "with the full-size suffix", "abc", "_org", true },
        { "empty", "", "", false },
        { "a path up", "../escape", "", false },
        { "a path below", "a/b", "", false },
        { "a Windows path", "c:\\x", "", false },
        { "hidden", ".hidden", "", false },
        { "the folder itself", ".", "", false },
        { "its parent", "..", "", false },
        { "a NUL inside", QStringLiteral("a") + QChar(0) + "b", "", false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The name is judged with its suffix attached, so "abc" and "_org" are checked as
        // "abc_org".
        EXPECT_EQ(KxSaveFolders::isPlainName(row.id + row.suffix), row.names);
        // fileIn answers a refused name with an empty path, so a caller has to test for that
        // before it opens anything.
        const QString path = KxSaveFolders::fileIn(KxSaveFolders::Images, row.id, row.suffix);
        EXPECT_EQ(path.isEmpty(), !row.names) << path.toStdString();
        if (row.names) {
            EXPECT_EQ(path, images + "/" + row.id + row.suffix);
        }
    }
    EXPECT_EQ(KxSaveFolders::fileIn(KxSaveFolders::Voice, "clip"),
        QDir::cleanPath(KxSaveFolders::savePath() + "/voice/clip"));
    EXPECT_EQ(KxSaveFolders::fileIn(KxSaveFolders::Position, "m1"),
        QDir::cleanPath(KxSaveFolders::savePath() + "/position/m1"));
    // A suffix cannot lead out either.
    EXPECT_TRUE(KxSaveFolders::fileIn(KxSaveFolders::Images, "a", "/../../b").isEmpty());
}

TEST_F(SignedIn, ReadNoticesOfEntriesNameEachMessageAndConversationOnce)
{
    const auto entry = [](const char *jid, int type, const char *id) {
        auto e = std::make_unique<CMessageNotificationItem>();
        e->m_strJID = QString::fromLatin1(jid);
        e->m_nJIDType = type;
        e->m_strMsgId = QString::fromLatin1(id);
        return e;
    };
    // Six entries give five ids and four sessions: the second "m1" adds nothing, while "m5" adds
    // its id but not bob's session again.
    std::unique_ptr<CMessageNotificationItem> owned[]
        = { entry("bob", 1, "m1"), entry("zed", 1, "m2"), entry("team-7", 2, "m3"),
              entry("disc-1", 3, "m4"), entry("bob", 1, "m1"), entry("bob", 1, "m5") };
    // The list holds bare pointers; the array above keeps ownership and has to outlive the call.
    QList<CMessageNotificationItem *> entries;
    for (auto &e : owned)
        entries.append(e.get());
    QList<QString> ids;
    QStringList sessions;
    collectMyPhoneReadNotice(entries, ids, sessions);
    // Both lists keep the order of first appearance, so the comparison covers order as well as
    // content.
    EXPECT_EQ(ids, (QList<QString> { "m1", "m2", "m3", "m4", "m5" }));
    // One-to-one sessions name both users, the smaller first; a team's is its id.
    EXPECT_EQ(sessions, (QStringList { "alice|bob", "alice|zed", "team-7", "disc-1" }));
}
