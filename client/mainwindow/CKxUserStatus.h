#pragma once

#include "controls/CKxPushButton.h"

#include <QIcon>

class CKxImage;
class CKxMenu;
class QAction;

// The presence indicator beside the signed-in user's head photo: one status picture, and a menu
// of four presences (online, away, do not disturb, busy) that the owner opens. Choosing an entry
// changes only what the button shows; telling the server is the owner's. GUI thread.
//
// Presences: 0 offline, 1 online, 2 away, 3 shown as online, 4 do not disturb, 5 busy; above 5
// no picture.
class CKxUserStatus : public CKxPushButton
{
    Q_OBJECT
public:
    CKxUserStatus(QWidget *parent, bool compact);
    ~CKxUserStatus() override;

    // Nothing when the presence is the one shown.
    void setUserStatus(int status);
    int userStatus() const { return m_nStatus; }
    bool isMenuVisible() const;

    // The picture of a presence, a resource path; empty above 5.
    static QString statusImagePath(int status);

    CKxMenu *menu() const { return m_pMenu; }
    CKxImage *statusImage() const { return m_pStatusImage; }
    QAction *onlineAction() const { return m_pOnlineAction; }
    QAction *leaveAction() const { return m_pLeaveAction; }
    QAction *distortedAction() const { return m_pDistortedAction; }
    QAction *busyAction() const { return m_pBusyAction; }
    // The picture shown now (its resource path).
    QString shownImagePath() const { return m_strShownImage; }

public slots:
    void selectUserStatus();
    void OnlineState();
    void LeaveState();
    void DistortedState();
    void BusyState();

private:
    void buildMenu();

    int m_nStatus = 1;
    CKxImage *m_pStatusImage = nullptr;
    CKxMenu *m_pMenu = nullptr;
    QIcon m_onlineIcon;
    QIcon m_leaveIcon;
    QIcon m_distortedIcon;
    QIcon m_busyIcon;
    QIcon m_offlineIcon;
    QAction *m_pOnlineAction = nullptr;
    QAction *m_pLeaveAction = nullptr;
    QAction *m_pDistortedAction = nullptr;
    QAction *m_pBusyAction = nullptr;
    bool m_bCompact;
    QString m_strShownImage;
};
