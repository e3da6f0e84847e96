#pragma once

#include <QtGlobal>

// The values the skin's drawing code passes to the drawing layer. The numbers are those the
// calling code was written with, so a mode read from markup or named in a call keeps its value.
namespace Draw {

// 32-bit ARGB, alpha in the top byte (the same layout as QRgb).
using Argb = quint32;

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    NotImplemented = 6,
    WrongState = 8,
    FileNotFound = 10,
    UnknownImageFormat = 13,
};

enum SmoothingMode {
    SmoothingDefault = 0,
    SmoothingHighSpeed = 1,
    SmoothingHighQuality = 2,
    SmoothingNone = 3,
    SmoothingAntiAlias = 4,
};

enum InterpolationMode {
    InterpolationDefault = 0,
    InterpolationLowQuality = 1,
    InterpolationHighQuality = 2,
    InterpolationBilinear = 3,
    InterpolationBicubic = 4,
    InterpolationNearestNeighbor = 5,
    InterpolationHighQualityBilinear = 6,
    InterpolationHighQualityBicubic = 7,
};

enum TextRenderingHint {
    TextHintSystemDefault = 0,
    TextHintSingleBitPerPixelGridFit = 1,
    TextHintSingleBitPerPixel = 2,
    TextHintAntiAliasGridFit = 3,
    TextHintAntiAlias = 4,
    TextHintClearTypeGridFit = 5,
};

enum CompositingMode {
    CompositingSourceOver = 0,
    CompositingSourceCopy = 1,
};

// Units of a font size; drawing itself is always in pixels.
enum Unit {
    UnitPixel = 2,
    UnitPoint = 3,
};

// Font style bits.
enum FontStyle {
    FontRegular = 0,
    FontBold = 1,
    FontItalic = 2,
    FontUnderline = 4,
    FontStrikeout = 8,
};

// String format flags.
enum StringFormatFlags {
    StringMeasureTrailingSpaces = 0x800,
    StringNoWrap = 0x1000,
    StringNoClip = 0x2000,
};

enum StringAlignment {
    AlignNear = 0,
    AlignCenter = 1,
    AlignFar = 2,
};

enum StringTrimming {
    TrimmingNone = 0,
    TrimmingCharacter = 1,
    TrimmingWord = 2,
    TrimmingEllipsisCharacter = 3,
    TrimmingEllipsisWord = 4,
    TrimmingEllipsisPath = 5,
};

enum FillMode {
    FillAlternate = 0,
    FillWinding = 1,
};

enum CombineMode {
    CombineReplace = 0,
    CombineIntersect = 1,
    CombineUnion = 2,
    CombineXor = 3,
    CombineExclude = 4,
    CombineComplement = 5,
};

enum LinearGradientMode {
    GradientHorizontal = 0,
    GradientVertical = 1,
    GradientForwardDiagonal = 2,
    GradientBackwardDiagonal = 3,
};

// The raster operation of a device-context copy: the source replaces the destination.
constexpr quint32 kSrcCopy = 0x00CC0020;

// How a device context's DrawText lays a text out (the flags combine).
enum DrawTextFormat : quint32 {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};

// Whether a device context's text fills its box with the background colour first.
enum BackgroundMode {
    TRANSPARENT = 1,
    OPAQUE = 2,
};

// Every picture the layer makes or loads is 96 dots per inch, so point sizes of fonts turn into
// the same pixels on every machine and in every test.
constexpr int kDotsPerMeter = 3780;
constexpr double kDpi = 96.0;

} // namespace Draw
