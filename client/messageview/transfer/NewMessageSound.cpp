/*
 * Passes the file to CKXPlayer unless one of three conditions refuses it, which returns false at
 * once.
 */
#include "messageview/transfer/NewMessageSound.h"

#include "messageview/transfer/CKXPlayer.h"

bool playNewMessageSound(int showMode, bool promptSound, const QString &soundFile)
{
    constexpr int kAlertingEntry = 1;
    if (showMode != kAlertingEntry || !promptSound || CKXPlayer::IsPlaying())
        return false;
    return CKXPlayer::PlayFile(soundFile);
}
