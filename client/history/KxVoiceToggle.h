#pragma once

#include <QMediaPlayer>
#include <QString>

#include <functional>

class CKxAmrPlayer;
class QObject;

// The voice playing of the history-type windows: one player, made on first use; a voice that is
// playing stops when it is triggered again, another one stops it and plays. Every state change
// reaches `onState`, also the stops of a player that never really started (which reports
// nothing). GUI thread.
class KxVoiceToggle
{
public:
    using StateHandler = std::function<void(QMediaPlayer::State)>;

    // The player's signals are delivered in the context object's lifetime.
    KxVoiceToggle(QObject *context, StateHandler onState);
    ~KxVoiceToggle();
    KxVoiceToggle(const KxVoiceToggle &) = delete;
    KxVoiceToggle &operator=(const KxVoiceToggle &) = delete;

    // Starts or stops the voice of the id from the file; false when the file does not play.
    bool trigger(const QString &id, const QString &path);
    // The owner's record of the player's state (its handler calls it first).
    void setState(QMediaPlayer::State state) { m_state = state; }

    CKxAmrPlayer *player() const { return m_pPlayer; }
    QString playingId() const { return m_strPlayingId; }

private:
    QObject *m_pContext;
    StateHandler m_onState;
    CKxAmrPlayer *m_pPlayer = nullptr;
    QMediaPlayer::State m_state = QMediaPlayer::StoppedState;
    QString m_strPlayingId;
};
