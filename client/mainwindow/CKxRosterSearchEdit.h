#pragma once

#include "mainwindow/CKxInputEdit.h"
#include "runtime/CIMAskerId.h"
#include "runtime/CIMEventHandler.h"

#include <QMap>
#include <QModelIndex>
#include <QString>

class CKxCommonController;
class CKxContactsController;
class CKxDiscusstionController;
class CKxGroupController;
class CKxOrganizationController;
class CKxTreelist;
class QTimer;

// The search field of the main window (kind 2) and of the member pickers (kind 6): searches the
// local data after a pause in typing, shows the answer in titled sections of a shared result
// list, the recent searches on an empty field, and lets the arrow keys and Enter work the list
// while the focus stays in the field. GUI thread.
class CKxRosterSearchEdit : public CKxInputEdit, public CIMEventHandler
{
    Q_OBJECT
public:
    static constexpr int DefaultSearchPauseMs = 5000;
    static constexpr int SearchPage = 4;

    CKxRosterSearchEdit(QWidget *parent, int kind);
    ~CKxRosterSearchEdit() override;

    void setResultList(CKxTreelist *list) { m_pResultList = list; }
    void setBusyPage(QWidget *page) { m_pBusyPage = page; }
    void setHintPage(QWidget *page) { m_pHintPage = page; }
    void setHiddenItems(const QMap<QString, QString> &items) { m_hidden = items; }
    // The pause after the last key before the search runs.
    void setSearchPause(int ms) { m_nSearchPauseMs = ms; }
    void setFocusArmed(bool armed) { m_bFocusArmed = armed; }

    void setSearchReady(bool ready);
    void showSearchHistory();
    void updateUserItem(const QString &uid, quintptr value);
    void showResultMenu(const QModelIndex &index);
    bool isMenuShown() const;
    void HandleEvent(CIMEvent *event) override;

    bool isSearchPending() const { return m_pSearchTimer != nullptr || m_bSearchQueued; }
    CKxOrganizationController *organizationController() const { return m_pOrgController; }
    CKxContactsController *contactsController() const { return m_pContactsController; }
    // The id this box's requests carry; answers to other boxes are not shown.
    const CIMAskerId &askerId() const { return m_asker; }

public slots:
    void OnEditChanged(const QString &strText);
    void OnTimerStartSearch();
    void OnEditFocus();
    void OnEditFocusOut();
    void slot_keyPress(int key);

private:
    void createSectionControllers();
    void queueSearch();
    void showSearchResults(const class CIMSearchResultParam &result);
    void showBusy(bool busy);
    void setCurrentRow(int row);

    bool m_bReady = false;
    int m_nSavedTab = 0;
    int m_nSearchPauseMs = DefaultSearchPauseMs;
    CKxGroupController *m_pGroupController = nullptr;
    CKxOrganizationController *m_pOrgController = nullptr;
    CKxContactsController *m_pContactsController = nullptr;
    CKxDiscusstionController *m_pDiscussionController = nullptr;
    CKxCommonController *m_pHistoryController = nullptr;
    bool m_bFocusArmed = true;
    CKxTreelist *m_pResultList = nullptr;
    QWidget *m_pBusyPage = nullptr;
    QTimer *m_pSearchTimer = nullptr;
    // A search asked for without a pause, and the call that will start it.
    bool m_bSearchQueued = false;
    bool m_bSearchPosted = false;
    QMap<QString, QString> m_hidden;
    QWidget *m_pHintPage = nullptr;
    bool m_bTextChanged = false;
    CIMAskerId m_asker;
};
