/*
 * Freezes the desktop as a picture in a dialog laid over all monitors, lets the user choose a
 * region, and delivers that region with its drawings to the clipboard or a file. The mouse
 * handlers turn press, move and release into calls on one CSelectionRect, and the first release
 * brings up the toolbar. The first drawing tool starts annotation: a scene and a view are laid
 * over the region, and from then on the dialog's own mouse handling stands back. The phase follows
 * from a few flags and from whether the view exists, so those must change together. resultImage
 * makes the final picture for both ways out.
 */
#include "tools/CScreenCapture.h"

#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/Localizer.h"
#include "shell/CAppInstance.h"
#include "tools/CScreenCapToolbar.h"
#include "tools/CScreenCaptureScene.h"
#include "tools/CScreenCaptureView.h"
#include "tools/CSelectionRect.h"
#include "tools/DimmedImage.h"
#include "tools/ScaledPixels.h"
#include "tools/ScreenCaptureCommands.h"
#include "tools/ToolsLog.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QUndoStack>

using kxtools::scaled;

namespace {

// The opaque border marks a region still being dragged out; the slightly transparent one below
// marks a finished region and fills the handles.
const QColor kBorderColor(0, 174, 255, 255);
const QColor kSettledColor(0, 174, 255, 200);

// Kept for all captures. The hook is called with true at the end of construction and with false at
// the end of destruction, so the two calls pair up for each capture.
std::function<void(bool)> &capturingHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

// While this is empty, showNotice falls back to the message box.
CScreenCapture::NoticePresenter &noticePresenter()
{
    static CScreenCapture::NoticePresenter presenter;
    return presenter;
}

void showNoticeBox(QWidget *parent, const QString &text)
{
    ShowMessageBox(
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_SEND_NOFITY_DIALOG_TITLE")), text,
        parent, 0, 0, scaled(344), scaled(178));
}

} // namespace

CScreenCapture::CScreenCapture(QWidget *parent)
    : QDialog(parent)
    , m_nDragMode(CSelectionRect::None)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);

    // The virtual desktop over every monitor; its top-left is the dialog's origin.
    m_desktopRect = QApplication::desktop()->geometry();
    m_nDesktopWidth = m_desktopRect.width();
    m_nDesktopHeight = m_desktopRect.height();
    resize(m_nDesktopWidth, m_nDesktopHeight);

    // The picture has to be taken before the dialog is shown, or the dialog would be in it.
    // Everything painted later comes from this grab, so changes on the desktop do not show during
    // the capture.
    m_grab = QGuiApplication::primaryScreen()->grabWindow(
        0, m_desktopRect.left(), m_desktopRect.top(), m_nDesktopWidth, m_nDesktopHeight);
    // The image copy exists because single pixels can be read from a QImage but not from a
    // QPixmap; the magnifier needs that. The dimmed one is made once here, as paintEvent draws it
    // every time.
    m_plainImage = m_grab.toImage();
    m_dimmedImage = dimmedImage(m_plainImage);
    if (m_grab.isNull())
        qCWarning(lcKxTools) << "screen capture: the desktop could not be grabbed";

    showFullScreen();
    // Without tracking, moves would arrive only while a button is held, and the magnifier could
    // not follow the pointer before the first press.
    setMouseTracking(true);
    // Going full screen can fit the dialog to a single monitor, so size and place are set again to
    // cover them all.
    resize(m_nDesktopWidth, m_nDesktopHeight);
    move(m_desktopRect.topLeft());

    // The cursor position is global and the dialog works from its own top-left. With a second
    // monitor to the left, the desktop may start at -1920, and a cursor at -100 becomes 1820.
    m_pointer = QCursor::pos() - m_desktopRect.topLeft();
    // The limits are the last pixel column and row, not the size: a desktop 1920 wide gives 1919.
    m_pSelection = std::make_unique<CSelectionRect>(
        m_nDesktopWidth - 1, m_nDesktopHeight - 1, m_pointer.x(), m_pointer.y());
    m_pUndoStack = new QUndoStack(this);
    // Installed on the application so that Esc is seen whichever of its widgets has the focus.
    qApp->installEventFilter(this);

    if (capturingHook())
        capturingHook()(true);
}

// The filter goes first, since it reads members that are about to be deleted. Deleting the undo
// stack destroys its commands, so that happens while the scene they were made for still exists.
CScreenCapture::~CScreenCapture()
{
    qApp->removeEventFilter(this);
    delete m_pUndoStack;
    m_pUndoStack = nullptr;
    m_pSelection.reset();
    delete m_pToolbar;
    m_pToolbar = nullptr;
    delete m_pScene;
    m_pScene = nullptr;
    delete m_pView;
    m_pView = nullptr;
    if (capturingHook())
        capturingHook()(false);
}

void CScreenCapture::setCapturingHook(std::function<void(bool)> hook)
{
    capturingHook() = std::move(hook);
}

void CScreenCapture::setNoticePresenter(NoticePresenter presenter)
{
    noticePresenter() = std::move(presenter);
}

// The text is logged in either case, also when a presenter takes the place of the box.
void CScreenCapture::showNotice(const QString &text)
{
    qCWarning(lcKxTools).noquote() << "screen capture:" << text;
    if (noticePresenter())
        noticePresenter()(this, text);
    else
        showNoticeBox(this, text);
}

// The order of the tests matters: m_bSelected stays true while annotating, so the view has to be
// looked at first.
CScreenCapture::Phase CScreenCapture::phase() const
{
    if (m_pView)
        return Annotating;
    if (m_bSelected)
        return Selected;
    if (m_bSelecting)
        return Selecting;
    return Choosing;
}

// Only the first tool pushes UsingGraphicsFramework; a later one just switches the scene, so
// changing tools adds no undo step. QUndoStack::push runs the command's redo at once, which is why
// m_pScene is looked at only afterwards.
void CScreenCapture::useTool(int tool)
{
    if (!m_pView)
        m_pUndoStack->push(new UsingGraphicsFramework(this));
    if (m_pScene)
        m_pScene->setTool(tool);
}

void CScreenCapture::useRectangleTool()
{
    useTool(CScreenCaptureScene::RectangleTool);
}

void CScreenCapture::useEllipseTool()
{
    useTool(CScreenCaptureScene::EllipseTool);
}

void CScreenCapture::useArrowTool()
{
    useTool(CScreenCaptureScene::ArrowTool);
}

void CScreenCapture::usePenTool()
{
    useTool(CScreenCaptureScene::PenTool);
}

void CScreenCapture::useTextTool()
{
    useTool(CScreenCaptureScene::TextTool);
}

// Puts the drawing surface exactly over the selected region. A second call does nothing while a
// view exists, so drawings are not thrown away.
void CScreenCapture::startAnnotation()
{
    if (m_pView)
        return;
    m_regionPicture = m_grab.copy(m_pSelection->rect());
    m_pScene = new CScreenCaptureScene(this, m_regionPicture);
    // The scene starts at 0,0 and is as large as the picture, one unit to a pixel. resultImage
    // relies on both.
    m_pScene->setSceneRect(0, 0, m_regionPicture.width(), m_regionPicture.height());
    m_pView = new CScreenCaptureView(this);
    m_pView->setFrameShape(QFrame::NoFrame);
    m_pView->setGeometry(QRect(m_pSelection->rect().topLeft(), m_regionPicture.size()));
    m_pView->setScene(m_pScene);
    m_pView->show();
    // Typing and shortcuts for the drawings are meant for the view, so it takes the focus as soon
    // as it is up.
    m_pView->setFocus();
    setCursor(Qt::ArrowCursor);
    update();
}

// Ends annotation and returns to choosing a region, dropping the scene with what is drawn in it.
// The toolbar is only hidden; the next mouse release shows the same one again.
void CScreenCapture::resetToSelection()
{
    if (!m_pView)
        return;
    delete m_pScene;
    m_pScene = nullptr;
    delete m_pView;
    m_pView = nullptr;
    if (m_pToolbar) {
        m_pToolbar->clearToolButton();
        m_pToolbar->hide();
    }
    backToChoosing();
    update();
}

// Clearing m_bStarted is what lets the next press begin a new region. The pointer is read from the
// cursor because mouseMoveEvent does not follow it while a view exists, and the magnifier would
// otherwise appear at an old place.
void CScreenCapture::backToChoosing()
{
    m_bStarted = false;
    m_bSelecting = false;
    m_bMagnifierOn = true;
    m_bSelected = false;
    m_nDragMode = CSelectionRect::None;
    m_pointer = QCursor::pos() - m_desktopRect.topLeft();
    m_pSelection->setPointer(m_pointer.x(), m_pointer.y());
}

bool CScreenCapture::canUndo() const
{
    return m_pUndoStack->canUndo();
}

void CScreenCapture::undo()
{
    if (m_pUndoStack->canUndo())
        m_pUndoStack->undo();
}

void CScreenCapture::pushAddItem(QGraphicsScene *scene, QGraphicsItem *item)
{
    // The stack owns the command from here on and runs its redo at once.
    m_pUndoStack->push(new AddGraphicsItem(scene, item));
}

// Puts the toolbar below the region, else above it, else inside its top. With a height of 26 on a
// desktop 1080 high, a region ending at 1040 needs 1040 + 25 + 6 = 1071 and gets the toolbar at
// 1045. One ending at 1060 would need 1091, so the toolbar goes 31 above the region's top; with
// that top at 10 this would be -21, and it lands inside at 15.
void CScreenCapture::placeToolbar()
{
    if (!m_pToolbar)
        return;
    const int w = m_pToolbar->width();
    const int h = m_pToolbar->height();
    const QRect region = m_pSelection->rect();
    int y = region.bottom() + 5;
    if (region.bottom() + (h - 1) + 6 > m_nDesktopHeight) {
        y = region.top() - (h - 1) - 6;
        if (y < 0)
            y = region.top() + 5;
    }
    // The toolbar is a window of its own, placed on the screen.
    const int x = region.right() >= w ? region.right() - w : 0;
    // The right edges line up unless the region ends too far left: with a width of 280, a right
    // edge at 500 gives 220 and one at 200 gives 0. The desktop's top-left is added since a window
    // is moved in global coordinates.
    m_pToolbar->move(QPoint(x, y) + m_desktopRect.topLeft());
}

// Without a scene nothing was drawn, and the region is cut straight from the undimmed grab.
QImage CScreenCapture::resultImage()
{
    if (!m_pScene)
        return m_grab.copy(m_pSelection->rect()).toImage();
    // A text still being typed is fixed first, so no cursor or frame lands in the picture.
    if (m_pScene->focusItem())
        m_pScene->setFocusItem(nullptr);
    const QRectF area = m_pScene->sceneRect();
    const int width = int(area.width());
    const int height = int(area.height());
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Source and target have the same size, so the scene is drawn at 1:1 and the aspect setting
    // changes nothing.
    m_pScene->render(
        &painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height), Qt::KeepAspectRatio);
    return image;
}

void CScreenCapture::finishToClipboard()
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(resultImage());
    // Closes the dialog as accepted, after the picture has been made from the scene.
    accept();
}

// QSaveFile writes to a temporary file and puts it in place only on commit, so a file already at
// the path survives a failure at any step. Each failure is logged and returned as false; telling
// the user is left to the caller.
bool CScreenCapture::writeResultImage(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcKxTools).noquote()
            << "screen capture: cannot write" << path << ":" << file.errorString();
        return false;
    }
    // The suffix decides the format, in lower case: "shot.PNG" is written as png. A suffix Qt has
    // no writer for makes the write below fail.
    QImageWriter writer(&file, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(resultImage())) {
        qCWarning(lcKxTools).noquote()
            << "screen capture: cannot write" << path << ":" << writer.errorString();
        // Drops the temporary file, so that a half-written picture cannot replace the old one.
        file.cancelWriting();
        return false;
    }
    // Only now does the file appear under its name, and this step can fail by itself, for instance
    // when the last data does not fit on the disk.
    if (!file.commit()) {
        qCWarning(lcKxTools).noquote()
            << "screen capture: cannot write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

bool CScreenCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::InputMethodQuery && m_pView && m_pView->hasFocus()) {
        // The event type checked above makes this cast valid. Only Qt::ImEnabled is answered here,
        // and only if the query asks for it.
        auto *query = static_cast<QInputMethodQueryEvent *>(event);
        if (query->queries() & Qt::ImEnabled)
            query->setValue(Qt::ImEnabled, true);
    } else if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Esc cancels from anywhere, but a file dialog or a notice over the capture keeps its
        // own Esc.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == this) {
            reject();
            // Returning true stops the key here, so keyPressEvent does not reject the dialog a
            // second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CScreenCapture::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Arrow keys move the region only between the first release and the first tool. Once a view
    // exists the drawings depend on the region's place and size, so it must not move.
    if (!m_bSelected || m_pView) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A refused step changes nothing; the toolbar stays where it is.
    const QPoint by = CSelectionRect::arrowKeyStep(event->key());
    // A step of 0,0 stands for a key that is no arrow, and such keys get the dialog's usual
    // handling.
    if (by.isNull()) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (!m_pSelection->stepBy(by.x(), by.y()))
        return;
    update();
}

// Either begins a new region or decides what the coming drag does to a finished one. m_bStarted
// stays set until backToChoosing, so once a region exists a further press edits it and does not
// begin another.
void CScreenCapture::mousePressEvent(QMouseEvent *event)
{
    if (m_pView || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->pos();
    if (!m_bStarted) {
        m_bStarted = true;
        m_bSelecting = true;
    }
    // The anchor is the corner that stays put; setEnd then moves the opposite one.
    if (m_bSelecting)
        m_pSelection->setAnchor(at.x(), at.y());
    if (!m_bSelected)
        return;
    const CSelectionRect &s = *m_pSelection;
    // Asked before the edges, so a press inside always moves the region. m_dragPoint holds the
    // last pointer position for this kind of drag.
    if (s.contains(at.x(), at.y())) {
        m_nDragMode = CSelectionRect::Inside;
        m_dragPoint = at;
        setCursor(Qt::SizeAllCursor);
        return;
    }
    if (!s.isNearEdge(at.x(), at.y())) {
        m_nDragMode = CSelectionRect::None;
        setCursor(Qt::ArrowCursor);
        return;
    }
    const int kind = s.hitTest(at.x(), at.y());
    QPoint anchor;
    switch (kind) {
    // For an edge, m_dragPoint is a corner on that edge and the anchor is the corner opposite. The
    // move handler then changes one coordinate only: with a region from 100,100 to 300,200,
    // dragging the right edge to 350 moves the end from 300,200 to 350,200 and leaves the height
    // alone.
    case CSelectionRect::RightEdge:
    case CSelectionRect::BottomEdge:
        m_dragPoint = s.bottomRight();
        anchor = s.topLeft();
        break;
    case CSelectionRect::LeftEdge:
        m_dragPoint = s.bottomLeft();
        anchor = s.topRight();
        break;
    case CSelectionRect::TopEdge:
        m_dragPoint = s.topRight();
        anchor = s.bottomLeft();
        break;
    // For a corner, the anchor is worked out from the pointer, not from the region, so the size
    // does not jump when the press is slightly off the corner. With a size of 200 by 100, a press
    // at 302,203 gives an anchor of 102,103. The other three corners do the same with the signs
    // turned.
    case CSelectionRect::BottomRight:
        m_dragPoint = anchor = QPoint(at.x() - s.width(), at.y() - s.height());
        break;
    case CSelectionRect::TopLeft:
        m_dragPoint = anchor = QPoint(at.x() + s.width(), at.y() + s.height());
        break;
    case CSelectionRect::BottomLeft:
        m_dragPoint = anchor = QPoint(at.x() + s.width(), at.y() - s.height());
        break;
    case CSelectionRect::TopRight:
        m_dragPoint = anchor = QPoint(at.x() - s.width(), at.y() + s.height());
        break;
    default:
        break;
    }
    m_pSelection->setAnchor(anchor.x(), anchor.y());
    m_nDragMode = kind;
    setCursor(CSelectionRect::cursorFor(kind));
}

// Serves three states in turn: dragging out a new region, following the pointer for the magnifier,
// and editing a finished region.
void CScreenCapture::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pView)
        return;
    const QPoint at = event->pos();
    // With tracking on, moves arrive without a button too, so the button is checked before the
    // region changes.
    if (m_bSelecting && (event->buttons() & Qt::LeftButton))
        m_pSelection->setEnd(at.x(), at.y());
    if (m_bMagnifierOn) {
        m_pointer = at;
        m_pSelection->setPointer(at.x(), at.y());
    }
    if (m_bSelected) {
        const CSelectionRect &s = *m_pSelection;
        // During a drag the cursor keeps the shape of that drag, even when the pointer passes over
        // another part of the region.
        if (m_nDragMode != CSelectionRect::None)
            setCursor(CSelectionRect::cursorFor(m_nDragMode));
        else if (s.contains(at.x(), at.y()))
            setCursor(Qt::SizeAllCursor);
        else if (s.isNearEdge(at.x(), at.y()))
            setCursor(CSelectionRect::cursorFor(s.hitTest(at.x(), at.y())));
        else
            setCursor(Qt::ArrowCursor);
        switch (m_nDragMode) {
        case CSelectionRect::RightEdge:
        case CSelectionRect::LeftEdge:
            m_dragPoint.setX(at.x());
            m_pSelection->setEnd(m_dragPoint.x(), m_dragPoint.y());
            break;
        case CSelectionRect::BottomEdge:
        case CSelectionRect::TopEdge:
            m_dragPoint.setY(at.y());
            m_pSelection->setEnd(m_dragPoint.x(), m_dragPoint.y());
            break;
        case CSelectionRect::BottomRight:
        case CSelectionRect::TopRight:
        case CSelectionRect::BottomLeft:
        case CSelectionRect::TopLeft:
            m_pSelection->setEnd(at.x(), at.y());
            break;
        // Each move passes on only the step since the last one, which is why m_dragPoint is
        // updated: going from 100 to 103 and then to 107 moves the region by 3 and then by 4.
        case CSelectionRect::Inside:
            m_pSelection->moveBy(at.x() - m_dragPoint.x(), at.y() - m_dragPoint.y());
            m_dragPoint = at;
            break;
        default:
            break;
        }
    }
    // Keeps the toolbar beside a region that is being moved or resized; before the first release
    // there is no toolbar and this does nothing.
    placeToolbar();
    update();
}

// A right click cancels the capture, but only until annotation starts. A left release settles the
// region and ends any drag.
void CScreenCapture::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pView)
        return;
    if (event->button() == Qt::RightButton) {
        reject();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The magnifier helps only with the first choice; backToChoosing turns it on again.
    m_bMagnifierOn = false;
    if (m_bSelecting) {
        m_pSelection->setEnd(event->pos().x(), event->pos().y());
        m_bSelecting = false;
    }
    m_bSelected = true;
    m_nDragMode = CSelectionRect::None;
    // Made once and reused for later regions. It is placed before it is shown, because its
    // showEvent lines up the second toolbars with its position.
    if (!m_pToolbar)
        m_pToolbar = new CScreenCapToolbar(this, this);
    placeToolbar();
    m_pToolbar->ShowToolbar(false);
    update();
}

// Works as a shortcut for OK as soon as a region is selected.
void CScreenCapture::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_bSelected)
        return;
    // Inside the drawing surface a double-click is the view's.
    if (m_pView && m_pView->geometry().contains(event->pos()))
        return;
    finishToClipboard();
}

// Draws the dimmed desktop first and then the region from the undimmed grab, so the region stands
// out bright. While annotating, the view draws the region itself and the dimmed desktop is enough.
void CScreenCapture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_dimmedImage);
    if (m_pView)
        return;
    QFont font(CAppInstance::GetInstance()->getSkinStyle()->getFontName());
    font.setPointSize(8);
    painter.setFont(font);
    if (m_bSelecting)
        paintRegion(painter, m_grab.copy(m_pSelection->rect()), kBorderColor);
    // Comes after the region, so the panel lies on top of it during the first drag.
    if (m_bMagnifierOn)
        paintMagnifier(painter);
    if (m_bSelected) {
        m_regionPicture = m_grab.copy(m_pSelection->rect());
        paintRegion(painter, m_regionPicture, kSettledColor);
    }
}

void CScreenCapture::paintRegion(QPainter &painter, const QPixmap &picture, const QColor &border)
{
    const CSelectionRect &s = *m_pSelection;
    painter.drawPixmap(s.rect().topLeft(), picture);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // The border lies on the region's own outer pixels.
    painter.drawRect(QRect(s.rect().left(), s.rect().top(), s.width(), s.height()));
    // The handles come after the border so that they cover it, and they are outlined with the pen
    // set above.
    paintHandles(painter);
    paintSizeLabel(painter);
}

void CScreenCapture::paintHandles(QPainter &painter)
{
    const CSelectionRect &s = *m_pSelection;
    const int size = scaled(5);
    painter.setBrush(kSettledColor);
    // Each square starts 2 pixels before its point: with a size of 5, a point at 100 is covered
    // from 98 to 102.
    for (const QPoint &p : { s.rightMiddle(), s.leftMiddle(), s.bottomMiddle(), s.topMiddle(),
             s.bottomRight(), s.topRight(), s.bottomLeft(), s.topLeft() })
        painter.drawRect(QRect(p.x() - 2, p.y() - 2, size, size));
}

void CScreenCapture::paintSizeLabel(QPainter &painter)
{
    const CSelectionRect &s = *m_pSelection;
    const QSize size(scaled(60), scaled(15));
    // Above the region the label starts 18 higher, so with a height of 15 it leaves a gap of 3.
    // Without room there it goes 3 pixels inside the top-left corner.
    m_sizeLabel = s.hasRoomAbove() ? QRect(QPoint(s.rect().left(), s.rect().top() - 18), size)
                                   : QRect(s.rect().topLeft() + QPoint(3, 3), size);
    painter.setPen(QColor(0, 0, 0, 150));
    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawRect(m_sizeLabel);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.drawText(
        m_sizeLabel, Qt::AlignCenter, QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()));
}

void CScreenCapture::paintMagnifier(QPainter &painter)
{
    const CSelectionRect &s = *m_pSelection;
    const int source = scaled(20);
    // Takes a square around the pointer. QImage::copy fills whatever lies beyond the image, so the
    // desktop's edges need no special case. m_regionPicture is only borrowed here; paintEvent and
    // startAnnotation fill it anew for the region.
    m_regionPicture = QPixmap::fromImage(m_plainImage.copy(
        QRect(m_pointer - QPoint(scaled(10), scaled(10)), QSize(source, source))));

    // The panel's place beside the pointer, its offsets and margin at the panel's own scale,
    // so that at any factor it stays off the pointer.
    static const QPoint offsets[]
        = { QPoint(10, 10), QPoint(10, -130), QPoint(-110, 10), QPoint(-110, -130) };
    // The quadrant is used directly as an index, so it has to be from 0 to 3: below right, above
    // right, below left, above left. The -110 is the panel's side of 100 plus a gap of 10, and the
    // -130 is the same side plus the 30 of the caption under it.
    const QPoint offset = offsets[s.magnifierQuadrant(scaled(150))];
    const int px = m_pointer.x() + scaled(offset.x());
    const int py = m_pointer.y() + scaled(offset.y());
    const int side = scaled(100);

    // Despite its name, this is where the enlarged picture goes. A source side of 20 on a side of
    // 100 gives fivefold enlargement.
    m_zoomSource = QRect(px, py, side, side);
    painter.drawPixmap(m_zoomSource, m_regionPicture);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(67, 192, 252, 200), scaled(4)));
    painter.drawLine(px + scaled(50), py + scaled(3), px + scaled(50), py + scaled(97));
    painter.drawLine(px + scaled(3), py + scaled(50), px + scaled(97), py + scaled(50));
    painter.setPen(QPen(QColor(255, 255, 255, 200), scaled(2)));
    painter.drawRect(QRect(px + 1, py + 1, scaled(98), scaled(98)));
    const QPen frame(QColor(0, 0, 0, 200), 1);
    painter.setPen(frame);
    painter.drawRect(m_zoomSource);

    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawRect(QRect(px, py + side, side, scaled(30)));
    // The two text lines of 15 each fill the band of 30 drawn above.
    m_zoomLine1 = QRect(px, py + side, side, scaled(15));
    m_zoomLine2 = QRect(px, py + side + scaled(15), side, scaled(15));
    // The pointer may lie outside the image, for example if the grab failed; the colour is then
    // shown as RGB(0,0,0).
    const QRgb under = m_plainImage.valid(m_pointer) ? m_plainImage.pixel(m_pointer) : 0;
    painter.setPen(QColor(255, 255, 255, 255));
    m_strZoomSize = QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
    m_strZoomColour
        = QStringLiteral("RGB(%1,%2,%3)").arg(qRed(under)).arg(qGreen(under)).arg(qBlue(under));
    painter.drawText(m_zoomLine1, Qt::AlignCenter, m_strZoomSize);
    painter.drawText(m_zoomLine2, Qt::AlignCenter, m_strZoomColour);
}
