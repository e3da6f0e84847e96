#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>

class CScreenCapToolbar;
class CScreenCaptureScene;
class CScreenCaptureView;
class CSelectionRect;
class QGraphicsItem;
class QGraphicsScene;
class QUndoStack;

// The full-screen capture: it freezes the whole virtual desktop, shows it dimmed, lets the user
// drag out a region (with a magnifier and a colour readout), move and resize it with handles,
// the mouse or the arrow keys, and draw on it with the toolbar's tools, every drawing one undo
// step. Run modally once: Accepted means the result image is on the clipboard; Rejected that
// nothing was put there (also after saving to a file). GUI thread.
class CScreenCapture : public QDialog
{
    Q_OBJECT
public:
    // What the dialog's state is in; the toolbar reads it too.
    enum Phase { Choosing, Selecting, Selected, Annotating };

    explicit CScreenCapture(QWidget *parent = nullptr);
    ~CScreenCapture() override;

    // The toolbar's tools: the first lays the drawing surface over the region, as an undo step.
    void useRectangleTool();
    void useEllipseTool();
    void useArrowTool();
    void usePenTool();
    void useTextTool();

    // The drawing surface's undo step: laid over the region, and taken away again (back to
    // choosing a region).
    void startAnnotation();
    void resetToSelection();

    bool canUndo() const;
    void undo();
    // A finished item becomes one undo step.
    void pushAddItem(QGraphicsScene *scene, QGraphicsItem *item);

    // Puts the toolbar beside the region: below it, above it when there is no room below, inside
    // it when there is none above either.
    void placeToolbar();

    // The region's picture with everything drawn on it.
    QImage resultImage();
    // Puts the result on the clipboard and accepts (OK, or a double-click).
    void finishToClipboard();
    // Writes the result to a file whole, in the format its suffix names; false, with a
    // warning, when the file could not be written (then nothing of it is left).
    bool writeResultImage(const QString &path);
    // Tells the user, over the capture, that something failed.
    void showNotice(const QString &text);

    Phase phase() const;
    const CSelectionRect *selection() const { return m_pSelection.get(); }
    QRect desktopRect() const { return m_desktopRect; }
    CScreenCapToolbar *toolbar() const { return m_pToolbar; }
    CScreenCaptureView *annotationView() const { return m_pView; }
    CScreenCaptureScene *annotationScene() const { return m_pScene; }
    QUndoStack *undoStack() const { return m_pUndoStack; }
    // Rectangles of the last paint: the magnifier's panel, its two text lines, the size label.
    QRect zoomSource() const { return m_zoomSource; }
    QRect zoomLine1() const { return m_zoomLine1; }
    QRect zoomLine2() const { return m_zoomLine2; }
    QRect sizeLabel() const { return m_sizeLabel; }
    // The magnifier's two lines of the last paint: the region's size and the colour under the
    // pointer.
    QString zoomSizeText() const { return m_strZoomSize; }
    QString zoomColourText() const { return m_strZoomColour; }

    // Told true when a capture opens and false when it closes (the sign-in window's hot key
    // is ignored in between). The shell sets it once; none by default.
    static void setCapturingHook(std::function<void(bool capturing)> hook);
    // How notices are shown; the default is a message box over the capture. Tests set their
    // own; an empty function puts the default back.
    using NoticePresenter = std::function<void(QWidget *parent, const QString &text)>;
    static void setNoticePresenter(NoticePresenter presenter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void useTool(int tool);
    void backToChoosing();
    void paintRegion(QPainter &painter, const QPixmap &picture, const QColor &border);
    void paintHandles(QPainter &painter);
    void paintSizeLabel(QPainter &painter);
    void paintMagnifier(QPainter &painter);

    std::unique_ptr<CSelectionRect> m_pSelection;
    int m_nDesktopWidth = 0;
    int m_nDesktopHeight = 0;
    QRect m_desktopRect;
    QPixmap m_grab;
    QImage m_plainImage;
    QImage m_dimmedImage;
    bool m_bSelecting = false;
    bool m_bMagnifierOn = true;
    QPoint m_pointer;
    QPixmap m_regionPicture;
    QRect m_zoomSource;
    QRect m_zoomLine1;
    QRect m_zoomLine2;
    QRect m_sizeLabel;
    QString m_strZoomSize;
    QString m_strZoomColour;
    bool m_bSelected = false;
    QPoint m_dragPoint;
    int m_nDragMode;
    bool m_bStarted = false;
    CScreenCapToolbar *m_pToolbar = nullptr;
    QUndoStack *m_pUndoStack = nullptr;
    CScreenCaptureView *m_pView = nullptr;
    CScreenCaptureScene *m_pScene = nullptr;
};
