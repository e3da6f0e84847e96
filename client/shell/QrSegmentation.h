#pragma once

#include <QByteArray>
#include <QVector>

// How the QR encoder cuts a text into segments of one mode each. The cost of a segment is its
// bit length: the 4-bit mode indicator, the character count in the width of the mode and the
// version group, and the data bits.
namespace QrSegmentation {

enum Mode { Numeric = 0, Alphanumeric = 1, Byte = 2 };

// Versions 1-9, 10-26 and 27-40 count characters in fields of different widths.
enum Group { Small = 0, Medium = 1, Large = 2 };

struct Segment
{
    Mode mode = Byte;
    int length = 0; // characters (bytes) of the text it covers
};

// Digits are numeric; A-Z, space and $ % * + - . / : are alphanumeric; every other byte, every
// byte of 128 and above included, is byte mode (never Kanji).
Mode classify(char byte);
// The value of an alphanumeric character (0-44); -1 for any other byte.
int alphanumericValue(char byte);

int countBits(Mode mode, Group group);
int dataBits(Mode mode, int length);
int cost(Mode mode, int length, Group group);
int cost(const Segment &segment, Group group);
int totalBits(const QVector<Segment> &segments, Group group);

// The text's segments for a version group: runs of one class, then numeric and alphanumeric
// neighbours joined or handed to byte segments beside them where that is shorter, then
// neighbours merged into byte segments where that is shorter.
QVector<Segment> segment(const QByteArray &text, Group group);

} // namespace QrSegmentation
