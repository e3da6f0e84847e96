#pragma once

#include "controls/CKxControls.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Prints QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kxtest {

// Puts the library's look settings back as they were when the test began.
class LookSettingsGuard
{
public:
    LookSettingsGuard()
        : m_font(CKxControls::getFontName())
        , m_size(CKxControls::getFontSize())
        , m_factor(CKxControls::getUIFactor())
        , m_margin(CKxControls::getTreeNameSignMargin())
    {
    }
    ~LookSettingsGuard()
    {
        CKxControls::setFontName(m_font);
        CKxControls::setFontSize(m_size);
        CKxControls::setUIFactor(m_factor);
        CKxControls::setTreeNameSignMargin(m_margin);
    }
    LookSettingsGuard(const LookSettingsGuard &) = delete;
    LookSettingsGuard &operator=(const LookSettingsGuard &) = delete;

private:
    QString m_font;
    int m_size;
    double m_factor;
    int m_margin;
};

// What a widget paints itself, with its children but without the window background of a
// top-level widget, onto a transparent picture of its size.
inline QImage renderWidget(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A picture whose four quadrant blocks, edges and centre are told apart by colour: the corner
// blocks of `corner` pixels are red, green, blue and yellow (top-left, top-right, bottom-left,
// bottom-right), the edges between them grey and the centre white.
inline QImage nineSlicePicture(int width, int height, int corner)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    p.fillRect(corner, corner, width - 2 * corner, height - 2 * corner, Qt::white);
    p.fillRect(0, 0, corner, corner, Qt::red);
    p.fillRect(width - corner, 0, corner, corner, Qt::green);
    p.fillRect(0, height - corner, corner, corner, Qt::blue);
    p.fillRect(width - corner, height - corner, corner, corner, Qt::yellow);
    return image;
}

} // namespace kxtest
