// The main window: docking at a screen edge and its window events.
#include "mainwindow/CMainDialog.h"

#include "controls/CKxMenu.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "mainwindow/CKxBasicController.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxConversationController.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "mainwindow/CKxSignEdit.h"
#include "mainwindow/CKxUserInformation.h"
#include "mainwindow/CKxUserStatus.h"
#include "mainwindow/IMainWindowFactory.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMUserHandler.h"
#include "store/CUserAccount.h"

#include <QMoveEvent>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTimer>

namespace {

// False without an account, which leaves the window undocked.
bool autoHide()
{
    CUserAccount *a = CIMModels::GetInstance()->getUserAccount();
    return a && a->getUserSettings()->isAutoHideMainPanel();
}

} // namespace

// e: the strip that stays on the screen.
static int edgeStrip()
{
    // Truncated to whole pixels: a factor of 1 gives 5 and 1.5 gives 7.
    return int(5 * KxClient::uiFactor());
}

// Where a docked window rests when slid in: pushed past its edge by the strip width. At the right
// of a 1920 wide screen a 300 wide window with a strip of 5 rests at x = 1625. Undocked, it is the
// present position.
QPoint CMainDialog::shownPosition() const
{
    const int e = edgeStrip();
    const int screenWidth = m_desktop.screen().width();
    switch (m_nDockSide) {
    case 1:
        return QPoint(x(), -e);
    case 2:
        return QPoint(-e, y());
    case 3:
        return QPoint(screenWidth - width() + e, y());
    default:
        return pos();
    }
}

// Leaves just the strip visible. Docked at the top, a 600 high window with a strip of 5 goes to y
// = -595; docked at the right of a 1920 wide screen it goes to x = 1915. moveEvent's edge tests
// still hold at these places, so sliding out does not undock the window.
QPoint CMainDialog::hiddenPosition() const
{
    const int e = edgeStrip();
    const int screenWidth = m_desktop.screen().width();
    switch (m_nDockSide) {
    case 1:
        return QPoint(x(), -height() + e);
    case 2:
        return QPoint(-width() + e, y());
    case 3:
        return QPoint(screenWidth - e, y());
    default:
        return pos();
    }
}

bool CMainDialog::isSliding() const
{
    return m_pAnimation && m_pAnimation->state() == QAbstractAnimation::Running;
}

// At the top and left, a window flush with the edge or at its shown position counts as already in.
// At the right, anything but the exact shown position may slide.
bool CMainDialog::canSlideIn() const
{
    const int e = edgeStrip();
    switch (m_nDockSide) {
    case 1:
        return y() < -e;
    case 2:
        return x() < -e;
    case 3:
        return x() != m_desktop.screen().width() - width() + e;
    default:
        return false;
    }
}

bool CMainDialog::canSlideOut() const
{
    return m_nDockSide != 0 && pos() != hiddenPosition();
}

// Does nothing when undocked, during a slide, or when already shown, so repeated enter events
// don't restart the animation.
void CMainDialog::showFromEdge()
{
    if (m_nDockSide == 0 || isSliding() || !canSlideIn())
        return;
    m_pAnimation->setStartValue(hiddenPosition());
    m_pAnimation->setEndValue(shownPosition());
    m_pAnimation->start();
}

// Starts from the position flush with the screen edge rather than the present one. Side 0 has
// returned by then, so default stands for side 3, the right edge.
void CMainDialog::hideToEdge()
{
    if (m_nDockSide == 0 || isSliding() || !canSlideOut())
        return;
    const int screenWidth = m_desktop.screen().width();
    QPoint from;
    switch (m_nDockSide) {
    case 1:
        from = QPoint(x(), 0);
        break;
    case 2:
        from = QPoint(0, y());
        break;
    default:
        from = QPoint(screenWidth - width(), y());
        break;
    }
    m_pAnimation->setStartValue(from);
    m_pAnimation->setEndValue(hiddenPosition());
    m_pAnimation->start();
}

void CMainDialog::snapToDockedEdge()
{
    switch (m_nDockSide) {
    case 1:
        move(x(), 0);
        break;
    case 2:
        move(0, y());
        break;
    case 3:
        move(m_desktop.screen().width() - width(), y());
        break;
    default:
        break;
    }
}

// Moves to the end value explicitly, so the comparison with hiddenPosition below is made on the
// final place. Only a slide that ended hidden starts the dock timer.
void CMainDialog::SLOT_ShowHideAnimationFinish()
{
    move(m_pAnimation->endValue().toPoint());
    if (m_nDockSide != 0 && pos() == hiddenPosition())
        m_pDockTimer->start(m_intervals.dockState);
}

// Keeps the window on top while it is docked, so other windows don't cover the strip. Stopping the
// timer makes each start count once.
void CMainDialog::SLOT_UpdateDialogState()
{
    setTopMost(m_nDockSide != 0);
    m_pDockTimer->stop();
}

// Derives the dock side from the new position. Positions passed through during a slide are
// ignored, since they come from the animation and not from the user.
void CMainDialog::moveEvent(QMoveEvent *event)
{
    if (isSliding()) {
        CKxGeneralDialog::moveEvent(event);
        return;
    }
    const QPoint at = event->pos();
    if (m_desktop.monitors() < 2) {
        m_nDockSide = 0;
        if (autoHide()) {
            const int screenWidth = m_desktop.screen().width();
            // The order decides the corners: at (0, 0) the top wins over the left. With auto-hide
            // off the side stays 0.
            if (at.y() <= 0)
                m_nDockSide = 1;
            else if (at.x() <= 0)
                m_nDockSide = 2;
            else if (at.x() >= screenWidth - width())
                m_nDockSide = 3;
        }
        CKxGeneralDialog::moveEvent(event);
        // Starting a running QTimer begins its interval afresh, so a steady drag keeps putting the
        // timeout off.
        m_pDockTimer->start(m_intervals.dockState);
        return;
    }
    SetPosLimit(0, -1, -1, -1);
    // With two or more monitors only the top edge docks, as a left or right edge may adjoin
    // another screen.
    m_nDockSide = autoHide() && at.y() <= 0 ? 1 : 0;
    CKxGeneralDialog::moveEvent(event);
}

void CMainDialog::resizeEvent(QResizeEvent *event)
{
    SetPosLimit(0, 10, 0, event->size().width());
    CKxGeneralDialog::resizeEvent(event);
}

void CMainDialog::enterEvent(QEvent *event)
{
    CKxGeneralDialog::enterEvent(event);
    showFromEdge();
}

// An open popup counts as being inside the window, which keeps leaveEvent from sliding it away
// while the user is choosing an entry. Parts that don't exist are skipped.
bool CMainDialog::isMenuOpen() const
{
    if (m_pUserCard && m_pUserCard->isVisible())
        return true;
    for (CKxBasicController *controller : std::initializer_list<CKxBasicController *> {
             m_pContactsCtrl, m_pConversationCtrl, m_pGroupsCtrl, m_pOrgCtrl })
        if (controller && controller->isMenuVisible())
            return true;
    return (m_pSearchEdit && m_pSearchEdit->isMenuShown())
        || (m_pUserStatus && m_pUserStatus->isMenuVisible())
        || (m_pSignEdit && m_pSignEdit->IsEditMenuVisible());
}

// timerCheckAnimate calls this with null when the cursor is found outside; the base class is then
// left out because there is no event to handle.
void CMainDialog::leaveEvent(QEvent *event)
{
    if (event)
        CKxGeneralDialog::leaveEvent(event);
    if (!isMenuOpen())
        hideToEdge();
}

void CMainDialog::showEvent(QShowEvent *event)
{
    CKxGeneralDialog::showEvent(event);
    hideToEdge();
}

// Polls the cursor, so a docked window also slides away when no leave event came. The tray icon's
// area counts as inside, so pointing at the icon doesn't hide the window.
void CMainDialog::timerCheckAnimate()
{
    const QPoint cursor = m_desktop.cursor();
    if (!frameGeometry().contains(cursor) && !m_factory->trayGeometry().contains(cursor))
        leaveEvent(nullptr);
    if (CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated())
        if (CIMUserHandler *users = handlers->GetUserHandler())
            users->timerHandleInputStatus();
}

// Without an account the window is hidden and the program goes on running.
void CMainDialog::slot_closeClicked()
{
    CUserAccount *a = CIMModels::GetInstance()->getUserAccount();
    if (a && a->getUserSettings()->isExitWhenClickClose())
        m_factory->exitProgram();
    else
        hide();
}

void CMainDialog::onMainMenuClicked()
{
    if (m_pMainMenu->isVisible()) {
        m_pMainMenu->hide();
        return;
    }
    // The menu needs its final size first, because its height enters the position. At scale 1, a
    // 600 high window at (100, 50) and a 200 high menu give (103, 420), which puts the menu's
    // lower end 30 pixels above the window's.
    m_pMainMenu->adjustSize();
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    m_pMainMenu->exec(QPoint(topLeft.x() + KxClient::scaled(3),
        topLeft.y() + height() - m_pMainMenu->height() - KxClient::scaled(30)));
}
