/*
 * Shows one file transfer as a row widget and, for an online download, lets the user accept the
 * offer. A row starts empty; the first SetTaskInfo, called directly or through OnFilePrepared,
 * builds the widgets, and later calls just renew the stored task id and sizes. RefreshProgress is
 * meant to be called repeatedly: it reads the session's task from the transfer manager and turns
 * byte counts into percentage and speed, using the size, percentage and clock kept from earlier
 * refreshes. Cancelling and switching to offline are merely signalled, while both save buttons end
 * in acceptInto, which starts the download.
 */
#include "fileshare/CKXFileTransmitItem.h"

#include "fileshare/FileShareUi.h"

#include "controls/CKxToolButton.h"
#include "fileshare/CKXFileTransmit.h"
#include "fileshare/FileShareLog.h"
#include "fileshare/KxFileNames.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "foundation/NativeFileDialogs.h"
#include "messageview/FileTypeIcons.h"
#include "runtime/CUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

using KxFileShareUi::tr_;

// The scaled font size is cut to whole pixels: a factor of 1.5 gives 18px.
QString labelSheet()
{
    return QStringLiteral("QLabel { background-color : rgba(0,0,0,0); color : rgb(0,0,0); "
                          "font-size:%1px; font-family:%2;}")
        .arg(int(12 * KxClient::uiFactor()))
        .arg(CSkinStyle::getFontName());
}

QString nameText(const QString &name, quint64 size)
{
    return name + QStringLiteral(" (%1)").arg(formatFileSize(size));
}

} // namespace

CKXFileTransmitItem::CKXFileTransmitItem(
    const QString &sessionId, bool upload, bool offline, bool noChoice, QWidget *parent)
    : QWidget(parent)
    , m_strSessionId(sessionId)
    , m_bUpload(upload)
    , m_bOffline(offline)
    , m_bNoChoice(noChoice)
{
    setFixedHeight(rowHeight());
    // elapsed() has no meaning on a QElapsedTimer that was never started, and RefreshProgress may
    // read it before any restart.
    m_speedClock.start();
}

// Only the 33 scales, and the product is truncated: a factor of 1.5 gives 49 + 45 = 94.
int CKXFileTransmitItem::rowHeight()
{
    return int(33 * KxClient::uiFactor()) + 45;
}

void CKXFileTransmitItem::SetTaskInfo(
    const QString &taskId, const QString &filePath, quint64 fileSize, quint64 doneSize)
{
    // Base of the next speed sample, so bytes already transferred before a resume do not count as
    // speed.
    m_nLastSize = doneSize;
    m_strTaskId = taskId;
    m_nFileSize = fileSize;
    // A second layout must not be built on the same widget. The name label therefore keeps its
    // first text, even when this call brings another path or size.
    if (m_pProgressBar)
        return;
    m_strDisplayName = CUtil::filePath2FileName(filePath);
    buildWidgets();
}

void CKXFileTransmitItem::buildWidgets()
{
    const double f = KxClient::uiFactor();
    // Truncates instead of rounding: px(45) at a factor of 1.25 is 56.
    const auto px = [f](int n) { return int(n * f); };

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *left = new QWidget(this);
    left->setFixedHeight(px(45));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addSpacing(px(4));
    m_pIconLabel = new QLabel(left);
    m_pIconLabel->setFixedSize(px(41), px(42));
    m_pIconLabel->setScaledContents(true);
    m_pIconLabel->setPixmap(
        getFileTypePixmap(m_strDisplayName)
            .scaled(px(41), px(42), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    leftLayout->addWidget(m_pIconLabel);
    row->addWidget(left);
    row->addSpacing(px(2));

    auto *right = new QWidget(this);
    right->setFixedHeight(px(45));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_pNameLabel = new QLabel(nameText(m_strDisplayName, m_nFileSize), right);
    rightLayout->addWidget(m_pNameLabel);
    rightLayout->addSpacing(px(8));
    auto *barHolder = new QWidget(right);
    auto *barLayout = new QHBoxLayout(barHolder);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    m_pProgressBar = new QProgressBar(barHolder);
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setTextVisible(false);
    m_pProgressBar->setFixedHeight(px(4));
    m_pProgressBar->setStyleSheet(
        QStringLiteral("QProgressBar:horizontal {  background: rgb(207, 207, 207);border-radius: "
                       "2px; } QProgressBar::chunk:horizontal {border: 1px solid rgb(147, 216, "
                       "0); border-radius: 2px; background: rgb(147, 216, 0); }"));
    barLayout->addWidget(m_pProgressBar);
    barLayout->addSpacing(px(9));
    rightLayout->addWidget(barHolder);
    rightLayout->addSpacing(px(5));

    // This layout joins rightLayout only after it is filled, so it cannot give its widgets a
    // parent yet; labels and buttons get theirs explicitly.
    auto *status = new QHBoxLayout();
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(0);
    m_pSpeedLabel = new QLabel(right);
    m_pPercentLabel = new QLabel(right);
    m_pWaitingLabel = new QLabel(tr_("IDS_FILE_ONLINE_WAITING"), right);
    status->addWidget(m_pSpeedLabel);
    status->addWidget(m_pPercentLabel);
    status->addWidget(m_pWaitingLabel);
    const auto add = [&](const char *key, void (CKXFileTransmitItem::*slot)()) {
        CKxToolButton *button = CreateTextButton(tr_(key));
        button->setParent(right);
        connect(button, &QToolButton::clicked, this, slot);
        status->addWidget(button);
        return button;
    };
    // Switching to offline makes sense only for an online upload, saving only for an online
    // download. With m_bNoChoice neither is offered and the pointers stay null, which is why later
    // code tests them before use.
    if (!m_bNoChoice && m_bUpload && !m_bOffline)
        m_pToOfflineButton
            = add("IDS_CHANGETO_OFFLINE_FILE", &CKXFileTransmitItem::SLOT_OfflineSendBtnClicked);
    if (!m_bNoChoice && !m_bUpload && !m_bOffline) {
        m_pSaveButton = add("IDS_RECEIVE_SAVE_FILE", &CKXFileTransmitItem::SLOT_SaveBtnClicked);
        m_pSaveAsButton
            = add("IDS_RECEIVE_SAVEAS_FILE", &CKXFileTransmitItem::SLOT_SaveAsBtnClicked);
    }
    m_pCancelButton = add("IDS_CANCEL_TRANSFILE_FILE", &CKXFileTransmitItem::SLOT_CancelBtnClicked);
    status->addStretch();
    rightLayout->addLayout(status);
    rightLayout->addStretch();
    row->addWidget(right, 1);

    for (QLabel *label : { m_pNameLabel, m_pSpeedLabel, m_pPercentLabel, m_pWaitingLabel })
        label->setStyleSheet(labelSheet());
    // An online row starts without speed and percentage; RefreshProgress shows them at the first
    // sample. Until then an online upload shows the waiting text.
    m_pSpeedLabel->setVisible(m_bOffline);
    m_pPercentLabel->setVisible(m_bOffline);
    m_pWaitingLabel->setVisible(!m_bOffline && m_bUpload);
}

CKxToolButton *CKXFileTransmitItem::CreateTextButton(const QString &text)
{
    // The row is the first parent; buildWidgets then moves the button into the right-hand panel.
    auto *button = new CKxToolButton(this);
    const int size = int(12 * KxClient::uiFactor());
    // A link-like text button: no face of its own in any state.
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED }) {
        button->SetButtonBGColor(state, QStringLiteral("rgba(0,0,0,0)"), 0);
        button->SetButtonBorderColor(state, QStringLiteral("rgba(0,0,0,0)"), 0);
    }
    button->SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("#3da5fe"), size, false);
    button->SetTextColorAndSize(VL_BTN_HOVER, QStringLiteral("rgb(0,0,0)"), size, false);
    button->SetTextAlign(VL_BTN_TEXT_CENTER);
    button->setText(text);
    button->SetStyleToControl();
    return button;
}

// Fills the row from the manager's task once that is ready. A task without a path changes nothing
// but the speed base, and so does an online download.
void CKXFileTransmitItem::OnFilePrepared(quint64 doneSize)
{
    m_nLastSize = doneSize;
    const CIMFileTaskParam task
        = CIMFileTransferManager::GetInstance()->getFileTask(m_strSessionId);
    if (task.getFilePath().isEmpty() || (!m_bUpload && !m_bOffline))
        return;
    // A download keeps the size stored in the row; only an upload takes the size from the task.
    // RefreshProgress makes the same choice.
    const quint64 size = m_bUpload ? task.getFileSize() : m_nFileSize;
    SetTaskInfo(task.getTaskId(), task.getFilePath(), size, doneSize);
}

void CKXFileTransmitItem::restartSpeedClock()
{
    // speedElapsed adds clock and offset, so both must go back to zero together.
    m_speedClock.restart();
    m_nSpeedOffsetMs = 0;
}

// Moves the bar whenever the percentage changes, but renews the speed only after more than a
// second with progress. It does nothing while the total is zero, which also guards the division
// below.
void CKXFileTransmitItem::RefreshProgress()
{
    const CIMFileTaskParam task
        = CIMFileTransferManager::GetInstance()->getFileTask(m_strSessionId);
    const quint64 total = m_bUpload ? task.getFileSize() : m_nFileSize;
    if (total == 0)
        return;
    const int status = int(task.getStatus());
    // In status 0 the clock is held at zero, so this time does not lower the first measured speed.
    if (status == 0) {
        restartSpeedClock();
        return;
    }
    // The labels are created together with the bar, so this one test covers them too.
    if (status < 1 || status > 4 || !m_pProgressBar)
        return;
    const quint64 current = task.getCurrentFileSize();
    const quint64 percent = current * 100 / total;
    const qint64 elapsed = speedElapsed();
    // The comparison needs the percentage of the previous refresh, so this block must run before
    // m_nPercent is updated below. Without a gain the clock runs on, and the next sample covers
    // the longer time.
    if (elapsed > 1000 && percent > m_nPercent) {
        qCDebug(lcKxFileShare, "filesize:%llu,currentfilesize:%llu", (unsigned long long)total,
            (unsigned long long)current);
        // The sizes are unsigned: a current size below the last one would wrap to a huge number,
        // so it counts as no progress.
        const quint64 done = current > m_nLastSize ? current - m_nLastSize : 0;
        // Bytes per second from milliseconds: going from 200000 to 500000 bytes in 1500 ms gives
        // 300000 * 1000 / 1500 = 200000, shown as "195.31 KB/S".
        const quint64 speed = done * 1000 / quint64(elapsed);
        // With a base of zero no figures are written yet; this sample only sets the base for the
        // next.
        if (m_nLastSize != 0) {
            m_pSpeedLabel->setText(
                QStringLiteral("%1/S").arg(CKXFileTransmit::formatTransferSpeed(speed)));
            m_pPercentLabel->setText(QStringLiteral("--%1%").arg(percent));
        }
        m_nLastSize = current;
        restartSpeedClock();
        // Data is flowing, so the switch to offline is withdrawn.
        if (m_pToOfflineButton)
            m_pToOfflineButton->hide();
        m_pSpeedLabel->show();
        m_pPercentLabel->show();
        m_pWaitingLabel->hide();
        qCDebug(lcKxFileShare, "nSpeed:%llu,nProcess:%llu", (unsigned long long)speed,
            (unsigned long long)percent);
    }
    // Values above 100 would leave the bar's range and are ignored; the bar then keeps its last
    // position.
    if (percent != m_nPercent && percent <= 100) {
        m_nPercent = percent;
        m_pProgressBar->setValue(int(percent));
        qCDebug(lcKxFileShare, "m_nPercent:%llu", (unsigned long long)percent);
    }
}

// Changes the labels at once and leaves the actual switch to the receiver of the signal. The
// labels may not exist yet if the row is unbuilt.
void CKXFileTransmitItem::SLOT_OfflineSendBtnClicked()
{
    if (m_pSpeedLabel) {
        m_pSpeedLabel->show();
        m_pPercentLabel->show();
        m_pWaitingLabel->hide();
    }
    emit OfflineSendBtnClicked();
}

void CKXFileTransmitItem::SLOT_CancelBtnClicked()
{
    emit CancelBtnClicked();
}

// Saves into the user's receive folder without asking. On refusal the row stays as it was, buttons
// included, so the user can still choose another way.
void CKXFileTransmitItem::SLOT_SaveBtnClicked()
{
    const QString folder = CKXFileTransmit::GetFileRecvPath();
    // The name came with the peer's offer: it names a file only as a plain base name.
    const QString offered = KxFileNames::baseName(m_strFilePath);
    const QString name = KxFileNames::freeName(folder, offered, KxFileNames::nextSaveAsNumber);
    // The folder is empty when nobody is signed in; an offered name that yields no usable file
    // name leaves name empty.
    if (folder.isEmpty() || name.isEmpty()) {
        qCWarning(lcKxFileShare) << "refused to receive an online file named" << m_strFilePath;
        CKXFileTransmit::showErrorNotice(tr_("IDS_FILE_ERROR"));
        return;
    }
    acceptInto(KxFileNames::pathInside(folder, name));
}

void CKXFileTransmitItem::SLOT_SaveAsBtnClicked()
{
    // Goes in as the suggested name and comes back as the chosen path.
    QString chosen = KxFileNames::baseName(m_strFilePath);
    // The filter is a list of text and pattern pairs, each ended by a null character, with one
    // more null closing the list. The nulls are appended as QChar values to become part of the
    // string.
    if (!SaveFileDialog(chosen, this, QString(), QString(),
            QStringLiteral("All Files (*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0)
                + QChar(0)))
        return;
    // An existing file has to go before the download starts; if it cannot be removed, the offer
    // stays open.
    if (QFileInfo::exists(chosen) && !QFile::remove(chosen)) {
        CKXFileTransmit::showErrorNotice(tr_("IDS_FILE_IS_OCCUPIED"));
        return;
    }
    acceptInto(chosen);
}

void CKXFileTransmitItem::acceptInto(const QString &path)
{
    // Hidden first, so the same offer cannot be accepted twice from this row.
    if (m_pSaveButton)
        m_pSaveButton->hide();
    if (m_pSaveAsButton)
        m_pSaveAsButton->hide();
    // The saved name can differ from the offered one, through numbering or the user's choice.
    if (m_pNameLabel)
        m_pNameLabel->setText(nameText(CUtil::filePath2FileName(path), m_nFileSize));
    // Replaces the offered name with the local path, before the manager is called, so GetFilePath
    // already returns the real target.
    m_strFilePath = path;
    // Passing the row's own session id ties the download to this row: RefreshProgress looks the
    // task up by that id.
    CIMFileTransferManager::GetInstance()->downloadOnlineFile(path, m_strTaskId,
        CKXFileTransmit::ownUserId(), QString(), QString(), m_strSessionId, true);
}
