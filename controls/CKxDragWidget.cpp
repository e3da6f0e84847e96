/*
 * Builds a QLabel and adds no behaviour to it.
 */
#include "controls/CKxDragWidget.h"

CKxDragWidget::CKxDragWidget(QWidget *parent)
    : QLabel(parent)
{
}
