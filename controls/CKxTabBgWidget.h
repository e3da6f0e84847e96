#pragma once

#include "controls/KxControlsGlobal.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

// The tab bar of CKxTabWidget: a fill colour with coloured bands along its edges, or a picture
// drawn in nine slices.
class KXCONTROLS_EXPORT CKxTabBgWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CKxTabBgWidget(QWidget *parent = nullptr);

    void setFillColor(const QColor &color);
    // The band widths along the left, top, right and bottom edges; a width of 0 or below draws
    // no band.
    void setBorder(const QColor &color, int left, int top, int right, int bottom);
    // An empty picture goes back to the colours.
    void setBackgroundImage(const QString &image, int left, int top, int right, int bottom);

    const QColor &fillColor() const { return m_fillColor; }
    const QString &backgroundImage() const { return m_strBgImage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fillColor { 255, 255, 255, 255 };
    QColor m_borderColor { 255, 255, 255, 255 };
    // Left, top, right and bottom.
    QMargins m_borderWidths { 0, 0, -1, -1 };
    QString m_strBgImage;
    QMargins m_sliceWidths { 0, 0, -1, -1 };
};
