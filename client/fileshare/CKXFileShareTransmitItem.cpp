/*
 * Runs one shared-file transfer and shows it as a row with name, progress bar and buttons. The
 * constructor connects to the singleton transfer manager, starts the transfer unless it is already
 * finished, then builds the widgets. From there m_strSessionId ties the row to its session: the
 * manager's signals carry a session id, and the slots drop those that do not match. Pausing stops
 * the session and resuming asks for another, so the id changes within a row's life. The owner
 * polls refreshProgress and learns of the end through SLOT_TransmitFinish or SLOT_TransmitError.
 */
#include "fileshare/CKXFileShareTransmitItem.h"

#include "fileshare/FileShareUi.h"

#include "controls/CKxPushButton.h"
#include "fileshare/CKXFileShareTransmit.h"
#include "fileshare/CKXFileShareTransmitLogo.h"
#include "fileshare/CKXFileTransmit.h"
#include "fileshare/FileShareLog.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CKxProgressBar.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/FileTypeIcons.h"
#include "models/hub/CIMModels.h"
#include "platform/IShellOpen.h"
#include "platform/KxPlatform.h"
#include "store/CSharedFileItem.h"
#include "store/CSharedFileManager.h"
#include "store/CUserAccount.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using KxFileShareUi::lastPiece;
using KxFileShareUi::px;
using KxFileShareUi::skin;
using KxFileShareUi::tr_;

constexpr qint64 kClickGuardMs = 2000;

std::function<qint64()> &clickClock()
{
    static std::function<qint64()> c;
    return c;
}

// The number goes into %1 first, then the two-string arg() fills %2 and %3 together, so %3 may
// stand first in the text.
QString nameStyle(bool underline)
{
    return QStringLiteral("QLabel {%3background-color : rgba(0,0,0, 0); color : rgb(0,0,0); "
                          "font-size:%1px; font-family:%2;}")
        .arg(px(12))
        .arg(CSkinStyle::getFontName(),
            underline ? QStringLiteral(" text-decoration:underline; ") : QString());
}

// Null while there is no user account; the callers then skip the table and go on.
CSharedFileManager *sharedFiles()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getSharedFileManager() : nullptr;
}

} // namespace

CKXFileShareClickLabel::CKXFileShareClickLabel(QWidget *parent)
    : CKXClickLabel(parent)
{
    setStyleSheet(nameStyle(false));
}

void CKXFileShareClickLabel::enterEvent(QEvent *event)
{
    setStyleSheet(nameStyle(true));
    CKXClickLabel::enterEvent(event);
}

void CKXFileShareClickLabel::leaveEvent(QEvent *event)
{
    setStyleSheet(nameStyle(false));
    CKXClickLabel::leaveEvent(event);
}

void CKXFileShareTransmitItem::setClock(std::function<qint64()> msNow)
{
    clickClock() = std::move(msNow);
}

// Without a replacement clock the timer starts at the first call, so the values have meaning only
// as differences.
qint64 CKXFileShareTransmitItem::now()
{
    if (clickClock())
        return clickClock()();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

CKXFileShareTransmitItem::CKXFileShareTransmitItem(CKXFileShareTransmit *owner,
    CSharedFileItem *record, bool upload, bool finished, QWidget *parent)
    : QPushButton(parent)
    , m_pOwner(owner)
    , m_pRecord(record)
    , m_bUpload(upload)
    , m_bFinished(finished)
{
    CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
    // The task signals pass a non-const reference, which a queued connection cannot carry, so the
    // slots run directly inside the manager's emit.
    connect(manager, &CIMFileTransferManager::FileTaskFinished, this,
        &CKXFileShareTransmitItem::SLOT_FileTaskFinished, Qt::DirectConnection);
    connect(manager, &CIMFileTransferManager::FileTaskError, this,
        &CKXFileShareTransmitItem::SLOT_FileTaskError, Qt::DirectConnection);
    connect(manager, &CIMFileTransferManager::FilePrepared, this,
        &CKXFileShareTransmitItem::SLOT_FilePrepared, Qt::DirectConnection);
    connect(manager, &CIMFileTransferManager::FileTaskPause, this,
        &CKXFileShareTransmitItem::SLOT_FilePause, Qt::DirectConnection);
    // Counts as a click, so start/pause also ignores a row's first two seconds: for a row made at
    // 10000, a click at 11500 is dropped and one at 12000 works.
    m_nClickStart = now();
    if (!m_bFinished)
        startTransfer();
    buildWidgets();
}

CKXFileShareTransmitItem::~CKXFileShareTransmitItem()
{
    if (!m_strSessionId.isEmpty()) {
        // instanceIfCreated keeps a row that is destroyed late from creating the manager just to
        // stop a session.
        if (CIMFileTransferManager *manager = CIMFileTransferManager::instanceIfCreated())
            manager->stopSession(m_strSessionId);
        m_strSessionId.clear();
    }
    // An unfinished transfer leaves no record behind, so it is not listed again later. The id is
    // read from m_pRecord, which is therefore deleted last.
    if (!m_bFinished)
        if (CSharedFileManager *files = sharedFiles())
            files->removeSharedFile(m_pRecord->m_nID);
    delete m_pRecord;
}

// Serves both the first start and a resume. The id is stored when the manager's call returns, so
// signals of the new session match from then on. Restarting the speed clock keeps the length of a
// pause out of the next speed sample.
void CKXFileShareTransmitItem::startTransfer()
{
    CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
    const QString me = CKXFileTransmit::ownUserId();
    m_strSessionId = m_bUpload
        ? manager->uploadOfflineFile(
            m_pRecord->m_strFilePath, me, QString(), QString(), QString(), 0, QString(), true)
        : manager->downloadOfflineFile(m_pRecord->m_strFilePath, m_pRecord->m_strFileID, me,
            QString(), QString(), 0, QString(), true);
    m_nSpeedStart = now();
    m_bRunning = true;
}

void CKXFileShareTransmitItem::buildWidgets()
{
    setFixedHeight(px(64));
    setStyleSheet(
        QStringLiteral("QPushButton{background-color: rgb(255,255,255); "
                       "border-bottom-width:1px; border-style: solid; border-color: %1; } "
                       "QPushButton:hover{background-color: rgb(252,248,232);}")
            .arg(QStringLiteral("rgb(233, 237, 240)")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(px(11), px(14), px(13), px(12));
    row->setSpacing(0);

    const QString path = m_pRecord->m_strFilePath;
    const QString name = lastPiece(path);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot);
    m_pLogo = new CKXFileShareTransmitLogo(m_bFinished ? 0 : (m_bUpload ? -1 : 1), extension, this);
    row->addWidget(m_pLogo, 0, Qt::AlignVCenter);
    row->addSpacing(px(6));

    auto *texts = new QVBoxLayout();
    texts->setContentsMargins(px(5), 0, px(3), 0);
    texts->setSpacing(0);
    m_pNameLabel = new CKXFileShareClickLabel(this);
    m_pNameLabel->setFixedHeight(px(20));
    m_pNameLabel->setText(name);
    // The label is sized to its text just to measure it. A name that is too wide keeps its first
    // 17 characters and its extension: quarterly-report-final-draft.xlsx becomes
    // quarterly-report-....xlsx, where the fourth dot belongs to the extension. The tooltip keeps
    // the full name.
    m_pNameLabel->adjustSize();
    if (m_pNameLabel->width() > px(160)) {
        const int nameDot = name.lastIndexOf(QLatin1Char('.'));
        m_pNameLabel->setText(
            name.left(17) + QStringLiteral("...") + (nameDot < 0 ? QString() : name.mid(nameDot)));
    }
    m_pNameLabel->setToolTip(name);
    connect(m_pNameLabel, &CKXClickLabel::clicked, this,
        &CKXFileShareTransmitItem::SLOT_OpenFileBtnClicked);
    texts->addWidget(m_pNameLabel);
    m_pStatusLabel = new QLabel(this);
    m_pStatusLabel->setFixedHeight(px(18));
    m_pStatusLabel->setStyleSheet(
        QStringLiteral("QLabel { background-color : rgba(0,0,0, 0); color : rgb(102,102,102); "
                       "font-size:%1px; font-family:%2;}")
            .arg(px(11))
            .arg(CSkinStyle::getFontName()));
    // Set now although an unfinished row hides it, because SLOT_FileTaskFinished merely shows the
    // label again. The wording follows the record's m_nFileType, not m_bUpload.
    m_pStatusLabel->setText(
        tr_(m_pRecord->m_nFileType != 0 ? "IDS_FILESHARE_TASKMGR_UPLOADFINISH"
                                        : "IDS_FILESHARE_TASKMGR_DOWNLOADFINISH")
        + QStringLiteral("  ") + formatFileSize(quint64(m_pRecord->m_nFileSize)));
    texts->addWidget(m_pStatusLabel);
    if (!m_bFinished) {
        m_pProgressBar = new CKxProgressBar(this);
        m_pProgressBar->setRange(0, 100);
        m_pProgressBar->setValue(0);
        m_pProgressBar->setFixedHeight(px(18));
        texts->addWidget(m_pProgressBar);
        m_pStatusLabel->hide();
    }
    row->addLayout(texts, 1);
    row->addSpacing(px(12));

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(px(7));
    const auto make = [&](const char *image, void (CKXFileShareTransmitItem::*slot)()) {
        auto *button = new CKxPushButton(this);
        button->setFixedSize(px(15), px(15));
        button->SetButtonBGImage(VL_BTN_NORMAL, skin(image), px(15));
        button->SetStyleToControl();
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_pStartPauseButton = make("/ChatDialog/FileShareTransmitPause_Normal.png",
        &CKXFileShareTransmitItem::SLOT_StartPauseBtnClicked);
    m_pOpenButton = make("/ChatDialog/FileShareTransmitOpen_Normal.png",
        &CKXFileShareTransmitItem::SLOT_OpenFileBtnClicked);
    m_pDeleteButton = make("/ChatDialog/FileShareTransmitDel_Normal.png",
        &CKXFileShareTransmitItem::SLOT_DeleteBtnClicked);
    row->addLayout(buttons);
    setStartPauseImage();

    // An unfinished row offers start/pause and delete; a finished one offers open, provided the
    // file is still on disk.
    m_pStartPauseButton->setVisible(!m_bFinished);
    m_pDeleteButton->setVisible(!m_bFinished);
    m_pOpenButton->setVisible(m_bFinished && QFileInfo::exists(path));
}

// The image shows what a click would do, not the current state: pause while running, start while
// stopped.
void CKXFileShareTransmitItem::setStartPauseImage()
{
    m_pStartPauseButton->SetButtonBGImage(VL_BTN_NORMAL,
        skin(m_bRunning ? "/ChatDialog/FileShareTransmitPause_Normal.png"
                        : "/ChatDialog/FileShareTransmitStart_Normal.png"),
        px(15));
    m_pStartPauseButton->SetStyleToControl();
    m_pStartPauseButton->update();
}

void CKXFileShareTransmitItem::refreshProgress()
{
    if (m_bFinished || m_strSessionId.isEmpty() || !m_pProgressBar)
        return;
    const CIMFileTaskParam task
        = CIMFileTransferManager::GetInstance()->getFileTask(m_strSessionId);
    const int status = int(task.getStatus());
    if (status < 1 || status > 4)
        return;
    const quint64 current = task.getCurrentFileSize();
    const quint64 size = task.getFileSize();
    qCDebug(lcKxFileShare, "current:%llu,filesize:%llu", (unsigned long long)current,
        (unsigned long long)size);
    // m_nLastSize is the byte count at the last speed sample, not at the last poll. With nothing
    // new since then the bar keeps its values.
    if (current <= m_nLastSize)
        return;
    const qint64 elapsed = now() - m_nSpeedStart;
    // Speed is averaged over more than a second, however often the owner polls. Going from 1000000
    // to 3048000 bytes in 2000 ms gives 2048000 * 1000 / 2000 = 1024000 bytes per second, shown as
    // 1000.00 KB/S. Multiplying first keeps precision in the whole-number division.
    if (elapsed > 1000) {
        const quint64 speed = (current - m_nLastSize) * 1000 / quint64(elapsed);
        m_pProgressBar->setLeftText(
            QStringLiteral("%1/S").arg(CKXFileTransmit::formatTransferSpeed(speed)));
        m_pProgressBar->repaint();
        m_nLastSize = current;
        m_nSpeedStart = now();
    }
    // Rounded down: 3048000 of 4000000 bytes gives 76. A size of 0 gives 0 instead of a division
    // by zero.
    const quint64 percent = size == 0 ? 0 : current * 100 / size;
    m_pProgressBar->setValue(int(qMin<quint64>(percent, 100)));
    m_pProgressBar->setRightText(QStringLiteral("%1%").arg(percent));
}

void CKXFileShareTransmitItem::SLOT_FilePrepared(const QString &sessionId)
{
    if (sessionId.isEmpty() || sessionId != m_strSessionId)
        return;
    const CIMFileTaskParam task = CIMFileTransferManager::GetInstance()->getFileTask(sessionId);
    // Bytes already present when the session is ready become the baseline, so a resumed transfer
    // does not count them as speed.
    if (!task.getFilePath().isEmpty() && task.getFileSize() > 0)
        m_nLastSize = task.getCurrentFileSize();
}

void CKXFileShareTransmitItem::SLOT_FilePause(const QString &, CIMFileTaskParam &)
{
    // A paused row stays as it is.
}

void CKXFileShareTransmitItem::SLOT_FileTaskFinished(
    const QString &sessionId, CIMFileTaskParam &taskInfo)
{
    if (sessionId.isEmpty() || sessionId != m_strSessionId)
        return;
    m_bHasExpireDay = taskInfo.hasExpireDay();
    m_nExpireDay = taskInfo.getExpireDay();
    m_strFinishedTaskId = taskInfo.getTaskId();
    // With the id empty, the destructor does not stop a session that has already ended.
    m_strSessionId.clear();
    m_bFinished = true;
    m_pStartPauseButton->hide();
    m_pDeleteButton->hide();
    if (m_pProgressBar)
        m_pProgressBar->hide();
    m_pOpenButton->show();
    m_pStatusLabel->show();
    m_pLogo->SetState(0);
    // finishedTaskId() has a value only while this call runs. The row is written to right
    // afterwards, so the owner must not delete it inside the call.
    m_pOwner->SLOT_TransmitFinish(this);
    m_strFinishedTaskId.clear();
}

void CKXFileShareTransmitItem::SLOT_FileTaskError(const QString &sessionId, CIMFileTaskParam &)
{
    if (sessionId.isEmpty() || sessionId != m_strSessionId)
        return;
    m_strSessionId.clear();
    // Finished here means ended, not succeeded: it stops the polling in refreshProgress and makes
    // the destructor leave the table record alone.
    m_bFinished = true;
    m_pStartPauseButton->hide();
    m_pDeleteButton->hide();
    if (m_pProgressBar)
        m_pProgressBar->hide();
    m_pOpenButton->hide();
    // The manager removes this row (deleted later) and shows the notice.
    m_pOwner->SLOT_TransmitError(this);
}

void CKXFileShareTransmitItem::SLOT_StartPauseBtnClicked()
{
    const qint64 t = now();
    if (t - m_nClickStart < kClickGuardMs)
        return;
    m_nClickStart = t;
    // The stopped session's id stays in m_strSessionId until startTransfer replaces it. The speed
    // text is cleared because a stopped transfer has none; the percentage stays.
    if (m_bRunning) {
        CIMFileTransferManager::GetInstance()->stopSession(m_strSessionId);
        m_bRunning = false;
        if (m_pProgressBar) {
            m_pProgressBar->setLeftText(QString());
            m_pProgressBar->repaint();
        }
    } else {
        startTransfer();
    }
    setStartPauseImage();
}

void CKXFileShareTransmitItem::SLOT_DeleteBtnClicked()
{
    if (CSharedFileManager *files = sharedFiles())
        files->removeSharedFile(m_pRecord->m_nID);
    if (!m_strSessionId.isEmpty())
        CIMFileTransferManager::GetInstance()->stopSession(m_strSessionId);
    // Comes last because the calls above still need the record and the session id of this row.
    m_pOwner->RemoveTask(m_pRecord->m_nID);
}

void CKXFileShareTransmitItem::SLOT_OpenFileBtnClicked()
{
    if (!m_bFinished)
        return;
    const QString path = m_pRecord->m_strFilePath;
    const QFileInfo info(path);
    // Existence is checked again at the click, as the file may have been moved or deleted since
    // the row was built. If it is gone, the open button is hidden and a notice explains why.
    if (info.exists()) {
        // Never run a downloaded program or launcher: show it in the file manager instead.
        const bool runnable = info.isExecutable()
            || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
        auto shell = KxPlatform::shellOpen();
        if (runnable)
            shell->showInFileManager(QUrl::fromLocalFile(info.absoluteFilePath()));
        else
            shell->openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
        return;
    }
    m_pOpenButton->hide();
    CKXFileShareTransmit::showNotice(tr_("IDS_FILESHARE_LOCATE_LOCAL_FILE_ERROR"));
}
