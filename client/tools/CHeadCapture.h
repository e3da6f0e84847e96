#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <memory>

class CSelectionRect;
class IHeadCapToolbar;

// Where the user cuts a square head photo out of a picture: the picture fitted into the space
// the owner gives (the maximum size, set before loading), dimmed, with an undimmed crop box that
// moves with the mouse or the arrow keys and is resized by its corners, always inside the
// picture. Each time the box settles the crop goes to the listener, at most 120 x 120.
class CHeadCapture : public QWidget
{
    Q_OBJECT
public:
    // The crop's largest side, in plain pixels.
    static constexpr int kCropSize = 120;

    explicit CHeadCapture(IHeadCapToolbar *listener, QWidget *parent = nullptr);
    ~CHeadCapture() override;

    // Shows the picture of a file and reports the first crop. A file that gives no picture
    // changes nothing and returns false.
    bool loadImage(const QString &path);
    // Hands the crop under the box to the listener (none: nothing).
    void reportCrop();

    bool isLoaded() const { return m_bLoaded; }
    QSize displaySize() const { return QSize(m_nDisplayWidth, m_nDisplayHeight); }
    // null until a picture is loaded.
    const CSelectionRect *selection() const { return m_pSelection.get(); }
    // The crop as reportCrop hands it on.
    QImage croppedImage() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    IHeadCapToolbar *m_pListener;
    std::unique_ptr<CSelectionRect> m_pSelection;
    int m_nDisplayWidth = 0;
    int m_nDisplayHeight = 0;
    QImage m_source;
    QImage m_display;
    QImage m_dimmed;
    QImage m_boxPicture;
    bool m_bLoaded = false;
    QPoint m_dragPoint;
    int m_nDragMode;
};
