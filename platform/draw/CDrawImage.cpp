#include "platform/draw/CDrawImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

QImage CDrawImage::MakePixels(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    // A transparent premultiplied pixel is all zero bits, and zeroed memory from calloc needs
    // no clearing: the pages of a large picture (a window's surface) are only touched once
    // something is drawn on them.
    const size_t stride = size_t(width) * 4;
    if (stride > size_t(std::numeric_limits<int>::max()) || size_t(height) > SIZE_MAX / stride)
        return QImage();
    void *bits = std::calloc(stride, size_t(height));
    if (!bits)
        return QImage();
    QImage image(static_cast<uchar *>(bits), width, height, int(stride),
        QImage::Format_ARGB32_Premultiplied, [](void *block) { std::free(block); }, bits);
    if (image.isNull()) {
        std::free(bits);
        return image;
    }
    image.setDotsPerMeterX(Draw::kDotsPerMeter);
    image.setDotsPerMeterY(Draw::kDotsPerMeter);
    return image;
}

QImage CDrawImage::ToLayerFormat(const QImage &image)
{
    if (image.isNull())
        return image;
    QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Setting the resolution detaches, which would copy pixels that are already right.
    if (converted.dotsPerMeterX() != Draw::kDotsPerMeter)
        converted.setDotsPerMeterX(Draw::kDotsPerMeter);
    if (converted.dotsPerMeterY() != Draw::kDotsPerMeter)
        converted.setDotsPerMeterY(Draw::kDotsPerMeter);
    return converted;
}

CDrawImage::CDrawImage(int width, int height)
{
    QImage pixels = MakePixels(width, height);
    if (!pixels.isNull()) {
        m_frames.push_back(pixels);
        m_delays.push_back(0);
    }
}

CDrawImage::CDrawImage(const QImage &image)
{
    QImage pixels = ToLayerFormat(image);
    if (!pixels.isNull()) {
        m_frames.push_back(pixels);
        m_delays.push_back(0);
    }
}

CDrawImage::~CDrawImage()
{
    EndPaint();
}

CDrawImage *CDrawImage::FromFile(const QString &path, bool allFrames, Draw::Status *status)
{
    const auto fail = [status](Draw::Status why) -> CDrawImage * {
        if (status)
            *status = why;
        return nullptr;
    };
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fail(Draw::FileNotFound);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    std::unique_ptr<CDrawImage> image(new (std::nothrow) CDrawImage);
    if (!image)
        return fail(Draw::OutOfMemory);
    for (;;) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        image->m_frames.push_back(ToLayerFormat(frame));
        // The reader gives the frame just read its time before the next one, in milliseconds.
        image->m_delays.push_back(qMax(0, reader.nextImageDelay()) / 10);
        if (!allFrames || !reader.supportsAnimation() || !reader.canRead())
            break;
    }
    if (image->m_frames.empty())
        return fail(reader.error() == QImageReader::UnsupportedFormatError
                ? Draw::UnknownImageFormat
                : Draw::GenericError);
    if (status)
        *status = Draw::Ok;
    return image.release();
}

int CDrawImage::GetWidth() const
{
    return IsNull() ? 0 : m_frames[size_t(m_active)].width();
}

int CDrawImage::GetHeight() const
{
    return IsNull() ? 0 : m_frames[size_t(m_active)].height();
}

Draw::Status CDrawImage::SelectActiveFrame(int index)
{
    if (index < 0 || index >= GetFrameCount())
        return Draw::InvalidParameter;
    if (index != m_active) {
        EndPaint();
        m_active = index;
    }
    return Draw::Ok;
}

Draw::Status CDrawImage::GetPixel(int x, int y, Draw::Argb *argb) const
{
    const QImage &pixels = Pixels();
    if (!argb || !pixels.valid(x, y))
        return Draw::InvalidParameter;
    *argb = qUnpremultiply(pixels.pixel(x, y));
    return Draw::Ok;
}

Draw::Status CDrawImage::SetPixel(int x, int y, Draw::Argb argb)
{
    if (IsNull())
        return Draw::InvalidParameter;
    EndPaint();
    QImage &pixels = m_frames[size_t(m_active)];
    if (!pixels.valid(x, y))
        return Draw::InvalidParameter;
    pixels.setPixel(x, y, qPremultiply(argb));
    return Draw::Ok;
}

const QImage &CDrawImage::Pixels() const
{
    static const QImage kNull;
    EndPaint();
    return IsNull() ? kNull : m_frames[size_t(m_active)];
}

QPainter *CDrawImage::SharedPainter()
{
    if (IsNull())
        return nullptr;
    if (!m_painter) {
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(&m_frames[size_t(m_active)]))
            return nullptr;
        m_painter = std::move(painter);
    }
    return m_painter.get();
}

void CDrawImage::EndPaint() const
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}
