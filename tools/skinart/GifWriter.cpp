/*
 * Turns images into an indexed, looping GIF. encode() first maps the pixels of all frames to one
 * shared palette; only when that has succeeded does it write the header, the palette and, frame by
 * frame, a control block and the image data from compress(). compress() does the LZW coding and
 * hands its codes, whose width varies, to BitWriter, which packs them into bytes.
 */
#include "GifWriter.h"

#include <QHash>
#include <QVector>

namespace {

class BitWriter
{
public:
    // Packs codes lowest bit first, the order GIF uses. Fewer than 8 bits stay behind after a
    // call, so a 12-bit code needs at most 19 of the buffer's 32 bits. The code must fit in width,
    // or its upper bits would spill into the next one.
    void write(int code, int width)
    {
        m_buffer |= quint32(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.append(char(m_buffer & 0xff));
            m_buffer >>= 8;
            m_bits -= 8;
        }
    }
    // Pads a last partial byte with zero bits; without this step the final codes could be lost.
    QByteArray finish()
    {
        if (m_bits > 0)
            m_bytes.append(char(m_buffer & 0xff));
        m_buffer = 0;
        m_bits = 0;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_buffer = 0;
    int m_bits = 0;
};

// Low byte first: 300 becomes 0x2c 0x01.
void putShort(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

} // namespace

// Extends prefix while the table knows the sequence, and otherwise writes its code and stores the
// longer sequence under the next free code. Indexes 1, 1, 1 with minCodeSize 2 give the codes 4
// (clear), 1, 6 (the pair 1, 1) and 5 (end), 3 bits each. They pack into 0x8c 0x0b, and the result
// is 02 8c 0b 00.
QByteArray GifWriter::compress(const QByteArray &indexes, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    BitWriter bits;
    int width = minCodeSize + 1;
    int next = end + 1;
    QHash<quint32, int> table;
    bits.write(clear, width);
    if (!indexes.isEmpty()) {
        int prefix = quint8(indexes.at(0));
        for (int i = 1; i < indexes.size(); ++i) {
            const int k = quint8(indexes.at(i));
            // Codes stay below 4096 and k below 256, so the shifted pair is unique.
            const quint32 key = (quint32(prefix) << 8) | quint32(k);
            const auto found = table.constFind(key);
            if (found != table.constEnd()) {
                prefix = found.value();
                continue;
            }
            bits.write(prefix, width);
            if (next < 4096) {
                table.insert(key, next++);
                // The reader widens one code later than the writer adds, hence '>'.
                if (next > (1 << width) && width < 12)
                    ++width;
            } else {
                // Code 4095 is taken and codes cannot exceed 12 bits, so both sides start over.
                // The clear code still goes out in the old width.
                bits.write(clear, width);
                table.clear();
                width = minCodeSize + 1;
                next = end + 1;
            }
            prefix = k;
        }
        bits.write(prefix, width);
    }
    bits.write(end, width);

    const QByteArray data = bits.finish();
    QByteArray blocks;
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        // A length byte holds at most 255, hence the block size; the zero appended after the loop
        // ends the chain.
        blocks.append(char(block.size()));
        blocks.append(block);
    }
    blocks.append(char(0));
    return blocks;
}

bool GifWriter::encode(
    const QList<QImage> &frames, int delayCentiseconds, QByteArray &gif, QString &error)
{
    return encode(frames, QList<int> { delayCentiseconds }, gif, error);
}

bool GifWriter::encode(const QList<QImage> &frames, const QList<int> &delaysCentiseconds,
    QByteArray &gif, QString &error)
{
    if (delaysCentiseconds.isEmpty()) {
        error = QStringLiteral("no delays");
        return false;
    }
    if (frames.isEmpty()) {
        error = QStringLiteral("no frames");
        return false;
    }
    const QSize size = frames.first().size();
    // Index 0 is the transparent colour.
    QVector<QRgb> palette { qRgb(0, 0, 0) };
    QHash<QRgb, int> indexOf;
    QList<QByteArray> pixels;
    for (const QImage &frame : frames) {
        if (frame.size() != size) {
            error = QStringLiteral("frames differ in size");
            return false;
        }
        const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
        QByteArray indexes;
        indexes.reserve(size.width() * size.height());
        for (int y = 0; y < size.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // GIF has no partial transparency, so alpha 127 becomes index 0 and alpha 128 a
                // solid colour.
                if (qAlpha(line[x]) < 128) {
                    indexes.append(char(0));
                    continue;
                }
                // Dropping alpha lets pixels that differ only in it share a palette entry. Opaque
                // black gets an entry of its own, since index 0 is not in indexOf.
                const QRgb rgb = qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
                auto found = indexOf.find(rgb);
                if (found == indexOf.end()) {
                    if (palette.size() == 256) {
                        error = QStringLiteral("more than 255 colours");
                        return false;
                    }
                    found = indexOf.insert(rgb, palette.size());
                    palette.append(rgb);
                }
                indexes.append(char(found.value()));
            }
        }
        pixels.append(indexes);
    }
    int depth = 1;
    // A GIF colour table has a power of two entries: 5 colours give depth 3, and the palette is
    // padded to 8.
    while ((1 << depth) < palette.size())
        ++depth;
    palette.resize(1 << depth);
    // The format allows no code size below 2, even for a two-entry palette.
    const int minCodeSize = qMax(2, depth);

    // gif is first touched here, so a failed call leaves the caller's bytes as they were.
    gif = QByteArrayLiteral("GIF89a");
    putShort(gif, size.width());
    putShort(gif, size.height());
    gif.append(char(0x80 | ((depth - 1) << 4) | (depth - 1))); // global colour table
    gif.append(char(0)); // background index
    gif.append(char(0)); // square pixels
    for (const QRgb rgb : qAsConst(palette)) {
        gif.append(char(qRed(rgb)));
        gif.append(char(qGreen(rgb)));
        gif.append(char(qBlue(rgb)));
    }
    // Loop for ever.
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
    putShort(gif, 0);
    gif.append(char(0));
    for (int frame = 0; frame < pixels.size(); ++frame) {
        const QByteArray &indexes = pixels.at(frame);
        gif.append("\x21\xf9\x04", 3);
        // Without the restore, the previous frame would show through this frame's transparent
        // pixels.
        gif.append(char(0x09)); // restore to background, transparent index given
        putShort(gif, delaysCentiseconds.value(frame, delaysCentiseconds.last()));
        gif.append(char(0)); // transparent index
        gif.append(char(0));
        gif.append(char(0x2c));
        putShort(gif, 0);
        putShort(gif, 0);
        putShort(gif, size.width());
        putShort(gif, size.height());
        gif.append(char(0)); // no local table, not interlaced
        gif.append(char(minCodeSize));
        gif.append(compress(indexes, minCodeSize));
    }
    gif.append(char(0x3b));
    return true;
}
