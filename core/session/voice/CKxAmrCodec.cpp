/*
 * Converts voice clips between raw 16-bit samples and AMR frames with the opencore-amrnb library,
 * in steps of 160 samples (320 bytes, 20 ms). Encoding writes the magic text and then one frame
 * for each block read. Decoding skips the magic, takes each frame's length from its header byte
 * and writes the WAV header twice: first as a placeholder, then with the real size. Both
 * directions keep their codec state local, so calls share no state.
 */
#include "session/voice/CKxAmrCodec.h"

#include "session/voice/VoiceLog.h"

#include <QFile>
#include <QtEndian>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <array>
#include <cstring>

namespace {

const char kAmrMagic[] = "#!AMR\n";
const int kMagicSize = 6;
const int kSamplesPerFrame = 160;
const int kBytesPerFrame = kSamplesPerFrame * 2;
// Bytes after the header byte, by frame type.
const std::array<int, 16> kFrameSizes = { 12, 13, 15, 17, 19, 20, 26, 31, 5, 6, 5, 5, 0, 0, 0, 0 };

void put32(char *at, quint32 v)
{
    qToLittleEndian<quint32>(v, at);
}

void put16(char *at, quint16 v)
{
    qToLittleEndian<quint16>(v, at);
}

// The RIFF size leaves out the first 8 bytes, so it is the data plus 44 - 8 = 36: 320 data bytes
// give 356. The byte rate must agree with the format: 8000 samples of 2 bytes are 16000.
QByteArray wavHeader(quint32 dataSize)
{
    std::array<char, CKxAmrDecoder::WAV_HEADER_SIZE> h {};
    char *p = h.data();
    std::memcpy(p, "RIFF", 4);
    put32(p + 4, dataSize + 36);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    put32(p + 16, 16);
    put16(p + 20, 1);
    put16(p + 22, 1);
    put32(p + 24, 8000);
    put32(p + 28, 16000);
    put16(p + 32, 2);
    put16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    put32(p + 40, dataSize);
    return QByteArray(h.data(), int(h.size()));
}

} // namespace

CKxAmrEncoder::CKxAmrEncoder(QObject *parent) : QObject(parent) {}

CKxAmrEncoder::~CKxAmrEncoder() = default;

bool CKxAmrEncoder::AmrEncode(const QString &wavPath, const QString &amrPath)
{
    QFile in(wavPath);
    QFile out(amrPath);
    // The source is opened first: when that fails, an existing target is not truncated.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCInfo(lcKxVoice) << "voice clip cannot be encoded: a file does not open";
        return false;
    }
    void *state = Encoder_Interface_init(0);
    out.write(kAmrMagic, kMagicSize);
    std::array<short, kSamplesPerFrame> samples {};
    std::array<unsigned char, 64> frame {};
    QByteArray block;
    while (!(block = in.read(kBytesPerFrame)).isEmpty()) {
        // A short last block is padded with silence, not with the previous block's end.
        samples.fill(0);
        // An odd last byte is no whole sample and is dropped.
        for (int i = 0; i + 1 < block.size(); i += 2)
            samples[i / 2] = qFromLittleEndian<qint16>(block.constData() + i);
        const int n = Encoder_Interface_Encode(state, MR475, samples.data(), frame.data(), 0);
        if (n > 0)
            out.write(reinterpret_cast<const char *>(frame.data()), n);
    }
    Encoder_Interface_exit(state);
    return true;
}

CKxAmrDecoder::CKxAmrDecoder(QObject *parent) : QObject(parent) {}

CKxAmrDecoder::~CKxAmrDecoder() = default;

bool CKxAmrDecoder::AmrDecode(const QString &amrPath, const QString &wavPath)
{
    QFile in(amrPath);
    QFile out(wavPath);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCInfo(lcKxVoice) << "voice clip cannot be decoded: a file does not open";
        return false;
    }
    out.write(wavHeader(0));
    void *state = Decoder_Interface_init();
    in.seek(kMagicSize);
    quint32 dataSize = 0;
    std::array<unsigned char, 32> frame {};
    std::array<short, kSamplesPerFrame> samples {};
    QByteArray pcm(kBytesPerFrame, '\0');
    char header = 0;
    while (in.getChar(&header)) {
        // Bits 3 to 6 are the frame type: header 0x04 gives type 0 and 12 more bytes, 0x3C gives
        // type 7 and 31, which with the header byte just fills the 32-byte buffer.
        const int size = kFrameSizes[(static_cast<unsigned char>(header) >> 3) & 0x0F];
        if (size == 0)
            continue;
        frame.fill(0);
        frame[0] = static_cast<unsigned char>(header);
        // A truncated last frame is decoded from what could be read.
        in.read(reinterpret_cast<char *>(frame.data()) + 1, size);
        Decoder_Interface_Decode(state, frame.data(), samples.data(), 0);
        for (int i = 0; i < kSamplesPerFrame; ++i)
            qToLittleEndian<qint16>(samples[i], pcm.data() + 2 * i);
        out.write(pcm);
        dataSize += kBytesPerFrame;
    }
    Decoder_Interface_exit(state);
    out.flush();
    // The size is known only now. It stands in bytes 4 to 7 and 40 to 43, so bytes 12 to 35 stay
    // as first written.
    const QByteArray header44 = wavHeader(dataSize);
    out.seek(0);
    out.write(header44.constData(), 12);
    out.seek(36);
    out.write(header44.constData() + 36, 8);
    return true;
}
