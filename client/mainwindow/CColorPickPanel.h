#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

// The colour co-ordinates of the skin colour picker: hue 0..360, saturation and lightness
// 0..200, read on a colour whose red and blue are exchanged.
namespace KxColorPick {

// The colour shown and reported for (h, s, l): the HSL colour with red and blue exchanged,
// opaque.
QColor colorOf(int h, int s, int l);
// The co-ordinates of a colour (a grey has hue 0).
void coordinatesOf(const QColor &color, int &h, int &s, int &l);
// The pixel of (h, s, l) by the pictures' own HSL conversion (fractions of 1), red and blue
// exchanged.
QRgb pixelOf(double h, double s, double l);
// The hue-by-lightness field at a saturation: 360 x 200, lightness falling downward.
QImage fieldImage(int s);
// The saturation bar at a hue and lightness: 200 x 50.
QImage barImage(int h, int l);

} // namespace KxColorPick

// The base of the two panels: co-ordinates, the pressed flag and the cursor picture.
class CColorPanelBase : public QLabel
{
    Q_OBJECT
public:
    explicit CColorPanelBase(QWidget *parent);

    // Draws the panel for the co-ordinates.
    void setHSL(int h, int s, int l);
    int hue() const { return m_nH; }
    int saturation() const { return m_nS; }
    int lightness() const { return m_nL; }
    // Where the cursor picture's top-left corner is drawn.
    virtual QPoint cursorPosition() const = 0;
    // How often the panel's picture was made (the bar is not redrawn for its own drags).
    int redrawCount() const { return m_nRedraws; }

signals:
    void HSLChanged(int nCurH, int nCurS, int nCurL);

protected:
    virtual QImage makeImage() const = 0;
    // The co-ordinates a press or drag at pos picks.
    virtual void pick(const QPoint &pos) = 0;
    void redraw();
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    int m_nH = 180;
    int m_nS = 200;
    int m_nL = 100;
    bool m_bPressed = false;
    QPixmap m_cursor;
    int m_nRedraws = 0;
};

// The hue-by-lightness field.
class CColorPickPanel : public CColorPanelBase
{
    Q_OBJECT
public:
    explicit CColorPickPanel(QWidget *parent);
    QPoint cursorPosition() const override;

protected:
    QImage makeImage() const override;
    void pick(const QPoint &pos) override;
};

// The saturation bar.
class CColorBarPanel : public CColorPanelBase
{
    Q_OBJECT
public:
    explicit CColorBarPanel(QWidget *parent);
    QPoint cursorPosition() const override;

protected:
    QImage makeImage() const override;
    void pick(const QPoint &pos) override;
};

class CKxPushButton;

// The eighteen preset swatches in two rows of nine.
class CColorSelPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CColorSelPanel(QWidget *parent);

    CKxPushButton *swatch(int index) const;

signals:
    void ColorSelected(const QColor &color);

public slots:
    void slot_ColorClick(int index);

private:
    QList<CKxPushButton *> m_swatches;
};
