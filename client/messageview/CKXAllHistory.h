#pragma once

#include "messageview/CKXCalendar.h"
#include "runtime/CIMEventHandler.h"
#include "store/CMessageHistoryItems.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>

class CKXChatHistory;
class CKxComboBox;
class CKxLineEdit;
class CKxPushButtonEx;
class CUIPushButton;
class QLabel;
class QSignalMapper;

// The history pane of a chat window: the stored messages of one conversation twenty at a time
// in a text message view, with paging, kind filters (all, pictures, files), a text search in a
// time range, a jump to a day picked in the date popup, and a fetch of the server's roamed
// messages, which the core adds to the history before the pane shows the newest page again.
// The chat window creates it, shows it in its side strip, loads it (LoadHistoryPage(true, ""))
// and asks it for roamed messages. GUI thread.
class CKXAllHistory : public QFrame, public IKXCalendarListener, public CIMEventHandler
{
    Q_OBJECT
public:
    // chatKind: 0 a person, 1 a group, 2 a discussion (both counted as groups).
    CKXAllHistory(const QString &viewText, const QString &jid, int chatKind, QObject *owner,
        QWidget *parent = nullptr);
    ~CKXAllHistory() override;

    // jumpDate: "yyyy-MM-dd" or empty.
    void LoadHistoryPage(bool reset, const QString &jumpDate);
    // count 0: as many as the server counts.
    void RequestRoamingCounts(int count);
    CKXChatHistory *GetHistoryView() const { return m_pHistoryView; }
    void RefreshStyle();

    void OnDateSelected(const QDate &date) override;
    void HandleEvent(CIMEvent *event) override;

    // What the roaming button asks the user: how many roamed messages to fetch (0 all), or a
    // negative number for none. The roaming fetch dialog answers it; unset, the button fetches
    // nothing.
    using RoamingChooser = std::function<int(QWidget *parent)>;
    static void setRoamingChooser(RoamingChooser chooser);

    // How long a roaming fetch waits for each answer before it ends without one; 60 s unless
    // changed.
    void setRoamingTimeoutMs(int ms) { m_timerRoaming.setInterval(ms); }
    bool isRoaming() const { return m_bRoaming; }
    int roamingCommandId() const { return m_nRoamingCmdId; }
    const CMessageHistoryItems &page() const { return m_page; }
    int currentType() const { return m_nCurrentType; }
    QDate selectedDate() const { return m_selectedDate; }

    // The parts, for the chat window's layout and for tests.
    QFrame *roamingFrame() const { return m_pRoamingFrame; }
    QFrame *typeBar() const { return m_pTypeFrame; }
    QFrame *searchPanel() const { return m_pSearchFrame; }
    QFrame *footer() const { return m_pFooterFrame; }
    QLabel *pageLabel() const { return m_pPageLabel; }
    QLabel *dateLabel() const { return m_pDateLabel; }
    CKxLineEdit *pageEdit() const { return m_pPageEdit; }
    CKxLineEdit *searchEdit() const { return m_pSearchEdit; }
    CKxComboBox *rangeBox() const { return m_pRangeBox; }
    CUIPushButton *typeButton(int index) const;
    CKxPushButtonEx *searchButton() const { return m_pSearchBtn; }
    CKxPushButtonEx *moreButton() const { return m_pMoreBtn; }
    CKxPushButtonEx *roamButton() const { return m_pRoamBtn; }
    CKxPushButtonEx *calendarButton() const { return m_pCalendarBtn; }
    CKxPushButtonEx *beginButton() const { return m_pBeginBtn; }
    CKxPushButtonEx *previousButton() const { return m_pPreviousBtn; }
    CKxPushButtonEx *nextButton() const { return m_pNextBtn; }
    CKxPushButtonEx *endButton() const { return m_pEndBtn; }

signals:
    void MoreBtnClicked();
    void ChangeDate(QDate date);
    void RomingMsgGot();

public slots:
    void SLOT_SearchBtnClick();
    void SLOT_MoreBtnClick();
    void SLOT_RoamBtnClick();
    void SLOT_PageBeginBtnClick();
    void SLOT_PagePreviousBtnClick();
    void SLOT_PageNextBtnClick();
    void SLOT_PageEndBtnClick();
    void SLOT_PageEditReturn();
    void SLOT_StartSearchBtnClick();
    void SLOT_CalendarBtnClick();
    void SLOT_ChangeDate(QDate date);
    void SLOT_onTypeClick(int nIndex);
    void SLOT_ScrollToEnd();

private:
    struct TypeRecord
    {
        CUIPushButton *button = nullptr;
        bool fresh = true;
        int currentPage = 1;
        int pageCount = 1;
        QString jump;
    };

    void buildTypeBar();
    void buildSearchPanel();
    void buildFooter();
    void showType(int index);
    void goToPage(int page);
    // The ids of a roaming request: from, to, session and whether it is a group's.
    void roamingIds(QString &from, QString &to, QString &session, bool &group) const;
    // Ends a roaming fetch (answered, refused or timed out): the newest page, the parts back.
    void finishRoaming();
    void setRoamingShown(bool roaming);

    QString m_strJid;
    QString m_strViewText;
    int m_nChatKind = 0;
    QObject *m_pOwner = nullptr;
    CMessageHistoryItems m_page;
    int m_nJidType = 1;
    QDate m_selectedDate;
    QList<TypeRecord> m_listTypes;
    int m_nCurrentType = 3;
    bool m_bRoaming = false;
    int m_nRoamingCmdId = 0;
    int m_nRoamingCount = -1;
    bool m_bOpeningCalendar = false;
    bool m_bSearchShownBeforeRoaming = false;
    QTimer m_timerRoaming;

    QFrame *m_pRoamingFrame = nullptr;
    QFrame *m_pTypeFrame = nullptr;
    QSignalMapper *m_pTypeMapper = nullptr;
    CKXChatHistory *m_pHistoryView = nullptr;
    QFrame *m_pSearchFrame = nullptr;
    CKxComboBox *m_pRangeBox = nullptr;
    CKxLineEdit *m_pSearchEdit = nullptr;
    CUIPushButton *m_pStartSearchBtn = nullptr;
    QFrame *m_pFooterFrame = nullptr;
    CKxPushButtonEx *m_pSearchBtn = nullptr;
    CKxPushButtonEx *m_pMoreBtn = nullptr;
    CKxPushButtonEx *m_pRoamBtn = nullptr;
    QLabel *m_pPageLabel = nullptr;
    CKxPushButtonEx *m_pCalendarBtn = nullptr;
    QLabel *m_pDateLabel = nullptr;
    CKxPushButtonEx *m_pBeginBtn = nullptr;
    CKxPushButtonEx *m_pPreviousBtn = nullptr;
    CKxLineEdit *m_pPageEdit = nullptr;
    CKxPushButtonEx *m_pNextBtn = nullptr;
    CKxPushButtonEx *m_pEndBtn = nullptr;
};
