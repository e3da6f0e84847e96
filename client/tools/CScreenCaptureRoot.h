#pragma once

#include <QGraphicsTextItem>
#include <QRectF>

class QPainterPath;

// The base of the capture's annotation items (shapes, pen strokes, texts): a text item, so the
// text tool's items are editable, with the item's kind, its shape type, its drawing rectangle
// and outline, and whether its drawing gesture has ended.
class CScreenCaptureRoot : public QGraphicsTextItem
{
    Q_OBJECT
public:
    enum Kind { RootKind = 0, GeometryKind = 1, PenKind = 2, TextKind = 3 };

    explicit CScreenCaptureRoot(int shapeType, QGraphicsItem *parent = nullptr);
    ~CScreenCaptureRoot() override;

    virtual int itemKind() const { return RootKind; }
    virtual int shapeType() const { return m_nShapeType; }

    QRectF rectangle() const { return m_rect; }
    bool isFinished() const { return m_bFinished; }

protected:
    int m_nShapeType;
    QRectF m_rect;
    QPainterPath *m_pOutline;
    bool m_bFinished = false;
};
