#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QByteArray>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>

class CKxLabel;
class CKxPushButton;
class QAudioInput;
class QFile;

// The recorder's progress bar: the recorded share of the range, drawn over a light ground.
class CCustomProgress : public QWidget
{
    Q_OBJECT
public:
    explicit CCustomProgress(QWidget *parent = nullptr);

    void setMinimum(int value) { m_nMinimum = value; }
    void setMaximum(int value) { m_nMaximum = value; }
    void setValue(int value) { m_nValue = value; }
    int minimum() const { return m_nMinimum; }
    int maximum() const { return m_nMaximum; }
    int value() const { return m_nValue; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_nMinimum = 0;
    int m_nMaximum = 100;
    int m_nValue = 0;
};

// The bar under a chat window's message view that records one voice message from the default
// audio input (at most 60 seconds) and hands the chat window an AMR-NB clip of it. The PCM
// recording lies in the user's private temporary folder until it is encoded. GUI thread.
class CKxAudioRecorder : public QFrame
{
    Q_OBJECT
public:
    explicit CKxAudioRecorder(QWidget *parent = nullptr);
    ~CKxAudioRecorder() override;

    // 8000 Hz, mono, signed 16-bit little-endian PCM: what the AMR encoder reads.
    static QAudioFormat voiceFormat();
    // Raw samples of any linear PCM format as voiceFormat() samples: channels mixed down,
    // resampled linearly. Empty for a format that is not linear PCM.
    static QByteArray toVoiceFormat(const QByteArray &samples, const QAudioFormat &format);

    // Where the recorder takes its input device and the format it asks for; by default the
    // system's default input and voiceFormat() (tests use other devices and formats).
    using DeviceSource = std::function<QAudioDeviceInfo()>;
    static void setDeviceSource(DeviceSource source);
    static void setRequestedFormat(const QAudioFormat &format);

    // What the tests read.
    QString wavPath() const { return m_strWavPath; }
    bool isRecording() const { return m_pWavFile != nullptr; }
    int elapsed() const { return m_nElapsed; }
    QAudioInput *audioInput() const { return m_pAudioInput; }
    QAudioFormat recordingFormat() const { return m_format; }
    CCustomProgress *progress() const { return m_pProgress; }
    CKxLabel *statusLabel() const { return m_pStatusLabel; }
    CKxPushButton *sendButton() const { return m_pSendBtn; }
    CKxPushButton *cancelButton() const { return m_pCancelBtn; }

signals:
    void SendChatAudio(const QString &strAudioFile, int nLength);
    void CancelChatAudio();

public slots:
    void SLOT_RecordBtnClicked();
    void SLOT_SendBtnClicked();
    void SLOT_CancelBtnClicked();
    void SLOT_AudioInputNotify();

protected:
    void changeEvent(QEvent *event) override;

private:
    CKxPushButton *createButton();
    void retranslate();
    void resetProgress();
    // Closes the recording file; false when none was open.
    bool closeFile();
    // Rewrites the recording in voiceFormat() when it was made in another format.
    bool convertRecording();

    QString m_strWavPath;
    QAudioInput *m_pAudioInput = nullptr;
    QFile *m_pWavFile = nullptr;
    QAudioFormat m_format;
    CKxPushButton *m_pSendBtn = nullptr;
    CKxPushButton *m_pCancelBtn = nullptr;
    CCustomProgress *m_pProgress = nullptr;
    int m_nElapsed = 0;
    CKxLabel *m_pStatusLabel = nullptr;
};
