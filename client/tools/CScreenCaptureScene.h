#pragma once

#include <QGraphicsScene>
#include <QPixmap>

class CScreenCapture;
class CScreenCaptureRoot;
class CScreenCaptureText;
class QGraphicsItem;

// The drawing surface of the capture: the chosen region's picture as background, the tool the
// toolbar chose, and the item being drawn. Each finished item becomes one undo step of the
// capture dialog.
class CScreenCaptureScene : public QGraphicsScene
{
    Q_OBJECT
public:
    enum Tool { NoTool = 0, RectangleTool, EllipseTool, ArrowTool, PenTool, TextTool };

    // capture may be null: then finished items are kept without undo steps.
    CScreenCaptureScene(
        CScreenCapture *capture, const QPixmap &background, QObject *parent = nullptr);
    ~CScreenCaptureScene() override;

    void setTool(int tool) { m_nTool = tool; }
    int tool() const { return m_nTool; }
    const QPixmap &backgroundPicture() const { return m_background; }
    CScreenCaptureRoot *itemBeingDrawn() const { return m_pDrawing; }

public slots:
    // A text that keeps its text becomes an undo step; an empty one goes.
    void editorLostFocus(CScreenCaptureText *item);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    CScreenCapture *m_pCapture;
    int m_nTool = NoTool;
    QPixmap m_background;
    CScreenCaptureRoot *m_pDrawing = nullptr;
};

// Deletes an annotation item as what its kind says it is; anything else is left alone.
void destroyItem(QGraphicsScene *scene, QGraphicsItem *item);
// Takes the item out of the scene, deletes it and repaints the scene: an item's undo.
void removeAndDestroyItem(QGraphicsScene *scene, QGraphicsItem *item);
