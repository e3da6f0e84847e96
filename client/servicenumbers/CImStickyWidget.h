#pragma once

#include <QPointer>
#include <QWidget>

// A placeholder inside a window that keeps a separate top-level window (the target) exactly
// over its own rectangle: the target follows every move, resize, show, hide and close of the
// placeholder. Key events stop here. The target is not owned. GUI thread.
class CImStickyWidget : public QWidget
{
    Q_OBJECT
public:
    CImStickyWidget(QWidget *target, QWidget *parent);
    ~CImStickyWidget() override;

    void setTarget(QWidget *target) { m_pTarget = target; }
    QWidget *target() const { return m_pTarget; }
    // The target resized to the placeholder and moved to its top-left corner on the screen.
    void updateTargetGeometry();
    // The window around moved: a child keeps its place relative to its parent, so the window
    // passes its own moves on.
    void followWindowMove(QMoveEvent *event) { moveEvent(event); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<QWidget> m_pTarget;
};
