#pragma once

#include <QUrl>

class QMediaPlayer;

// What the notification sound player plays through: Qt Multimedia's media player
// (CKxMediaSoundOutput), or a fake where there is no sound device.
class IKxSoundOutput
{
public:
    virtual ~IKxSoundOutput() = default;
    // Replaces the content by the file and starts playing it.
    virtual void play(const QUrl &file) = 0;
    virtual bool isPlaying() const = 0;
    // The media player underneath, when there is one.
    virtual QMediaPlayer *mediaPlayer() { return nullptr; }
};
