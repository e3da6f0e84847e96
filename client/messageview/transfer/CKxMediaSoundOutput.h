/*
 * Implements the sound interface with a player that this object owns and only lends out through
 * mediaPlayer(), so that pointer ends with the object.
 */
#pragma once

#include "messageview/transfer/IKxSoundOutput.h"

#include <memory>

// Sound through Qt Multimedia: one QMediaPlayer.
class CKxMediaSoundOutput : public IKxSoundOutput
{
public:
    CKxMediaSoundOutput();
    ~CKxMediaSoundOutput() override;

    void play(const QUrl &file) override;
    bool isPlaying() const override;
    QMediaPlayer *mediaPlayer() override { return m_player.get(); }

private:
    std::unique_ptr<QMediaPlayer> m_player;
};
