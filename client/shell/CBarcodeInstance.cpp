/*
 * Turns a text into a black-on-white picture by running the shared encoder and painting each dark
 * module as one pixel inside a light border.
 */
#include "shell/CBarcodeInstance.h"

#include <QImage>
#include <QPixmap>

namespace {

constexpr int kQuietZone = 4;

} // namespace

CBarcodeInstance *CBarcodeInstance::GetInstance()
{
    // Never released before the process ends.
    static CBarcodeInstance *instance = new CBarcodeInstance();
    return instance;
}

CBarcodeInstance::~CBarcodeInstance() = default;

QPixmap *CBarcodeInstance::encodeToPixmap(const QString &text)
{
    if (!m_encoder.encode(text.toUtf8()))
        return nullptr;
    const CQrSymbol &symbol = m_encoder.symbol();
    // The border counts twice: a 21-module symbol gives 21 + 2 * 4 = 29 pixels.
    const int side = symbol.size() + 2 * kQuietZone;
    QImage image(side, side, QImage::Format_Mono);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    // A new QImage is uninitialised; index 0 is white, so the loop sets dark modules only.
    image.fill(0);
    for (int y = 0; y < symbol.size(); ++y) {
        for (int x = 0; x < symbol.size(); ++x) {
            if (symbol.isDark(x, y))
                image.setPixel(x + kQuietZone, y + kQuietZone, 1);
        }
    }
    return new QPixmap(QPixmap::fromImage(image));
}
