#pragma once

#include "fileshare/CKXFileTransmit.h"
#include "history/CKXBaseHistoryDialog.h"
#include "history/KxVoiceToggle.h"
#include "runtime/CIMEventHandler.h"

#include <QMediaPlayer>
#include <QModelIndex>
#include <QPointer>
#include <QString>

class CKXWebView;
class CKxAmrPlayer;
class CKxLabel;
class CKxMyFavorTree;
class CKxMyFavorTreeDelegate;
class CKxMyFavorTreeModel;
class CKxPushButtonEx;
class CUIComboBox;
class QFrame;
class QLabel;

// The favourites window: the server's favourites, fetched page by page into the favourites
// model, listed with previews and filtered by kind; the selected one rendered in a message view
// with its sender and time. Voice favourites play in place, file favourites are received
// through one transfer window, a favourite can be deleted. Deleted when closed. GUI thread.
class ckxMyFavoriteDialog : public CKXBaseHistoryDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    explicit ckxMyFavoriteDialog(QWidget *parent = nullptr);
    ~ckxMyFavoriteDialog() override;

    // Starts the download of the message's file to the target; every receive shares one
    // transfer window, which closes when its last task ends.
    virtual void StartFileReceive(
        const QString &msgId, const QString &target, const QString &taskId);

    // Events 450 (a page arrived) and 452 (a favourite was removed).
    void HandleEvent(CIMEvent *event) override;
    // Rebuilds the list from favourites group 0 with the kind filter (0: all).
    void showFavorites(int filter);
    void RetranslateUi();

    // The filter value of a filter box index.
    static int filterOfIndex(int index);

    CUIComboBox *filterBox() const { return m_pFilterBox; }
    CKxMyFavorTree *list() const { return m_pList; }
    CKxMyFavorTreeModel *listModel() const { return m_pModel; }
    CKxMyFavorTreeDelegate *listDelegate() const { return m_pDelegate; }
    CKXWebView *messageView() const { return m_pView; }
    QFrame *emptyPanel() const { return m_pEmptyPanel; }
    CKxLabel *emptyLabel() const { return m_pEmptyLabel; }
    QLabel *senderLabel() const { return m_pSenderLabel; }
    QLabel *timeLabel() const { return m_pTimeLabel; }
    QLabel *fromCaption() const { return m_pFromCaption; }
    CKxPushButtonEx *deleteButton() const { return m_pDeleteBtn; }
    CKxPushButtonEx *forwardButton() const { return m_pForwardBtn; }
    int currentFilter() const { return m_nCurrentFilter; }
    QString shownSender() const { return m_strShownSender; }
    CKxAmrPlayer *voicePlayer() const { return m_voice.player(); }
    QString playingVoiceId() const { return m_voice.playingId(); }
    bool voiceShownPlaying() const { return m_bVoiceShownPlaying; }
    QWidget *transferWindow() const { return m_pTransferWindow; }
    CKXFileTransmit *transferList() const { return m_pTransferList; }

public slots:
    void SLOT_TreeViewitemClicked(const QModelIndex &index);
    void SLOT_VoiceControlTrigger(QString &strID, QString &strFilePath);
    void SLOT_StateChanged(QMediaPlayer::State state);
    void SLOT_AllFileTaskIsDone();
    void SLOT_RecvFile(QString &strMsgID, bool bSaveAs);
    void SLOT_OnFileItemSelect(int index);
    void OnClose();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setHeaderShown(bool shown);

    CUIComboBox *m_pFilterBox = nullptr;
    QLabel *m_pFromCaption = nullptr;
    QLabel *m_pSenderLabel = nullptr;
    QLabel *m_pTimeCaption = nullptr;
    QLabel *m_pTimeLabel = nullptr;
    CKxPushButtonEx *m_pForwardBtn = nullptr;
    CKxPushButtonEx *m_pDeleteBtn = nullptr;
    CKxMyFavorTree *m_pList = nullptr;
    CKxMyFavorTreeModel *m_pModel = nullptr;
    CKxMyFavorTreeDelegate *m_pDelegate = nullptr;
    CKXWebView *m_pView = nullptr;
    QFrame *m_pEmptyPanel = nullptr;
    CKxLabel *m_pEmptyLabel = nullptr;
    int m_nCurrentFilter = 0;
    QString m_strShownSender;
    KxVoiceToggle m_voice { this, [this](QMediaPlayer::State s) { SLOT_StateChanged(s); } };
    bool m_bVoiceShownPlaying = false;
    QPointer<QWidget> m_pTransferWindow;
    QPointer<CKXFileTransmit> m_pTransferList;
};
