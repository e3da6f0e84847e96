#pragma once

#include "shell/CQrSymbol.h"
#include "shell/QrSegmentation.h"

#include <QByteArray>
#include <QVector>

// The QR encoder's state, reused for every text: level M, the version and the mask chosen by
// themselves, no Structured Append and no ECI designator; the text's bytes as they are.
class CQrEncoder
{
public:
    // False for an empty text and for one that does not fit version 40 at level M; the state of
    // the last good text is then gone too.
    bool encode(const QByteArray &text);

    int version() const { return m_symbol.version(); }
    int mask() const { return m_mask; }
    // The segments of the chosen version's group and their bit length.
    const QVector<QrSegmentation::Segment> &segments() const { return m_segments; }
    int segmentBits() const { return m_segmentBits; }
    // The data codewords with their padding, before error correction.
    const QByteArray &dataCodewords() const { return m_data; }
    const CQrSymbol &symbol() const { return m_symbol; }

    // The codewords of every block with their Reed-Solomon codewords, interleaved as the
    // standard prescribes for the version at level M.
    static QByteArray addErrorCorrection(const QByteArray &data, int version);
    // The remainder of data divided by the generator polynomial of degree count.
    static QByteArray reedSolomon(const QByteArray &data, int count);

private:
    void clear();
    QByteArray bitStream(const QByteArray &text, QrSegmentation::Group group, int version) const;

    QVector<QrSegmentation::Segment> m_segments;
    int m_segmentBits = 0;
    int m_mask = -1;
    QByteArray m_data;
    CQrSymbol m_symbol;
};
