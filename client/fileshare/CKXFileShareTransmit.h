#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CKXFileShareTransmitItem;
class CKxPushButton;
class QFrame;
class QScrollArea;
class QTimer;
class QVBoxLayout;

struct ShareTaskEntry
{
    int nRecordId;
    CKXFileShareTransmitItem *pItem;
};

// The task manager of a group's shared files: a pop-up listing the uploads and downloads the
// user started in the group, newest first, each also a record of the ShareFiles table, so that
// finished transfers are listed again by the next manager of the group. A finished upload is
// added to the group's shared files; a finished download is announced to the panel. GUI thread.
class CKXFileShareTransmit : public QWidget
{
    Q_OBJECT
public:
    explicit CKXFileShareTransmit(const QString &groupId, QWidget *parent = nullptr);
    ~CKXFileShareTransmit() override;

    bool AddTransferTask(const QString &groupId, const QString &taskId, const QString &filePath,
        bool upload, bool finished, quint64 fileSize);
    bool FindFinishedDownload(
        const QString &taskId, const QString &fileName, quint64 fileSize, QString &filePath) const;
    bool RemoveTask(int recordId);
    int GetUnfinishedCount() const;
    void ShowPopup(bool popup);

    const QList<ShareTaskEntry *> &tasks() const { return m_tasks; }
    QString groupId() const { return m_strGroupId; }
    QWidget *taskContainer() const { return m_pTaskContainer; }
    QScrollArea *scrollArea() const { return m_pScrollArea; }
    QFrame *noTaskFrame() const { return m_pNoTaskFrame; }
    CKxPushButton *clearHistoryButton() const { return m_pClearHistoryButton; }
    bool isProgressTimerActive() const;

    // A modal notice of 344 x 178, registered with the main window's dialogs while it shows.
    static void showNotice(const QString &text);

signals:
    void TaskCountChanged();
    void TaskDownloadComplete(
        QString &strID, QString &strFilePath, qulonglong &nSize, QString &taskId);

public slots:
    void UpdateProgress();
    void SLOT_TransmitFinish(QWidget *pWidget);
    void SLOT_TransmitError(QWidget *pWidget);
    void SLOT_ClearHistroyBtnClicked();

private:
    void addRowOnTop(int recordId, CKXFileShareTransmitItem *row);
    void showRows();

    QString m_strGroupId;
    QList<ShareTaskEntry *> m_tasks;
    QFrame *m_pFrame = nullptr;
    QFrame *m_pArrowFrame = nullptr;
    QWidget *m_pTaskContainer = nullptr;
    QVBoxLayout *m_pTaskLayout = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QFrame *m_pNoTaskFrame = nullptr;
    CKxPushButton *m_pClearHistoryButton = nullptr;
    QTimer *m_pProgressTimer = nullptr;
};
