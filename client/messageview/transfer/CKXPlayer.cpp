/*
 * Passes local files to a sound output and keeps one shared player behind the static calls. A
 * factory has to be set before the first PlayFile, since an existing shared player keeps its
 * output until Release.
 */
#include "messageview/transfer/CKXPlayer.h"

#include "messageview/transfer/CKxMediaSoundOutput.h"

#include <QUrl>

CKXPlayer *CKXPlayer::m_pShared = nullptr;

namespace {

std::function<std::unique_ptr<IKxSoundOutput>()> &outputFactory()
{
    static std::function<std::unique_ptr<IKxSoundOutput>()> factory;
    return factory;
}

} // namespace

CKXPlayer::CKXPlayer()
    : CKXPlayer(std::make_unique<CKxMediaSoundOutput>())
{
}

// The output must not be null, but it may have no media player, in which case no signals are
// connected.
CKXPlayer::CKXPlayer(std::unique_ptr<IKxSoundOutput> output)
    : m_output(std::move(output))
{
    if (QMediaPlayer *player = m_output->mediaPlayer()) {
        connect(player, &QMediaPlayer::durationChanged, this, &CKXPlayer::slot_durationChanged);
        connect(player, &QMediaPlayer::positionChanged, this, &CKXPlayer::slot_positionChanged);
        connect(
            player, &QMediaPlayer::mediaStatusChanged, this, &CKXPlayer::slot_mediaStatusChanged);
        // In Qt 5 the name error is both a getter and a signal, so the overload has to be picked
        // by its argument.
        connect(player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            &CKXPlayer::slot_error);
        connect(player, &QMediaPlayer::stateChanged, this, &CKXPlayer::slot_stateChanged);
    }
}

// Defined here because deleting the output needs its complete type, which the header only forward
// declares.
CKXPlayer::~CKXPlayer() = default;

bool CKXPlayer::Play(const QString &path)
{
    m_output->play(QUrl::fromLocalFile(path));
    return true;
}

bool CKXPlayer::PlayFile(const QString &path)
{
    if (!m_pShared) {
        const auto &factory = outputFactory();
        m_pShared = factory ? new CKXPlayer(factory()) : new CKXPlayer();
    }
    return m_pShared->Play(path);
}

bool CKXPlayer::IsPlaying()
{
    // Asking does not create the shared player.
    return m_pShared && m_pShared->m_output->isPlaying();
}

void CKXPlayer::SetOutputFactory(std::function<std::unique_ptr<IKxSoundOutput>()> factory)
{
    outputFactory() = std::move(factory);
}

// Clearing the pointer lets the next PlayFile build a new player with the factory then set.
void CKXPlayer::Release()
{
    delete m_pShared;
    m_pShared = nullptr;
}

// The media player's reports are not acted on: a sound that fails simply stays silent.
void CKXPlayer::slot_durationChanged(qint64)
{
}
void CKXPlayer::slot_positionChanged(qint64)
{
}
void CKXPlayer::slot_mediaStatusChanged(QMediaPlayer::MediaStatus)
{
}
void CKXPlayer::slot_error(QMediaPlayer::Error)
{
}
void CKXPlayer::slot_stateChanged(QMediaPlayer::State)
{
}
