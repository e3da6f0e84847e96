// The voice recorder bar over a private PulseAudio daemon whose default input is a 440 Hz sine:
// what it records, converts, encodes, keeps and reports.

#include "KxClientTestSupport.h"
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "KxTestSupport.h"
#include "PrivatePulse.h"
#include "chat/CKxAudioRecorder.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "foundation/CKxMessageBox.h"
#include "platform/CPrivateDir.h"
#include "runtime/CKxClock.h"
#include "session/voice/CKxAmrCodec.h"

#include <QAudioInput>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

#define KX_REC_PASTE(a, b) a##b
#define KX_REC_NAME(a, b) KX_REC_PASTE(a, b)
#define AudioRecorderX11 KX_REC_NAME(AudioRecorderX11On, KX_SCREEN)
#define VoiceFormat KX_REC_NAME(VoiceFormatOn, KX_SCREEN)

namespace {

kxchattest::PrivatePulse *pulse = nullptr;

// Sign changes per second of 8 kHz mono 16-bit samples: about 880 for a 440 Hz tone.
double crossingsPerSecond(const QByteArray &pcm)
{
    const int samples = pcm.size() / 2;
    if (samples < 2)
        return 0;
    const auto *data = reinterpret_cast<const uchar *>(pcm.constData());
    int crossings = 0;
    bool positive = qFromLittleEndian<qint16>(data) >= 0;
    for (int i = 1; i < samples; ++i) {
        const qint16 s = qFromLittleEndian<qint16>(data + i * 2);
        // A small band keeps the codec's noise around zero from counting.
        if (positive && s < -200) {
            positive = false;
            ++crossings;
        } else if (!positive && s > 200) {
            positive = true;
            ++crossings;
        }
    }
    return crossings * 8000.0 / samples;
}

QByteArray decodedSamples(const QString &amr, const QString &folder)
{
    const QString wav = folder + QStringLiteral("/decoded.wav");
    if (!CKxAmrDecoder::AmrDecode(amr, wav))
        return QByteArray();
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll().mid(CKxAmrDecoder::WAV_HEADER_SIZE);
}

class AudioRecorderX11 : public kxclienttest::WindowTest
{
protected:
    static void SetUpTestSuite() { pulse = kxchattest::PrivatePulse::startForSuite(); }
    static void TearDownTestSuite()
    {
        delete pulse;
        pulse = nullptr;
    }
    void SetUp() override
    {
        if (kxchattest::PrivatePulse::program().isEmpty())
            GTEST_SKIP() << "pulseaudio is not installed (scripts/deps.sh); no audio input";
        ASSERT_NE(pulse, nullptr) << "the private PulseAudio daemon did not start";
        kxclienttest::WindowTest::SetUp();
        ASSERT_TRUE(temp.isValid());
        CPrivateDir::setTempBase(temp.path());
        CKxClock::setInstance(&clock);
        recorder = std::make_unique<CKxAudioRecorder>();
        recorder->resize(f(600), f(36));
        recorder->show();
    }
    void TearDown() override
    {
        recorder.reset();
        CKxAudioRecorder::setDeviceSource({});
        CKxAudioRecorder::setRequestedFormat(QAudioFormat());
        CKxClock::setInstance(nullptr);
        CPrivateDir::setTempBase(QString());
        kxclienttest::WindowTest::TearDown();
    }
    // Waits until the input wrote at least bytes into the recording.
    bool recorded(qint64 bytes)
    {
        const QString path = recorder->wavPath();
        return kxtest::waitUntil([&] { return QFileInfo(path).size() >= bytes; }, 20000);
    }
    // Notifications, without the event loop, until the recording counts ms; the input's own
    // notifications came in while the test waited for sound.
    void notifyUntil(int ms)
    {
        while (recorder->isRecording() && recorder->elapsed() < ms)
            recorder->SLOT_AudioInputNotify();
    }

    QTemporaryDir temp;
    kxtest::FakeClock clock;
    std::unique_ptr<CKxAudioRecorder> recorder;
};

// The 300th notification ends the recording by itself: length 60000, an AMR-NB clip beside
// where the PCM lay, the PCM gone, the bar empty again.
TEST_F(AudioRecorderX11, SixtySecondsEndTheRecordingAsAClip)
{
    QSignalSpy sent(recorder.get(), SIGNAL(SendChatAudio(const QString &, int)));
    recorder->SLOT_RecordBtnClicked();
    ASSERT_TRUE(recorder->isRecording());
    EXPECT_TRUE(recorder->wavPath().startsWith(CPrivateDir::tempDir() + '/'));
    EXPECT_EQ(QFileInfo(recorder->wavPath()).fileName(),
        clock.currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + ".wav");
    ASSERT_TRUE(recorded(3200));
    ASSERT_LT(recorder->elapsed(), 59800);
    notifyUntil(59800);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(recorder->progress()->value(), 59);
    EXPECT_EQ(recorder->statusLabel()->text(), QStringLiteral("Recording… 59 s"));
    recorder->SLOT_AudioInputNotify();
    ASSERT_EQ(sent.count(), 1);
    const QString amr = sent.at(0).at(0).toString();
    EXPECT_EQ(sent.at(0).at(1).toInt(), 60000);
    EXPECT_EQ(QFileInfo(amr).absolutePath(), QFileInfo(recorder->wavPath()).absolutePath());
    EXPECT_EQ(QFileInfo(amr).suffix(), QStringLiteral("amr"));
    EXPECT_FALSE(QFile::exists(recorder->wavPath()));
    QFile clip(amr);
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    EXPECT_EQ(clip.read(6), QByteArray("#!AMR\n"));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->progress()->value(), 0);
    // A notification left over, and a send after the end, change nothing.
    recorder->SLOT_AudioInputNotify();
    EXPECT_EQ(recorder->elapsed(), 60000);
    EXPECT_EQ(recorder->progress()->value(), 0);
    recorder->SLOT_SendBtnClicked();
    EXPECT_EQ(sent.count(), 1);
}

// The sine of the input comes out of the clip as a sine: recorded in the voice format, and in
// a format of the device's that the encoder cannot read until it is converted.
struct FormatRow
{
    const char *name;
    int rate;
    int channels;
};

void PrintTo(const FormatRow &row, std::ostream *os)
{
    *os << row.name;
}

class VoiceFormat : public AudioRecorderX11, public ::testing::WithParamInterface<FormatRow>
{
};

TEST_P(VoiceFormat, TheClipHoldsTheInputTone)
{
    QAudioFormat format = CKxAudioRecorder::voiceFormat();
    format.setSampleRate(GetParam().rate);
    format.setChannelCount(GetParam().channels);
    CKxAudioRecorder::setRequestedFormat(format);
    QSignalSpy sent(recorder.get(), SIGNAL(SendChatAudio(const QString &, int)));
    recorder->SLOT_RecordBtnClicked();
    ASSERT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->recordingFormat().sampleRate(), GetParam().rate);
    EXPECT_EQ(recorder->recordingFormat().channelCount(), GetParam().channels);
    // A second of sound at the recording's own rate.
    ASSERT_TRUE(recorded(qint64(GetParam().rate) * GetParam().channels * 2));
    const int length = recorder->elapsed();
    recorder->SLOT_SendBtnClicked();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(1).toInt(), length);
    const QByteArray decoded = decodedSamples(sent.at(0).at(0).toString(), temp.path());
    ASSERT_GE(decoded.size(), 8000 * 2 / 2);
    // Unconverted 44.1 kHz stereo read as 8 kHz mono would sound at about 40 Hz.
    EXPECT_NEAR(crossingsPerSecond(decoded), 880.0, 90.0);
}

INSTANTIATE_TEST_SUITE_P(Table, VoiceFormat,
    ::testing::Values(FormatRow { "voice8kMono", 8000, 1 }, FormatRow { "cd44kStereo", 44100, 2 }),
    [](const ::testing::TestParamInfo<FormatRow> &info) { return std::string(info.param.name); });

// The converter itself: a float stereo tone at 16 kHz becomes the same tone at 8 kHz mono, the
// channels mixed; what is not linear PCM converts to nothing.
TEST_F(AudioRecorderX11, ConverterMixesAndResamples)
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(2);
    format.setSampleSize(32);
    format.setSampleType(QAudioFormat::Float);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    QByteArray in;
    for (int i = 0; i < 16000; ++i) {
        const float left = float(0.5 * std::sin(2 * M_PI * 440.0 * i / 16000.0));
        const float right = left * 0.5f;
        in.append(reinterpret_cast<const char *>(&left), 4);
        in.append(reinterpret_cast<const char *>(&right), 4);
    }
    const QByteArray out = CKxAudioRecorder::toVoiceFormat(in, format);
    ASSERT_EQ(out.size(), 8000 * 2);
    EXPECT_NEAR(crossingsPerSecond(out), 880.0, 10.0);
    // Sample 10 at 8 kHz is sample 20 at 16 kHz, mixed: 0.75 * 0.5 * sin(...).
    const auto *data = reinterpret_cast<const uchar *>(out.constData());
    const double expected = 0.375 * std::sin(2 * M_PI * 440.0 * 20 / 16000.0) * 32768.0;
    EXPECT_NEAR(qFromLittleEndian<qint16>(data + 20), expected, 2.0);
    QAudioFormat other = format;
    other.setCodec(QStringLiteral("audio/x-raw"));
    EXPECT_TRUE(CKxAudioRecorder::toVoiceFormat(in, other).isEmpty());
}

// Cancel with and without a recording: the signal each time, the recording kept in the
// private folder, the bar empty.
TEST_F(AudioRecorderX11, CancelKeepsThePcmAndEmptiesTheBar)
{
    QSignalSpy cancelled(recorder.get(), SIGNAL(CancelChatAudio()));
    QSignalSpy sent(recorder.get(), SIGNAL(SendChatAudio(const QString &, int)));
    recorder->SLOT_CancelBtnClicked();
    EXPECT_EQ(cancelled.count(), 1);

    recorder->SLOT_RecordBtnClicked();
    ASSERT_TRUE(recorded(1600));
    notifyUntil(30000);
    EXPECT_EQ(recorder->progress()->value(), 30);
    const QImage half
        = kxtest::grabToFile(recorder->progress(), "recording-" + QString::number(f.factor()));
    EXPECT_EQ(half.pixelColor(2, half.height() / 2), QColor(195, 232, 255));
    recorder->SLOT_CancelBtnClicked();
    EXPECT_EQ(cancelled.count(), 2);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(QFile::exists(recorder->wavPath()));
    EXPECT_EQ(recorder->progress()->value(), 0);
    const QImage empty = kxtest::grabToFile(recorder->progress(), "cancelled");
    EXPECT_EQ(empty.pixelColor(2, empty.height() / 2), QColor(231, 244, 255));
    const QImage bar = kxtest::grabToFile(recorder.get(), "bar-" + QString::number(f.factor()));
    EXPECT_EQ(recorder->sendButton()->size(), QSize(f(40), f(20)));
    EXPECT_EQ(recorder->sendButton()->text(), QStringLiteral("Send"));
    EXPECT_EQ(recorder->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(recorder->progress()->height(), f(24));
    EXPECT_FALSE(bar.isNull());
}

// Recording again while recording ends the first input and file without a signal; the first
// file stays. A recording in the same second as an older file truncates it.
TEST_F(AudioRecorderX11, RecordAgainStartsAFreshFile)
{
    QSignalSpy sent(recorder.get(), SIGNAL(SendChatAudio(const QString &, int)));
    QSignalSpy cancelled(recorder.get(), SIGNAL(CancelChatAudio()));
    recorder->SLOT_RecordBtnClicked();
    ASSERT_TRUE(recorded(1600));
    const QString first = recorder->wavPath();
    clock.advanceMs(1000);
    // An old file of the same name, longer than anything this test records.
    const QString second = QFileInfo(first).absolutePath() + '/'
        + clock.currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + ".wav";
    {
        QFile stale(second);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(8 * 1024 * 1024, '\x7f'));
    }
    recorder->SLOT_RecordBtnClicked();
    EXPECT_EQ(recorder->wavPath(), second);
    const qint64 firstSize = QFileInfo(first).size();
    ASSERT_TRUE(recorded(1600));
    recorder->SLOT_CancelBtnClicked();
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_EQ(QFileInfo(first).size(), firstSize);
    QFile file(second);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_LT(file.size(), 8 * 1024 * 1024);
}

// Without an input device: the notice box, no file, no signal.
TEST_F(AudioRecorderX11, NoDeviceShowsTheNotice)
{
    CKxAudioRecorder::setDeviceSource([] { return QAudioDeviceInfo(); });
    kxclienttest::BoxAnswers answers;
    QSignalSpy cancelled(recorder.get(), SIGNAL(CancelChatAudio()));
    recorder->SLOT_RecordBtnClicked();
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].text, QStringLiteral("No microphone was found."));
    EXPECT_EQ(answers.seen[0].size, QSize(f(344), f(178)));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(recorder->wavPath().isEmpty());
    recorder->SLOT_SendBtnClicked();
    EXPECT_EQ(cancelled.count(), 0);
}

} // namespace
