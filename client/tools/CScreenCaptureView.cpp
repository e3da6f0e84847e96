/*
 * Sets up the annotation view with an opaque white background and no scroll bars.
 */
#include "tools/CScreenCaptureView.h"

CScreenCaptureView::CScreenCaptureView(QWidget *parent)
    : QGraphicsView(parent)
{
    setStyleSheet(QStringLiteral("QGraphicsView {background-color: rgba(255,255,255,255); }"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
