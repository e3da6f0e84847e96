/*
 * Shows one presence picture in a button and offers four presences in a menu. A status number goes
 * into setUserStatus, which has statusImagePath turn it into a resource path, loads that picture
 * and then remembers the number. The menu entries take the same way with fixed numbers, so a
 * choice in the menu and a call from outside end in the same state. Nothing here opens the menu on
 * a click: that happens when selectUserStatus is called.
 */
#include "mainwindow/CKxUserStatus.h"

#include "controls/CKxImage.h"
#include "controls/CKxMenu.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"

#include <QAction>
#include <QHBoxLayout>

namespace {

QString userStatusPicture(const char *file)
{
    return KxClient::skinPath(QStringLiteral(":/Userstatus"), QString::fromLatin1(file));
}

} // namespace

CKxUserStatus::CKxUserStatus(QWidget *parent, bool compact)
    : CKxPushButton(parent)
    , m_bCompact(compact)
{
    using KxClient::scaled;
    // 1 goes with the picture set at the end of the constructor. A setUserStatus(1) on a fresh
    // button therefore returns at once and that picture stays.
    m_nStatus = 1;
    if (compact) {
        setFixedSize(scaled(16), scaled(19));
    } else {
        setFixedSize(scaled(16), scaled(16));
        SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("rgba(255,255,255,0)"), 0);
    }
    // A border of its own keeps the style from drawing a button's bevel under the picture.
    SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    SetStyleToControl();
    buildMenu();

    auto *layout = new QHBoxLayout(this);
    layout->setMargin(0);
    layout->setSpacing(0);
    // The top margin of 3 and the picture's 16 make up the compact height of 19, before scaling.
    if (compact)
        layout->setContentsMargins(0, scaled(3), scaled(1), 0);
    m_pStatusImage = new CKxImage(this);
    m_pStatusImage->setFixedSize(scaled(16), scaled(16));
    layout->addWidget(m_pStatusImage, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_strShownImage = userStatusPicture("/userstatus/online_big.png");
    m_pStatusImage->SetImage(m_strShownImage);
}

CKxUserStatus::~CKxUserStatus() = default;

void CKxUserStatus::buildMenu()
{
    using KxClient::scaled;
    m_pMenu = new CKxMenu(this, false);
    // The two-point form counts both corners in, so at scale 1 the rectangle comes out as x 15, y
    // 35, width 0, height -30. The margin below gives 2, 12, 0 and -6 the same way.
    m_pMenu->setBorder(
        QRect(QPoint(scaled(15), scaled(35)), QPoint(scaled(15) - 1, scaled(35) - scaled(30) - 1)));
    m_pMenu->setMargin(
        QRect(QPoint(scaled(2), scaled(12)), QPoint(scaled(2) - 1, scaled(12) - scaled(6) - 1)));
    m_pMenu->setStyleSheetToControl();
    m_pMenu->setBgImage(
        KxClient::skinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu3.png")));

    m_offlineIcon = QIcon(KxClient::skinPath(
        QStringLiteral(":/trayicon"), QStringLiteral("/trayicon/offline_small.png")));
    m_onlineIcon = QIcon(userStatusPicture("/userstatus/online_small.png"));
    m_leaveIcon = QIcon(userStatusPicture("/userstatus/leave_small.png"));
    m_distortedIcon = QIcon(userStatusPicture("/userstatus/distorted_small.png"));
    m_busyIcon = QIcon(userStatusPicture("/userstatus/busy_small.png"));

    // The button is the parent of the actions; the menu merely lists them. Their text is
    // translated here, once.
    const auto entry = [this](const QIcon &icon, const char *key, void (CKxUserStatus::*slot)()) {
        auto *action = new QAction(icon, QString(), this);
        connect(action, &QAction::triggered, this, slot);
        action->setText(Localizer::GetInstance()->Translate(QString::fromLatin1(key)));
        m_pMenu->addAction(action);
        return action;
    };
    m_pOnlineAction = entry(m_onlineIcon, "IDS_TRAY_STATE_ONLINE", &CKxUserStatus::OnlineState);
    m_pLeaveAction = entry(m_leaveIcon, "IDS_TRAY_STATE_LEAVE", &CKxUserStatus::LeaveState);
    m_pDistortedAction
        = entry(m_distortedIcon, "IDS_TRAY_STATE_DISTORTED", &CKxUserStatus::DistortedState);
    m_pBusyAction = entry(m_busyIcon, "IDS_TRAY_STATE_BUSY", &CKxUserStatus::BusyState);
}

QString CKxUserStatus::statusImagePath(int status)
{
    // A negative number ends in the default branch too, like one above 5.
    switch (status) {
    case 0:
        return userStatusPicture("/userstatus/offline_small.png");
    case 1:
    case 3:
        return userStatusPicture("/userstatus/online_small.png");
    case 2:
        return userStatusPicture("/userstatus/leave_small.png");
    case 4:
        return userStatusPicture("/userstatus/distorted_small.png");
    case 5:
        return userStatusPicture("/userstatus/busy_small.png");
    default:
        return QString();
    }
}

void CKxUserStatus::setUserStatus(int status)
{
    // Compares numbers, not pictures: going from 1 to 3 loads the same file again.
    if (status == m_nStatus)
        return;
    m_strShownImage = statusImagePath(status);
    // A number without a picture, say 7, clears the image and is still stored, so userStatus()
    // then returns 7.
    if (m_strShownImage.isEmpty())
        m_pStatusImage->clear();
    else
        m_pStatusImage->SetImage(m_strShownImage);
    m_nStatus = status;
}

bool CKxUserStatus::isMenuVisible() const
{
    return m_pMenu && m_pMenu->isVisible();
}

void CKxUserStatus::selectUserStatus()
{
    if (!m_pMenu)
        return;
    using KxClient::scaled;
    const QPoint corner = mapToGlobal(QPoint(0, height()));
    // At scale 1, a button whose lower left corner is at (500, 300) opens the menu at (410, 300).
    // show() does not wait; the choice arrives later through an action's signal.
    m_pMenu->move(corner.x() - (scaled(20) + scaled(70)), corner.y());
    m_pMenu->show();
}

void CKxUserStatus::OnlineState()
{
    setUserStatus(1);
}

void CKxUserStatus::LeaveState()
{
    setUserStatus(2);
}

void CKxUserStatus::DistortedState()
{
    setUserStatus(4);
}

void CKxUserStatus::BusyState()
{
    setUserStatus(5);
}
