// platform/mixer/: the sound device on SDL2_mixer, for the game and its tests.
#include "platform/audio_device.h"

#include "platform/fatal_signals.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace {

constexpr int MinimumVersion = 0x00020002; // 2.2, packed major * 65536 + minor
constexpr int EffectSlots = 16;

bool subsystemStarted = false;
bool deviceOpen = false;
Mix_Chunk* chunks[EffectSlots] = {};

bool isSlot(int id) {
  return id >= 0 && id < EffectSlots;
}

} // namespace

DeviceStart openAudioDevice(int rate, int channels, int chunkSamples) {
  // The threads the audio libraries start inherit the hold and keep the fatal signals blocked,
  // so that only the main thread takes them, and a save there can hold them off.
  SignalHold hold = holdFatalSignals();
  subsystemStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  const SDL_version* linked = Mix_Linked_Version();
  int version = linked->major * 65536 + linked->minor;
  bool opened = version >= MinimumVersion && subsystemStarted &&
                Mix_OpenAudio(rate, MIX_DEFAULT_FORMAT, channels, chunkSamples) == 0;
  releaseFatalSignals(hold);
  if (version < MinimumVersion) return DeviceStart::TooOld;
  if (!opened) return DeviceStart::Failed;
  deviceOpen = true;
  return DeviceStart::Opened;
}

std::string audioDeviceError() {
  return Mix_GetError();
}

void freeAudioEffects() {
  for (Mix_Chunk*& chunk : chunks) {
    if (chunk) Mix_FreeChunk(chunk);
    chunk = nullptr;
  }
}

void closeAudioDevice() {
  if (deviceOpen) {
    Mix_HaltChannel(-1);
    freeAudioEffects();
    Mix_CloseAudio();
    deviceOpen = false;
  }
  if (subsystemStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
  }
}

bool audioDeviceOpen() {
  return deviceOpen;
}

void allocateAudioChannels(int count) {
  Mix_AllocateChannels(count);
}

void groupAudioChannels(int first, int last, int id) {
  Mix_GroupChannels(first, last, id);
}

bool loadAudioEffect(int id, const unsigned char* bytes, size_t size, std::string& why) {
  if (!isSlot(id)) return false;
  SDL_RWops* source = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (source) chunks[id] = Mix_LoadWAV_RW(source, 1);
  if (!chunks[id]) why = std::string("refused by SDL_mixer: ") + Mix_GetError();
  return chunks[id] != nullptr;
}

bool audioEffectLoaded(int id) {
  return isSlot(id) && chunks[id];
}

void playAudioEffect(int id) {
  if (!isSlot(id) || !chunks[id]) return;
  int channel = Mix_GroupAvailable(id);
  if (channel >= 0) Mix_PlayChannel(channel, chunks[id], 0);
}

bool audioChannelPlaying(int channel) {
  return Mix_Playing(channel) != 0;
}

void setAudioVolume(int percent) {
  if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) return;
  // Rounded to the mixer's 128 steps: 60 % is 77 of them.
  Mix_Volume(-1, (percent * MIX_MAX_VOLUME + 50) / 100);
}
