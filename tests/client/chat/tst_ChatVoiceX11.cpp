// The chat window's voice clips, vibrations and shake over alice's signed-in core; bob, when a
// row needs him online, is a kx-testpeer; sound goes to a private PulseAudio daemon.

#include "ChatWindowX11.h"
#include "KxClientPeer.h"
#include "KxGrab.h"
#include "KxPeerServer.h"
#include "KxTestPeerProcess.h"
#include "PrivatePulse.h"
#include "chat/CKxAudioRecorder.h"
#include "controls/CKxPushButtonEx.h"
#include "input/CKXChatEdit.h"
#include "runtime/CIMEvent.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "runtime/IMEventType.h"
#include "session/user/UserEvents.h"
#include "session/voice/CKxAmrCodec.h"
#include "session/voice/CKxAmrPlayer.h"
#include "store/messages/CMessageItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPropertyAnimation>
#include <QSet>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWindow>
#include <QtEndian>

#include <cmath>

#define ChatVoice KX_CHAT_SUITE(ChatVoiceOn)

using kxchattest::ChatWindowX11;

namespace {

kxchattest::PrivatePulse *pulse = nullptr;

// Counts the presence answers the core delivers, so a test can wait for the window's own.
class PresenceAnswers : public CIMEventHandler
{
public:
    PresenceAnswers() { subscribeEvent(IMEVENT_USER_ONLINE_STATUS_FETCHED); }
    void HandleEvent(CIMEvent *) override { ++count; }
    int count = 0;
};

CIMUserOnlineStatusFetchedEvent *presence(const char *user, bool pc, int mobile)
{
    auto *event = new CIMUserOnlineStatusFetchedEvent;
    CUserOnlineStatus status;
    status.setUserId(user);
    status.setUserPCOnlineStatus(pc ? USER_STATUS_ONLINE : USER_STATUS_OFFLINE);
    status.setUserMobileOnlineStatus(mobile);
    event->setOnlineStatusList({ status });
    return event;
}

// An AMR clip of a second of a tone.
bool writeClip(const QString &folder, const QString &name, double hz)
{
    QByteArray pcm(16000, Qt::Uninitialized);
    for (int i = 0; i < 8000; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * hz * i / 8000.0)),
            reinterpret_cast<uchar *>(pcm.data()) + i * 2);
    QFile raw(folder + "/" + name + ".pcm");
    if (!raw.open(QIODevice::WriteOnly) || raw.write(pcm) != pcm.size())
        return false;
    raw.close();
    return CKxAmrEncoder::AmrEncode(raw.fileName(), folder + "/" + name + ".amr");
}

class ChatVoice : public ChatWindowX11
{
protected:
    static void SetUpTestSuite()
    {
        ChatWindowX11::SetUpTestSuite();
        pulse = kxchattest::PrivatePulse::startForSuite();
    }
    static void TearDownTestSuite()
    {
        delete pulse;
        pulse = nullptr;
        ChatWindowX11::TearDownTestSuite();
    }
    // The chat fixture with a file server, which voice clips are uploaded to.
    static const char *fixture()
    {
        static const std::string text
            = QString::fromUtf8(kxchattest::kChatFixture)
                  .replace(QStringLiteral("\"map_server\": {}"),
                      QStringLiteral("\"map_server\": {}, "
                                     "\"file_server\": {\"ip\": \"127.0.0.1\"}"))
                  .toStdString();
        return text.c_str();
    }
    void SetUp() override
    {
        // ChatWindowX11's start, on the fixture with the file server.
        startClient(fixture(), "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        CKxControls::setFontName(KxClient::skinStyle()->getFontName());
        CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
        ASSERT_TRUE(waitForMembers(kxchattest::OPS, 2));
        MainDialogIntervals intervals;
        intervals.userStatus = intervals.presenceCard = intervals.chatCheck = 86400000;
        main = std::make_unique<CMainDialog>(
            nullptr, std::make_shared<kxchattest::ChatFactory>(), intervals);
        clock = std::make_unique<kxtest::FakeClock>(QDateTime::currentDateTime());
        CKxClock::setInstance(clock.get());
    }
    void TearDown() override
    {
        bob.reset();
        CKxClock::setInstance(nullptr);
        ChatWindowX11::TearDown();
        clock.reset();
    }
    // The vibrations alice sent, as the server routed them.
    int vibrationsSent() const
    {
        int found = 0;
        for (const QJsonObject &m : servers->imServer()->messages().log())
            if (m.value("fId").toString() == QLatin1String("alice") && m.value("type").toInt() == 1
                && m.value("subType").toInt() == 15)
                ++found;
        return found;
    }
    // The chat messages alice sent whose record holds the text.
    int sentHolding(const QString &text) const
    {
        int found = 0;
        for (const QJsonObject &m : servers->imServer()->messages().log())
            if (m.value("fId").toString() == QLatin1String("alice")
                && QString::fromUtf8(QJsonDocument(m).toJson()).contains(text))
                ++found;
        return found;
    }
    void startBob()
    {
        bob = std::make_unique<kxtest::TestPeer>();
        ASSERT_TRUE(bobRoot.isValid());
        ASSERT_TRUE(kxclienttest::startPeer(*bob, QStringLiteral(KX_TESTPEER_PROGRAM), *servers,
            s_ca->caPath(), bobRoot.path(), QStringLiteral("bob"), QStringLiteral("bob-pass")))
            << bob->errors().toStdString();
    }

    std::unique_ptr<kxtest::FakeClock> clock;
    std::unique_ptr<kxtest::TestPeer> bob;
    QTemporaryDir bobRoot;
};

// The limit per peer on the fake clock: 9 s and exactly 10,000 ms after the allowed click are
// refused with the tip, 10,001 ms allowed; a refusal does not move the time; a window opened
// again is refused too; group windows have no button and the slot ignores them.
TEST_F(ChatVoice, VibrationLimitBelongsToThePeer)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(exposed(chat));
    struct Click
    {
        const char *name;
        qint64 advanceMs;
        bool allowed;
    };
    const Click clicks[] = {
        { "first", 0, true },
        { "after 9 s", 9000, false },
        { "at exactly 10,000 ms", 1000, false },
        { "10,001 ms after the first", 1, true },
        { "at once again", 0, false },
    };
    int pending = 0;
    for (const Click &click : clicks) {
        clock->advanceMs(click.advanceMs);
        // A tip of the test's own, which a refusal replaces.
        QToolTip::showText(QPoint(0, 0), QStringLiteral("none"));
        chat->SLOT_VibrationBtnClick();
        pending += click.allowed ? 1 : 0;
        EXPECT_EQ(chat->pendingVibrate(), pending) << click.name;
        EXPECT_EQ(QToolTip::text(),
            click.allowed ? QStringLiteral("none")
                          : QStringLiteral("You cannot send vibrations so often."))
            << click.name;
    }
    // Closed and opened again 5 s later: the peer's time holds.
    main->closeChatDialog(QStringLiteral("bob"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock->advanceMs(5000);
    CChatDialog *again = open(QStringLiteral("bob"), 0);
    ASSERT_NE(again, nullptr);
    again->SLOT_VibrationBtnClick();
    EXPECT_EQ(again->pendingVibrate(), 0);
    // Another peer has a time of its own.
    EXPECT_TRUE(CChatDialog::CanVibrate(QStringLiteral("carol")));
    EXPECT_FALSE(CChatDialog::CanVibrate(QStringLiteral("carol")));

    CChatDialog *team = open(kxchattest::OPS, 1);
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->vibrationButton(), nullptr);
    team->SLOT_VibrationBtnClick();
    EXPECT_EQ(team->pendingVibrate(), 0);
}

// The shake: 500 ms from the window's place through the table's offsets back to it.
TEST_F(ChatVoice, ShakeKeys)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(exposed(chat));
    const QPoint p = chat->pos();
    chat->ShakeWindow();
    QPropertyAnimation *shake = chat->shakeAnimation();
    EXPECT_EQ(shake->state(), QAbstractAnimation::Running);
    EXPECT_EQ(shake->duration(), 500);
    EXPECT_EQ(shake->propertyName(), QByteArray("pos"));
    const QVariantAnimation::KeyValues keys = shake->keyValues();
    ASSERT_EQ(keys.size(), 1 + 4 * 6);
    EXPECT_EQ(keys.first().first, 0.0);
    EXPECT_EQ(keys.first().second.toPoint(), p);
    EXPECT_EQ(keys.last().first, 1.0);
    EXPECT_EQ(keys.last().second.toPoint(), p);
    const QPoint offsets[6]
        = { { -30, -30 }, { 30, 30 }, { -25, -35 }, { 25, 35 }, { -35, -25 }, { 35, 25 } };
    for (int i = 1; i <= 4; ++i)
        for (int k = 1; k <= (i == 4 ? 5 : 6); ++k) {
            const double step = double(float(i) * 0.2f + float(k) / 30.0f);
            EXPECT_EQ(shake->keyValueAt(step).toPoint(), p + offsets[k - 1]) << i << "," << k;
        }
    // A second shake while the first runs starts over from where the window is.
    chat->ShakeWindow();
    EXPECT_EQ(shake->state(), QAbstractAnimation::Running);
    EXPECT_EQ(shake->keyValues().size(), keys.size());
    ASSERT_TRUE(kxtest::waitUntil(
        [shake] { return shake->state() == QAbstractAnimation::Stopped; }, 20000));
    EXPECT_EQ(chat->pos(), shake->endValue().toPoint());
}

// The pending vibration waits for the peer's presence: bob offline (the real answer): nothing;
// bob signed in (a kx-testpeer): one shake, one vibration routed, one item; several clicks
// before an answer: one.
TEST_F(ChatVoice, PendingVibrationFollowsThePresenceAnswer)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(pageLoaded(chat));
    PresenceAnswers answers;

    // bob is not signed in: the server's answer drops it.
    const int before = answers.count;
    chat->SLOT_VibrationBtnClick();
    ASSERT_EQ(chat->pendingVibrate(), 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return answers.count > before; }, 20000));
    EXPECT_EQ(chat->pendingVibrate(), 0);
    EXPECT_EQ(chat->shakeAnimation()->state(), QAbstractAnimation::Stopped);

    // An answer naming someone else keeps the pending vibration.
    clock->advanceMs(10001);
    chat->SLOT_VibrationBtnClick();
    {
        std::unique_ptr<CIMEvent> other(presence("carol", true, 1));
        chat->HandleEvent(other.get());
    }
    EXPECT_EQ(chat->pendingVibrate(), 1);

    startBob();
    ASSERT_FALSE(HasFatalFailure());
    // The real answer, now bob is online: shake, send, item.
    ASSERT_TRUE(kxtest::waitUntil([&] { return answers.count > before + 1; }, 20000));
    EXPECT_EQ(chat->pendingVibrate(), 0);
    clock->advanceMs(10001);
    const int now = answers.count;
    chat->SLOT_VibrationBtnClick();
    ASSERT_TRUE(kxtest::waitUntil([&] { return answers.count > now; }, 20000));
    EXPECT_EQ(chat->pendingVibrate(), 0);
    EXPECT_EQ(chat->shakeAnimation()->state(), QAbstractAnimation::Running);
    ASSERT_TRUE(kxtest::waitUntil([&] { return vibrationsSent() == 1; }, 20000));

    // Two clicks 10,001 ms apart, then one answer (handed over at once): one vibration.
    clock->advanceMs(10001);
    chat->SLOT_VibrationBtnClick();
    clock->advanceMs(10001);
    chat->SLOT_VibrationBtnClick();
    EXPECT_EQ(chat->pendingVibrate(), 2);
    const int real = answers.count;
    {
        std::unique_ptr<CIMEvent> online(presence("bob", true, 0));
        chat->HandleEvent(online.get());
    }
    EXPECT_EQ(chat->pendingVibrate(), 0);
    // The two real answers come too; with nothing pending they send nothing.
    ASSERT_TRUE(kxtest::waitUntil([&] { return answers.count >= real + 2; }, 20000));
    ASSERT_TRUE(kxtest::waitUntil([&] { return vibrationsSent() >= 2; }, 20000));
    // A text after them is routed after anything they might have sent.
    chat->edit()->setPlainText(QStringLiteral("after the vibrations"));
    chat->SLOT_SendBtnClick();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return sentHolding(QStringLiteral("after the vibrations")) == 1; }, 20000));
    EXPECT_EQ(vibrationsSent(), 2);
}

// A vibration bob sends through the server shakes alice's open window once: it leaves its
// place on the X server and comes back to it.
TEST_F(ChatVoice, IncomingVibrationShakesTheWindowOnce)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(exposed(chat));
    startBob();
    ASSERT_FALSE(HasFatalFailure());
    QWindow *window = chat->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint home = chat->pos();
    int starts = 0;
    QObject::connect(chat->shakeAnimation(), &QAbstractAnimation::stateChanged,
        [&](QAbstractAnimation::State state) { starts += state == QAbstractAnimation::Running; });
    QSet<int> seenX;
    QObject::connect(window, &QWindow::xChanged, [&](int x) { seenX.insert(x); });
    const QJsonObject message { { "toId", "alice" }, { "type", 1 }, { "subType", 15 },
        { "scene", "p2p" }, { "fApp", "velka-test" }, { "body", "" } };
    EXPECT_GT(bob->call(kxtest::peerCommand("sendRaw", { { "message", message } }))
                  .value("command")
                  .toInt(),
        0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return starts == 1; }, 20000));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return chat->shakeAnimation()->state() == QAbstractAnimation::Stopped; }, 20000));
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(seenX.isEmpty());
    EXPECT_TRUE(kxtest::waitUntil([&] { return window->position() == home; }, 20000))
        << window->position().x() << "," << window->position().y();
}

// The voice button records the sine input, the recorder's send hands the clip to the window,
// and bob (a kx-testpeer) receives it as a voice message of the recorded length.
TEST_F(ChatVoice, RecordedClipReachesBob)
{
    if (!pulse)
        GTEST_SKIP() << "no private PulseAudio daemon (pulseaudio missing)";
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(pageLoaded(chat));
    startBob();
    ASSERT_FALSE(HasFatalFailure());
    chat->voiceMsgButton()->click();
    CKxAudioRecorder *recorder = chat->recorder();
    ASSERT_TRUE(recorder->isRecording());
    const QString pcm = recorder->wavPath();
    ASSERT_TRUE(kxtest::waitUntil([&] { return QFileInfo(pcm).size() >= 16000; }, 20000));
    const int length = recorder->elapsed();
    recorder->sendButton()->click();
    EXPECT_FALSE(chat->recordBar()->isVisible());
    EXPECT_FALSE(QFile::exists(pcm));
    const QJsonObject got = bob->waitFor(
        [](const QJsonObject &line) {
            return line.value("event").toInt() == 700 && line.value("type").toInt() == 1
                && line.value("from").toString() == QLatin1String("alice");
        },
        30000);
    ASSERT_FALSE(got.isEmpty()) << bob->errors().toStdString();
    const QString body = got.value("body").toString();
    EXPECT_TRUE(body.contains(QStringLiteral("\"duration\":%1").arg(length))) << body.toStdString();
}

// A clip sent twice keeps one file named after its MD5 in the voice folder; the voice object
// carries that id and the length.
TEST_F(ChatVoice, OneFileForTwoSendsOfOneClip)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(pageLoaded(chat));
    QTemporaryDir clips;
    ASSERT_TRUE(writeClip(clips.path(), "a", 440));
    const QString clip = clips.path() + "/a.amr";
    const QString id = CUtil::CalFileMD5Hash(clip).toLower();
    ASSERT_EQ(id.size(), 32);
    chat->SLOT_VoiceMsgBtnClick();
    EXPECT_TRUE(chat->recordBar()->isVisible());
    EXPECT_FALSE(chat->toolbarLine()->isVisible());
    EXPECT_TRUE(chat->voiceMsgButton()->isChecked());
    chat->recorder()->SLOT_CancelBtnClicked();
    EXPECT_FALSE(chat->recordBar()->isVisible());
    EXPECT_TRUE(chat->toolbarLine()->isVisible());
    EXPECT_FALSE(chat->voiceMsgButton()->isChecked());

    chat->SLOT_FinishAudioRecord(clip, 4200);
    chat->SLOT_FinishAudioRecord(clip, 4200);
    QString folder = chat->voicePath();
    folder.replace('\\', '/');
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { id });
    // Each send uploads the clip and goes out as a voice object of the length.
    const bool bothSent
        = kxtest::waitUntil([&] { return sentHolding(QStringLiteral("4200")) == 2; }, 20000);
    EXPECT_TRUE(bothSent);
}

// One player for the window: a click plays a clip, a second click on it stops it, another clip
// stops the first and plays; the views follow the player's state.
TEST_F(ChatVoice, SecondClickStopsAnotherClipReplaces)
{
    if (!pulse)
        GTEST_SKIP() << "no private PulseAudio daemon (pulseaudio missing)";
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    QTemporaryDir clips;
    ASSERT_TRUE(writeClip(clips.path(), "a", 440));
    ASSERT_TRUE(writeClip(clips.path(), "b", 660));
    QString a = QStringLiteral("clip-a"), b = QStringLiteral("clip-b");
    QString pathA = clips.path() + "/a.amr", pathB = clips.path() + "/b.amr";
    chat->SLOT_VoiceControlTrigger(a, pathA);
    CKxAmrPlayer *player = chat->voicePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(chat->playingVoiceId(), a);
    ASSERT_TRUE(kxtest::waitUntil(
        [player] { return player->state() == QMediaPlayer::PlayingState; }, 20000))
        << player->errorString().toStdString();
    chat->SLOT_VoiceControlTrigger(a, pathA);
    EXPECT_EQ(player->state(), QMediaPlayer::StoppedState);
    chat->SLOT_VoiceControlTrigger(a, pathA);
    ASSERT_TRUE(kxtest::waitUntil(
        [player] { return player->state() == QMediaPlayer::PlayingState; }, 20000));
    const QString firstWav = player->wavFile();
    chat->SLOT_VoiceControlTrigger(b, pathB);
    EXPECT_EQ(chat->playingVoiceId(), b);
    EXPECT_EQ(chat->voicePlayer(), player);
    EXPECT_FALSE(QFile::exists(firstWav));
    ASSERT_TRUE(kxtest::waitUntil(
        [player] { return player->state() == QMediaPlayer::PlayingState; }, 20000));
}

} // namespace
