// Whether the game sounds, kept apart from the effects so that a key can switch it.
#include "platform/mute.h"

#include "platform/audio_device.h"
#include "platform/settings.h"

namespace {

// The settings are filled before anything opens; read them at the first question.
bool known = false;
bool muted = false;
bool keepClosed = false;

void learn() {
  if (known) return;
  known = true;
  muted = keepClosed = settings.mute;
}

} // namespace

bool isMuted() {
  learn();
  return muted;
}

bool muteKeepsDeviceClosed() {
  learn();
  return keepClosed;
}

void toggleMute() {
  learn();
  muted = !muted;
  // Never opened inside a frame: a closed device waits for the next run start.
  if (!muted) keepClosed = false;
  applyMuteToDevice();
}

void stayMutedWithoutDevice() {
  learn();
  muted = keepClosed = true;
}

void applyMuteToDevice() {
  learn();
  setAudioMuted(muted);
}

void resetMute() {
  known = false;
  muted = keepClosed = false;
}
