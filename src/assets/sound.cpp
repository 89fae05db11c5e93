// Sound effects on the sound device: one channel group per effect, as many channels as its
// limit.
#include "assets/sound.h"

#include "assets/asset_files.h"
#include "core/path_case.h"
#include "assets/wav_check.h"
#include "platform/audio_device.h"
#include "platform/keyboard.h"
#include "platform/mute.h"
#include "platform/recorder.h"
#include "platform/screen.h"
#include "platform/settings.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int OutputRate = 22050;
constexpr int OutputChannels = 2;
constexpr int ChunkSamples = 512; // about 23 ms: prompt effects, and a quick close
constexpr int EffectSlots = 10;   // indexed by SoundId; 0 and 7 are no effect

struct Effect {
  const char* file;
  int limit;        // most simultaneous playbacks; 0: no such effect
  int firstChannel; // its group is firstChannel .. firstChannel + limit - 1
};

constexpr Effect Effects[EffectSlots] = {
    {nullptr, 0, 0},          {"kersploosh.wav", 1, 0}, {"levelup.wav", 1, 1},
    {"runover1.wav", 10, 2},  {"runover2.wav", 10, 12}, {"runover3.wav", 10, 22},
    {"runover4.wav", 10, 32}, {nullptr, 0, 0},          {"holeinone.wav", 1, 42},
    {"explode.wav", 1, 43},
};
constexpr int MixChannels = 44;
static_assert(Effects[9].firstChannel + Effects[9].limit == MixChannels);

bool deviceOpen = false;
int playsStarted[EffectSlots] = {};

bool isEffect(int32_t id) {
  return id >= 0 && id < EffectSlots && Effects[id].limit > 0;
}

void putLe32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Read as a picture is: a regular file only, without blocking, up to a size. The mixer tells
// no size before it converts, and it converted a 10 KB file at 1 Hz into 7 GB, so our own look
// at the headers decides what it may see; it then gets the checked bytes from memory.
void loadEffect(int32_t id, const char* file) {
  std::string shown = std::string("sound/") + file;
  unsigned char* bytes = nullptr;
  size_t size = 0;
  std::string why;
  if (!readWholeFile(file, MaxSoundFileBytes, bytes, size, why)) {
    if (!why.empty()) noteAssetProblem(shown, why);
    return;
  }
  WavCheck check = checkWav(bytes, size, OutputRate, OutputChannels);
  bool loaded = false;
  if (check.problem.empty()) {
    // A data chunk claiming more than the file holds would have the library reserve it all.
    putLe32(bytes + check.dataLengthAt, check.dataLength);
    loaded = loadAudioEffect(id, bytes, size, why);
  } else {
    why = check.problem;
  }
  std::free(bytes);
  if (!loaded) noteAssetProblem(shown, why);
}

bool refuse(const char* message) {
  printText(message, true);
  // Text lands on the page in memory; naming the pages again puts it in the window.
  setPages(workPageIndex(), visiblePageIndex());
  waitForKey();
  stopAudio();
  return false;
}

// No device at all for a fast replay: nobody is there to hear it.
bool wantsDevice() {
  return !settings.replayFast;
}

// How the device started, as far as the game can tell.
recorder::AudioOutcome openDevice() {
  // Muted from the start: no device at all, so that the game plays where there is none.
  if (muteKeepsDeviceClosed()) return recorder::AudioStarted;
  DeviceStart start = openAudioDevice(OutputRate, OutputChannels, ChunkSamples);
  if (start == DeviceStart::TooOld) return recorder::AudioTooOld;
  bool opened = start == DeviceStart::Opened;
  if (!opened && settings.mute) {
    // Sound was turned on in a game begun with --mute: it goes on as it began.
    stopAudio();
    stayMutedWithoutDevice();
    std::fprintf(stderr, "Fairway Havoc: Mix_OpenAudio failed (%s); the game stays muted\n",
                 audioDeviceError().c_str());
    return recorder::AudioStarted;
  }
  if (!opened) {
    std::fprintf(stderr, "Fairway Havoc: Mix_OpenAudio failed (%s); --mute plays without sound\n",
                 audioDeviceError().c_str());
    return recorder::AudioOpenFailed;
  }
  deviceOpen = true;
  // Enough channels for every effect at its limit at once; a full group refuses a new play.
  allocateAudioChannels(MixChannels);
  for (int32_t id = 0; id < EffectSlots; ++id) {
    if (!isEffect(id)) continue;
    const Effect& e = Effects[id];
    groupAudioChannels(e.firstChannel, e.firstChannel + e.limit - 1, id);
  }
  applyMuteToDevice();
  return recorder::AudioStarted;
}

} // namespace

bool startAudio() {
  stopAudio();
  for (int& plays : playsStarted)
    plays = 0;
  recorder::AudioOutcome outcome = wantsDevice() ? openDevice() : recorder::AudioStarted;
  // A replay follows the recording, whatever the device here did.
  switch (recorder::audioOutcome(outcome)) {
  case recorder::AudioTooOld:
    return refuse("Error: SDL_mixer version 2.2 or above required");
  case recorder::AudioOpenFailed:
    return refuse("Error: Mix_OpenAudio failed");
  case recorder::AudioStarted:
    break;
  }
  return true;
}

void loadSounds() {
  freeAudioEffects();
  if (!deviceOpen) return;
  SavedDirectory saved{-1};
  // Without the folder every effect stays silent; the bare names must not find other files.
  if (!enterDirectory(pathIgnoringCase("sound").c_str(), saved)) return;
  for (int32_t id = 0; id < EffectSlots; ++id) {
    if (isEffect(id)) loadEffect(id, Effects[id].file);
  }
  returnToDirectory(saved);
}

void playSound(int32_t id) {
  if (!isEffect(id)) return;
  // Counted whether heard or not: a silent effect is still played as far as the game knows.
  if (playsStarted[id] < INT_MAX) ++playsStarted[id];
  if (deviceOpen) playAudioEffect(id);
}

void stopAudio() {
  closeAudioDevice();
  deviceOpen = false;
}

const char* soundFileName(int32_t id) {
  return isEffect(id) ? Effects[id].file : nullptr;
}

WavCheck checkSoundBytes(const unsigned char* bytes, size_t size) {
  return checkWav(bytes, size, OutputRate, OutputChannels);
}

void resetSound() {
  stopAudio();
  for (int& plays : playsStarted)
    plays = 0;
}

int soundPlaysStarted(int32_t id) {
  return isEffect(id) ? playsStarted[id] : 0;
}

int soundPlayingNow(int32_t id) {
  if (!deviceOpen || !isEffect(id)) return 0;
  int playing = 0;
  const Effect& e = Effects[id];
  for (int channel = e.firstChannel; channel < e.firstChannel + e.limit; ++channel) {
    if (audioChannelPlaying(channel)) ++playing;
  }
  return playing;
}
