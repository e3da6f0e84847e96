#pragma once

#include <QPoint>
#include <QScrollArea>

// A scroll area whose content can be dragged to scroll (once the owner switches it on) and that
// reports a plain click (press and release at one place) as closeDialog. Wheel events go to its
// parent.
class CKxScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit CKxScrollArea(QWidget *parent = nullptr);
    ~CKxScrollArea() override;

    void setDragScroll(bool on) { m_bDragScroll = on; }
    bool isDragScroll() const { return m_bDragScroll; }

    // A drag moves the content only once it has gone further than this many pixels.
    static constexpr int DragThreshold = 4;

signals:
    void closeDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_bDragging = false;
    bool m_bDragMoved = false;
    QPoint m_lastPos;
    bool m_bDragScroll = false;
    QPoint m_pressPos;
};
