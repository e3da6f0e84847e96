/*
 * Turns a text into a finished QR symbol. encode() tries the version groups from small to large,
 * splits the text into segments for each and takes the first version that holds them. bitStream()
 * writes the segments and padding as data codewords, addErrorCorrection() interleaves them with
 * their check codewords, and CQrSymbol lays out the modules. Eight masks are then tried and the
 * one with the lowest penalty stays applied. State is cleared first, so a failed call leaves no
 * older result behind.
 */
#include "shell/CQrEncoder.h"

#include <QVector>

using namespace QrSegmentation;

namespace {

struct VersionGroup
{
    Group group;
    int first;
    int last;
};

// Must stay in ascending order: encode() stops at the first group with a fitting version.
const VersionGroup kGroups[] = { { Small, 1, 9 }, { Medium, 10, 26 }, { Large, 27, 40 } };

// Appends bits, most significant first.
class BitWriter
{
public:
    void put(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            m_bits.append(((value >> i) & 1) != 0);
    }
    int size() const { return m_bits.size(); }
    QByteArray bytes() const
    {
        QByteArray out((m_bits.size() + 7) / 8, '\0');
        for (int i = 0; i < m_bits.size(); ++i) {
            if (m_bits[i])
                out[i >> 3] = char(quint8(out[i >> 3]) | (0x80 >> (i & 7)));
        }
        return out;
    }

private:
    QVector<bool> m_bits;
};

// Multiplies in GF(256) modulo 0x11D, from the top bit of y down. The first XOR clears bit 8 after
// each doubling, so z stays within a byte: 0x80 times 2 becomes 0x100 and reduces to 0x1D.
quint8 gfMultiply(quint8 x, quint8 y)
{
    int z = 0;
    for (int i = 7; i >= 0; --i) {
        z = (z << 1) ^ ((z >> 7) * 0x11D);
        z ^= ((y >> i) & 1) * x;
    }
    return quint8(z);
}

// The generator polynomial of the degree, highest coefficient (1) left out.
QByteArray generator(int degree)
{
    QByteArray divisor(degree, '\0');
    divisor[degree - 1] = 1;
    quint8 root = 1;
    for (int i = 0; i < degree; ++i) {
        // Multiplies the polynomial by (x + root) in place. divisor[j + 1] must still hold its old
        // value here, hence the ascending j. Degree 2 goes from {0, 1} to {1, 1} to {3, 2}.
        for (int j = 0; j < degree; ++j) {
            divisor[j] = char(gfMultiply(quint8(divisor[j]), root));
            if (j + 1 < degree)
                divisor[j] = char(quint8(divisor[j]) ^ quint8(divisor[j + 1]));
        }
        root = gfMultiply(root, 0x02);
    }
    return divisor;
}

bool countsFit(const QVector<Segment> &segments, Group group)
{
    for (const Segment &s : segments) {
        if (s.length >= (1 << countBits(s.mode, group)))
            return false;
    }
    return true;
}

} // namespace

QByteArray CQrEncoder::reedSolomon(const QByteArray &data, int count)
{
    const QByteArray divisor = generator(count);
    QByteArray remainder(count, '\0');
    for (const char byte : data) {
        // One step of long division: the leading byte picks the multiple of the generator to
        // subtract.
        const quint8 factor = quint8(byte) ^ quint8(remainder[0]);
        remainder.remove(0, 1);
        remainder.append('\0');
        for (int i = 0; i < count; ++i)
            remainder[i] = char(quint8(remainder[i]) ^ gfMultiply(quint8(divisor[i]), factor));
    }
    return remainder;
}

QByteArray CQrEncoder::addErrorCorrection(const QByteArray &data, int version)
{
    const int blocks = CQrSymbol::blockCount(version);
    const int ecc = CQrSymbol::eccPerBlock(version);
    const int raw = CQrSymbol::rawCodewords(version);
    // Version 8 has 242 codewords in 4 blocks; 242 % 4 = 2, so two blocks are short (60) and two
    // long (61). Less 22 check codewords each, they take 38, 38, 39 and 39 data codewords.
    const int shortBlocks = blocks - raw % blocks;
    const int shortLength = raw / blocks;

    QVector<QByteArray> all;
    int taken = 0;
    for (int i = 0; i < blocks; ++i) {
        const int length = shortLength - ecc + (i < shortBlocks ? 0 : 1);
        QByteArray block = data.mid(taken, length);
        taken += length;
        // Computed before the gap is appended, as the filler is not part of the message.
        const QByteArray check = reedSolomon(block, ecc);
        // Short blocks hold a gap where the long ones have their last data codeword.
        if (i < shortBlocks)
            block.append('\0');
        all.append(block + check);
    }
    QByteArray out;
    out.reserve(raw);
    for (int i = 0; i < all.first().size(); ++i) {
        for (int j = 0; j < all.size(); ++j) {
            if (i != shortLength - ecc || j >= shortBlocks)
                out.append(all[j][i]);
        }
    }
    return out;
}

void CQrEncoder::clear()
{
    m_segments.clear();
    m_segmentBits = 0;
    m_mask = -1;
    m_data.clear();
    m_symbol = CQrSymbol();
}

QByteArray CQrEncoder::bitStream(const QByteArray &text, Group group, int version) const
{
    BitWriter bits;
    int at = 0;
    for (const Segment &s : m_segments) {
        const QByteArray part = text.mid(at, s.length);
        at += s.length;
        switch (s.mode) {
        case Numeric:
            bits.put(0x1, 4);
            bits.put(quint32(s.length), countBits(Numeric, group));
            for (int i = 0; i < part.size(); i += 3) {
                const int n = qMin(3, part.size() - i);
                // Three digits need 10 bits (999 < 1024), a rest of two 7 and a rest of one 4.
                bits.put(part.mid(i, n).toUInt(), n == 3 ? 10 : n == 2 ? 7 : 4);
            }
            break;
        case Alphanumeric:
            bits.put(0x2, 4);
            bits.put(quint32(s.length), countBits(Alphanumeric, group));
            for (int i = 0; i + 1 < part.size(); i += 2)
                bits.put(
                    quint32(45 * alphanumericValue(part[i]) + alphanumericValue(part[i + 1])), 11);
            if (part.size() % 2)
                bits.put(quint32(alphanumericValue(part[part.size() - 1])), 6);
            break;
        case Byte:
            bits.put(0x4, 4);
            bits.put(quint32(s.length), countBits(Byte, group));
            for (const char byte : part)
                bits.put(quint8(byte), 8);
            break;
        }
    }
    const int capacity = CQrSymbol::dataCodewords(version) * 8;
    // The terminator is cut short when fewer than 4 bits are left. Zeros then fill the last byte,
    // and the bytes 0xEC and 0x11 alternate up to the capacity.
    bits.put(0, qMin(4, capacity - bits.size()));
    bits.put(0, (8 - bits.size() % 8) % 8);
    QByteArray data = bits.bytes();
    for (quint8 pad = 0xEC; data.size() < capacity / 8; pad ^= 0xEC ^ 0x11)
        data.append(char(pad));
    return data;
}

bool CQrEncoder::encode(const QByteArray &text)
{
    clear();
    if (text.isEmpty())
        return false;
    Group chosenGroup = Small;
    int chosen = 0;
    for (const VersionGroup &g : kGroups) {
        // Segments are made anew for each group because the width of the count fields depends on
        // it.
        const QVector<Segment> segments = segment(text, g.group);
        if (!countsFit(segments, g.group))
            continue;
        const int bits = totalBits(segments, g.group);
        for (int v = g.first; v <= g.last && !chosen; ++v) {
            // 129 bits round up to 17 codewords: version 1 holds 16, version 2 holds 28, so 2 is
            // chosen.
            if (CQrSymbol::dataCodewords(v) >= (bits + 7) / 8)
                chosen = v;
        }
        if (chosen) {
            chosenGroup = g.group;
            m_segments = segments;
            m_segmentBits = bits;
            break;
        }
    }
    if (!chosen)
        return false;

    m_data = bitStream(text, chosenGroup, chosen);
    m_symbol.build(chosen, addErrorCorrection(m_data, chosen));
    int best = 0;
    int bestPenalty = 0;
    for (int mask = 0; mask < 8; ++mask) {
        m_symbol.applyMask(mask);
        // The format bits count towards the penalty, so they are drawn before it is measured. The
        // second applyMask() restores the plain data for the next round; on a tie the lower mask
        // stays.
        m_symbol.drawFormat(mask);
        const int penalty = m_symbol.penalty();
        if (mask == 0 || penalty < bestPenalty) {
            best = mask;
            bestPenalty = penalty;
        }
        m_symbol.applyMask(mask);
    }
    m_symbol.applyMask(best);
    m_symbol.drawFormat(best);
    m_mask = best;
    return true;
}
