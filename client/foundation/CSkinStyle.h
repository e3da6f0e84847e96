#pragma once

#include <QColor>
#include <QString>

// The skin colour and what derives from it (tints, hover masks, the application style sheet),
// and the UI font. It holds nothing: the skin colour comes from the signed-in user's settings,
// so the answers that libraries below the shell need are static.
// The answers about colours and fonts may be asked from any thread, the style sheet is applied
// on the GUI thread.
class CSkinStyle
{
public:
    // Applies the application style sheet (and the font substitutes).
    CSkinStyle();

    static QString defaultSkinColor() { return QStringLiteral("#2F9AF5"); }

    // "#2F9AF5", or, while a user is signed in, the user's skin colour as stored.
    static QString getSkinColor();
    static QColor getSkinQColor() { return parseColor(getSkinColor()); }
    static QString getBackgroundColor() { return QStringLiteral("#f3f4f5"); }
    QColor getBackgroundQColor() const { return parseColor(getBackgroundColor()); }

    // "#RRGGBB": the six hexadecimal digits after the first character; shorter than 7: black.
    static QColor parseColor(const QString &text);
    // "#RRGGBB" in upper case; alpha is dropped.
    static QString toColorString(const QColor &color);
    // "rgba(r,g,b,a)" in decimal.
    static QString toRgbaString(const QColor &color);
    // top over base by top's alpha, per channel with integer division; opaque.
    static QColor blendColors(const QColor &base, const QColor &top);
    // Subtracts amount from red, green and blue, each kept in 0..255; opaque. Negative lightens.
    static QColor shiftColor(const QColor &color, int amount);
    static QString darkenColorString(const QString &text);
    static QString lightenColorString(const QString &text);
    // (6 G + 3 R + B) / 10 below 168.
    static bool isDarkColor(const QString &text);

    static QColor getLightSkinColor();
    static QString getLightSkinColorString() { return toRgbaString(getLightSkinColor()); }
    void getItemColors(QColor &lighter, QColor &darker) const;
    void getItemColorStrings(QString &lighter, QString &darker) const;
    // The mask laid over a hovered item: white on dark skins, grey on light ones.
    QString getHoverMaskString() const;

    // The UI font family: the Chinese name of Microsoft YaHei, or "Calibri" when the
    // installation's language is neither Chinese (0) nor the system's (-1).
    static QString getFontName();
    // 12 x UI factor, truncated.
    int getFontSize() const;

    QString buildStyleSheet() const;
    // Builds and applies the application style sheet again (after a skin change).
    void applyStyleSheet() const;

    // Maps the font families the client names (YaHei, SimSun, Calibri, in Chinese and in
    // Latin letters) to the CJK fonts the installation carries. Done once per process.
    static void installFontSubstitutes();
};
