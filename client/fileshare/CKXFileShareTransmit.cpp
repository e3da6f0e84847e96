/*
 * Shows a group's file transfers as a pop-up list with the newest row on top, and keeps that list
 * in step with the account's stored records. The constructor rebuilds rows from those records,
 * AddTransferTask adds a record and a row together, and a timer then refreshes the progress. Rows
 * report back through SLOT_TransmitFinish, which passes the result on, or SLOT_TransmitError,
 * which drops both row and record. RemoveTask touches only the list and the layout, so its callers
 * delete the stored record themselves.
 */
#include "fileshare/CKXFileShareTransmit.h"

#include "fileshare/FileShareUi.h"

#include "controls/CKxPushButton.h"
#include "fileshare/CKXFileShareTransmitItem.h"
#include "fileshare/FileShareLog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "models/hub/CIMModels.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CIMGroupShareFileHandler.h"
#include "store/CSharedFileItem.h"
#include "store/CSharedFileManager.h"
#include "store/CUserAccount.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using KxFileShareUi::lastPiece;
using KxFileShareUi::px;
using KxFileShareUi::skin;
using KxFileShareUi::tr_;

// Unscaled height of one row. The container's height is computed from it, so a row of another
// height would be cut off or leave a gap.
constexpr int kRowHeight = 64;
constexpr int kProgressMs = 300;

// Gives null when no account is present, so callers test the result before each use.
CSharedFileManager *sharedFiles()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getSharedFileManager() : nullptr;
}

} // namespace

CKXFileShareTransmit::CKXFileShareTransmit(const QString &groupId, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_strGroupId(groupId)
    , m_pProgressTimer(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The arrow is px(9) high and the frame begins px(1) higher than the arrow's lower edge, so
    // the two overlap without a seam. Unscaled, the frame runs from 8 to 358, which is the full
    // height here.
    setFixedSize(px(282), px(9) + px(350) - px(1));

    m_pFrame = new QFrame(this);
    m_pFrame->setObjectName(QStringLiteral("filesharetransmitframe"));
    m_pFrame->setGeometry(0, px(9) - px(1), px(282), px(350));
    // The object name in the selector keeps the border image off the children, since QLabel and
    // QScrollArea are QFrames too and a bare QFrame rule would match them.
    m_pFrame->setStyleSheet(
        QStringLiteral("QFrame#%3 { border-image:url(%1); border-width:3px; "
                       "background-color: %2;}")
            .arg(skin("/ChatDialog/FileShareDownloadMgrBg.png"),
                QStringLiteral("rgba(255,255,255, 0);"), m_pFrame->objectName()));
    m_pArrowFrame = new QFrame(this);
    m_pArrowFrame->setObjectName(QStringLiteral("filesharetransmitarrowframe"));
    m_pArrowFrame->setGeometry(178, 0, px(16), px(9));
    m_pArrowFrame->setStyleSheet(
        QStringLiteral("QFrame#%3 { border-image:url(%1); border-width:0px; "
                       "background-color: %2;}")
            .arg(skin("/ChatDialog/FileShareDownloadMgrBgArrow.png"),
                QStringLiteral("rgba(255,255,255,0);"), m_pArrowFrame->objectName()));

    auto *layout = new QVBoxLayout(m_pFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(px(9), px(6), 0, px(6));
    m_pClearHistoryButton = new CKxPushButton(m_pFrame);
    m_pClearHistoryButton->setText(tr_("IDS_FILESHARE_TASKMGR_CLEARHISTORY"));
    m_pClearHistoryButton->SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    m_pClearHistoryButton->SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    m_pClearHistoryButton->SetTextColorAndSize(
        VL_BTN_NORMAL, QStringLiteral("rgb(102,102,102)"), px(12), false);
    m_pClearHistoryButton->SetTextColorAndSize(
        VL_BTN_HOVER, QStringLiteral("rgb(0,0,0)"), px(12), false);
    m_pClearHistoryButton->SetTextColorAndSize(
        VL_BTN_PRESSED, QStringLiteral("rgb(0,0,0)"), px(12), false);
    m_pClearHistoryButton->SetStyleToControl();
    m_pClearHistoryButton->setFixedHeight(px(16));
    connect(m_pClearHistoryButton, &QPushButton::clicked, this,
        &CKXFileShareTransmit::SLOT_ClearHistroyBtnClicked);
    header->addWidget(m_pClearHistoryButton);
    header->addStretch();
    layout->addLayout(header);

    m_pNoTaskFrame = new QFrame(m_pFrame);
    m_pNoTaskFrame->setObjectName(QStringLiteral("filesharetransmitnotaskframe"));
    m_pNoTaskFrame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2;}")
            .arg(m_pNoTaskFrame->objectName(), QStringLiteral("rgb(255,255,255)")));
    auto *blank = new QVBoxLayout(m_pNoTaskFrame);
    blank->setContentsMargins(0, 0, 0, 0);
    blank->setSpacing(px(10));
    blank->addStretch();
    auto *icon = new QLabel(m_pNoTaskFrame);
    icon->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(0,0,0,0); }"));
    icon->setPixmap(QPixmap(skin("/ChatDialog/FileShareTransmitNoTask.png")));
    icon->setAlignment(Qt::AlignCenter);
    blank->addWidget(icon);
    auto *text = new QLabel(tr_("IDS_FILESHARE_TASKMGR_BLANK"), m_pNoTaskFrame);
    text->setStyleSheet(
        QStringLiteral("QLabel { background-color: rgba(0,0,0,0); color:rgb(0,0,0);  "
                       "font-size:%1px;  font-family:%2;}")
            .arg(px(12))
            .arg(CSkinStyle::getFontName()));
    text->setAlignment(Qt::AlignCenter);
    blank->addWidget(text);
    blank->addStretch();
    layout->addWidget(m_pNoTaskFrame);

    m_pScrollArea = new QScrollArea(m_pFrame);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    // Lets the container follow the viewport's width. Its height is fixed by hand in showRows and
    // RemoveTask.
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Needs no parent here, because setWidget below hands ownership to the scroll area. The layout
    // is installed before that call, as QScrollArea requires.
    m_pTaskContainer = new QWidget();
    m_pTaskContainer->setStyleSheet(
        QStringLiteral("QWidget {background-color: rgb(244,244,244);}"));
    m_pTaskLayout = new QVBoxLayout(m_pTaskContainer);
    m_pTaskLayout->setContentsMargins(0, 0, 0, 0);
    m_pTaskLayout->setSpacing(0);
    m_pTaskLayout->setAlignment(Qt::AlignTop);
    m_pScrollArea->setWidget(m_pTaskContainer);
    layout->addWidget(m_pScrollArea);

    // Only sets the interval. The timer first runs when AddTransferTask starts it, since rows
    // restored from the store are created as finished and have no progress to show.
    m_pProgressTimer->setInterval(kProgressMs);
    connect(m_pProgressTimer, &QTimer::timeout, this, &CKXFileShareTransmit::UpdateProgress);

    const QList<CSharedFileItem *> records
        = sharedFiles() ? sharedFiles()->getSharedFiles(groupId) : QList<CSharedFileItem *>();
    // Each row goes on top of the one before, so records A, B, C are shown as C, B, A.
    for (CSharedFileItem *record : records)
        addRowOnTop(record->m_nID, new CKXFileShareTransmitItem(this, record, false, true));
    showRows();
}

CKXFileShareTransmit::~CKXFileShareTransmit()
{
    // Frees the list entries only. The rows are children of the task container and are destroyed
    // with the widget tree.
    qDeleteAll(m_tasks);
    m_tasks.clear();
}

// Puts the row first in both m_tasks and the layout, so the two keep the same order. Inserting it
// also makes the row a child of the task container.
void CKXFileShareTransmit::addRowOnTop(int recordId, CKXFileShareTransmitItem *row)
{
    m_tasks.prepend(new ShareTaskEntry { recordId, row });
    m_pTaskLayout->insertWidget(0, row);
}

// Switches between the list and the blank notice and sizes the container: three rows give 3 *
// px(64), or 192 unscaled. Call it after m_tasks has changed, as it reads the count from there.
void CKXFileShareTransmit::showRows()
{
    m_pTaskContainer->setFixedHeight(m_tasks.size() * px(kRowHeight));
    const bool any = !m_tasks.isEmpty();
    m_pScrollArea->setVisible(any);
    m_pNoTaskFrame->setVisible(!any);
    m_pClearHistoryButton->setEnabled(any);
}

bool CKXFileShareTransmit::isProgressTimerActive() const
{
    return m_pProgressTimer->isActive();
}

void CKXFileShareTransmit::showNotice(const QString &text)
{
    auto *box = new CKxMessageBoxEx(
        tr_("IDS_SEND_NOFITY_DIALOG_TITLE"), text, nullptr, 0, 0, px(344), px(178), true);
    KxClient::execDialog(box);
}

// Returns true both when a row was added and when an unfinished one already covers the transfer,
// so the result does not tell the two apart. Finished rows are passed over, which lets the same
// file be transferred again.
bool CKXFileShareTransmit::AddTransferTask(const QString &groupId, const QString &taskId,
    const QString &filePath, bool upload, bool finished, quint64 fileSize)
{
    for (const ShareTaskEntry *entry : qAsConst(m_tasks)) {
        const CKXFileShareTransmitItem *row = entry->pItem;
        if (row->isFinished())
            continue;
        // An empty id must not be compared, or two different files that both lack an id would
        // count as one transfer. Such tasks are told apart by path alone.
        if ((!taskId.isEmpty() && row->record()->m_strFileID == taskId)
            || row->record()->m_strFilePath == filePath)
            return true;
    }
    auto *record = new CSharedFileItem();
    record->m_strJID = groupId;
    record->m_strFileID = taskId;
    record->m_strFilePath = filePath;
    record->m_nFileSize = qint64(fileSize);
    // SLOT_TransmitFinish reads this back to choose its branch: 1 for an upload, 0 for a download.
    record->m_nFileType = upload ? 1 : 0;
    CSharedFileManager *files = sharedFiles();
    // An id of 0 means nothing was stored. The row is still added, so the transfer shows in the
    // pop-up without a stored record.
    record->m_nID = files ? files->addSharedFile(record) : 0;
    if (record->m_nID == 0)
        qCWarning(lcKxFileShare) << "the transfer of" << filePath << "was not recorded";
    auto *row = new CKXFileShareTransmitItem(this, record, upload, finished);
    addRowOnTop(record->m_nID, row);
    m_pProgressTimer->start(kProgressMs);
    showRows();
    // A row that arrives finished leaves the unfinished count as it was, so there is nothing to
    // announce.
    if (!finished)
        emit TaskCountChanged();
    return true;
}

// Looks from the newest row down for a finished one of equal size whose id or file name also
// matches. A 4096-byte a.txt is not taken for a 2048-byte one, even under the same id. filePath is
// left untouched when the result is false.
bool CKXFileShareTransmit::FindFinishedDownload(
    const QString &taskId, const QString &fileName, quint64 fileSize, QString &filePath) const
{
    for (const ShareTaskEntry *entry : m_tasks) {
        const CKXFileShareTransmitItem *row = entry->pItem;
        if (!row->isFinished())
            continue;
        const CSharedFileItem *record = row->record();
        if (quint64(record->m_nFileSize) != fileSize)
            continue;
        if (record->m_strFileID == taskId || lastPiece(record->m_strFilePath) == fileName) {
            filePath = record->m_strFilePath;
            return true;
        }
    }
    return false;
}

bool CKXFileShareTransmit::RemoveTask(int recordId)
{
    for (int i = 0; i < m_tasks.size(); ++i) {
        ShareTaskEntry *entry = m_tasks.at(i);
        if (entry->pItem->record()->m_nID != recordId)
            continue;
        // The row pointer and its finished state are copied out first, because the entry is
        // deleted before the row is taken down.
        CKXFileShareTransmitItem *row = entry->pItem;
        const bool finished = row->isFinished();
        m_tasks.removeAt(i);
        delete entry;
        m_pTaskLayout->removeWidget(row);
        row->hide();
        // Deletion waits for the event loop, since SLOT_TransmitError calls this with the very row
        // that reported the error, and that row may still be running code.
        row->deleteLater();
        m_pTaskContainer->setFixedHeight(m_tasks.size() * px(kRowHeight));
        // The visibility test keeps a removal from opening a pop-up that was hidden.
        if (isVisible()) {
            hide();
            show();
        }
        if (!finished)
            emit TaskCountChanged();
        // While rows remain, the height set above is enough. The last removal has to bring up the
        // blank notice and disable the clear button.
        if (m_tasks.isEmpty())
            showRows();
        return true;
    }
    return false;
}

int CKXFileShareTransmit::GetUnfinishedCount() const
{
    int n = 0;
    for (const ShareTaskEntry *entry : m_tasks)
        n += !entry->pItem->isFinished();
    return n;
}

void CKXFileShareTransmit::ShowPopup(bool popup)
{
    show();
    if (popup) {
        // Changing the window flags hides a widget, so the second show is needed. The new flags
        // replace Qt::Tool, and a later call with popup false does not bring it back.
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        show();
    }
}

void CKXFileShareTransmit::UpdateProgress()
{
    for (const ShareTaskEntry *entry : qAsConst(m_tasks))
        entry->pItem->refreshProgress();
}

void CKXFileShareTransmit::SLOT_TransmitFinish(QWidget *pWidget)
{
    auto *row = qobject_cast<CKXFileShareTransmitItem *>(pWidget);
    if (!row)
        return;
    // These copies are not const because the signal takes its arguments by non-const reference.
    QString strID = row->record()->m_strFileID;
    QString strFilePath = row->record()->m_strFilePath;
    qulonglong nSize = qulonglong(row->record()->m_nFileSize);
    QString taskId = row->finishedTaskId();
    // An upload still has to be added to the group's files, where a return of 0 counts as failure
    // and is only logged. A download is handed to the listeners instead.
    if (row->record()->m_nFileType != 0) {
        qCDebug(lcKxFileShare, "SLOT_TransmitFinish nExpireTime=%u", row->expireDay());
        if (CIMGroupShareFileHandler *handler
            = CIMBussHandlers::GetInstance()->GetGroupShareFileHandler())
            if (handler->addShareFile(m_strGroupId, taskId, strFilePath, nSize, row->expireDay())
                == 0)
                qCWarning(lcKxFileShare)
                    << "the uploaded file" << strFilePath << "was not added to the group";
    } else {
        emit TaskDownloadComplete(strID, strFilePath, nSize, taskId);
    }
    emit TaskCountChanged();
}

void CKXFileShareTransmit::SLOT_TransmitError(QWidget *pWidget)
{
    auto *row = qobject_cast<CKXFileShareTransmitItem *>(pWidget);
    if (!row)
        return;
    // The name and id are read before the row and its record are removed, as both are still needed
    // afterwards.
    const QString name = lastPiece(row->record()->m_strFilePath);
    const int recordId = row->record()->m_nID;
    RemoveTask(recordId);
    if (CSharedFileManager *files = sharedFiles())
        files->removeSharedFile(recordId);
    // RemoveTask has already sent this signal if the row was unfinished, so listeners should
    // reread the count and not tally signals.
    emit TaskCountChanged();
    showNotice(tr_("IDS_FILESHARE_TRANMIT_FILE_ERROR").arg(name));
}

void CKXFileShareTransmit::SLOT_ClearHistroyBtnClicked()
{
    // Ids are collected first because RemoveTask changes m_tasks, which must not happen while
    // looping over it. With 7 and 9 finished and 8 running, 7 and 9 go and 8 stays.
    QList<int> finished;
    for (const ShareTaskEntry *entry : qAsConst(m_tasks))
        if (entry->pItem->isFinished())
            finished << entry->pItem->record()->m_nID;
    for (int id : finished)
        RemoveTask(id);
    // Stored records go after the rows, because RemoveTask finds a row by reading the id from its
    // record.
    if (CSharedFileManager *files = sharedFiles())
        for (int id : finished)
            files->removeSharedFile(id);
}
