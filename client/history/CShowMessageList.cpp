/*
 * Lays out fixed-size cells in rows and paints each as a photo with a name below it. Members are
 * added first, then relayout gives the cells their places and the widget its height; painting only
 * reads those places and composes photos on demand.
 */
#include "history/CShowMessageList.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "mainwindow/HeadPhotos.h"
#include "shell/CAppInstance.h"

#include <QPainter>

CShowMessageList::CShowMessageList(QWidget *parent)
    : QWidget(parent)
    , m_nRowGap(KxClient::scaled(14))
    , m_nColumnGap(KxClient::scaled(18))
    , m_nCellWidth(KxClient::scaled(60))
    , m_nCellHeight(KxClient::scaled(80))
    , m_nNameBand(KxClient::scaled(20))
{
    m_nameFont.setFamily(CSkinStyle::getFontName());
    m_nameFont.setPixelSize(KxClient::scaled(12));
}

CShowMessageList::~CShowMessageList() = default;

void CShowMessageList::addMember(const QString &name, const QString &photoPath)
{
    // The rectangle stays empty until the next relayout.
    m_cells.push_back(Cell { name, photoPath, QRect() });
}

void CShowMessageList::relayout()
{
    const int width = this->width();
    int x = 0;
    int y = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        QRect &rect = m_cells[i].rect;
        rect = QRect(x, y, m_nCellWidth, m_nCellHeight);
        // right() is left + width - 1, so at a UI factor of 1 the cells start at 0, 77, 154 and
        // 231. In a width of 310 a fifth would need 308 + 60, so it wraps to y = 79 + 14 = 93.
        x = rect.right() + m_nColumnGap;
        // The last cell never opens a new row.
        if (width < x + m_nCellWidth && i + 1 < m_cells.size()) {
            y = rect.bottom() + m_nRowGap;
            x = 0;
        }
    }
    setFixedHeight(m_cells.empty() ? 0 : m_cells.back().rect.top() + m_nCellHeight);
    update();
}

// Cached by path alone, which holds because all cells ask for the same size. A null result is
// cached too and paints no photo.
const QImage *CShowMessageList::photo(const QString &path, const QSize &size)
{
    auto it = m_photos.find(path);
    if (it == m_photos.end()) {
        std::shared_ptr<QImage> composed(
            CAppInstance::GetInstance()->composeHeadImage(loadImageFile(path), size, true, false));
        it = m_photos.insert(path, composed);
    }
    return it.value().get();
}

void CShowMessageList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(m_nameFont);
    for (const Cell &cell : m_cells) {
        QRect photoRect = cell.rect;
        // An 80 high cell less the 20 name band leaves a 60 x 60 photo.
        photoRect.setBottom(photoRect.bottom() - m_nNameBand);
        if (const QImage *image = photo(cell.photoPath, photoRect.size()))
            painter.drawImage(photoRect, *image);
        const QRect nameRect(QPoint(cell.rect.left(), photoRect.bottom() + 3),
            QPoint(cell.rect.right(), cell.rect.bottom()));
        // Plain text: a member's name is never read as markup.
        painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter, cell.name);
    }
}
