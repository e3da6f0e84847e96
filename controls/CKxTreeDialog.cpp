/*
 * Lays the tree list out with a margin of 2 pixels inside a see-through window and paints the
 * picture behind it. The pop-up style and the picture path are merely stored when set: the style
 * takes effect at the next show(), the path at the next repaint.
 */
#include "controls/CKxTreeDialog.h"

#include "controls/CKxTreelist.h"
#include "controls/KxNineSlice.h"

#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

CKxTreeDialog::CKxTreeDialog(QWidget *parent)
    : QDialog(parent)
{
    layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(2, 2, 2, 2);
    setLayout(layout);
    treelist = new CKxTreelist(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    layout->addWidget(treelist);
}

CKxTreeDialog::~CKxTreeDialog() = default;

void CKxTreeDialog::show()
{
    QDialog::show();
    setWindowFlags(
        popupStyle ? Qt::Popup | Qt::FramelessWindowHint : Qt::Tool | Qt::FramelessWindowHint);
    // setWindowFlags() hides a visible window, so without this second call the dialog would stay
    // hidden.
    QDialog::show();
}

QVBoxLayout *CKxTreeDialog::getLayout() const
{
    return layout;
}

CKxTreelist *CKxTreeDialog::getTreelist() const
{
    return treelist;
}

void CKxTreeDialog::setPopupStyle(bool popup)
{
    popupStyle = popup;
}

void CKxTreeDialog::setBgImage(const QString &path)
{
    bgImagePath = path;
    update();
}

void CKxTreeDialog::paintEvent(QPaintEvent *)
{
    if (bgImagePath.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    KxControls::drawNineSlices(painter, rect(), QPixmap(bgImagePath), bgLeft, bgTop, bgRight, bgBottom);
}
