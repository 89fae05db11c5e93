// The silent sound device: nothing opens, nothing plays. What the game counts of its effects
// is counted above this, so a replay here goes exactly as it would with sound.
#include "platform/audio_device.h"

DeviceStart openAudioDevice(int, int, int) {
  return DeviceStart::Opened;
}

std::string audioDeviceError() {
  return "";
}

void closeAudioDevice() {}

bool audioDeviceOpen() {
  return false;
}

void allocateAudioChannels(int) {}

void groupAudioChannels(int, int, int) {}

// Taken, so that the game notes no problem with a pack that is only never heard.
bool loadAudioEffect(int, const unsigned char*, size_t, std::string&) {
  return true;
}

void freeAudioEffects() {}

bool audioEffectLoaded(int) {
  return false;
}

void playAudioEffect(int) {}

bool audioChannelPlaying(int) {
  return false;
}

void setAudioVolume(int) {}
