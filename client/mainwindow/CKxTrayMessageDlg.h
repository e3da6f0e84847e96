#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QColor>
#include <QModelIndex>
#include <QRect>

class CKxContactsController;
class CKxPushButton;
class CKxTreelist;
class CMessageNotificationItem;
struct TaskbarPlace;

// The row kind of a tray row back to the JID type the main window opens it with.
int trayRowKindToJidType(int rowKind);

// The pop-up by the tray icon that lists the senders of unread messages, at most five: a click
// opens a sender, a row's ignore button marks it read, the two buttons ignore or open them all.
// Made once by the system tray and kept. GUI thread.
class CKxTrayMessageDlg : public CKxGeneralDialog
{
    Q_OBJECT
public:
    static constexpr int MaxRows = 5;

    explicit CKxTrayMessageDlg(QWidget *parent = nullptr);
    ~CKxTrayMessageDlg() override;

    // The tray's hover: the title, the rows, the place beside the taskbar, the colours; shown
    // in front. An empty icon rectangle (trays that give none) takes the work area's corner at
    // the taskbar's end. The mouse may stay in keepOpenRect without the pop-up hiding.
    void showNearTray(const QRect &trayIconRect, const QRect &keepOpenRect);
    // The tray's refresh when the unread list changes: rebuilds the rows and places the pop-up.
    void refresh();

    // Where the pop-up goes for its size, beside the taskbar at the tray icon, inside the
    // desktop.
    static QPoint placeFor(const QSize &size, const TaskbarPlace &taskbar, const QRect &trayIcon,
        const QRect &desktop, int margin);

    CKxTreelist *list() const { return m_pList; }
    CKxContactsController *controller() const { return m_pController; }
    CKxPushButton *ignoreAllButton() const { return m_pIgnoreAllButton; }
    CKxPushButton *checkAllButton() const { return m_pCheckAllButton; }
    // How many times the skin colours were applied to the buttons.
    int skinApplications() const { return m_nSkinApplications; }
    // Forgets the colour applied last, shared by all pop-ups (as at start).
    static void resetAppliedSkinColor();
    // Gives the system tray this pop-up for its hover and refresh calls.
    static void installInTray();

public slots:
    void ignoreButtonClick();
    void lookOverButtonClick();
    void listMessageListClick(const QModelIndex &index);
    void listMessageListDoubleClick(const QModelIndex &index);
    void listMessageListRClick(const QModelIndex &index);
    void slot_messageIgnore(const QModelIndex &index);

protected:
    void OnSkinChanged() override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void applySkinColors();
    void place();
    void addRow(int row, const CMessageNotificationItem *item);

    CKxTreelist *m_pList = nullptr;
    CKxContactsController *m_pController = nullptr;
    CKxPushButton *m_pIgnoreAllButton = nullptr;
    CKxPushButton *m_pCheckAllButton = nullptr;
    int m_nMaxRows = MaxRows;
    QRect m_trayIconRect;
    QRect m_keepOpenRect;
    int m_nSkinApplications = 0;
    static QColor s_appliedSkinColor;
};
