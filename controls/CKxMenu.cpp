/*
 * Draws a menu in two layers: paintEvent puts down the sliced picture and the grey lines, then
 * QMenu paints the items over them on a transparent background. The sheet is kept in three parts,
 * set in the constructor and joined when applied. The separator records only mark where a line
 * goes; each points to an action whose geometry is read at paint time.
 */
#include "controls/CKxMenu.h"

#include "controls/CKxControls.h"
#include "controls/KxNineSlice.h"
#include "platform/KxPlatform.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

// The desktop's shadow is removed once per process: on the original desktop it belongs to the
// class of all menu windows.
bool g_dropShadowRemoved = false;

const QColor kSeparatorColor(215, 215, 215, 255);

} // namespace

CKxMenu::CKxMenu(QWidget *parent, bool plain)
    : QMenu(parent)
    , m_bPlain(plain)
{
    // A plain menu leaves the three sheet parts empty, and paintEvent skips the picture and the
    // lines.
    if (plain)
        return;
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(11, 7, 5, 9);
    // Whole pixels: a style sheet drops a fractional px size (19.5 at 1.5) and the menu falls
    // back to the default font.
    m_strMenuSheet = QStringLiteral("QMenu{background:rgba(243, 244, 245, 0);font-size:%1px;}")
                         .arg(qRound(13 * CKxControls::getUIFactor()));
    m_strItemSheet = QStringLiteral("QMenu::item { background-color: transparent;}");
    m_strSelectedSheet
        = QStringLiteral("QMenu::item:selected {background-color: rgba(75,175,255,225);}");
    setStyleSheetToControl();
}

CKxMenu::~CKxMenu()
{
    qDeleteAll(m_separators);
}

QString CKxMenu::composedStyleSheet() const
{
    // Empty sheets add nothing.
    return m_strMenuSheet + m_strItemSheet + m_strSelectedSheet;
}

void CKxMenu::setStyleSheetToControl()
{
    setStyleSheet(composedStyleSheet());
}

void CKxMenu::setActiomHeight(int padding)
{
    setStyleSheet(composedStyleSheet()
        + QStringLiteral("QMenu::item{ padding:%1px ;}").arg(QString::number(padding)));
}

void CKxMenu::setBgImage(const QString &image)
{
    m_strBgImage = image;
}

void CKxMenu::setBorder(QRect border)
{
    m_nLeft = border.left();
    m_nTop = border.top();
    m_nRight = border.right();
    m_nBottom = border.bottom();
}

QRect CKxMenu::sliceWidths() const
{
    // Built from two corner points so that right() and bottom() return the stored numbers: by
    // default right() is 14, while QRect(15, 15, 14, 14) would give 28.
    return QRect(QPoint(m_nLeft, m_nTop), QPoint(m_nRight, m_nBottom));
}

void CKxMenu::setMargin(QRect margin)
{
    setContentsMargins(margin.left(), margin.top(), margin.right(), margin.bottom());
}

QAction *CKxMenu::addSeparator(QAction *after)
{
    m_separators.append(new strut_menu_action { after, true });
    return QMenu::addSeparator();
}

QAction *CKxMenu::insertSeparator(QAction *before)
{
    m_separators.append(new strut_menu_action { before, false });
    return QMenu::insertSeparator(before);
}

void CKxMenu::clearSeparator()
{
    // Removes the painted lines only; separator actions already in the menu stay.
    qDeleteAll(m_separators);
    m_separators.clear();
}

void CKxMenu::show()
{
    QMenu::show();
}

void CKxMenu::showInCurrentPos(QWidget *)
{
    if (actions().isEmpty())
        return;
    // Placed by the size the menu will have: before its first show its size is a placeholder.
    const QSize menuSize = sizeHint();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    QPoint p = QCursor::pos();
    // Flips to the other side of the cursor near the edge: with a desktop 1920 wide and a menu 200
    // wide, a cursor at 1800 is past 1720, so the menu moves to 1600.
    if (p.x() > desktop.width() - menuSize.width())
        p.rx() -= menuSize.width();
    if (p.y() > desktop.height() - menuSize.height())
        p.ry() -= menuSize.height();
    move(p);
    show();
}

bool CKxMenu::dropShadowRemoved()
{
    return g_dropShadowRemoved;
}

void CKxMenu::resetDropShadowForTests()
{
    g_dropShadowRemoved = false;
}

bool CKxMenu::event(QEvent *event)
{
    // Done on this event because the constructor is too early: the menu has no native window yet.
    if (event->type() == QEvent::WinIdChange && !g_dropShadowRemoved) {
        KxPlatform::windowFacility()->removeDropShadow(windowHandle());
        g_dropShadowRemoved = true;
    }
    return QMenu::event(event);
}

void CKxMenu::paintEvent(QPaintEvent *event)
{
    if (!m_bPlain) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_strBgImage.isEmpty()) {
            // A menu or picture smaller than its slices leaves the slices that do not fit out.
            KxControls::drawNineSlices(
                painter, rect(), QPixmap(m_strBgImage), m_nLeft, m_nTop, m_nRight, m_nBottom);
        }
        for (const strut_menu_action *separator : qAsConst(m_separators)) {
            // The pointer is null once the action is deleted; contains() catches an action that
            // was taken out of the menu but still lives.
            if (!separator->action || !actions().contains(separator->action))
                continue;
            const QRect geometry = actionGeometry(separator->action);
            // bottom() is the action's last row: for top 30 and height 20 it is 49, so the line
            // lies at 53 below or at 22 above.
            const int y = separator->below ? geometry.bottom() + 4 : geometry.top() - 8;
            painter.fillRect(QRect(4, y, width() - 8, 1), kSeparatorColor);
        }
    }
    QMenu::paintEvent(event);
}
