/*
 * Plays a clip through a decoded WAV copy that is kept for the playback. PlayAmr drops the
 * previous copy, decodes into a new temporary file and starts it; on the stopped state the player
 * is emptied first and the file removed after that. The path text and the file object are set and
 * cleared together.
 */
#include "session/voice/CKxAmrPlayer.h"

#include "platform/CPrivateDir.h"
#include "session/voice/CKxAmrCodec.h"
#include "session/voice/VoiceLog.h"

#include <QTemporaryFile>
#include <QUrl>

CKxAmrPlayer::CKxAmrPlayer(QObject *parent)
    : QMediaPlayer(parent)
{
    connect(this, &QMediaPlayer::stateChanged, this, &CKxAmrPlayer::SLOT_stateChanged);
}

CKxAmrPlayer::~CKxAmrPlayer() = default;

bool CKxAmrPlayer::PlayAmr(const QString &amrPath)
{
    releaseWavFile();
    const QString dir = CPrivateDir::tempDir();
    if (dir.isEmpty()) {
        qCWarning(lcKxVoice) << "no private temporary folder; voice clip not played";
        return false;
    }
    // A name of its own in the user's private folder: two plays never share a file.
    auto file = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/voice-XXXXXX.wav"));
    if (!file->open()) {
        qCWarning(lcKxVoice) << "temporary voice file cannot be made";
        return false;
    }
    // Opening gave the file its unique name; the decoder now writes it by that name. If decoding
    // fails, the local pointer removes it on return.
    file->close();
    if (!CKxAmrDecoder::AmrDecode(amrPath, file->fileName()))
        return false;
    m_strWavFile = file->fileName();
    m_pWavFile = std::move(file);
    setMedia(QUrl::fromLocalFile(m_strWavFile));
    play();
    return true;
}

void CKxAmrPlayer::releaseWavFile()
{
    m_pWavFile.reset(); // removes the file
    m_strWavFile.clear();
}

void CKxAmrPlayer::SLOT_stateChanged(QMediaPlayer::State state)
{
    if (state != QMediaPlayer::StoppedState)
        return;
    stop();
    setMedia(QMediaContent());
    releaseWavFile();
}
