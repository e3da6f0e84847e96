/*
 * Drives one lazily made player and passes its state to the owner's handler, relying on the owner
 * to report that state back through setState.
 */
#include "history/KxVoiceToggle.h"

#include "session/voice/CKxAmrPlayer.h"

KxVoiceToggle::KxVoiceToggle(QObject *context, StateHandler onState)
    : m_pContext(context)
    , m_onState(std::move(onState))
{
}

KxVoiceToggle::~KxVoiceToggle()
{
    if (m_pPlayer) {
        // Disconnected first, so the stop below no longer reaches the handler.
        m_pPlayer->disconnect(m_pContext);
        m_pPlayer->stop();
        delete m_pPlayer;
    }
}

bool KxVoiceToggle::trigger(const QString &id, const QString &path)
{
    if (!m_pPlayer) {
        m_pPlayer = new CKxAmrPlayer;
        QObject::connect(m_pPlayer, &QMediaPlayer::stateChanged, m_pContext,
            [this](QMediaPlayer::State state) { m_onState(state); });
    }
    const bool playing = m_state == QMediaPlayer::PlayingState;
    if (id == m_strPlayingId && playing) {
        m_pPlayer->stop();
        // A player that never really started says nothing on stop.
        m_onState(QMediaPlayer::StoppedState);
        return true;
    }
    m_pPlayer->stop();
    // Uses the state read before the stop; the handler still sees the old id here.
    if (playing)
        m_onState(QMediaPlayer::StoppedState);
    m_strPlayingId = id;
    return m_pPlayer->PlayAmr(path);
}
