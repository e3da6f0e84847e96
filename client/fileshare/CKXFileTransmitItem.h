#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class CKxToolButton;
class QLabel;
class QProgressBar;

// One row of a transfer list: the file's icon, name and size, a progress bar, the speed and
// percentage, and the row's buttons. Built empty; its widgets come with SetTaskInfo.
class CKXFileTransmitItem : public QWidget
{
    Q_OBJECT
public:
    CKXFileTransmitItem(const QString &sessionId, bool upload, bool offline, bool noChoice,
        QWidget *parent = nullptr);

    QString GetSessionId() const { return m_strSessionId; }
    QString GetTaskId() const { return m_strTaskId; }
    QString GetFilePath() const { return m_strFilePath; }
    bool IsUpload() const { return m_bUpload; }
    bool IsOffline() const { return m_bOffline; }

    void SetTaskInfo(
        const QString &taskId, const QString &filePath, quint64 fileSize, quint64 doneSize);
    void OnFilePrepared(quint64 doneSize);
    void RefreshProgress();
    CKxToolButton *CreateTextButton(const QString &text);

    // Row height: 33 times the UI factor, plus 45.
    static int rowHeight();

    // Views for tests and the list.
    bool isBuilt() const { return m_pProgressBar != nullptr; }
    QProgressBar *progressBar() const { return m_pProgressBar; }
    QLabel *nameLabel() const { return m_pNameLabel; }
    QLabel *speedLabel() const { return m_pSpeedLabel; }
    QLabel *percentLabel() const { return m_pPercentLabel; }
    QLabel *waitingLabel() const { return m_pWaitingLabel; }
    CKxToolButton *toOfflineButton() const { return m_pToOfflineButton; }
    CKxToolButton *saveButton() const { return m_pSaveButton; }
    CKxToolButton *saveAsButton() const { return m_pSaveAsButton; }
    CKxToolButton *cancelButton() const { return m_pCancelButton; }
    quint64 shownPercent() const { return m_nPercent; }
    // Starts the speed sample again as if this many milliseconds had passed (tests).
    void ageSpeedSample(qint64 ms) { m_nSpeedOffsetMs += ms; }

signals:
    void OfflineSendBtnClicked();
    void CancelBtnClicked();

public slots:
    void SLOT_OfflineSendBtnClicked();
    void SLOT_SaveBtnClicked();
    void SLOT_SaveAsBtnClicked();
    void SLOT_CancelBtnClicked();

private:
    friend class CKXFileTransmit;

    void buildWidgets();
    qint64 speedElapsed() const { return m_speedClock.elapsed() + m_nSpeedOffsetMs; }
    void restartSpeedClock();
    // Accepts the online file into path: the row's session takes it and connects.
    void acceptInto(const QString &path);

    QString m_strSessionId;
    QString m_strTaskId;
    QString m_strFilePath;
    QString m_strDisplayName;
    quint64 m_nFileSize = 0;
    bool m_bUpload;
    bool m_bOffline;
    bool m_bNoChoice;
    bool m_bSingleChat = false;
    bool m_bOfferSent = false;
    quint64 m_nPercent = 0;
    quint64 m_nLastSize = 0;
    QElapsedTimer m_speedClock;
    qint64 m_nSpeedOffsetMs = 0;

    QLabel *m_pIconLabel = nullptr;
    QLabel *m_pNameLabel = nullptr;
    QProgressBar *m_pProgressBar = nullptr;
    QLabel *m_pSpeedLabel = nullptr;
    QLabel *m_pPercentLabel = nullptr;
    QLabel *m_pWaitingLabel = nullptr;
    CKxToolButton *m_pToOfflineButton = nullptr;
    CKxToolButton *m_pSaveButton = nullptr;
    CKxToolButton *m_pSaveAsButton = nullptr;
    CKxToolButton *m_pCancelButton = nullptr;
};
