// Whether the game sounds, kept apart from the effects so that a key can switch it.
#include "platform/mute.h"

#include "platform/audio_device.h"
#include "platform/settings.h"

namespace {

constexpr int VolumeStep = 10;

// The settings are filled before anything opens; read them at the first question.
bool known = false;
bool muted = false;
bool keepClosed = false;
int volume = 100;

void learn() {
  if (known) return;
  known = true;
  muted = keepClosed = settings.mute;
  volume = settings.volume < 0 ? 0 : (settings.volume > 100 ? 100 : settings.volume);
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
  setAudioVolume(muted ? 0 : volume);
}

int soundVolume() {
  learn();
  return volume;
}

void stepVolume(int steps) {
  learn();
  volume += steps * VolumeStep;
  volume = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
  applyMuteToDevice();
}

void resetMute() {
  known = false;
  muted = keepClosed = false;
}
