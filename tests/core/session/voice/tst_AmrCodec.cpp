// Voice clips: a generated tone through the AMR encoder and decoder, the file sizes and
// headers, frame types without speech, and the player's private temporary files.
#include "KxTestSupport.h"
#include "platform/CPrivateDir.h"
#include "session/voice/CKxAmrCodec.h"
#include "session/voice/CKxAmrPlayer.h"
#include "session/voice/CKxAmrTool.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Mono samples of 16 bits, little-endian, at 8000 per second, with no file header. The peak is
// 8000 of a possible 32767, so nothing clips.
QByteArray tone(int samples, double hz = 440.0)
{
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const auto v = static_cast<qint16>(8000 * std::sin(2 * M_PI * hz * i / 8000.0));
        qToLittleEndian<qint16>(v, pcm.data() + 2 * i);
    }
    return pcm;
}

// The ASSERT leaves only this helper, not the calling test. Opening with WriteOnly empties a file
// that already exists.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives an empty array, which then fails the caller's size check.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

} // namespace

TEST(AmrCodec, toneRoundTripKeepsItsLengthAndEnergy)
{
    kxtest::TempDataRoot root;
    const QString raw = root.filePath("rec.wav");
    const QString amr = root.filePath("rec.amr");
    const QString wav = root.filePath("out.wav");
    // 8050 samples are 50 blocks of 160 and 50 samples left over, which the encoder must still
    // turn into a frame.
    const int samples = 8000 + 50; // one second and a short last block
    writeFile(raw, tone(samples));
    // An older, longer file under the name is replaced, not overwritten in place.
    writeFile(amr, QByteArray(10000, 'x'));
    ASSERT_TRUE(CKxAmrEncoder::AmrEncode(raw, amr));
    const QByteArray coded = readFile(amr);
    // Rounds up to whole blocks of 320 bytes: (16100 + 319) / 320 = 51. The clip is then 6 bytes
    // of magic and 51 frames of 13 bytes, 669 in all.
    const int frames = (samples * 2 + 319) / 320;
    EXPECT_EQ(coded.size(), 6 + 13 * frames);
    EXPECT_TRUE(coded.startsWith("#!AMR\n"));

    // Longer than the 16364 bytes expected, so leftovers of the old file would show in the size.
    writeFile(wav, QByteArray(100000, 'y'));
    ASSERT_TRUE(CKxAmrDecoder::AmrDecode(amr, wav));
    const QByteArray decoded = readFile(wav);
    ASSERT_EQ(decoded.size(), 44 + 320 * frames);
    EXPECT_EQ(decoded.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 16364 - 8 = 16356, which is 320 * 51 + 36.
    EXPECT_EQ(u32(decoded, 4), quint32(320 * frames + 36));
    EXPECT_EQ(decoded.mid(36, 4), "data");
    EXPECT_EQ(u32(decoded, 40), quint32(320 * frames));
    // The tone survives the codec: the middle second carries real energy.
    double energy = 0;
    // Takes blocks 5 to 44, 6400 samples, and so keeps clear of the start and of the padded last
    // block.
    for (int i = 44 + 320 * 5; i + 1 < 44 + 320 * 45; i += 2) {
        const double s = qFromLittleEndian<qint16>(decoded.constData() + i);
        energy += s * s;
    }
    // The codec is lossy, so the bound is loose: the input's root mean square is about 8000 /
    // 1.414 = 5657.
    EXPECT_GT(std::sqrt(energy / (160 * 40)), 1000.0);
}

TEST(AmrCodec, decodingMagicOnlyAndFramesWithoutSpeech)
{
    kxtest::TempDataRoot root;
    const QString amr = root.filePath("a.amr");
    const QString wav = root.filePath("a.wav");
    // A clip with no frames is valid and decodes to a bare 44-byte header with a data size of 0.
    writeFile(amr, "#!AMR\n");
    ASSERT_TRUE(CKxAmrDecoder::AmrDecode(amr, wav));
    QByteArray out = readFile(wav);
    ASSERT_EQ(out.size(), 44);
    EXPECT_EQ(u32(out, 4), 36u);
    EXPECT_EQ(u32(out, 40), 0u);

    // Types 12 to 15 carry nothing; type 8 (comfort noise, 5 bytes) decodes to one frame.
    QByteArray frames = "#!AMR\n";
    // The frame type sits in bits 3 to 6 of the header byte and 0x04 is the quality bit, so type
    // 12 gives 0x64. No payload follows these types: the next byte is already the next header.
    for (int type : { 12, 13, 14, 15 })
        frames.append(char((type << 3) | 0x04));
    frames.append(char((8 << 3) | 0x04));
    frames.append(QByteArray(5, '\0'));
    writeFile(amr, frames);
    ASSERT_TRUE(CKxAmrDecoder::AmrDecode(amr, wav));
    out = readFile(wav);
    // Only the type 8 frame adds sound; a wrong payload length for the others would upset the
    // count.
    EXPECT_EQ(out.size(), 44 + 320);

    EXPECT_FALSE(CKxAmrDecoder::AmrDecode(root.filePath("missing.amr"), wav));
    EXPECT_FALSE(CKxAmrEncoder::AmrEncode(root.filePath("missing.wav"), amr));
}

TEST(AmrPlayer, eachPlayGetsAPrivateFileRemovedWhenReplacedOrDestroyed)
{
    kxtest::TempDataRoot root;
    const QString raw = root.filePath("rec.wav");
    const QString amr = root.filePath("rec.amr");
    // 1600 samples are exactly 10 blocks, hence the 320 * 10 bytes of sound expected below.
    writeFile(raw, tone(1600));
    ASSERT_TRUE(CKxAmrEncoder::AmrEncode(raw, amr));

    auto player = std::make_unique<CKxAmrPlayer>();
    ASSERT_TRUE(player->PlayAmr(amr));
    // Kept before the second play, after which wavFile() names another file.
    const QString first = player->wavFile();
    EXPECT_TRUE(first.startsWith(CPrivateDir::tempDir() + "/"));
    EXPECT_EQ(QFileInfo(first).size(), 44 + 320 * 10);
    ASSERT_TRUE(player->PlayAmr(amr));
    const QString second = player->wavFile();
    EXPECT_NE(first, second);
    EXPECT_FALSE(QFile::exists(first));
    // Destroys the player inside the test, so that the removal of its last file can be seen.
    player.reset();
    EXPECT_FALSE(QFile::exists(second));
}

TEST(AmrTool, boundCodecEncodesOneFrame)
{
    CKxAmrTool tool;
    if (!tool.isLoaded())
        GTEST_SKIP() << "the codec's run-time library is not installed";
    void *state = tool.EncodeInit(0);
    ASSERT_NE(state, nullptr);
    QByteArray pcm = tone(160);
    char out[64] = {};
    // Mode 0 packs 160 samples, 20 ms, into one header byte and 12 bytes of speech.
    EXPECT_EQ(tool.Encode(state, 0, pcm.data(), out, 0), 13);
    tool.EncodeExit(state);
}
