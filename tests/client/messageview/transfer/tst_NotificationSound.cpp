// The notification sound player through a fake output (there is no sound device here), and when
// the main window's new-message sound plays.
#include "messageview/transfer/CKXPlayer.h"
#include "messageview/transfer/IKxSoundOutput.h"
#include "messageview/transfer/NewMessageSound.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the fake outputs were asked; a test says whether the last one still plays.
struct Played
{
    int outputs = 0;
    QList<QUrl> files;
    bool playing = false;
};

class FakeSoundOutput : public IKxSoundOutput
{
public:
    explicit FakeSoundOutput(Played &played)
        : m_played(played)
    {
        ++m_played.outputs;
    }
    void play(const QUrl &file) override
    {
        m_played.files.append(file);
        m_played.playing = true;
    }
    bool isPlaying() const override { return m_played.playing; }

private:
    Played &m_played;
};

class NotificationSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CKXPlayer::Release();
        CKXPlayer::SetOutputFactory([this] { return std::make_unique<FakeSoundOutput>(m_played); });
    }
    void TearDown() override
    {
        CKXPlayer::Release();
        CKXPlayer::SetOutputFactory({});
    }

    Played m_played;
};

} // namespace

TEST_F(NotificationSound, OneSharedPlayerPlaysLocalFiles)
{
    EXPECT_FALSE(CKXPlayer::IsPlaying());
    EXPECT_EQ(CKXPlayer::sharedPlayer(), nullptr);
    // A missing file is played all the same (the media player stays silent): true.
    EXPECT_TRUE(CKXPlayer::PlayFile(QStringLiteral("/nonexistent/ding.wav")));
    CKXPlayer *shared = CKXPlayer::sharedPlayer();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(CKXPlayer::IsPlaying());
    m_played.playing = false;
    EXPECT_FALSE(CKXPlayer::IsPlaying());
    EXPECT_TRUE(CKXPlayer::PlayFile(QStringLiteral("/sounds/other.wav")));
    EXPECT_EQ(CKXPlayer::sharedPlayer(), shared);
    EXPECT_EQ(m_played.outputs, 1);
    EXPECT_EQ(m_played.files,
        (QList<QUrl> { QUrl::fromLocalFile("/nonexistent/ding.wav"),
            QUrl::fromLocalFile("/sounds/other.wav") }));
}

TEST_F(NotificationSound, TheNewMessageSoundPlaysOnlyWhenAllowedAndQuiet)
{
    struct Row
    {
        const char *name;
        int showMode;
        bool promptSound;
        bool alreadyPlaying; // a sound of the shared player still plays
        bool plays;
    };
    const Row rows[] = {
        { "an alerting entry with sounds on", 1, true, false, true },
        { "sounds switched off", 1, false, false, false },
        { "a sound still playing is not cut off", 1, true, true, false },
        { "a chat opened at once (mode 0)", 0, true, false, false },
        { "a quiet entry (mode 2)", 2, true, false, false },
        { "no entry", -1, true, false, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CKXPlayer::Release();
        m_played = Played();
        if (row.alreadyPlaying)
            CKXPlayer::PlayFile(QStringLiteral("/sounds/before.wav"));
        const int before = m_played.files.size();
        EXPECT_EQ(playNewMessageSound(row.showMode, row.promptSound, "/sounds/msg.wav"), row.plays);
        EXPECT_EQ(m_played.files.size() - before, row.plays ? 1 : 0);
        if (row.plays) {
            EXPECT_EQ(m_played.files.last(), QUrl::fromLocalFile("/sounds/msg.wav"));
        }
    }
}
