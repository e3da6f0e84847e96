/*
 * Records up to a minute of sound and delivers it as an AMR file. SLOT_RecordBtnClicked picks
 * device and format and lets QAudioInput write bare samples, with no header despite the .wav name,
 * into a private temporary file; the notify slot counts the time and sends at the limit. Sending
 * closes the file, converts the samples when the device used another format, encodes them, deletes
 * the sample file and emits SendChatAudio, or CancelChatAudio on failure. An open m_pWavFile marks
 * a running recording, and the input must be stopped before that file is closed.
 */
#include "chat/CKxAudioRecorder.h"

#include "chat/ChatDialogShared.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "platform/CPrivateDir.h"
#include "runtime/CKxClock.h"
#include "session/voice/CKxAmrCodec.h"

#include <QAudioInput>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

using chatwin::ids;
using chatwin::px;

namespace {

// Empty until setDeviceSource fills it; while empty, recording uses the system's default input
// device.
CKxAudioRecorder::DeviceSource &deviceSource()
{
    static CKxAudioRecorder::DeviceSource source;
    return source;
}

// A default-constructed QAudioFormat is invalid, which SLOT_RecordBtnClicked takes as no request
// and uses the voice format.
QAudioFormat &requestedFormat()
{
    static QAudioFormat format;
    return format;
}

const char kButtonSheet[] = "border-radius:3px; border-width: 1px; border-style: solid; "
                            "border-color: %1; background-color: %2;";

// One sample of a linear PCM format at data, in -1..1.
double sampleAt(const uchar *data, const QAudioFormat &format)
{
    const bool little = format.byteOrder() == QAudioFormat::LittleEndian;
    switch (format.sampleType()) {
    case QAudioFormat::Float: {
        if (format.sampleSize() != 32)
            return 0;
        // Read as an integer to apply the byte order, then copied bit by bit into a float, which
        // needs neither aligned data nor a pointer cast between types.
        const quint32 bits
            = little ? qFromLittleEndian<quint32>(data) : qFromBigEndian<quint32>(data);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // NaN and infinity become silence; they would otherwise spread through the channel mix and
        // the interpolation.
        return std::isfinite(value) ? qBound(-1.0, double(value), 1.0) : 0.0;
    }
    case QAudioFormat::SignedInt:
        switch (format.sampleSize()) {
        case 8:
            return qint8(data[0]) / 128.0;
        // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
        case 16:
            return (little ? qFromLittleEndian<qint16>(data) : qFromBigEndian<qint16>(data))
                / 32768.0;
        case 32:
            return (little ? qFromLittleEndian<qint32>(data) : qFromBigEndian<qint32>(data))
                / 2147483648.0;
        }
        return 0;
    case QAudioFormat::UnSignedInt:
        switch (format.sampleSize()) {
        case 8:
            // Unsigned samples rest at the middle of their range: 0 gives -1.0, 128 gives 0 and
            // 255 gives about 0.992.
            return (int(data[0]) - 128) / 128.0;
        case 16:
            return (int(little ? qFromLittleEndian<quint16>(data) : qFromBigEndian<quint16>(data))
                       - 32768)
                / 32768.0;
        case 32:
            // Turned into double before the subtraction, since the upper half of the unsigned
            // range does not fit a 32-bit int.
            return (double(
                        little ? qFromLittleEndian<quint32>(data) : qFromBigEndian<quint32>(data))
                       - 2147483648.0)
                / 2147483648.0;
        }
        return 0;
    case QAudioFormat::Unknown:
        break;
    }
    return 0;
}

// The gate for toVoiceFormat: what passes has at least one channel, a positive rate and a sample
// size that sampleAt can decode, so the divisions there never meet zero. Integer samples of 24
// bits, for instance, are refused.
bool linearPcm(const QAudioFormat &format)
{
    if (format.codec() != QLatin1String("audio/pcm") || format.channelCount() < 1
        || format.sampleRate() < 1)
        return false;
    if (format.sampleType() == QAudioFormat::Float)
        return format.sampleSize() == 32;
    return (format.sampleType() == QAudioFormat::SignedInt
               || format.sampleType() == QAudioFormat::UnSignedInt)
        && (format.sampleSize() == 8 || format.sampleSize() == 16 || format.sampleSize() == 32);
}

// Every field counts, byte order included, because matching samples go to the encoder unchanged.
bool isVoiceFormat(const QAudioFormat &format)
{
    const QAudioFormat voice = CKxAudioRecorder::voiceFormat();
    return format.sampleRate() == voice.sampleRate()
        && format.channelCount() == voice.channelCount()
        && format.sampleSize() == voice.sampleSize() && format.sampleType() == voice.sampleType()
        && format.byteOrder() == voice.byteOrder() && format.codec() == voice.codec();
}

} // namespace

CCustomProgress::CCustomProgress(QWidget *parent)
    : QWidget(parent)
{
}

void CCustomProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const int w = width();
    const int h = height();
    // A QRect made from two points includes both corners, hence the -1 on each side.
    painter.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, h - 1)), QColor(231, 244, 255));
    // An empty or reversed range leaves just the background and avoids a division by zero.
    const int range = m_nMaximum - m_nMinimum;
    if (range <= 0)
        return;
    // The product is formed in 64 bits so that it cannot overflow. With the recorder's range of 0
    // to 60, a width of 300 and a value of 15 fill 75 pixels, columns 0 to 74.
    const int filled = int(qint64(w) * m_nValue / range);
    if (filled > 0)
        painter.fillRect(QRect(QPoint(0, 0), QPoint(filled - 1, h - 1)), QColor(195, 232, 255));
}

CKxAudioRecorder::CKxAudioRecorder(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("audiorecorderframe"));
    setStyleSheet(QStringLiteral("QFrame#%1 { background-color: rgb(242,249,255); border-style: "
                                 "solid; border-top-width:1px; border-color: %2; }")
                      .arg(objectName(), QStringLiteral("rgb(204,212,227)")));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(px(10), px(6), px(10), px(6));
    layout->setSpacing(0);

    m_pProgress = new CCustomProgress;
    m_pProgress->setMinimum(0);
    // The bar counts whole seconds, so it is full when the notify slot reaches its limit.
    m_pProgress->setMaximum(60);
    m_pProgress->repaint();
    m_pProgress->setFixedHeight(px(24));
    layout->addWidget(m_pProgress);

    // The layout sits on the progress widget itself, so icon, text and buttons appear on top of
    // the filling bar.
    auto *bar = new QHBoxLayout(m_pProgress);
    bar->setContentsMargins(px(10), px(2), px(10), px(2));
    bar->setSpacing(0);
    auto *icon = new CKxLabel;
    icon->setFixedSize(px(10), px(10));
    icon->setPixmap(QPixmap(chatwin::skin(QStringLiteral("/ChatDialog/AudioRecordIcon.png")))
                        .scaled(icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setStyleSheet(QStringLiteral("QLabel {background:rgba(0, 0, 0, 0); color : rgb(0,0,0); "
                                       "font-size:%1px; font-family:%2;}")
                            .arg(px(12))
                            .arg(CSkinStyle::getFontName()));
    bar->addWidget(icon, 0, Qt::AlignVCenter);
    bar->addSpacing(px(9));
    m_pStatusLabel = new CKxLabel;
    m_pStatusLabel->setStyleSheet(
        QStringLiteral("QLabel {background:rgba(0, 0, 0, 0);font-size:%1px;}").arg(px(14)));
    bar->addWidget(m_pStatusLabel, 0, Qt::AlignVCenter);
    bar->addStretch();
    m_pSendBtn = createButton();
    bar->addWidget(m_pSendBtn, 0, Qt::AlignVCenter);
    bar->addSpacing(px(4));
    m_pCancelBtn = createButton();
    bar->addWidget(m_pCancelBtn, 0, Qt::AlignVCenter);
    connect(m_pSendBtn, SIGNAL(clicked()), this, SLOT(SLOT_SendBtnClicked()));
    connect(m_pCancelBtn, SIGNAL(clicked()), this, SLOT(SLOT_CancelBtnClicked()));

    m_nElapsed = 0;
    retranslate();
}

CKxAudioRecorder::~CKxAudioRecorder()
{
    // Stopped before closeFile, which deletes the file object the input is writing into.
    if (m_pAudioInput) {
        m_pAudioInput->stop();
        m_pAudioInput->deleteLater();
        m_pAudioInput = nullptr;
    }
    closeFile();
}

CKxPushButton *CKxAudioRecorder::createButton()
{
    auto *button = new CKxPushButton;
    button->setFixedSize(px(40), px(20));
    button->SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("rgb(0, 0, 0)"), px(14), false);
    const QString sheet
        = QString::fromLatin1(kButtonSheet)
              .arg(QStringLiteral("rgb(189, 208, 222)"), QStringLiteral("rgb(255, 255, 255)"));
    // All three states share one sheet, so the look does not change on hover or press.
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_PRESSED, VL_BTN_HOVER })
        button->SetButtonBGStyleSheet(state, sheet);
    button->SetStyleToControl();
    return button;
}

// The status label is left out; the next notification writes it anew in the current language.
void CKxAudioRecorder::retranslate()
{
    m_pSendBtn->setText(ids("IDS_CHATAUDIO_SEND"));
    m_pCancelBtn->setText(ids("IDS_CHATAUDIO_CANCEL"));
}

void CKxAudioRecorder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

// The one format handed to the encoder and the target of toVoiceFormat. One second takes 8000
// samples of 2 bytes, 16000 bytes.
QAudioFormat CKxAudioRecorder::voiceFormat()
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

void CKxAudioRecorder::setDeviceSource(DeviceSource source)
{
    deviceSource() = std::move(source);
}

void CKxAudioRecorder::setRequestedFormat(const QAudioFormat &format)
{
    requestedFormat() = format;
}

// Mixes the channels of each frame to their average, resamples by linear interpolation and writes
// 16-bit little-endian samples. There is no low-pass filter before the rate is lowered. An empty
// result for non-empty input tells convertRecording that nothing could be converted.
QByteArray CKxAudioRecorder::toVoiceFormat(const QByteArray &samples, const QAudioFormat &format)
{
    if (!linearPcm(format))
        return QByteArray();
    if (isVoiceFormat(format))
        return samples;
    const int bytes = format.sampleSize() / 8;
    const int channels = format.channelCount();
    // Integer division drops an incomplete last frame: 10 bytes of 16-bit stereo hold 2 frames of
    // 4 bytes, and the last 2 bytes are ignored.
    const qint64 frames = samples.size() / (bytes * channels);
    std::vector<double> mono(size_t(frames), 0.0);
    const auto *data = reinterpret_cast<const uchar *>(samples.constData());
    for (qint64 i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += sampleAt(data + (i * channels + c) * bytes, format);
        mono[size_t(i)] = sum / channels;
    }
    // Input frames per output sample: 2.0 for a 16000 Hz device, 5.5125 for 44100 Hz, below 1 when
    // the rate has to be raised.
    const double step = double(format.sampleRate()) / voiceFormat().sampleRate();
    // Counts the output positions that do not pass the last input frame. 5 frames at step 2 give
    // floor(4 / 2) + 1 = 3 samples, at frames 0, 2 and 4; no frames give none.
    const qint64 out = frames > 0 ? qint64(std::floor((frames - 1) / step)) + 1 : 0;
    QByteArray result(int(out * 2), Qt::Uninitialized);
    auto *target = reinterpret_cast<uchar *>(result.data());
    for (qint64 j = 0; j < out; ++j) {
        const double at = j * step;
        const auto left = qint64(at);
        // The share of the right neighbour. At step 5.5125 output sample 1 lies between frames 5
        // and 6 with weight 0.5125.
        const double weight = at - double(left);
        const double a = mono[size_t(left)];
        // The last frame has no right neighbour and is used for both ends.
        const double b = left + 1 < frames ? mono[size_t(left + 1)] : a;
        const double value = a + (b - a) * weight;
        // Full scale 1.0 would give 32768, one more than a qint16 holds, so it is cut to 32767.
        const auto sample = qint16(qBound(-32768L, std::lround(value * 32768.0), 32767L));
        qToLittleEndian<qint16>(sample, target + j * 2);
    }
    return result;
}

void CKxAudioRecorder::resetProgress()
{
    m_pProgress->setValue(0);
    m_pProgress->repaint();
}

// Tells whether a recording was open, which SLOT_SendBtnClicked uses to ignore a click that has
// nothing to send.
bool CKxAudioRecorder::closeFile()
{
    if (!m_pWavFile)
        return false;
    m_pWavFile->flush();
    m_pWavFile->close();
    delete m_pWavFile;
    m_pWavFile = nullptr;
    return true;
}

void CKxAudioRecorder::SLOT_RecordBtnClicked()
{
    // Starting again abandons a recording in progress: its input goes first, then its file, and no
    // signal is emitted for it.
    if (m_pAudioInput) {
        m_pAudioInput->stop();
        delete m_pAudioInput;
        m_pAudioInput = nullptr;
    }
    closeFile();

    const QAudioDeviceInfo device
        = deviceSource() ? deviceSource()() : QAudioDeviceInfo::defaultInputDevice();
    // Checked before any file is created, so a missing device leaves nothing behind.
    if (device.isNull()) {
        ShowMessageBox(ids("IDS_SEND_NOFITY_DIALOG_TITLE"), ids("IDS_RECORDER_NODEVICE"), nullptr,
            0, 0, px(344), px(178));
        return;
    }
    resetProgress();
    m_nElapsed = 0;

    const QString folder = CPrivateDir::tempDir();
    if (folder.isEmpty()) {
        qCWarning(lcKxChat, "no private temporary folder for a voice recording");
        return;
    }
    m_strWavPath = folder + QLatin1Char('/')
        + CKxClock::now().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".wav");
    // Truncated: a second recording in the same second must not keep the first one's tail.
    m_pWavFile = new QFile(m_strWavPath);
    if (!m_pWavFile->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(lcKxChat, "cannot open the voice recording %s: %s", qPrintable(m_strWavPath),
            qPrintable(m_pWavFile->errorString()));
        // Dropped on failure, because a non-null m_pWavFile would pass for a running recording in
        // the other slots.
        delete m_pWavFile;
        m_pWavFile = nullptr;
        return;
    }

    QAudioFormat format = requestedFormat().isValid() ? requestedFormat() : voiceFormat();
    // The device may replace the wish with the nearest format it can deliver; convertRecording
    // makes up the difference later.
    if (!device.isFormatSupported(format))
        format = device.nearestFormat(format);
    // Kept because the file carries no header: this is the only record of how its bytes are to be
    // read.
    m_format = format;
    m_pAudioInput = new QAudioInput(device, format, this);
    // Five notifications per second drive both the display and the time limit.
    m_pAudioInput->setNotifyInterval(200);
    connect(m_pAudioInput, SIGNAL(notify()), this, SLOT(SLOT_AudioInputNotify()));
    m_pAudioInput->start(m_pWavFile);
}

void CKxAudioRecorder::SLOT_AudioInputNotify()
{
    // A notification queued before the input stopped belongs to no recording any more.
    if (!m_pAudioInput || !m_pWavFile)
        return;
    // Time is the sum of notification intervals, not a clock reading: at 200 ms the fifth one
    // shows second 1.
    m_nElapsed += m_pAudioInput->notifyInterval();
    m_pProgress->setValue(m_nElapsed / 1000);
    m_pProgress->repaint();
    m_pStatusLabel->setText(ids("IDS_CHATAUDIO_RECORDING").arg(m_nElapsed / 1000));
    // At 200 ms the 300th notification brings 60000 and sends the clip as if the user had pressed
    // the button.
    if (m_nElapsed > 59999)
        SLOT_SendBtnClicked();
}

// Rewrites the sample file in place in the voice format. True means that the file is ready for the
// encoder, which includes the case where it needed no change.
bool CKxAudioRecorder::convertRecording()
{
    if (isVoiceFormat(m_format))
        return true;
    QFile file(m_strWavPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcKxChat, "cannot read the voice recording %s", qPrintable(m_strWavPath));
        return false;
    }
    const QByteArray converted = toVoiceFormat(file.readAll(), m_format);
    file.close();
    // An empty recording passes; a non-empty one that yields no samples has a format toVoiceFormat
    // refuses or is shorter than one frame.
    if (converted.isEmpty() && file.size() > 0) {
        qCWarning(lcKxChat, "the voice recording's format cannot be converted");
        return false;
    }
    // A short write or failed flush counts as failure, so a truncated clip is not encoded.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(converted) != converted.size() || !file.flush()) {
        qCWarning(lcKxChat, "cannot rewrite the voice recording %s: %s", qPrintable(m_strWavPath),
            qPrintable(file.errorString()));
        return false;
    }
    return true;
}

void CKxAudioRecorder::SLOT_SendBtnClicked()
{
    // Stopped but not deleted, since at the time limit this runs inside the input's own notify
    // signal. The next recording or the destructor deletes it.
    if (m_pAudioInput)
        m_pAudioInput->stop();
    // Without an open recording, as on a second click, it ends here and emits nothing.
    if (!closeFile())
        return;
    const QFileInfo pcm(m_strWavPath);
    const QString amr
        = pcm.absolutePath() + QLatin1Char('/') + pcm.completeBaseName() + QStringLiteral(".amr");
    const bool converted = convertRecording();
    // The encoder runs only on samples that are in the voice format.
    const bool encoded = converted && CKxAmrEncoder::AmrEncode(m_strWavPath, amr);
    // The sample file goes whether or not encoding worked; on success only the AMR file is left.
    QFile::remove(m_strWavPath);
    resetProgress();
    if (!encoded) {
        // Reported as a cancel: the window must not send a clip that is not there.
        qCWarning(lcKxChat, "the voice recording could not be encoded; nothing is sent");
        emit CancelChatAudio();
        return;
    }
    // The length is passed in milliseconds, as counted by the notifications.
    emit SendChatAudio(amr, m_nElapsed);
}

void CKxAudioRecorder::SLOT_CancelBtnClicked()
{
    if (m_pAudioInput)
        m_pAudioInput->stop();
    closeFile();
    // Emitted even when nothing was being recorded, unlike the send slot, so cancel always gets an
    // answer.
    emit CancelChatAudio();
    resetProgress();
}
