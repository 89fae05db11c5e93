// All sound on or off and its volume: M toggles it, --mute starts with it off and no sound
// device opened until the player turns sound on, from the next run on; - and + step the volume.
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
// The volume in percent, 0 to 100, and a step of it (by 10, held inside 0..100); the device
// plays at it at once.
int soundVolume();
void stepVolume(int steps);
// Program start: from the settings again.
void resetMute();
