// The chat window's voice clips (recording, sending, playing), the vibration sent to a person
// and the window's shake.
#include "chat/CChatDialog.h"

#include "chat/CKxAudioRecorder.h"
#include "chat/ChatDialogShared.h"
#include "controls/CKxPushButtonEx.h"
#include "input/CKXChatEdit.h"
#include "mainwindow/CMainDialog.h"
#include "messageview/CKXAllHistory.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CMessageObj.h"
#include "session/records/CUserOnlineStatus.h"
#include "session/user/CIMUserHandler.h"
#include "session/voice/CKxAmrPlayer.h"
#include "store/messages/CMessageItem.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QPropertyAnimation>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

using chatwin::ids;
using chatwin::px;

namespace {

// Peer JID to the time of the last allowed vibration; GUI thread only.
QHash<QString, qint64> &lastVibrations()
{
    // One map serves all chat windows for the life of the process, so closing and reopening a chat
    // does not reset the waiting time.
    static QHash<QString, qint64> map;
    return map;
}

// Ten seconds. The limit itself is still refused, as CanVibrate compares with "less than or
// equal".
constexpr qint64 kVibrateIntervalMs = 10000;

} // namespace

// Builds the bar that takes the toolbar line's place during a recording and leaves it hidden. The
// message view must exist before this runs, or its voice clicks are never connected.
void CChatDialog::buildRecordBar(QVBoxLayout *viewColumn)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_pRecorder = new CKxAudioRecorder(this);
    m_pRecorder->setFixedHeight(px(36));
    row->addWidget(m_pRecorder, 0, Qt::AlignVCenter);
    m_pRecordBar = new QFrame;
    m_pRecordBar->setObjectName(QStringLiteral("ckxtoolbarrecordbackgroundframe"));
    m_pRecordBar->setFixedHeight(px(36));
    // The sheet selects the frame by its object name, so the name has to be set first.
    m_pRecordBar->setStyleSheet(
        chatwin::frameSheet(m_pRecordBar->objectName(), QStringLiteral("rgb(242,249,255)")));
    m_pRecordBar->setLayout(row);
    viewColumn->addWidget(m_pRecordBar);
    m_pRecordBar->hide();
    // Signals and slots are matched by their text at run time: a renamed slot or changed parameter
    // still compiles, but the connection fails.
    connect(m_pRecorder, SIGNAL(SendChatAudio(const QString &, int)), this,
        SLOT(SLOT_FinishAudioRecord(const QString &, int)));
    connect(m_pRecorder, SIGNAL(CancelChatAudio()), this, SLOT(SLOT_CancelAudioRecord()));
    if (m_pView)
        connect(m_pView, SIGNAL(VoiceControlTrigger(QString &, QString &)), this,
            SLOT(SLOT_VoiceControlTrigger(QString &, QString &)));
}

void CChatDialog::SLOT_VoiceMsgBtnClick()
{
    if (!sendingOnline()) {
        if (m_pVoiceMsgBtn)
            m_pVoiceMsgBtn->setButtonChecked(false);
        return;
    }
    if (m_pToolbarLine)
        m_pToolbarLine->hide();
    // The recorder is started only when the bar was hidden. A second click during a recording
    // therefore does not trigger it again; it only keeps the button checked.
    if (m_pRecordBar && !m_pRecordBar->isVisible()) {
        m_pRecordBar->show();
        m_pRecorder->SLOT_RecordBtnClicked();
    }
    if (m_pVoiceMsgBtn)
        m_pVoiceMsgBtn->setButtonChecked(true);
}

// Puts the input area back as it was before a recording. It touches only the widgets, which is why
// SLOT_FinishAudioRecord can use it too.
void CChatDialog::SLOT_CancelAudioRecord()
{
    if (m_pRecordBar)
        m_pRecordBar->hide();
    if (m_pToolbarLine)
        m_pToolbarLine->show();
    if (m_pVoiceMsgBtn)
        m_pVoiceMsgBtn->setButtonChecked(false);
}

void CChatDialog::SLOT_FinishAudioRecord(const QString &strAudioFile, int nLength)
{
    SLOT_CancelAudioRecord();
    // The clip's MD5 is both its task id and its file name in the voice folder, so equal clips
    // share one file. An empty hash means that the file could not be read.
    const QString id = CUtil::CalFileMD5Hash(strAudioFile).toLower();
    if (id.isEmpty()) {
        qCWarning(lcKxChat, "the voice clip %s cannot be read; nothing is sent",
            qPrintable(strAudioFile));
        return;
    }
    QString folder = m_strVoicePath;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + id;
    // QFile::copy does not overwrite, so it would fail for a clip that is already kept; that case
    // is tested first and counts as success.
    if (!QFile::exists(target) && !QFile::copy(strAudioFile, target)) {
        qCWarning(
            lcKxChat, "cannot keep the voice clip in %s; nothing is sent", qPrintable(target));
        return;
    }
    auto *audio = new CMessageAudioObj;
    audio->setTaskId(id.toStdString());
    // A negative length is raised to 0 before the conversion; -1 would otherwise become
    // 4294967295.
    audio->setDuration(unsigned(qMax(0, nLength)));
    // A second object for the message view. The first goes to the sender, so the list freed at the
    // end must hold only this copy.
    auto *drawn = new CMessageAudioObj(*audio);
    QString localId;
    CKxMsgSender::GetInstance()->SendMessage(
        m_strJid, localId, QList<CMessageObj *>() << audio, GetSessionType(), true, nullptr);
    QList<CMessageObj *> objects { drawn };
    drawSentMessage(objects, localId, QStringList());
    CMessageItem::FreeMessageObjList(objects);
}

void CChatDialog::SLOT_VoiceControlTrigger(QString &strID, QString &strFilePath)
{
    if (!m_pVoicePlayer) {
        m_pVoicePlayer = new CKxAmrPlayer;
        connect(m_pVoicePlayer, SIGNAL(stateChanged(QMediaPlayer::State)), this,
            SLOT(SLOT_StateChanged(QMediaPlayer::State)));
    }
    // A click on the clip being played stops it; a click on any other clip, or on one that has
    // ended, goes on to play it.
    if (strID == m_strPlayingVoiceId && m_pVoicePlayer->state() == QMediaPlayer::PlayingState) {
        m_pVoicePlayer->stop();
        return;
    }
    // The old clip is stopped before the new id is stored, because SLOT_StateChanged reads that
    // id. In the other order the stop would be reported for the new clip and the old one would
    // stay marked as playing.
    m_pVoicePlayer->stop();
    m_strPlayingVoiceId = strID;
    if (!m_pVoicePlayer->PlayAmr(strFilePath))
        qCWarning(lcKxChat, "the voice clip %s cannot be played", qPrintable(strFilePath));
}

void CChatDialog::SLOT_StateChanged(QMediaPlayer::State state)
{
    // Paused and stopped both count as not playing. The chat view and the history view are both
    // told, since the clip may be shown in either.
    const bool playing = state == QMediaPlayer::PlayingState;
    if (m_pView)
        m_pView->SetVoicePlaying(m_strPlayingVoiceId, playing);
    if (m_pAllHistory)
        if (CKXChatHistory *history = m_pAllHistory->GetHistoryView())
            history->SetVoicePlaying(m_strPlayingVoiceId, playing);
}

// Not a plain test: a yes also stores the time and so starts the next wait. After one at 1000 ms,
// a try at 11000 is refused and one at 11001 allowed. Refused tries do not extend the wait.
bool CChatDialog::CanVibrate(const QString &jid)
{
    QHash<QString, qint64> &map = lastVibrations();
    const qint64 now = CKxClock::currentMSecsSinceEpoch();
    const auto found = map.constFind(jid);
    if (found != map.constEnd()) {
        const qint64 since = now - found.value();
        // A negative difference means the clock was set back; it is refused too, until the clock
        // has passed the stored time again.
        if (since < 0 || since <= kVibrateIntervalMs)
            return false;
    }
    map.insert(jid, now);
    return true;
}

// Nothing is sent here. The click asks for the person's online status and is counted;
// onVibratePresence sends the vibration once the status has come.
void CChatDialog::SLOT_VibrationBtnClick()
{
    if (!sendingOnline() || m_nChatType != 0)
        return;
    if (!CanVibrate(m_strJid)) {
        showInputTip(ids("IDS_WARNING_VIBRATE_TOOMUCH"));
        return;
    }
    CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated();
    if (handlers && handlers->GetUserHandler())
        handlers->GetUserHandler()->fetchUserOnlineStatus(m_strJid, false);
    ++m_nPendingVibrate;
}

void CChatDialog::onVibratePresence(const QList<CUserOnlineStatus> &statuses)
{
    if (m_nChatType != 0)
        return;
    for (const CUserOnlineStatus &status : statuses) {
        if (QString::fromStdString(status.getUserId()) != m_strJid)
            continue;
        const bool online
            = status.getUserPCOnlineStatus() != 0 || status.getUserMobileOnlineStatus() != 0;
        // The first status for this person settles all waiting clicks: several of them give one
        // vibration, and an offline person gets none. The count returns to 0 either way, so a
        // later status does not set off an old click.
        if (online && m_nPendingVibrate > 0) {
            ShakeWindow();
            CKxMsgSender::GetInstance()->SendVibrateMessage(m_strJid);
            CMessageItem item;
            if (item.genVibrateItem(m_strJid) && m_pView)
                m_pView->AppendMessage(&item, false);
        }
        m_nPendingVibrate = 0;
        return;
    }
}

void CChatDialog::ShakeWindow()
{
    if (!m_pShakeAnimation)
        return;
    // A chat hosted by the combined window shakes that window: moving the page itself would only
    // slide it about inside a window that stays still.
    QWidget *shaken = window();
    const QPoint p = shaken->pos();
    if (m_pShakeAnimation->state() == QAbstractAnimation::Running)
        m_pShakeAnimation->stop();
    // Qt refuses a new target while the animation runs, so it is stopped above.
    if (m_pShakeAnimation->targetObject() != shaken)
        m_pShakeAnimation->setTargetObject(shaken);
    m_pShakeAnimation->setDuration(500);
    // Key values are absolute positions, so those of the last shake must go before new ones are
    // set around the present position.
    m_pShakeAnimation->setKeyValues(QVariantAnimation::KeyValues());
    m_pShakeAnimation->setStartValue(p);
    // Three pairs, each an offset and its opposite, so the window swings through its resting
    // place.
    static const QPoint offsets[6]
        = { { -30, -30 }, { 30, 30 }, { -25, -35 }, { 25, 35 }, { -35, -25 }, { 35, 25 } };
    for (int i = 1; i <= 4; ++i)
        for (int k = 1; k <= 6; ++k) {
            // The last key falls on the end, which takes its place.
            if (i == 4 && k == 6)
                break;
            // Keys are 1/30 apart, from 7/30 (i = 1, k = 1) to 29/30 (i = 4, k = 5), 23 in all.
            // The skipped one would be 0.8 + 6/30 = 1.0.
            const float step = float(i) * 0.2f + float(k) / 30.0f;
            m_pShakeAnimation->setKeyValueAt(double(step), p + offsets[k - 1]);
        }
    m_pShakeAnimation->setEndValue(p);
    m_pShakeAnimation->start();
}
