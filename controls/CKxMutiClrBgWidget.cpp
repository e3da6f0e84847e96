/*
 * Stacks the bands downward in paintEvent, each starting where the one before ended: heights of 10
 * and 20 put the bands at y 0 and 10.
 */
#include "controls/CKxMutiClrBgWidget.h"

#include <QPainter>

CKxMutiClrBgWidget::CKxMutiClrBgWidget(QWidget *parent)
    : QWidget(parent)
{
}

void CKxMutiClrBgWidget::setBgClrList(const QList<MutiClrBgStruct> &bands)
{
    m_bands = bands;
}

void CKxMutiClrBgWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int y = 0;
    for (const MutiClrBgStruct &band : qAsConst(m_bands)) {
        painter.fillRect(QRect(0, y, width(), band.height), band.color);
        y += band.height;
    }
}
