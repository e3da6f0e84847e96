/*
 * Maps the markup's slider attributes to a CxSkinSlider: orientation, pictures, range, step,
 * position, ticks and thumb offsets. Names the common set does not take are matched here. A
 * setter's result is not looked at, so a known name with a value gives 1 unless an exception
 * leaves the method.
 */
#include "updater/skin/CCmlSlider.h"

#include "updater/skin/CxSkinSlider.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"

#include <cwchar>
#include <new>
#include <string>

void CCmlSlider::CreateSkinControl()
{
    if (auto *made = new (std::nothrow) CxSkinSlider()) {
        m_skinObject = made;
        m_made = made;
        m_ownsControl = true;
    }
}

CxSkinSlider *CCmlSlider::slider() const
{
    // The stored pointer is good only while the element still wraps that same slider; for another
    // wrapped object the type is checked by the cast.
    if (m_made && m_skinObject == m_made)
        return m_made;
    return dynamic_cast<CxSkinSlider *>(m_skinObject);
}

int CCmlSlider::SetAttribute(const QString &name, const QString &value)
{
    if (const int taken = CCmlObject::SetAttribute(name, value))
        return taken;
    CxSkinSlider *target = slider();
    if (!target || value.isEmpty())
        return 0;
    if (name == QLatin1String("Orientation")) {
        // The comparison is exact, so "horizontal" in lower case gives 0, like "Vertical".
        target->SetOrientation(value == QLatin1String("Horizontal") ? 1 : 0);
    } else if (name == QLatin1String("Type")) {
        target->SetType(value == QLatin1String("ProgressBar") ? 1 : 0);
    } else if (name == QLatin1String("Image.Bar.Normal")) {
        target->SetBarImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.Bar.Disable")) {
        target->SetBarDisableImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.Bar.Color")) {
        target->SetBarColorImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.Bar.Color.Disable")) {
        target->SetBarColorDisableImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.Thumb.Normal")) {
        target->SetThumbImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.Thumb.MouseOver")) {
        target->SetThumbMouseOverImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.Thumb.MouseDown")) {
        target->SetThumbMouseDownImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.Thumb.Disable")) {
        target->SetThumbDisableImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Minimum")) {
        target->SetMinimum(WideToInt(value));
    } else if (name == QLatin1String("Maximum")) {
        target->SetMaximum(WideToInt(value));
    } else if (name == QLatin1String("SmallChange")) {
        // A fractional step is kept as a whole number plus a power of ten. "0.25" has its point at
        // 1 and a length of 4, hence 2 decimals: the factor becomes 100, the digits "025", and the
        // step 25.
        const int point = value.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : value.size() - point - 1;
        if (decimals >= 1) {
            unsigned factor = 1;
            // The bound stops the factor at 1000000000, because one more multiplication by ten
            // would not fit a 32-bit unsigned.
            for (int i = 0; i < decimals && factor <= 100000000u; ++i)
                factor *= 10;
            target->SetValueDecimals(factor);
            QString digits = value;
            digits.remove(point, 1);
            target->SetSmallChange(WideToInt(digits));
        } else {
            target->SetSmallChange(WideToInt(value));
        }
    } else if (name == QLatin1String("Pos")) {
        // The wide string is held in a variable so that the pointer from c_str stays valid during
        // the conversion. Text that is no number gives 0, and the decimal sign follows the C
        // locale.
        const std::wstring text = value.toStdWString();
        target->SetInitialPos(std::wcstof(text.c_str(), nullptr));
    } else if (name == QLatin1String("Tooltip.Show")) {
        target->ShowTooltip(value == QLatin1String("True"));
    } else if (name == QLatin1String("Ticks")) {
        // The ticks are collected first and handed over in one call, in the order written; they
        // are neither sorted nor checked against the range here.
        std::vector<int> ticks;
        for (const QString &piece : Tokenize(value, QStringLiteral(",")))
            ticks.push_back(WideToInt(piece));
        target->SetTicks(ticks);
    } else if (name == QLatin1String("ThumbOffsetX")) {
        target->SetThumbOffsetX(WideToInt(value));
    } else if (name == QLatin1String("ThumbOffsetY")) {
        target->SetThumbOffsetY(WideToInt(value));
    } else {
        return 0;
    }
    return 1;
}
