/*
 * Builds and scores the module matrix of a symbol. The static functions derive sizes, capacities
 * and coded bit fields from the version or mask. build() draws the fixed patterns first, marking
 * their modules in m_function, and then fills the unmarked ones with codeword bits. applyMask()
 * relies on the same marks to leave the patterns alone, while drawFormat() overwrites its reserved
 * modules for each mask. penalty() reads the matrix as it stands, so mask and format must both be
 * in place for a meaningful score.
 */
#include "shell/CQrSymbol.h"

#include <QtGlobal>

#include <cstdlib>

namespace {

// Level M: error-correction codewords per block and number of blocks, by version.
const int kEccPerBlock[41]
    = { -1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26, 26, 28,
          28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28 };
// Both tables are indexed by the version itself; entry 0 is a placeholder, since versions start at
// 1.
const int kBlocks[41] = { -1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17,
    17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49 };

bool bit(int value, int i)
{
    return ((value >> i) & 1) != 0;
}

} // namespace

int CQrSymbol::rawCodewords(int version)
{
    // Modules left for data once the function patterns and format areas are taken.
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        // With n centres per side there are n * n - 3 patterns of 25 modules, and 2 * (n - 2) of
        // them share 5 modules with a timing line already deducted. That sums to (25n - 10)n - 55:
        // for n = 2, one pattern of 25 modules.
        const int alignments = version / 7 + 2;
        modules -= (25 * alignments - 10) * alignments - 55;
        // From version 7 on, two copies of the 18 version bits take 36 modules.
        if (version >= 7)
            modules -= 36;
    }
    // Division drops the modules that fill no whole codeword: version 2 has 359, giving 44
    // codewords and 7 modules over.
    return modules / 8;
}

int CQrSymbol::dataCodewords(int version)
{
    return rawCodewords(version) - kEccPerBlock[version] * kBlocks[version];
}

int CQrSymbol::eccPerBlock(int version)
{
    return kEccPerBlock[version];
}

int CQrSymbol::blockCount(int version)
{
    return kBlocks[version];
}

QVector<int> CQrSymbol::alignmentPositions(int version)
{
    if (version == 1)
        return {};
    const int count = version / 7 + 2;
    // The step is rounded to an even number, and any unevenness falls into the first gap. Version
    // 7 gives 35 / 4 * 2 = 16 and the centres 6, 22, 38. For version 32 the formula would yield
    // 28, where the standard has 26.
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    QVector<int> positions(count);
    positions[0] = 6;
    for (int i = count - 1, pos = sizeOf(version) - 7; i >= 1; --i, pos -= step)
        positions[i] = pos;
    return positions;
}

int CQrSymbol::formatBits(int mask)
{
    // Level M is 00 in the format's two level bits.
    const int data = (0 << 3) | mask;
    int remainder = data;
    // Polynomial division bit by bit: when bit 9 is about to be shifted out, the 11-bit generator
    // cancels it, so 10 bits remain. For mask 0 the data and remainder are zero, and the final XOR
    // alone gives 0x5412.
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    return ((data << 10) | remainder) ^ 0x5412;
}

int CQrSymbol::versionBits(int version)
{
    int remainder = version;
    // The same division with a 12-bit remainder; version 7 gives 0x07C94.
    for (int i = 0; i < 12; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
    return (version << 12) | remainder;
}

void CQrSymbol::setFunction(int x, int y, bool dark)
{
    m_dark[index(x, y)] = dark;
    m_function[index(x, y)] = true;
}

void CQrSymbol::drawFinder(int cx, int cy)
{
    // The 7 x 7 pattern with its light separator.
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const int x = cx + dx;
            const int y = cy + dy;
            if (x < 0 || y < 0 || x >= m_size || y >= m_size)
                continue;
            const int distance = qMax(std::abs(dx), std::abs(dy));
            // Rings around the centre: 0 and 1 are dark, 2 is light, 3 is dark and 4 is the
            // separator.
            setFunction(x, y, distance != 2 && distance != 4);
        }
    }
}

void CQrSymbol::drawAlignment(int cx, int cy)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
            setFunction(cx + dx, cy + dy, qMax(std::abs(dx), std::abs(dy)) != 1);
    }
}

void CQrSymbol::drawVersion()
{
    if (m_version < 7)
        return;
    const int bits = versionBits(m_version);
    for (int i = 0; i < 18; ++i) {
        const bool dark = bit(bits, i);
        // A block of 3 by 6 modules just before the separator of a far finder, and its transposed
        // twin. In version 7 (size 45) a runs from 34 to 36.
        const int a = m_size - 11 + i % 3;
        const int b = i / 3;
        setFunction(a, b, dark);
        setFunction(b, a, dark);
    }
}

void CQrSymbol::drawFormat(int mask)
{
    const int bits = formatBits(mask);
    // Beside the top-left finder.
    for (int i = 0; i <= 5; ++i)
        setFunction(8, i, bit(bits, i));
    // Index 6 is skipped here and at column 6, because the timing lines run there.
    setFunction(8, 7, bit(bits, 6));
    setFunction(8, 8, bit(bits, 7));
    setFunction(7, 8, bit(bits, 8));
    for (int i = 9; i < 15; ++i)
        setFunction(14 - i, 8, bit(bits, i));
    // Beside the other two finders, and the dark module.
    for (int i = 0; i < 8; ++i)
        setFunction(m_size - 1 - i, 8, bit(bits, i));
    for (int i = 8; i < 15; ++i)
        setFunction(8, m_size - 15 + i, bit(bits, i));
    setFunction(8, m_size - 8, true);
}

void CQrSymbol::build(int version, const QByteArray &codewords)
{
    m_version = version;
    m_size = sizeOf(version);
    m_dark = QVector<bool>(m_size * m_size, false);
    m_function = QVector<bool>(m_size * m_size, false);

    // The timing lines go first over the full length; the finders drawn next overwrite their ends.
    for (int i = 0; i < m_size; ++i) {
        setFunction(6, i, i % 2 == 0);
        setFunction(i, 6, i % 2 == 0);
    }
    drawFinder(3, 3);
    drawFinder(m_size - 4, 3);
    drawFinder(3, m_size - 4);
    const QVector<int> centres = alignmentPositions(version);
    // Version 1 has no centres, so last is -1 and the loops do not run.
    const int last = centres.size() - 1;
    for (int i = 0; i <= last; ++i) {
        for (int j = 0; j <= last; ++j) {
            // The three corners hold finders.
            if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0))
                continue;
            drawAlignment(centres[i], centres[j]);
        }
    }
    // The format areas are reserved now and written for each mask.
    drawFormat(0);
    // Must come before placeCodewords(), which would otherwise put data into the version areas.
    drawVersion();
    placeCodewords(codewords);
}

void CQrSymbol::placeCodewords(const QByteArray &codewords)
{
    const int bits = codewords.size() * 8;
    int i = 0;
    // Two-module columns from the right, up and down in turn; the timing column is skipped.
    for (int right = m_size - 1; right >= 1; right -= 2) {
        // Moving to column 5 shifts the remaining pairs to 5-4, 3-2 and 1-0, so column 6 is never
        // the right half of a pair. The direction still alternates: pair 8 runs upward, pair 5
        // downward.
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < m_size; ++step) {
            const int y = upward ? m_size - 1 - step : step;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                // Modules left after the last codeword stay light but unmarked, so masks still
                // apply to them.
                if (m_function[index(x, y)] || i >= bits)
                    continue;
                m_dark[index(x, y)] = bit(quint8(codewords[i >> 3]), 7 - (i & 7));
                ++i;
            }
        }
    }
}

void CQrSymbol::applyMask(int mask)
{
    for (int y = 0; y < m_size; ++y) {
        for (int x = 0; x < m_size; ++x) {
            bool invert = false;
            switch (mask) {
            case 0:
                invert = (x + y) % 2 == 0;
                break;
            case 1:
                invert = y % 2 == 0;
                break;
            case 2:
                invert = x % 3 == 0;
                break;
            case 3:
                invert = (x + y) % 3 == 0;
                break;
            case 4:
                invert = (x / 3 + y / 2) % 2 == 0;
                break;
            case 5:
                // The sum is zero only when both remainders are, that is when x * y is divisible
                // by 6.
                invert = x * y % 2 + x * y % 3 == 0;
                break;
            case 6:
                invert = (x * y % 2 + x * y % 3) % 2 == 0;
                break;
            case 7:
                invert = ((x + y) % 2 + x * y % 3) % 2 == 0;
                break;
            default:
                return;
            }
            const int at = index(x, y);
            if (invert && !m_function[at])
                m_dark[at] = !m_dark[at];
        }
    }
}

bool CQrSymbol::isLightOrOutside(int line, bool row, int along) const
{
    // The outside counts as light, like the quiet zone around a printed symbol.
    if (along < 0 || along >= m_size)
        return true;
    return row ? !isDark(along, line) : !isDark(line, along);
}

int CQrSymbol::lineFinderPenalty(int line, bool row) const
{
    static const bool pattern[7] = { true, false, true, true, true, false, true };
    int penalty = 0;
    for (int start = 0; start + 7 <= m_size; ++start) {
        bool matches = true;
        for (int k = 0; k < 7 && matches; ++k) {
            const bool dark = row ? isDark(start + k, line) : isDark(line, start + k);
            matches = dark == pattern[k];
        }
        if (!matches)
            continue;
        // Both neighbours must be light, so that the outer bars are exactly one module wide.
        if (!isLightOrOutside(line, row, start - 1) || !isLightOrOutside(line, row, start + 7))
            continue;
        bool lightBefore = true;
        bool lightAfter = true;
        for (int k = 1; k <= 4; ++k) {
            lightBefore = lightBefore && isLightOrOutside(line, row, start - k);
            lightAfter = lightAfter && isLightOrOutside(line, row, start + 6 + k);
        }
        // Four light modules on one side are enough, and both sides together still cost 40 only
        // once.
        if (lightBefore || lightAfter)
            penalty += 40;
    }
    return penalty;
}

int CQrSymbol::penalty() const
{
    int penalty = 0;
    // Runs of five or more in rows and columns.
    for (int line = 0; line < m_size; ++line) {
        for (const bool row : { true, false }) {
            int run = 0;
            bool colour = false;
            for (int along = 0; along <= m_size; ++along) {
                // One step past the edge closes the last run, which would otherwise go uncounted.
                // A run of 5 costs 3, a run of 7 costs 5.
                const bool end = along == m_size;
                const bool dark = !end && (row ? isDark(along, line) : isDark(line, along));
                if (!end && run > 0 && dark == colour) {
                    ++run;
                    continue;
                }
                if (run >= 5)
                    penalty += 3 + (run - 5);
                run = 1;
                colour = dark;
            }
        }
    }
    // Blocks of 2 x 2, overlapping ones counted each.
    for (int y = 0; y + 1 < m_size; ++y) {
        for (int x = 0; x + 1 < m_size; ++x) {
            // An area of 3 x 2 equal modules holds two such blocks and costs 6.
            const bool c = isDark(x, y);
            if (c == isDark(x + 1, y) && c == isDark(x, y + 1) && c == isDark(x + 1, y + 1))
                penalty += 3;
        }
    }
    for (int line = 0; line < m_size; ++line)
        penalty += lineFinderPenalty(line, true) + lineFinderPenalty(line, false);
    // Balance of light and dark.
    int light = 0;
    for (const bool dark : m_dark)
        light += dark ? 0 : 1;
    const int total = m_size * m_size;
    // Each full 5 percent away from an even balance costs 10: 58 percent light gives 8 / 5 = 1, so
    // 10. The percentage divides by total, so build() must have run.
    penalty += 10 * (std::abs(50 - (100 * light / total)) / 5);
    return penalty;
}
