#pragma once

#include "store/CMessageHistoryItems.h"

#include "history/KxVoiceToggle.h"
#include <QDate>

#include <QMediaPlayer>
#include <QModelIndex>
#include <QString>
#include <QWidget>

class CKXChatHistory;
class CKxAmrPlayer;
class CKxHisPageFrame;
class CKxHisSearchFrame;
class CKxHistoryController;
class CKxMenu;
class CKxPushButtonEx;
class CKxTreelist;

// The save dialog's start folder of a history export: the user's documents.
QString getExportFolder();

// The look of the page's text buttons (search, delete): flat, a light background under the
// mouse, black text at 12 pixels.
void flatButton(CKxPushButtonEx *button);

// One page of the chat history window: the stored conversations of one kind (1 persons, 2
// groups and discussions) on the left, and the chosen one's messages a page of 20 at a time on
// the right, with a search row, a delete button, the pager and voice playback. Everything comes
// from the local message store, read on the GUI thread; the list rows are built on the list
// controller's worker. GUI thread.
class CKxFriendHisMsg : public QWidget
{
    Q_OBJECT
public:
    CKxFriendHisMsg(QWidget *parent, int kind);
    ~CKxFriendHisMsg() override;

    void loadSessions();
    // Selected once the list has loaded; dropped when absent.
    void setPendingSession(const QString &id) { m_strPendingSession = id; }
    // dateText: "yyyy-MM-dd" of a date jump (the view scrolls to its first message), else empty.
    void loadHistory(bool reset, const QString &dateText);
    void applySkin();

    int kind() const { return m_nKind; }
    QString session() const { return m_strSession; }
    QString pendingSession() const { return m_strPendingSession; }
    const CMessageHistoryItems &query() const { return m_query; }
    QString playingVoiceId() const { return m_voice.playingId(); }
    CKxAmrPlayer *voicePlayer() const { return m_voice.player(); }
    CKxHistoryController *controller() const { return m_pController; }
    CKxTreelist *sessionList() const { return m_pList; }
    CKXChatHistory *historyView() const { return m_pView; }
    CKxHisPageFrame *pager() const { return m_pPager; }
    CKxHisSearchFrame *searchFrame() const { return m_pSearchFrame; }
    CKxPushButtonEx *deleteButton() const { return m_pDeleteBtn; }
    CKxMenu *contextMenu() const { return m_pMenu; }
    // Where the last date jump put the view's cursor; -1 when the last read had no jump.
    int jumpPosition() const { return m_nJumpPosition; }

signals:
    // An export of the current conversation ended; written false when no file was written.
    void exportFinished(const QString &target, bool written);

public slots:
    void listMemberClick(const QModelIndex &index);
    void listMemberRClick(const QModelIndex &index);
    void SLOT_DeleteBtnClick();
    void SLOT_GotoPage(int nIndex);
    void SLOT_DoSearch(const QString &strSearch);
    void SLOT_ChangeDate(QDate date);
    void loadListFinish();
    void SLOT_HistoryExport();
    void SLOT_VoiceControlTrigger(QString &strID, QString &strFilePath);
    void SLOT_StateChanged(QMediaPlayer::State state);

private:
    static QString rowId(const QModelIndex &index);
    void choose(const QString &id);
    void freeResults();

    // What the player last said through stateChanged.
    KxVoiceToggle m_voice { this, [this](QMediaPlayer::State s) { SLOT_StateChanged(s); } };
    CKxHistoryController *m_pController = nullptr;
    CKxTreelist *m_pList = nullptr;
    CKXChatHistory *m_pView = nullptr;
    CKxHisPageFrame *m_pPager = nullptr;
    CKxHisSearchFrame *m_pSearchFrame = nullptr;
    CKxPushButtonEx *m_pDeleteBtn = nullptr;
    CMessageHistoryItems m_query;
    QString m_strSession;
    int m_nKind = 1;
    QString m_strPendingSession;
    // The rows the last loadSessions queued.
    int m_nListedRows = 0;
    CKxMenu *m_pMenu = nullptr;
    int m_nJumpPosition = -1;
};
