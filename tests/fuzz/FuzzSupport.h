#pragma once

// Shared by the fuzz targets: a failed property aborts, so libFuzzer keeps the input as a crash.

#include <QByteArray>
#include <QIODevice>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define KX_FUZZ_CHECK(cond, what)                                                                 \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz property failed at %s:%d: %s\n", __FILE__, __LINE__, what); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace kxfuzz {

// Readers log what they refuse; at thousands of inputs a second that output only slows the run.
inline void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}
inline const bool kQuiet = (qInstallMessageHandler(dropMessage), true);

// The session key of the seeds and of the encrypted-body path (16 characters, as the server's).
inline const char *sessionKey()
{
    return "VelkaTestKey0001";
}

// A socket stand-in: bytes arrive when fed, in whatever pieces the target chooses.
class PieceDevice : public QIODevice
{
public:
    PieceDevice() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    void feed(const char *data, size_t n) { m_data.append(data, static_cast<int>(n)); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return (m_data.size() - m_pos) + QIODevice::bytesAvailable();
    }
    qint64 consumed() const { return m_pos; }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = qMin<qint64>(max, m_data.size() - m_pos);
        if (n > 0)
            std::memcpy(out, m_data.constData() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// Piece lengths drawn from the input's first byte: the same input always splits the same way.
class PieceSizes
{
public:
    explicit PieceSizes(uint8_t seed) : m_state(seed * 2654435761u + 1u) {}
    size_t next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return 1 + (m_state >> 16) % 13;
    }

private:
    uint32_t m_state;
};

} // namespace kxfuzz
