/*
 * Cuts a byte string into QR segments, then shortens the result by joining neighbours. runs()
 * makes one segment per stretch of equal class, joinNeighbours() treats numeric and alphanumeric
 * pairs, and mergeIntoBytes() works on what that leaves. Segments hold only a mode and a length,
 * so their order and the sum of their lengths must go on matching the text. Header widths depend
 * on the group, so a result is meant for the group it was computed with.
 */
#include "shell/QrSegmentation.h"

#include <QtGlobal>

namespace QrSegmentation {

namespace {

// A character's position is its value: A stands at 10 and the colon at 44.
const char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

bool isMixedPair(const Segment &a, const Segment &b)
{
    return (a.mode == Numeric && b.mode == Alphanumeric)
        || (a.mode == Alphanumeric && b.mode == Numeric);
}

QVector<Segment> runs(const QByteArray &text)
{
    // "AB12c" gives Alphanumeric 2, Numeric 2, Byte 1.
    QVector<Segment> segments;
    for (const char byte : text) {
        const Mode mode = classify(byte);
        if (!segments.isEmpty() && segments.last().mode == mode)
            ++segments.last().length;
        else
            segments.append(Segment { mode, 1 });
    }
    return segments;
}

// Joins the alphanumeric segment at index with the alphanumeric segments directly after and
// before it; returns where the joined segment now stands.
int joinAlphanumericNeighbours(QVector<Segment> &segments, int index)
{
    // The segment after is joined first, since joining the one before moves the index down.
    if (index + 1 < segments.size() && segments[index + 1].mode == Alphanumeric) {
        segments[index].length += segments[index + 1].length;
        segments.remove(index + 1);
    }
    if (index > 0 && segments[index - 1].mode == Alphanumeric) {
        segments[index - 1].length += segments[index].length;
        segments.remove(index);
        --index;
    }
    return index;
}

// Numeric and alphanumeric neighbours: one alphanumeric segment where that is shorter, unless
// a byte segment beside the pair takes one of them for less.
void joinNeighbours(QVector<Segment> &segments, Group group)
{
    int i = 0;
    while (i + 1 < segments.size()) {
        const Segment first = segments[i];
        const Segment second = segments[i + 1];
        if (!isMixedPair(first, second)) {
            ++i;
            continue;
        }
        const int joined = cost(Alphanumeric, first.length + second.length, group);
        // In Small, "A" and "1" cost 19 + 18 = 37 bits apart and 24 joined, so they join. "A" and
        // 20 digits cost 19 + 81 = 100 apart and 129 joined, so they stay.
        if (joined >= cost(first, group) + cost(second, group)) {
            ++i;
            continue;
        }
        bool useBefore = false;
        int beforeCost = 0;
        if (i > 0 && segments[i - 1].mode == Byte) {
            const Segment &byteSegment = segments[i - 1];
            beforeCost = cost(second, group) + cost(Byte, byteSegment.length + first.length, group);
            // A tie goes to the byte segment. For "abcdeA12" in Small, joining A and 12 costs 30 +
            // 52 = 82 bits; giving the A to the bytes costs 21 + 60 = 81, so it goes there.
            useBefore = !(joined + cost(byteSegment, group) < beforeCost);
        }
        bool useAfter = false;
        int afterCost = 0;
        if (i + 2 < segments.size() && segments[i + 2].mode == Byte) {
            const Segment &byteSegment = segments[i + 2];
            afterCost = cost(first, group) + cost(Byte, byteSegment.length + second.length, group);
            useAfter = !(joined + cost(byteSegment, group) < afterCost);
        }
        if (useBefore && useAfter) {
            // The one after the pair on a tie.
            if (afterCost <= beforeCost)
                useBefore = false;
            else
                useAfter = false;
        }
        if (useBefore) {
            segments[i - 1].length += first.length;
            segments.remove(i);
        } else if (useAfter) {
            segments[i + 2].length += second.length;
            segments.remove(i + 1);
            // The first segment now stands before a byte segment, which is no mixed pair, so the
            // scan moves on.
            ++i;
        } else {
            segments[i] = Segment { Alphanumeric, first.length + second.length };
            segments.remove(i + 1);
            i = joinAlphanumericNeighbours(segments, i);
        }
    }
}

// Neighbours merged into one byte segment where that is shorter; the merged segment takes the
// byte segments directly beside it too, each saving its header.
void mergeIntoBytes(QVector<Segment> &segments, Group group)
{
    // 12 bits in Small, 20 in Medium and Large.
    const int header = 4 + countBits(Byte, group);
    int i = 0;
    while (i + 1 < segments.size()) {
        const Segment &first = segments[i];
        const Segment &second = segments[i + 1];
        const bool byteBefore = i > 0 && segments[i - 1].mode == Byte;
        const bool byteAfter = i + 2 < segments.size() && segments[i + 2].mode == Byte;
        const int merged = cost(Byte, first.length + second.length, group)
            - (byteBefore ? header : 0) - (byteAfter ? header : 0);
        // For "a1" in Small, 28 bits merged beat 20 + 18 = 38. One letter "a" and 10 digits stay
        // apart: 100 against 20 + 48 = 68.
        if (merged >= cost(first, group) + cost(second, group)) {
            ++i;
            continue;
        }
        // first and second refer into the vector, so they no longer describe the pair after this
        // assignment.
        segments[i] = Segment { Byte, first.length + second.length };
        segments.remove(i + 1);
        if (byteAfter) {
            segments[i].length += segments[i + 1].length;
            segments.remove(i + 1);
        }
        if (byteBefore) {
            segments[i - 1].length += segments[i].length;
            segments.remove(i);
            --i;
        }
        // Steps back one place, as the pair that ends in the longer byte segment may now be worth
        // merging.
        i = qMax(0, i - 1);
    }
}

} // namespace

Mode classify(char byte)
{
    // Digits are tested first because the alphanumeric table contains them too.
    if (byte >= '0' && byte <= '9')
        return Numeric;
    return alphanumericValue(byte) >= 0 ? Alphanumeric : Byte;
}

int alphanumericValue(char byte)
{
    if (byte == '\0')
        return -1;
    for (int i = 0; kAlphanumeric[i]; ++i) {
        if (kAlphanumeric[i] == byte)
            return i;
    }
    return -1;
}

int countBits(Mode mode, Group group)
{
    // Rows follow Mode and columns follow Group, so the enum values serve as indices.
    static const int widths[3][3] = { { 10, 12, 14 }, { 9, 11, 13 }, { 8, 16, 16 } };
    return widths[mode][group];
}

int dataBits(Mode mode, int length)
{
    switch (mode) {
    case Numeric:
        // Three digits take 10 bits, a remaining two 7 and a remaining one 4: five digits take 17.
        return 10 * (length / 3) + (length % 3 == 2 ? 7 : length % 3 == 1 ? 4 : 0);
    case Alphanumeric:
        // Pairs take 11 bits and a single last character 6: three characters take 17.
        return 11 * (length / 2) + 6 * (length % 2);
    case Byte:
        return 8 * length;
    }
    return 0;
}

int cost(Mode mode, int length, Group group)
{
    return 4 + countBits(mode, group) + dataBits(mode, length);
}

int cost(const Segment &segment, Group group)
{
    return cost(segment.mode, segment.length, group);
}

int totalBits(const QVector<Segment> &segments, Group group)
{
    int bits = 0;
    for (const Segment &s : segments)
        bits += cost(s, group);
    return bits;
}

QVector<Segment> segment(const QByteArray &text, Group group)
{
    // An empty text gives no segments, and both passes leave the empty list as it is.
    QVector<Segment> segments = runs(text);
    joinNeighbours(segments, group);
    mergeIntoBytes(segments, group);
    return segments;
}

} // namespace QrSegmentation
