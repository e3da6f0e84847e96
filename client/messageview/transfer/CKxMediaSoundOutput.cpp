/*
 * Plays sound files through the one QMediaPlayer made with the object, so a new play() takes the
 * place of the sound before it.
 */
#include "messageview/transfer/CKxMediaSoundOutput.h"

#include <QMediaPlayer>

CKxMediaSoundOutput::CKxMediaSoundOutput()
    : m_player(std::make_unique<QMediaPlayer>())
{
}

CKxMediaSoundOutput::~CKxMediaSoundOutput() = default;

void CKxMediaSoundOutput::play(const QUrl &file)
{
    m_player->setMedia(file);
    m_player->play();
}

bool CKxMediaSoundOutput::isPlaying() const
{
    return m_player->state() == QMediaPlayer::PlayingState;
}
