#pragma once

// The screen's UI factor and pixel probes of the grabs of the input's windows.

#include "controls/CKxControls.h"
#include "foundation/ClientGlobals.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QString>

namespace inputscreen {

// The UI factor of the screen the test runs on, for the client and the widget library, from
// construction on; 1.0 again on destruction.
class ScreenFactor
{
public:
    ScreenFactor()
        : m_factor(
            KxClient::uiFactorForScreenHeight(QGuiApplication::primaryScreen()->size().height()))
    {
        KxClient::setUIFactor(m_factor);
        CKxControls::setUIFactor(m_factor);
    }
    ~ScreenFactor()
    {
        KxClient::setUIFactor(1.0);
        CKxControls::setUIFactor(1.0);
    }
    ScreenFactor(const ScreenFactor &) = delete;
    ScreenFactor &operator=(const ScreenFactor &) = delete;

    double factor() const { return m_factor; }
    int scaled(int n) const { return int(n * m_factor); }

private:
    double m_factor;
};

// Whether the grab shows the picture in its rectangle: nearly every opaque pixel of the
// picture, scaled to the rectangle, is found within a pixel of its place in the grab (the
// painter's sampling and the scaling here may differ by one).
inline bool showsPicture(const QImage &grab, const QRect &rect, const QImage &picture, QString *why)
{
    const QImage scaled = picture.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue())
            <= 60;
    };
    int opaque = 0;
    int found = 0;
    QString first;
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x) {
            const QColor want = scaled.pixelColor(x, y);
            if (want.alpha() < 255)
                continue;
            ++opaque;
            bool match = false;
            for (int dy = -1; dy <= 1 && !match; ++dy)
                for (int dx = -1; dx <= 1 && !match; ++dx) {
                    const QPoint at = rect.topLeft() + QPoint(x + dx, y + dy);
                    match = grab.rect().contains(at) && near(grab.pixelColor(at), want);
                }
            if (match)
                ++found;
            else if (first.isEmpty())
                first = QStringLiteral("%1,%2 is not %3").arg(x).arg(y).arg(want.name());
        }
    if (opaque < 4 || found * 100 < opaque * 95) {
        *why = QStringLiteral("%1 of %2 opaque pixels of %3x%4 found; %5")
                   .arg(found)
                   .arg(opaque)
                   .arg(rect.width())
                   .arg(rect.height())
                   .arg(first);
        return false;
    }
    return true;
}

} // namespace inputscreen
