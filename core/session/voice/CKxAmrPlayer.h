#pragma once

#include "runtime/KxCore2Global.h"

#include <QMediaPlayer>
#include <QString>

#include <memory>

class QTemporaryFile;

// Plays an AMR voice clip by decoding it to a private temporary WAV file, removed when the
// playback stops.
class KXCORE2_EXPORT CKxAmrPlayer : public QMediaPlayer
{
    Q_OBJECT
public:
    explicit CKxAmrPlayer(QObject *parent = nullptr);
    ~CKxAmrPlayer() override;

    // False when the clip cannot be decoded (nothing is played).
    bool PlayAmr(const QString &amrPath);
    // The temporary WAV file of the current playback (empty when none).
    QString wavFile() const { return m_strWavFile; }
    // Ends the current playback's temporary file; called on stop.
    void releaseWavFile();

private slots:
    void SLOT_stateChanged(QMediaPlayer::State state);

private:
    QString m_strWavFile;
    std::unique_ptr<QTemporaryFile> m_pWavFile;
};
