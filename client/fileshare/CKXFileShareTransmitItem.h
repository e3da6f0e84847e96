#pragma once

#include "controls/CKXClickLabel.h"

#include <QPushButton>
#include <QString>

#include <functional>

class CIMFileTaskParam;
class CKXFileShareTransmit;
class CKXFileShareTransmitLogo;
class CKxProgressBar;
class CKxPushButton;
class CSharedFileItem;
class QLabel;

// The name of a shared-file transfer, underlined under the pointer.
class CKXFileShareClickLabel : public CKXClickLabel
{
    Q_OBJECT
public:
    explicit CKXFileShareClickLabel(QWidget *parent = nullptr);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// One transfer of a group's shared files: an offline upload or download with its record in the
// ShareFiles table, which it owns. Runs, pauses (a stop) and resumes (a new session), or lists a
// finished transfer read from the table.
class CKXFileShareTransmitItem : public QPushButton
{
    Q_OBJECT
public:
    CKXFileShareTransmitItem(CKXFileShareTransmit *owner, CSharedFileItem *record, bool upload,
        bool finished, QWidget *parent = nullptr);
    ~CKXFileShareTransmitItem() override;

    CSharedFileItem *record() const { return m_pRecord; }
    bool isFinished() const { return m_bFinished; }
    bool isRunning() const { return m_bRunning; }
    QString sessionId() const { return m_strSessionId; }
    QString finishedTaskId() const { return m_strFinishedTaskId; }
    unsigned int expireDay() const { return m_nExpireDay; }
    CKXFileShareTransmitLogo *logo() const { return m_pLogo; }
    CKXFileShareClickLabel *nameLabel() const { return m_pNameLabel; }
    QLabel *statusLabel() const { return m_pStatusLabel; }
    CKxProgressBar *progressBar() const { return m_pProgressBar; }
    CKxPushButton *startPauseButton() const { return m_pStartPauseButton; }
    CKxPushButton *openButton() const { return m_pOpenButton; }
    CKxPushButton *deleteButton() const { return m_pDeleteButton; }

    // Polled by the manager: speed and percentage.
    void refreshProgress();

    // The monotonic clock in milliseconds that the speed samples and the click guard read;
    // tests pass their own. An empty function restores the steady clock.
    static void setClock(std::function<qint64()> msNow);
    static qint64 now();

public slots:
    void SLOT_DeleteBtnClicked();
    void SLOT_StartPauseBtnClicked();
    void SLOT_OpenFileBtnClicked();
    void SLOT_FileTaskFinished(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void SLOT_FileTaskError(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void SLOT_FilePrepared(const QString &sessionId);
    void SLOT_FilePause(const QString &sessionId, CIMFileTaskParam &taskInfo);

private:
    void startTransfer();
    void buildWidgets();
    void setStartPauseImage();

    CKXFileShareTransmit *m_pOwner;
    CSharedFileItem *m_pRecord;
    bool m_bUpload;
    bool m_bFinished;
    bool m_bRunning = false;
    QString m_strSessionId;
    QString m_strFinishedTaskId;
    quint64 m_nLastSize = 0;
    qint64 m_nSpeedStart = 0;
    qint64 m_nClickStart = 0;
    bool m_bHasExpireDay = false;
    unsigned int m_nExpireDay = 0;

    CKXFileShareTransmitLogo *m_pLogo = nullptr;
    CKXFileShareClickLabel *m_pNameLabel = nullptr;
    QLabel *m_pStatusLabel = nullptr;
    CKxProgressBar *m_pProgressBar = nullptr;
    CKxPushButton *m_pStartPauseButton = nullptr;
    CKxPushButton *m_pOpenButton = nullptr;
    CKxPushButton *m_pDeleteButton = nullptr;
};
