#include "platform/draw/CDrawImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// The pixel blocks of large pictures, kept for the next picture of the same size: a block new
// from the system costs a page fault for each page the first time it is written, which for a
// window's back buffer costs more than the drawing. Two blocks of a window's size are kept.
class PixelBlocks
{
public:
    static constexpr size_t kSmallest = size_t(1) << 20;
    static constexpr size_t kLargest = size_t(16) << 20;
    static constexpr size_t kKept = 2;
    // The block's size stands in front of the pixels, which stay 64-byte aligned.
    static constexpr size_t kHeader = 64;

    static uchar *take(size_t bytes, bool zeroed)
    {
        void *block = nullptr;
        if (bytes >= kSmallest && bytes <= kLargest) {
            Kept &k = kept();
            QMutexLocker lock(&k.mutex);
            for (auto it = k.blocks.begin(); it != k.blocks.end(); ++it) {
                if (sizeOf(*it) == bytes) {
                    block = *it;
                    k.blocks.erase(it);
                    break;
                }
            }
        }
        if (block) {
            if (zeroed)
                std::memset(static_cast<uchar *>(block) + kHeader, 0, bytes);
        } else {
            block = zeroed ? std::calloc(1, bytes + kHeader) : std::malloc(bytes + kHeader);
            if (!block)
                return nullptr;
            *static_cast<size_t *>(block) = bytes;
        }
        return static_cast<uchar *>(block) + kHeader;
    }
    static void give(void *pixels)
    {
        void *block = static_cast<uchar *>(pixels) - kHeader;
        const size_t bytes = sizeOf(block);
        if (bytes >= kSmallest && bytes <= kLargest) {
            Kept &k = kept();
            QMutexLocker lock(&k.mutex);
            if (k.blocks.size() < kKept) {
                k.blocks.push_back(block);
                return;
            }
        }
        std::free(block);
    }

private:
    static size_t sizeOf(const void *block) { return *static_cast<const size_t *>(block); }

    // Never destroyed: pictures may go after the program's static objects did.
    struct Kept
    {
        QMutex mutex;
        std::vector<void *> blocks;
    };
    static Kept &kept()
    {
        static Kept *const blocks = new Kept;
        return *blocks;
    }
};

// A premultiplied picture on a block of PixelBlocks; null when the size does not fit.
QImage blockImage(int width, int height, bool zeroed)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const size_t stride = size_t(width) * 4;
    if (stride > size_t(std::numeric_limits<int>::max())
        || size_t(height) > (SIZE_MAX - PixelBlocks::kHeader) / stride)
        return QImage();
    uchar *bits = PixelBlocks::take(stride * size_t(height), zeroed);
    if (!bits)
        return QImage();
    QImage image(bits, width, height, int(stride), QImage::Format_ARGB32_Premultiplied,
        &PixelBlocks::give, bits);
    if (image.isNull()) {
        PixelBlocks::give(bits);
        return image;
    }
    image.setDotsPerMeterX(Draw::kDotsPerMeter);
    image.setDotsPerMeterY(Draw::kDotsPerMeter);
    return image;
}

} // namespace

QImage CDrawImage::MakePixels(int width, int height)
{
    // A transparent premultiplied pixel is all zero bits, and zeroed memory from calloc needs
    // no clearing: the pages of a large picture (a window's surface) are only touched once
    // something is drawn on them.
    return blockImage(width, height, true);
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
        QImage &frame = m_frames[size_t(m_active)];
        // Pixels still shared with another picture are copied before the first change, as Qt
        // would, but onto a kept block when there is one.
        if (!frame.isDetached() && frame.format() == QImage::Format_ARGB32_Premultiplied) {
            QImage own = blockImage(frame.width(), frame.height(), false);
            if (!own.isNull() && own.bytesPerLine() == frame.bytesPerLine()) {
                std::memcpy(own.bits(), frame.constBits(), size_t(frame.sizeInBytes()));
                own.setDotsPerMeterX(frame.dotsPerMeterX());
                own.setDotsPerMeterY(frame.dotsPerMeterY());
                frame = own;
            }
        }
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(&frame))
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
