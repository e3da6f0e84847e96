/*
 * Keeps one picture window that is deleted on closing and built again on the next request.
 * LoadImage takes a plain path or an item with a task id after a bar, and ends in showFile,
 * showWaiting or showExpired; transfer results arrive later in the two task slots, matched by
 * m_strExpectedPath. showFile sets the window size, the fitted zoom and the source pixmap, on
 * which rotation and wheel zoom then work through redisplay. m_bLoaded tells a real picture from
 * the placeholder and the waiting animation. Previous and next need SetImageList besides
 * LoadImage, and ShowOnCursorScreen comes last.
 */
#include "messageview/CKXImageViewer.h"

#include "controls/CKXAnimateTextEdit.h"
#include "controls/CKXFrame.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxToolButton.h"
#include "filetransfer/CIMFileTaskParam.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CKxScrollArea.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "input/CKXChatEdit.h"
#include "messageview/CKXHistoryCommon.h"
#include "messageview/MessageViewLog.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QMovie>
#include <QScreen>
#include <QWheelEvent>

CKXImageViewer *CKXImageViewer::m_pInstance = nullptr;

namespace {

// Degrees clockwise, kept to 0, 90, 180 or 270 by RotateImageView. It is no member of the window,
// so the turn carries over to the next picture and outlives a closed viewer.
int g_rotation = 0;

// Scales a length by the interface factor and cuts the fraction: at 1.25, 46 gives 57.
int F(int n)
{
    return int(n * KxClient::uiFactor());
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// Without an account the answer is no, so the save controls stay hidden.
bool imageSaveAllowed()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account && account->GetUserPrivileges().getImageSaveAccess();
}

// Both paths go into one arg call, which fills the marks in a single pass. With chained calls, a
// percent sign and digit inside the first path could be taken for a mark.
QString buttonSheet(const QString &normal, const QString &over)
{
    return QStringLiteral("QPushButton{border:none; border-image:url(%1);} "
                          "QPushButton:hover{border-image:url(%2);}")
        .arg(normal, over);
}

} // namespace

// Built on first use, and again after a close, since the destructor clears m_pInstance. Callers
// should not keep the pointer, because WA_DeleteOnClose ends the object with its window.
CKXImageViewer *CKXImageViewer::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CKXImageViewer();
    return m_pInstance;
}

CKXImageViewer *CKXImageViewer::existing()
{
    return m_pInstance;
}

void CKXImageViewer::installAsPictureOpener()
{
    CKXChatEdit::setImageViewerOpener([](const QString &path) {
        // The picture is loaded before the window is placed: showFile sizes the window and centres
        // it on the primary screen, and ShowOnCursorScreen needs that size to centre it where the
        // cursor is.
        CKXImageViewer *viewer = GetInstance();
        viewer->LoadImage(path);
        viewer->ShowOnCursorScreen();
    });
}

int CKXImageViewer::rotation()
{
    return g_rotation;
}

QString CKXImageViewer::skin(const QString &prefix, const QString &name) const
{
    return CAppInstance::GetInstance()->getSkinPath(prefix, name);
}

CKXImageViewer::CKXImageViewer()
    : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The content frame paints black at alpha 125 of 255. The desktop shows through it only if the
    // window behind it is translucent too.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setMinimumSize(F(600), F(400));

    m_pContentFrame = new CKXFrame(this, this);
    m_pContentFrame->setObjectName(QStringLiteral("imageviewcontentframe"));
    m_pContentFrame->setFrameShape(QFrame::NoFrame);
    // The selector includes the object name, so children that are frames themselves, such as
    // labels, do not pick up the dark background and border.
    m_pContentFrame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: rgba(0,0,0,125); border-width: 1px; "
                       "border-style: solid; border-radius: 2px; border-color: rgb(0, 0, 0);}")
            .arg(m_pContentFrame->objectName()));
    m_pContentFrame->SetMovable(true);

    m_pScrollArea = new CKxScrollArea(m_pContentFrame);
    m_pScrollArea->setAlignment(Qt::AlignCenter);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setStyleSheet(QStringLiteral("background:transparent;"));
    m_pPicture = new CKxLabel(m_pScrollArea);
    m_pPicture->setAlignment(Qt::AlignCenter);
    m_pScrollArea->setWidget(m_pPicture);

    const QString view = QStringLiteral(":/imageview");
    m_pCloseButton = new CKxPushButton(m_pContentFrame);
    m_pCloseButton->setStyleSheet(
        buttonSheet(skin(view, QStringLiteral("/imageview/closeBtn_Normal.png")),
            skin(view, QStringLiteral("/imageview/closeBtn_Over.png"))));
    m_pCloseButton->setFixedSize(F(46), F(46));
    connect(m_pCloseButton, &QPushButton::clicked, this, &CKXImageViewer::SLOT_OnCloseBtnClick);
    m_pPreviousButton = new CKxPushButton(m_pContentFrame);
    m_pPreviousButton->setStyleSheet(
        buttonSheet(skin(view, QStringLiteral("/imageview/PreviousBtn_Normal.png")),
            skin(view, QStringLiteral("/imageview/PreviousBtn_Over.png"))));
    m_pPreviousButton->setFixedSize(F(46), F(75));
    connect(m_pPreviousButton, &QPushButton::clicked, this, &CKXImageViewer::PreviousImageView);
    m_pNextButton = new CKxPushButton(m_pContentFrame);
    m_pNextButton->setStyleSheet(
        buttonSheet(skin(view, QStringLiteral("/imageview/NextBtn_Normal.png")),
            skin(view, QStringLiteral("/imageview/NextBtn_Over.png"))));
    m_pNextButton->setFixedSize(F(46), F(75));
    connect(m_pNextButton, &QPushButton::clicked, this, &CKXImageViewer::NextImageView);

    m_pToolBar = new QLabel(m_pContentFrame);
    m_pToolBar->setFixedSize(F(180), F(66));
    // The first arg fills both colour marks, the second the radius. Half the height gives round
    // ends: 33 for a height of 66 at factor 1.
    m_pToolBar->setStyleSheet(QStringLiteral("QLabel{background:%1;border-width:1px;border-style: "
                                             "solid; border-radius: %2px; border-color:%1;}")
                                  .arg(QStringLiteral("rgba(112,112,112,200)"))
                                  .arg(F(66) / 2));
    auto *tools = new QHBoxLayout(m_pToolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    auto tool = [&](const char *key, const QString &icon) {
        auto *button = new CKxToolButton(m_pToolBar);
        button->setText(translated(key));
        button->setIcon(QIcon(skin(view, icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(F(50), F(40));
        button->setIconSize(QSize(F(20), F(22)));
        button->setStyleSheet(QStringLiteral("QToolButton{border:none; background:transparent; "
                                             "color:rgb(255,255,255); font-size:%1px;}")
                                  .arg(F(12)));
        tools->addWidget(button);
        return button;
    };
    m_pRotateButton
        = tool("IDS_BUTTON_Image_Rotate", QStringLiteral("/imageview/RotateBtn_Normal.png"));
    connect(m_pRotateButton, &QToolButton::clicked, this, &CKXImageViewer::RotateImageView);
    m_pSaveButton
        = tool("IDS_RECEIVE_SAVEAS_FILE", QStringLiteral("/imageview/ImageSaveBtn_Normal.png"));
    connect(m_pSaveButton, &QToolButton::clicked, this, &CKXImageViewer::SLOT_SaveAsAction);
    // The privilege is read once, here and for the menu entry below; a later change shows only in
    // a viewer built after it.
    m_pSaveButton->setVisible(imageSaveAllowed());

    m_pMenu = new CKxMenu(this);
    m_pMenu->setBgImage(skin(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    connect(m_pMenu->addAction(translated("IDS_CHAT_HISTORY_MENU_COPY")), &QAction::triggered, this,
        &CKXImageViewer::SLOT_CopyAction);
    m_pActSaveAs = m_pMenu->addAction(translated("IDS_CHAT_HISTORY_MENU_SAVEAS"));
    connect(m_pActSaveAs, &QAction::triggered, this, &CKXImageViewer::SLOT_SaveAsAction);
    m_pActSaveAs->setVisible(imageSaveAllowed());
    connect(m_pMenu->addAction(translated("IDS_ADD_TO_EXPRESSION")), &QAction::triggered, this,
        &CKXImageViewer::SLOT_AddIntoExpressionAction);

    CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
    connect(transfers, &CIMFileTransferManager::FileTaskFinished, this,
        &CKXImageViewer::SLOT_FileTaskFinished);
    connect(transfers, &CIMFileTransferManager::FileTaskError, this,
        &CKXImageViewer::SLOT_FileTaskError);
    // Qt sends a key to the widget with the focus. The filter sits on the viewport, the picture
    // and the window itself, so eventFilter gets the key whichever of the three receives it.
    m_pScrollArea->viewport()->installEventFilter(this);
    m_pPicture->installEventFilter(this);
    installEventFilter(this);
    // The controls start hidden; enterEvent brings them up when the mouse comes in.
    m_pToolBar->hide();
    m_pPreviousButton->hide();
    m_pNextButton->hide();
}

CKXImageViewer::~CKXImageViewer()
{
    // The movie has no parent and a label does not own its movie, so it has to be deleted here.
    stopMovie();
    delete m_pMenu;
    // Without this, GetInstance and existing would hand out a deleted window.
    m_pInstance = nullptr;
}

QLabel *CKXImageViewer::pictureLabel() const
{
    return m_pPicture;
}

QWidget *CKXImageViewer::toolBar() const
{
    return m_pToolBar;
}

QWidget *CKXImageViewer::saveButton() const
{
    return m_pSaveButton;
}

// --- The list and the items ---

void CKXImageViewer::SetImageList(const QStringList &list, const QString &current)
{
    if (list != m_listImages)
        m_listImages = list;
    // The index counts from 1, and the first match wins if an entry occurs twice. A picture
    // outside the list gets size + 1: with 3 entries that is 4, so PreviousImageView goes to 3,
    // the last one. Nothing is loaded here.
    const int at = m_listImages.indexOf(current);
    m_nIndex = at < 0 ? m_listImages.size() + 1 : at + 1;
    updateButtons();
}

// The two flags follow from the list position alone, while the buttons also need the mouse inside
// the window. The flags are kept so that enterEvent can apply them later.
void CKXImageViewer::updateButtons()
{
    if (m_listImages.size() < 2) {
        m_bPreviousVisible = false;
        m_bNextVisible = false;
    } else {
        m_bPreviousVisible = m_nIndex != 1;
        m_bNextVisible = m_nIndex != m_listImages.size();
    }
    const bool inside = underMouse();
    m_pPreviousButton->setVisible(inside && m_bPreviousVisible);
    m_pNextButton->setVisible(inside && m_bNextVisible);
}

// Splits an item at its first bar: "a.png|77?x=1" gives the task id 77, and the text before the
// bar is not used. A bar in first position does not count, and the item is then a plain path. True
// means shown or on its way: during a download m_bLoaded is still false. False means the
// placeholder was put up instead.
bool CKXImageViewer::LoadImage(const QString &item)
{
    m_strItem = item;
    const int bar = item.indexOf(QLatin1Char('|'));
    if (bar > 0) {
        QString taskId = item.mid(bar + 1);
        const int query = taskId.indexOf(QLatin1Char('?'));
        if (query >= 0)
            taskId.truncate(query);
        // The full-size copy is named by the task id: only a plain name inside "images".
        m_strExpectedPath
            = KxSaveFolders::fileIn(KxSaveFolders::Images, taskId, QStringLiteral("_org"));
        if (m_strExpectedPath.isEmpty()) {
            qCWarning(lcKxMessageView)
                << "the picture" << item << "names no file of the save folder";
            showExpired();
            return false;
        }
        // A full-size copy that is already on disk is shown at once, without another transfer.
        if (QFileInfo(m_strExpectedPath).isFile()) {
            showFile(m_strExpectedPath);
            return m_bLoaded;
        }
        CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        // The target path is in m_strExpectedPath before the request starts, since the task slots
        // recognise the result by it. The call's answer tells only whether the request was
        // refused.
        const QString session = CIMFileTransferManager::GetInstance()->downloadOfflineFile(
            m_strExpectedPath, taskId, account ? account->getUserId() : QString(), QString(),
            QString(), 0, QString(), true);
        if (session == CIMFileTransferManager::missingArgument()) {
            qCWarning(lcKxMessageView) << "the full-size download of" << taskId << "was refused";
            showExpired();
            return false;
        }
        showWaiting();
        return true;
    }
    m_strExpectedPath = item;
    showFile(item);
    return m_bLoaded;
}

// Has to run before m_pMovie gets a new value, or the old movie would leak and go on playing. Does
// nothing if there is no movie.
void CKXImageViewer::stopMovie()
{
    if (m_pMovie) {
        m_pMovie->stop();
        delete m_pMovie;
        m_pMovie = nullptr;
    }
}

void CKXImageViewer::showWaiting()
{
    stopMovie();
    m_bLoaded = false;
    m_pMovie = new QMovie(
        skin(QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/ShareLoading.gif")));
    m_pPicture->setMovie(m_pMovie);
    m_pMovie->start();
    // Applies to a viewer that has shown nothing yet: a default QSize is invalid and counts as
    // empty. Afterwards the size already set is kept.
    if (m_sizeWindow.isEmpty()) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        m_sizeWindow = QSize(screen.width() - 2 * F(200), screen.height() - 2 * F(120));
        resize(m_sizeWindow);
        m_pContentFrame->resize(m_sizeWindow);
    }
}

void CKXImageViewer::showExpired()
{
    showFile(skin(QStringLiteral(":/ChatDialog"),
        Localizer::GetInstance()->IsChinese()
            ? QStringLiteral("/ChatDialog/RecvImageExpire_chs.png")
            : QStringLiteral("/ChatDialog/RecvImageExpire_eng.png")));
    // Cleared after the call, because showFile sets the flag when the placeholder itself loads.
    // Left set, the placeholder could be copied and zoomed like a picture.
    m_bLoaded = false;
}

void CKXImageViewer::showFile(const QString &path)
{
    stopMovie();
    m_strCurrentFile = path.startsWith(QLatin1String("file:///")) ? path.mid(7) : path;
    m_bLoaded = true;
    m_pixSource = QPixmap(m_strCurrentFile);
    // An unreadable file is replaced by the placeholder, which then goes through the same layout
    // as a picture; only m_bLoaded tells them apart.
    if (m_pixSource.isNull()) {
        m_bLoaded = false;
        m_pixSource = QPixmap(skin(QStringLiteral(":/ChatDialog"),
            Localizer::GetInstance()->IsChinese()
                ? QStringLiteral("/ChatDialog/RecvImageExpire_chs.png")
                : QStringLiteral("/ChatDialog/RecvImageExpire_eng.png")));
    }
    // The turn left from the previous picture applies here too. m_pixSource stays unturned, so
    // RotateImageView can start from it each time and smoothing losses do not add up.
    QTransform turn;
    turn.rotate(g_rotation);
    m_pixDisplayed
        = g_rotation ? m_pixSource.transformed(turn, Qt::SmoothTransformation) : m_pixSource;

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    m_sizeWindow = QSize(screen.width() - 2 * F(200), screen.height() - 2 * F(120));
    const QSize picture = m_pixDisplayed.size();
    m_dZoom = 1.0;
    m_sizeDisplay = picture;
    // Only a picture too large for the window is shrunk; others keep zoom 1. Comparing the ratios
    // finds the side that limits it. A 1920x1080 screen at factor 1 gives a 1520x840 window, ratio
    // about 1.81; a 3040x1520 picture has ratio 2, so the width limits, the display size is
    // 1520x760 and the zoom 0.5.
    if (picture.width() > m_sizeWindow.width() || picture.height() > m_sizeWindow.height()) {
        const double ratio = double(picture.width()) / picture.height();
        if (double(m_sizeWindow.width()) / m_sizeWindow.height() > ratio)
            m_sizeDisplay = QSize(int(m_sizeWindow.height() * ratio), m_sizeWindow.height());
        else
            m_sizeDisplay = QSize(m_sizeWindow.width(), int(m_sizeWindow.width() / ratio));
        m_dZoom = double(m_sizeDisplay.width()) / picture.width();
    }
    resize(m_sizeWindow);
    m_pContentFrame->setGeometry(QRect(QPoint(0, 0), m_sizeWindow));
    const int w = m_sizeWindow.width();
    const int h = m_sizeWindow.height();
    m_pScrollArea->setGeometry((w - m_sizeDisplay.width()) / 2, (h - m_sizeDisplay.height()) / 2,
        m_sizeDisplay.width(), m_sizeDisplay.height());
    m_pCloseButton->move(w - F(46) - F(30), F(30));
    // Centres the bar: in a 1520 wide window at factor 1 its left edge is -90 + 760 = 670, and its
    // 180 pixels end at 850.
    m_pToolBar->move(F(-180) / 2 + w / 2, h - F(120));
    m_pPreviousButton->move(F(22), h / 2);
    m_pNextButton->move(w - F(46) - F(22), h / 2);
    move(screen.center() - QPoint(w / 2, h / 2));
    m_pPicture->resize(m_sizeDisplay);
    // The picture fits the window at this point, so there is nothing to pan; redisplay turns
    // dragging on when zooming or turning makes it too large.
    m_pScrollArea->setDragScroll(false);
    // Asked only for a file that loaded, so the placeholder is not played as a movie. For a GIF,
    // the pixmap loaded above supplies the size to which the movie is scaled.
    m_bGif = m_bLoaded && CKXAnimateTextEdit::CheckIfGifFile(m_strCurrentFile);
    if (m_bGif) {
        m_pMovie = new QMovie(m_strCurrentFile);
        m_pMovie->setScaledSize(m_sizeDisplay);
        m_pPicture->setMovie(m_pMovie);
        m_pMovie->start();
    } else {
        m_pPicture->setPixmap(
            m_pixDisplayed.scaled(m_sizeDisplay, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    raise();
    activateWindow();
}

// Lays the picture out again after a change of m_dZoom or m_pixDisplayed; the window keeps its
// size. The scroll area grows with the picture up to the window's size: a 3040x1520 picture at
// zoom 0.625 is 1900x950, so in a 1520x840 window the area fills the window and dragging is on.
void CKXImageViewer::redisplay()
{
    m_sizeDisplay
        = QSize(int(m_pixDisplayed.width() * m_dZoom), int(m_pixDisplayed.height() * m_dZoom));
    const QSize shown = m_sizeDisplay.boundedTo(m_sizeWindow);
    m_pScrollArea->setGeometry((m_sizeWindow.width() - shown.width()) / 2,
        (m_sizeWindow.height() - shown.height()) / 2, shown.width(), shown.height());
    if (m_bGif && m_pMovie)
        m_pMovie->setScaledSize(m_sizeDisplay);
    else
        m_pPicture->setPixmap(
            m_pixDisplayed.scaled(m_sizeDisplay, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_pPicture->resize(m_sizeDisplay);
    // Dragging pans a picture larger than the window.
    m_pScrollArea->setDragScroll(m_sizeDisplay.width() > m_sizeWindow.width()
        || m_sizeDisplay.height() > m_sizeWindow.height());
}

void CKXImageViewer::ShowOnCursorScreen()
{
    // screenAt gives null when the cursor's position lies on no screen.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    // Works in desktop coordinates, so the screen's own offset counts: for a 1920 wide screen
    // starting at 1920 the middle is (1920 + 3839) / 2 = 2879, and a 1520 wide window goes to
    // 2119.
    move((area.left() + area.right()) / 2 - width() / 2,
        (area.top() + area.bottom()) / 2 - height() / 2);
    show();
}

// --- Slots ---

void CKXImageViewer::SLOT_OnCloseBtnClick()
{
    close();
}

void CKXImageViewer::SLOT_CopyAction()
{
    // Reads the file again instead of taking the displayed pixmap, so the clipboard gets the
    // picture without turn or zoom.
    if (m_bLoaded)
        QApplication::clipboard()->setImage(QImage(m_strCurrentFile));
}

void CKXImageViewer::SLOT_AddIntoExpressionAction()
{
    CKXHistoryCommon::addToExpressions(m_strCurrentFile);
}

void CKXImageViewer::SLOT_SaveAsAction()
{
    // Passes on the path of the file, not the turned or zoomed pixmap.
    CKXHistoryCommon::savePictureAs(this, m_strCurrentFile);
}

// Steps through 0, 90, 180, 270 and back to 0. The zoom is kept, not fitted again: a picture shown
// at 1520x760 becomes 760x1520, too high for an 840 window, and redisplay then allows dragging.
void CKXImageViewer::RotateImageView()
{
    g_rotation += 90;
    if (g_rotation >= 360)
        g_rotation = 0;
    QTransform turn;
    turn.rotate(g_rotation);
    m_pixDisplayed = m_pixSource.transformed(turn, Qt::SmoothTransformation);
    redisplay();
}

// m_nIndex counts from 1 and the list from 0, hence the second subtraction: from index 3 it
// becomes 2 and entry 1 is loaded. At the first picture nothing is loaded. The step counts even if
// loading fails, and the placeholder shows.
void CKXImageViewer::PreviousImageView()
{
    if (m_nIndex > 1) {
        --m_nIndex;
        LoadImage(m_listImages.value(m_nIndex - 1));
    }
    updateButtons();
}

// Stops at the last entry without wrapping round. Before SetImageList the index is 0 and the list
// empty, so nothing happens.
void CKXImageViewer::NextImageView()
{
    if (m_nIndex < m_listImages.size()) {
        ++m_nIndex;
        LoadImage(m_listImages.value(m_nIndex - 1));
    }
    updateButtons();
}

// The manager reports other transfers here as well, so the path decides. A download that ends
// after the user has moved on to another picture no longer matches and does not replace what is
// shown.
void CKXImageViewer::SLOT_FileTaskFinished(const QString &, CIMFileTaskParam &taskInfo)
{
    if (!m_strExpectedPath.isEmpty() && taskInfo.getFilePath() == m_strExpectedPath)
        showFile(m_strExpectedPath);
}

// Same test as for a finished task: the failure of another transfer must not put the placeholder
// over the current picture.
void CKXImageViewer::SLOT_FileTaskError(const QString &, CIMFileTaskParam &taskInfo)
{
    if (!m_strExpectedPath.isEmpty() && taskInfo.getFilePath() == m_strExpectedPath)
        showExpired();
}

// --- Events ---

void CKXImageViewer::contextMenuEvent(QContextMenuEvent *event)
{
    // No menu over the placeholder or the waiting animation, as there is no picture to copy or
    // keep.
    if (m_bLoaded)
        m_pMenu->popup(event->globalPos());
}

void CKXImageViewer::enterEvent(QEvent *)
{
    m_pToolBar->show();
    m_pPreviousButton->setVisible(m_bPreviousVisible);
    m_pNextButton->setVisible(m_bNextVisible);
}

void CKXImageViewer::leaveEvent(QEvent *)
{
    m_pToolBar->hide();
    m_pPreviousButton->hide();
    m_pNextButton->hide();
}

// Arrow keys change the picture only while the displayed size fits the window in both directions;
// Escape closes at any zoom. The event is passed on in each case, so the watched widget still gets
// its keys.
bool CKXImageViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool fits = width() >= m_sizeDisplay.width() && height() >= m_sizeDisplay.height();
        if ((key == Qt::Key_Left || key == Qt::Key_Up) && fits)
            PreviousImageView();
        else if ((key == Qt::Key_Right || key == Qt::Key_Down) && fits)
            NextImageView();
        else if (key == Qt::Key_Escape)
            close();
    }
    return QWidget::eventFilter(watched, event);
}

void CKXImageViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_posPress = event->globalPos();
    QWidget::mousePressEvent(event);
}

void CKXImageViewer::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

// Each wheel event changes the zoom by a factor of 1.25 between 0.1 and 4.0: upwards from 1.0 the
// sixth gives about 3.81 and the seventh is cut to 4.0.
void CKXImageViewer::wheelEvent(QWheelEvent *event)
{
    if (!m_bLoaded)
        return;
    if (event->angleDelta().y() > 0) {
        if (m_dZoom < 4.0)
            m_dZoom = qMin(4.0, m_dZoom * 1.25);
    } else if (event->angleDelta().y() < 0) {
        // A very large picture may have been fitted below 0.1 already. The test leaves such a zoom
        // alone; qMax by itself would enlarge the picture on a turn meant to shrink it.
        if (m_dZoom > 0.1)
            m_dZoom = qMax(0.1, m_dZoom / 1.25);
    }
    redisplay();
}
