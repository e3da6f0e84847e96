#pragma once

#include <QByteArray>
#include <QVector>

// The module matrix of one QR Code symbol (Model 2) at error-correction level M: the function
// patterns, the codewords in their zig-zag, the masks and their penalty. Modules are addressed
// by column x and row y; function modules are never masked.
class CQrSymbol
{
public:
    static constexpr int kMinVersion = 1;
    static constexpr int kMaxVersion = 40;

    // Side length of a version's symbol: 17 + 4 x version.
    static int sizeOf(int version) { return 17 + 4 * version; }
    // Codewords of the whole symbol (data and error correction).
    static int rawCodewords(int version);
    // Data codewords at level M.
    static int dataCodewords(int version);
    // Error-correction codewords per block and blocks at level M.
    static int eccPerBlock(int version);
    static int blockCount(int version);
    // Column and row centres of the alignment patterns.
    static QVector<int> alignmentPositions(int version);
    // The 15 format bits (level M and the mask, BCH-coded, XOR 0x5412) and the 18 version bits.
    static int formatBits(int mask);
    static int versionBits(int version);

    // The function patterns of the version, the codewords placed, no mask applied yet.
    void build(int version, const QByteArray &codewords);
    // XORs a mask (0 to 7) over the data modules; applying it twice takes it off.
    void applyMask(int mask);
    // Writes the format information of level M and the mask.
    void drawFormat(int mask);
    int penalty() const;

    int version() const { return m_version; }
    int size() const { return m_size; }
    bool isDark(int x, int y) const { return m_dark[index(x, y)]; }
    bool isFunction(int x, int y) const { return m_function[index(x, y)]; }

private:
    int index(int x, int y) const { return x * m_size + y; }
    void setFunction(int x, int y, bool dark);
    void drawFinder(int cx, int cy);
    void drawAlignment(int cx, int cy);
    void drawVersion();
    void placeCodewords(const QByteArray &codewords);
    bool isLightOrOutside(int line, bool row, int along) const;
    int lineFinderPenalty(int line, bool row) const;

    int m_version = 0;
    int m_size = 0;
    QVector<bool> m_dark;
    QVector<bool> m_function;
};
