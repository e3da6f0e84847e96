#pragma once

#include "controls/KxControlsGlobal.h"

#include <QFrame>
#include <QPointer>
#include <QRect>

// A frame that moves and resizes its target with the mouse: a left-button drag on the frame
// moves the target, one that starts in an edge or corner zone resizes it. Frameless windows put
// such frames under all their content. Mouse events are passed on to the parent after the frame
// has seen them, so nested frames all take part in one drag.
class KXCONTROLS_EXPORT CKXFrame : public QFrame
{
    Q_OBJECT
public:
    // Zones under the cursor.
    enum Region {
        RegionNone = 0,
        RegionTop = 1,
        RegionBottom = 2,
        RegionLeft = 3,
        RegionRight = 4,
        RegionTopLeft = 5,
        RegionBottomLeft = 6,
        RegionBottomRight = 7,
        RegionTopRight = 8,
    };

    // target: the widget moved and resized (not owned); without one the frame acts on its own
    // top-level window.
    explicit CKXFrame(QWidget *target = nullptr, QWidget *parent = nullptr);
    ~CKXFrame() override;

    virtual void SetResizeable(bool resizable);
    virtual void SetMovable(bool movable);
    virtual void SetDoubleClickFunction(bool enabled);
    // Position limits of moves in pixels, -1 for none: the top edge stays at or below top and
    // the left edge at or right of left; the window stays at least bottom (right) pixels above
    // (left of) the primary screen's bottom (right) edge.
    virtual void SetPosLimit(int top, int bottom, int left, int right);

    // How long the pointer must stay in a zone before the resize cursor shows (100 ms).
    void setCursorCheckDelay(int milliseconds);
    // Delayed checks run so far: a test waits for one more before it checks that none showed
    // a zone.
    int cursorChecks() const { return m_nCursorChecks; }
    int region() const { return m_nRegion; }
    bool isResizing() const { return m_bResizing; }
    bool isMoving() const { return m_bMoving; }
    // The widget the frame acts on.
    QWidget *target() const;

signals:
    void MouseDoubleClick();
    void RestoreWhenMaximizeMove();
    void ParentResizeEnd();

protected slots:
    void slot_timerCheckCursor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // Finds the zone of globalPos. Deferred, a position in a zone only schedules a check of the
    // cursor after the delay; a position outside every zone clears the zone at once.
    void checkRegion(const QPoint &globalPos, bool deferred);
    void startTimer();

private:
    void setRegion(int region, Qt::CursorShape shape);
    void clearRegion();
    bool outerFrameResizes() const;
    void resizeTarget(const QPoint &globalPos);
    void moveTarget(const QPoint &globalPos);

    bool m_bResizeable = false;
    int m_nDragX = 0;
    int m_nDragY = 0;
    bool m_bMovable = false;
    bool m_bMoving = false;
    bool m_bDoubleClick = false;
    int m_nRegion = RegionNone;
    bool m_bResizing = false;
    QPointer<QWidget> m_pTarget;
    bool m_bCheckPending = false;
    int m_nCursorChecks = 0;
    int m_nLimitTop = -1;
    int m_nLimitBottom = -1;
    int m_nLimitLeft = -1;
    int m_nLimitRight = -1;
    QRect m_screenRect;
    int m_nCheckDelayMs = 100;
};
