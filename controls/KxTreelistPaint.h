#pragma once

// Small rules shared by the tree-list painter's routines and layouts (not exported).

#include "controls/CKxControls.h"
#include "controls/CKxTreeListItem.h"

#include <QApplication>
#include <QModelIndex>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <type_traits>

namespace kxtreepaint {

// Images are supplied at twice their base size: int(w f / 2) by int(h f / 2).
inline QSize halfScaled(QSize size)
{
    const double f = CKxControls::getUIFactor();
    return QSize(
        static_cast<int>(size.width() * f * 0.5), static_cast<int>(size.height() * f * 0.5));
}

// int(n f), truncated.
inline int scaled(int n)
{
    return static_cast<int>(n * CKxControls::getUIFactor());
}

// The offset that centres `size` in `span` pixels, truncating toward zero; the rounding-up form
// adds one when the difference is odd.
inline int centred(int size, int span)
{
    return (span - size) / 2;
}
inline int centredUp(int size, int span)
{
    const int d = span - size;
    return d / 2 + (d % 2 != 0 ? 1 : 0);
}

// The row data of an index.
inline CKxTreeListData *rowOf(const QModelIndex &index)
{
    return CKxTreeListItem::listItemData(index.data(Qt::DisplayRole));
}

// A copy of the option working in another rectangle.
inline QStyleOptionViewItem withRect(const QStyleOptionViewItem &option, const QRect &rect)
{
    QStyleOptionViewItem copy(option);
    copy.rect = rect;
    return copy;
}

// The rectangle from x1 to x2 (inclusive) over the full height of `row`.
inline QRect span(int x1, int x2, const QRect &row)
{
    return QRect(QPoint(x1, row.top()), QPoint(x2, row.bottom()));
}

// A picture file loaded once and kept in the pixmap cache.
QPixmap cachedPixmap(const QString &path);

// Draws a picture unscaled, aligned in a box and cut to it, as QStyle::drawItemPixmap does.
template <class Picture>
void drawUnscaled(QPainter *painter, const QRect &box, int alignment, const Picture &picture)
{
    const QRect aligned = QStyle::alignedRect(QGuiApplication::layoutDirection(), QFlag(alignment),
        picture.size() / picture.devicePixelRatio(), box);
    const QRect inter = aligned.intersected(box);
    if (inter.isEmpty())
        return;
    const QRect source(
        inter.topLeft() - aligned.topLeft(), inter.size() * picture.devicePixelRatio());
    if constexpr (std::is_same_v<Picture, QPixmap>)
        painter->drawPixmap(inter, picture, source);
    else
        painter->drawImage(inter, picture, source);
}

} // namespace kxtreepaint
