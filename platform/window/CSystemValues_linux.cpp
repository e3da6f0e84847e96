#include "platform/window/CSystemValues.h"

#include "platform/window/WindowTypes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyleHints>
#include <QToolTip>

#include <cmath>

int CSystemValues::keyboardDelay()
{
    // The desktop does not tell the delay through Qt; the middle setting (500 ms).
    return 1;
}

int CSystemValues::keyboardSpeed()
{
    const int rate = qGuiApp ? qGuiApp->styleHints()->keyboardAutoRepeatRate() : 30;
    // Speeds 0..31 span about 2.5 to 30 repeats a second.
    return qBound(0, int(std::lround((rate - 2.5) * 31.0 / 27.5)), 31);
}

int CSystemValues::caretBlinkTime()
{
    const int flash = qGuiApp ? qGuiApp->styleHints()->cursorFlashTime() : 1000;
    // Qt gives a whole on and off cycle; 0 means no blinking.
    return flash > 0 ? flash / 2 : 530;
}

QRect CSystemValues::workArea()
{
    QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize CSystemValues::screenSize()
{
    QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->size() : QSize(1024, 768);
}

bool CSystemValues::statusFont(DrawLogFont *font)
{
    if (!font || !qGuiApp)
        return false;
    // Asking the font configuration costs more than a skin dialog's whole first paint, and every
    // dialog's tip asks: the answer is taken once per process.
    static const DrawLogFont description = [] {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QFontInfo info(system);
        DrawLogFont d;
        d.height = -qMax(1, info.pixelSize());
        d.weight = info.bold() ? 700 : 400;
        d.italic = info.italic() ? 1 : 0;
        d.faceName = info.family();
        return d;
    }();
    *font = description;
    return true;
}

Draw::Argb CSystemValues::sysColor(int index)
{
    const bool widgets = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    const QPalette tips = widgets ? QToolTip::palette() : QPalette();
    const QPalette general = qGuiApp ? QGuiApplication::palette() : QPalette();
    QColor colour;
    switch (index) {
    case COLOR_INFOBK:
        colour = tips.color(QPalette::ToolTipBase);
        break;
    case COLOR_INFOTEXT:
        colour = tips.color(QPalette::ToolTipText);
        break;
    case COLOR_WINDOW:
        colour = general.color(QPalette::Base);
        break;
    case COLOR_WINDOWTEXT:
    default:
        colour = general.color(QPalette::Text);
        break;
    }
    return colour.rgb() | 0xFF000000u;
}
