#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <vector>

// The string helpers of the whole updater: printf-style formatting, splitting, trimming and the
// conversions to 8-bit text and numbers. Numbers are read and written with "." as the decimal
// point whatever the locale (Qt sets the user's locale at start-up).

// One argument of FormatString, with the type it was passed as.
class SkinFormatArg
{
public:
    enum Kind { Signed, Unsigned, Double, Text, Character };

    SkinFormatArg(int v)
        : m_kind(Signed)
        , m_signed(v)
    {
    }
    SkinFormatArg(long v)
        : m_kind(Signed)
        , m_signed(v)
    {
    }
    SkinFormatArg(long long v)
        : m_kind(Signed)
        , m_signed(v)
    {
    }
    SkinFormatArg(unsigned int v)
        : m_kind(Unsigned)
        , m_unsigned(v)
    {
    }
    SkinFormatArg(unsigned long v)
        : m_kind(Unsigned)
        , m_unsigned(v)
    {
    }
    SkinFormatArg(unsigned long long v)
        : m_kind(Unsigned)
        , m_unsigned(v)
    {
    }
    SkinFormatArg(double v)
        : m_kind(Double)
        , m_double(v)
    {
    }
    SkinFormatArg(float v)
        : m_kind(Double)
        , m_double(v)
    {
    }
    SkinFormatArg(const QString &v)
        : m_kind(Text)
        , m_text(v)
    {
    }
    SkinFormatArg(const char *v)
        : m_kind(Text)
        , m_text(QString::fromUtf8(v))
    {
    }
    SkinFormatArg(QChar v)
        : m_kind(Character)
        , m_text(v)
    {
    }

    Kind kind() const { return m_kind; }
    long long asSigned() const { return m_kind == Unsigned ? (long long)m_unsigned : m_signed; }
    unsigned long long asUnsigned() const
    {
        return m_kind == Signed ? (unsigned long long)m_signed : m_unsigned;
    }
    double asDouble() const { return m_double; }
    const QString &asText() const { return m_text; }

private:
    Kind m_kind;
    long long m_signed = 0;
    unsigned long long m_unsigned = 0;
    double m_double = 0;
    QString m_text;
};

// printf over the arguments' own types: %d %i %u %x %X %o %c %s %f %F %e %E %g %G and %%, with
// flags, width, precision ('*' too) and length modifiers (which the types make redundant). %s
// takes a text, the numeric conversions a number of the matching kind, %c a character or an
// integer. An empty string for a null or empty format and for a format the arguments do not
// fit (a warning names it).
QString FormatStringArgs(const QString &format, const SkinFormatArg *args, int count);
template <class... Args> QString FormatString(const QString &format, const Args &...args)
{
    const std::array<SkinFormatArg, sizeof...(Args)> list { { SkinFormatArg(args)... } };
    return FormatStringArgs(format, list.data(), int(list.size()));
}

// Appends the non-empty pieces between delimiter characters to pieces.
void SplitString(const QString &text, std::vector<QString> &pieces, const QString &delimiters);
// The non-empty pieces between runs of delimiter characters.
std::vector<QString> Tokenize(const QString &text, const QString &delimiters);
// Removes leading U+0020 blanks.
void TrimLeadingBlanks(QString &text);

// The 8-bit form of a text in a code page: 0 (the ANSI code page) and 65001 are UTF-8; others
// by their Windows numbers (936 GBK, 950 Big5, 125x), UTF-8 for a page not known here.
QByteArray WideToMultiByte(const QString &text, unsigned int codePage);
QByteArray WideToAnsi(const QString &text);
// The C library's reading of a leading decimal number (as atof), "." the decimal point.
double WideToDouble(const QString &text);
// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(QChar c);
// The C library's reading of a leading decimal integer (as _wtoi), bounded to int.
int WideToInt(const QString &text);
