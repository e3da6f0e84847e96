#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IKxSoundOutput;

// Plays a local sound file, the one that announces a new message. One shared player serves the
// client, made by the first PlayFile. Errors of the media (a missing file, a format it cannot
// play) are not reported: the player stays or returns to the stopped state. GUI thread.
class CKXPlayer : public QObject
{
    Q_OBJECT
public:
    // Sound through Qt Multimedia.
    CKXPlayer();
    // Sound through the output given (a fake in tests).
    explicit CKXPlayer(std::unique_ptr<IKxSoundOutput> output);
    ~CKXPlayer() override;

    // Plays the file; true.
    bool Play(const QString &path);

    // Makes the shared player when there is none, then plays the file on it; true.
    static bool PlayFile(const QString &path);
    // The shared player exists and plays.
    static bool IsPlaying();
    // What the shared player is made with; empty: Qt Multimedia. Tests give a fake.
    static void SetOutputFactory(std::function<std::unique_ptr<IKxSoundOutput>()> factory);
    // Deletes the shared player (the end of the program, tests).
    static void Release();
    static CKXPlayer *sharedPlayer() { return m_pShared; }

private slots:
    void slot_durationChanged(qint64 duration);
    void slot_positionChanged(qint64 progress);
    void slot_mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void slot_error(QMediaPlayer::Error error);
    void slot_stateChanged(QMediaPlayer::State state);

private:
    static CKXPlayer *m_pShared;
    std::unique_ptr<IKxSoundOutput> m_output;
};
