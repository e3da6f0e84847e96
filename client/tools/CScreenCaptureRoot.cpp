/*
 * Holds what the annotation items share and owns their outline, which starts empty.
 */
#include "tools/CScreenCaptureRoot.h"

#include <QPainterPath>

CScreenCaptureRoot::CScreenCaptureRoot(int shapeType, QGraphicsItem *parent)
    : QGraphicsTextItem(parent)
    , m_nShapeType(shapeType)
    , m_pOutline(new QPainterPath)
{
}

CScreenCaptureRoot::~CScreenCaptureRoot()
{
    delete m_pOutline;
}
