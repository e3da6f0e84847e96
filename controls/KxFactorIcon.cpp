/*
 * Wraps an icon in an engine that shows the icon's own largest picture multiplied by a factor,
 * shrunk where needed to fit the requested box. The size is decided in one place, actualSize;
 * pixmap resamples the picture to that size and paint centres the result.
 */
#include "controls/KxFactorIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

class FactorIconEngine : public QIconEngine
{
public:
    FactorIconEngine(const QIcon &icon, double factor)
        : m_icon(icon)
        , m_factor(factor)
    {
    }

    QSize actualSize(const QSize &box, QIcon::Mode mode, QIcon::State state) override
    {
        // The largest picture the icon holds is its own size.
        const QSize natural = m_icon.actualSize(QSize(16384, 16384), mode, state);
        if (natural.isEmpty() || box.isEmpty())
            return m_icon.actualSize(box, mode, state);
        // A 32x16 picture at 1.5 wants 48x24. A 64x64 box grants that; a 40x40 box does not, so
        // the picture is fitted to it as 40x20.
        const QSize wanted(int(natural.width() * m_factor), int(natural.height() * m_factor));
        if (wanted.width() <= box.width() && wanted.height() <= box.height())
            return wanted;
        return natural.scaled(box, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize &box, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize size = actualSize(box, mode, state);
        QPixmap picture = m_icon.pixmap(size, mode, state);
        // The wrapped icon may return a smaller picture than asked for, so it is stretched here.
        // The size already carries the picture's proportions, which is why the ratio can be
        // ignored.
        if (!picture.isNull() && picture.size() != size && !size.isEmpty())
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return picture;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap picture = pixmap(rect.size(), mode, state);
        QRect target(QPoint(), picture.size());
        target.moveCenter(rect.center());
        painter->drawPixmap(target, picture);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return m_icon.availableSizes(mode, state);
    }

    QIconEngine *clone() const override { return new FactorIconEngine(m_icon, m_factor); }

    void virtual_hook(int id, void *data) override
    {
        if (id == QIconEngine::IsNullHook) {
            *static_cast<bool *>(data) = m_icon.isNull();
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    QIcon m_icon;
    double m_factor;
};

} // namespace

QIcon KxControls::factorIcon(const QIcon &icon, double factor)
{
    // Written as a negation so that a NaN factor also returns the plain icon.
    if (icon.isNull() || !(factor > 1.0))
        return icon;
    // The QIcon takes ownership of the engine.
    return QIcon(new FactorIconEngine(icon, factor));
}
