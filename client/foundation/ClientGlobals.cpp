/*
 * Supplies constants and a little shared state for the whole process: HTML and style-sheet
 * templates, colour palettes, resource paths and the UI factor. The palettes and tool colours are
 * built on first use and returned by reference, so callers share one copy. The UI factor is atomic
 * and is read at each call, so a change affects sizes worked out afterwards, not those already
 * computed.
 */
#include "foundation/ClientGlobals.h"

#include <atomic>

namespace KxClient {

QString pageTemplate()
{
    // The style sheet put in for %1 should have its own markers filled first: a "%2" left in it
    // would be replaced together with the page's own by the next arg call.
    return QStringLiteral(
        "<html><head><style>%1</style></head><body style='background:%2'>%3</body></html>");
}

QString baseStyleSheet()
{
    return QStringLiteral(
        "::-webkit-scrollbar {background: %1;width: 10px;}"
        "::-webkit-scrollbar-button {border: 2px rgba(0,0,0,0);background: rgba(0,0,0,0);height: "
        "0px;}"
        "::-webkit-scrollbar-thumb {border-radius:4px;background: %2;min-height: 20px;margin: 2px "
        "0 2px 0;}"
        ".datetime_separator {clear:both;}"
        ".history_separator {clear:both;text-align:center;vertical-align:middle;}"
        ".loadmore_separator {clear:both;text-align:center;vertical-align:middle;}"
        ".viewhistory_separator {clear:both;text-align:center;vertical-align:middle;}"
        ".img-vcenter{vertical-align:middle;}"
        "table{border-spacing:0px;}"
        "table td{padding:0px 1px;}"
        "a{ outline:none; text-decoration:none; color:#333; blr:expression(this.onFocus = "
        "this.blur()); }"
        ".margin_none{ margin: 0px !important; }");
}

const QVector<QColor> &colorPickerPalette()
{
    static const QVector<QColor> palette { QColor(22, 154, 218), QColor(40, 138, 221),
        QColor(49, 166, 107), QColor(218, 67, 78), QColor(229, 98, 129), QColor(177, 99, 159),
        QColor(107, 81, 192), QColor(89, 92, 160), QColor(48, 116, 193), QColor(0, 130, 154),
        QColor(21, 156, 119), QColor(79, 176, 172), QColor(122, 197, 196), QColor(155, 183, 214),
        QColor(128, 77, 77), QColor(240, 188, 89), QColor(207, 186, 169), QColor(145, 165, 226) };
    return palette;
}

const QVector<QColor> &screenCapturePalette()
{
    static const QVector<QColor> palette { QColor(0, 0, 0), QColor(128, 128, 128),
        QColor(128, 0, 0), QColor(247, 136, 58), QColor(48, 132, 48), QColor(56, 90, 211),
        QColor(128, 0, 128), QColor(0, 153, 153), QColor(255, 255, 255), QColor(192, 192, 192),
        QColor(251, 56, 56), QColor(255, 255, 0), QColor(153, 204, 0), QColor(56, 148, 228),
        QColor(243, 27, 243), QColor(22, 220, 220) };
    return palette;
}

std::array<QColor, 3> &screenCaptureToolColors()
{
    // The reference is writable, and what a caller stores stays for the rest of the process.
    static std::array<QColor, 3> colors { QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0) };
    return colors;
}

QString skinPath(const QString &base, const QString &file)
{
    // No slash is added after "skin", so file must begin with one. Passing both values in one arg
    // call keeps a "%2" inside base from being taken for a marker.
    return QStringLiteral("%1/skin%2").arg(base, file);
}

namespace {
std::atomic<double> g_uiFactor { 1.0 };
} // namespace

double uiFactor()
{
    return g_uiFactor.load();
}

void setUIFactor(double factor)
{
    // Zero, negative values and NaN all fail the comparison and give 1.0, so sizes cannot collapse
    // to nothing or turn negative.
    g_uiFactor.store(factor > 0 ? factor : 1.0);
}

double uiFactorForScreenHeight(int height)
{
    // The limit itself is not included: 1200 gives 1.0 and 1201 gives 1.5.
    return height > 1200 ? 1.5 : 1.0;
}

} // namespace KxClient
