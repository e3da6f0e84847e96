/*
 * Declares the page widget that joins a list model and tree, a class and search filter, a fetcher
 * for the group's files and a pop-up for transfers. The filter, the role flag and the per-class
 * counts are kept here, and the parts are held as raw pointers that start as null. QWidget has to
 * stay the first base class, because Qt's meta-object compiler expects the QObject-derived base
 * first.
 */
#pragma once

#include "runtime/CIMEventHandler.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

// These types appear below only as pointers or references, so declaring them is enough. Code that
// calls through one of the accessors must include that type's own header.
class CKXFileShareTransmit;
class CKxFileShareClassify;
class CKxFileShareModel;
class CKxFileShareTree;
class CKxGroupFileFetcher;
class CKxPushButton;
class GroupShareFileInfo;
class QCheckBox;
class QFrame;
class QLabel;
class QModelIndex;
class QMovie;

// The shared-files page of a group chat: the group's files by class and search text, uploads,
// downloads (one or the checked ones), deletes as the user's role allows, and the task manager
// pop-up. Listens to the group's role changes (116-118) and shared-file notices (129-131).
// GUI thread.
class CKXFileShare : public QWidget, public CIMEventHandler
{
    Q_OBJECT
public:
    CKXFileShare(
        const QString &groupId, const QString &ownId, bool mayDeleteAll, QWidget *parent = nullptr);
    ~CKXFileShare() override;

    void ShowFileShare();
    void OnFileListChanged(int, int, const QString &);
    void OnShareFileNotice(
        const QString &, unsigned int state, const QString &, const QString &, int);
    void OnUploadResult(int, int, const QString &, const QString &, const QString &, int);
    void OnShareFileListGot(const QString &groupId, int, int);
    void SetMyRole(bool mayDeleteAll);
    void UploadFiles(const QStringList &paths);
    void UploadFile(const QString &path);
    int GetUnfinishedTaskCount() const;
    void StopAllTransfers();

    void HandleEvent(CIMEvent *event) override;

    // The file class of a name: 1 image, 2 document, 3 video, 4 music, 5 other.
    static int FileClassOf(const QString &fileName);
    // Newest first; records of equal time keep their order.
    static QList<GroupShareFileInfo *> OrderByTime(const QList<GroupShareFileInfo *> &records);
    // Shows the first failure and returns false.
    static bool CheckUploadSizes(const QStringList &paths);
    static bool CheckUploadNames(const QStringList &paths);

    // For tests and the host.
    CKxFileShareTree *view() const { return m_pView; }
    CKxFileShareModel *model() const { return m_pModel; }
    CKxFileShareClassify *classifyPane() const { return m_pClassify; }
    CKXFileShareTransmit *taskManager() const { return m_pTaskManager; }
    CKxGroupFileFetcher *fetcher() const { return m_pFetcher; }
    bool isSelectionMode() const { return m_bSelectionMode; }
    bool mayDeleteAll() const { return m_bMayDeleteAll; }
    QLabel *totalCountLabel() const { return m_pTotalLabel; }
    QFrame *loadingFrame() const { return m_pLoadingFrame; }
    QFrame *noFilesFrame() const { return m_pNoFilesFrame; }
    QFrame *topBar() const { return m_pTopBar; }
    QFrame *selectionBar() const { return m_pSelectionBar; }
    CKxPushButton *taskBadge() const { return m_pTaskBadge; }
    CKxPushButton *taskManagerButton() const { return m_pTaskmgrButton; }
    // Returns a snapshot: later changes to the page's counts do not reach it. Read it with
    // value(), which gives 0 for a class that has no entry.
    QMap<int, int> classCounts() const { return m_classCounts; }

public slots:
    void UpdateSelectedItemCount(int nCount);
    // Takes an int, the form in which QCheckBox::stateChanged reports: 0 unchecked, 1 partly
    // checked, 2 checked. A plain non-zero test would therefore count the partial state as
    // checked.
    void SLOT_SelectAllBtnClicked(int state);
    // Overloaded with the QModelIndex version below, so a connect by function pointer must pick
    // the signature, for example with QOverload.
    void SLOT_DeleteBtnClicked();
    void SLOT_DowloadBtnClicked();
    void SLOT_ReturnBtnClicked();
    void SLOT_UploadBtnClicked();
    void SLOT_RefreshBtnClicked();
    void SLOT_TaskmgrBtnClicked();
    void SLOT_SelectStateChanged(const QModelIndex &index);
    void SLOT_DownloadBtnClicked(const QModelIndex &index);
    void SLOT_DeleteBtnClicked(const QModelIndex &index);
    void SLOT_TaskCountChanged();
    // The task manager emits its signal with references to its own local variables, so they are
    // valid only during the call. Keep the connection direct, since Qt cannot queue non-const
    // reference arguments, and copy whatever has to outlive the slot.
    void SLOT_TaskDownloadComplete(
        QString &id, QString &filePath, qulonglong &size, QString &taskId);
    void SLOT_OnFileItemFetched();
    void SLOT_classifyClick(int type, const QString &key);

protected:
    void changeEvent(QEvent *event) override;

private:
    void ensureTaskManager();
    void ReloadList(bool fromServer);
    int RebuildRows();
    void GroupFilesByType(const QList<GroupShareFileInfo *> &ordered);
    void enterSelectionMode();
    void LeaveSelectionMode();
    void UpdateNoFileText();
    int askBox(const QString &title, const QString &text, bool yesNo);

    bool m_bSelectionMode = false;
    QString m_strGroupId;
    QString m_strOwnId;
    // Has no initial value here, unlike the other flag, so a constructor must set it before
    // anything reads it.
    bool m_bMayDeleteAll;
    QLabel *m_pTotalLabel = nullptr;
    QCheckBox *m_pSelectAll = nullptr;
    CKxPushButton *m_pDeleteButton = nullptr;
    CKxPushButton *m_pDownloadButton = nullptr;
    CKxPushButton *m_pReturnButton = nullptr;
    CKxPushButton *m_pUploadButton = nullptr;
    CKxPushButton *m_pRefreshButton = nullptr;
    CKxPushButton *m_pTaskmgrButton = nullptr;
    CKxPushButton *m_pTaskBadge = nullptr;
    QFrame *m_pTopBar = nullptr;
    QFrame *m_pSelectionBar = nullptr;
    QLabel *m_pSelectCountLabel = nullptr;
    QFrame *m_pLoadingFrame = nullptr;
    QLabel *m_pLoadingText = nullptr;
    QMovie *m_pLoadingMovie = nullptr;
    QFrame *m_pNoFilesFrame = nullptr;
    QLabel *m_pNoFilesLabel = nullptr;
    CKXFileShareTransmit *m_pTaskManager = nullptr;
    CKxFileShareModel *m_pModel = nullptr;
    CKxFileShareTree *m_pView = nullptr;
    CKxGroupFileFetcher *m_pFetcher = nullptr;
    CKxFileShareClassify *m_pClassify = nullptr;
    // Starts at 0, which is none of the classes 1 to 5 listed for FileClassOf.
    int m_nSelectedClass = 0;
    QString m_strSearchKey;
    QMap<int, int> m_classCounts;
};
