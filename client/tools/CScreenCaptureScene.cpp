/*
 * Creates annotation items from mouse presses and hands finished ones to the capture dialog. For
 * the drawing tools, m_pDrawing is set from press to release, and the scene passes the mouse
 * events to that item directly. Texts take the normal Qt route and are finished when they lose the
 * focus. The functions at the end delete items according to their kind.
 */
#include "tools/CScreenCaptureScene.h"

#include "tools/CScreenCapture.h"
#include "tools/CScreenCaptureGeometry.h"
#include "tools/CScreenCapturePen.h"
#include "tools/CScreenCaptureText.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QTextDocument>

CScreenCaptureScene::CScreenCaptureScene(
    CScreenCapture *capture, const QPixmap &background, QObject *parent)
    : QGraphicsScene(parent)
    , m_pCapture(capture)
    , m_background(background)
{
    setBackgroundBrush(QBrush(m_background));
}

CScreenCaptureScene::~CScreenCaptureScene()
{
    // A text that loses the focus now becomes no undo step.
    m_pCapture = nullptr;
    m_pDrawing = nullptr;
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (auto *root = dynamic_cast<CScreenCaptureRoot *>(item)) {
            // Removing a focused text can make it emit lostFocus, which must not reach
            // editorLostFocus() while the item is being destroyed here.
            root->disconnect(this);
            removeItem(item);
            destroyItem(this, item);
        }
    }
}

void CScreenCaptureScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    switch (m_nTool) {
    case RectangleTool:
    case EllipseTool:
    case ArrowTool:
    case PenTool: {
        // The tools start one higher than the shapes: EllipseTool is 2 and Ellipse is 1, hence the
        // minus 1.
        if (m_nTool == PenTool)
            m_pDrawing = new CScreenCapturePen;
        else
            m_pDrawing = new CScreenCaptureGeometry(m_nTool - 1);
        // The position has to be set before the press is passed on, because a shape computes its
        // start relative to it.
        m_pDrawing->setPos(event->scenePos());
        addItem(m_pDrawing);
        if (m_nTool == PenTool)
            static_cast<CScreenCapturePen *>(m_pDrawing)->mousePressEvent(event);
        else
            static_cast<CScreenCaptureGeometry *>(m_pDrawing)->mousePressEvent(event);
        // The items already drawn never see a press while a drawing tool is chosen.
        event->accept();
        return;
    }
    case TextTool: {
        auto *text = new CScreenCaptureText;
        text->setPos(event->scenePos());
        // The text wraps at the region's right border.
        text->setTextWidth(sceneRect().right() - event->scenePos().x());
        addItem(text);
        connect(text, &CScreenCaptureText::lostFocus, this, &CScreenCaptureScene::editorLostFocus);
        // Unlike the drawing tools, this goes on to the base class, which delivers the press to
        // the items under the pointer, the new text included.
        break;
    }
    default:
        break;
    }
    QGraphicsScene::mousePressEvent(event);
}

void CScreenCaptureScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pDrawing) {
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    if (m_pDrawing->itemKind() == CScreenCaptureRoot::PenKind)
        static_cast<CScreenCapturePen *>(m_pDrawing)->mouseMoveEvent(event);
    else
        static_cast<CScreenCaptureGeometry *>(m_pDrawing)->mouseMoveEvent(event);
}

void CScreenCaptureScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pDrawing) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    CScreenCaptureRoot *item = m_pDrawing;
    if (item->itemKind() == CScreenCaptureRoot::PenKind)
        static_cast<CScreenCapturePen *>(item)->mouseReleaseEvent(event);
    else
        static_cast<CScreenCaptureGeometry *>(item)->mouseReleaseEvent(event);
    // Cleared before the item is handed over, so later moves go to the base class again.
    m_pDrawing = nullptr;
    if (m_pCapture)
        m_pCapture->pushAddItem(this, item);
}

void CScreenCaptureScene::editorLostFocus(CScreenCaptureText *item)
{
    if (!item->document()->toPlainText().isEmpty()) {
        if (m_pCapture)
            m_pCapture->pushAddItem(this, item);
        return;
    }
    removeItem(item);
    // The call comes from inside the item's own focusOutEvent(), which still runs code afterwards,
    // so deletion waits for the event loop.
    item->deleteLater();
}

void destroyItem(QGraphicsScene *, QGraphicsItem *item)
{
    auto *root = dynamic_cast<CScreenCaptureRoot *>(item);
    if (!root)
        return;
    switch (root->itemKind()) {
    case CScreenCaptureRoot::GeometryKind:
        delete static_cast<CScreenCaptureGeometry *>(root);
        break;
    case CScreenCaptureRoot::PenKind:
        delete static_cast<CScreenCapturePen *>(root);
        break;
    case CScreenCaptureRoot::TextKind:
        delete static_cast<CScreenCaptureText *>(root);
        break;
    default:
        break;
    }
}

void removeAndDestroyItem(QGraphicsScene *scene, QGraphicsItem *item)
{
    // removeItem() passes ownership to the caller, so the item can then be deleted without the
    // scene still holding it.
    scene->removeItem(item);
    destroyItem(scene, item);
    scene->update();
}
