#pragma once

#include "platform/draw/DrawTypes.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

// A picture to draw and to draw into: a bitmap of one frame, or an image loaded with all its
// frames and their delays (an animated GIF), of which one frame is active at a time. Pixels are
// 32-bit premultiplied ARGB at 96 dots per inch. UI thread only.
class CDrawImage
{
public:
    // A null image.
    CDrawImage() = default;
    // A transparent bitmap of that size; null for a size below 1 or when memory runs out.
    CDrawImage(int width, int height);
    // A bitmap holding a copy of the picture in the layer's pixel format.
    explicit CDrawImage(const QImage &image);
    ~CDrawImage();
    CDrawImage(const CDrawImage &) = delete;
    CDrawImage &operator=(const CDrawImage &) = delete;

    // Loads a picture file; with allFrames every frame and its delay, else the first frame only.
    // Null when the file cannot be read or decoded (*status says why).
    static CDrawImage *FromFile(
        const QString &path, bool allFrames, Draw::Status *status = nullptr);

    bool IsNull() const { return m_frames.empty() || m_frames[0].isNull(); }
    int GetWidth() const;
    int GetHeight() const;
    QSize GetSize() const { return QSize(GetWidth(), GetHeight()); }

    int GetFrameCount() const { return int(m_frames.size()); }
    int GetActiveFrame() const { return m_active; }
    // Makes the frame the one drawn and drawn into; InvalidParameter outside the frames.
    Draw::Status SelectActiveFrame(int index);
    // One delay per frame, in hundredths of a second (0 for a still picture's frame).
    const std::vector<qint32> &GetFrameDelays() const { return m_delays; }

    // The unpremultiplied ARGB of a pixel of the active frame; InvalidParameter outside it.
    Draw::Status GetPixel(int x, int y, Draw::Argb *argb) const;
    Draw::Status SetPixel(int x, int y, Draw::Argb argb);

    // The active frame's pixels, with every drawing into it finished.
    const QImage &Pixels() const;

    // The painter that every graphics object and device context drawing into this image
    // shares; begun on first use and ended when the pixels are read. Null for a null image.
    QPainter *SharedPainter();
    // Ends the shared painter, so that the pixels may be read or replaced.
    void EndPaint() const;

    // A new transparent picture of the layer's format; null for an empty size.
    static QImage MakePixels(int width, int height);
    // The picture in the layer's format (premultiplied ARGB, 96 dots per inch).
    static QImage ToLayerFormat(const QImage &image);

private:
    std::vector<QImage> m_frames;
    std::vector<qint32> m_delays;
    int m_active = 0;
    mutable std::unique_ptr<QPainter> m_painter;
};
