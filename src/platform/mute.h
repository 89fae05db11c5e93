// All sound on or off: M toggles it, --mute starts with it off and no sound device opened until
// the player turns sound on, from the next run on.
#pragma once

bool isMuted();
// Whether a run start should leave the sound device closed: after --mute, until M.
bool muteKeepsDeviceClosed();
// M: sound off or on at once on an open device; on after --mute opens it at the next run start.
void toggleMute();
// A device that would not open after --mute: the game goes on muted, as it began.
void stayMutedWithoutDevice();
// The volume the device plays at now: after a run start opened it, and at every toggle.
void applyMuteToDevice();
// Program start: from the settings again.
void resetMute();
