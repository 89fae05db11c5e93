// Sound effects on the mixer with SDL's dummy audio driver: limits, missing files, start-up.
#include "assets/sound.h"
#include "platform/screen.h"
#include "support/bmp_writer.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t AllEffects[] = {SoundKersploosh, SoundLevelUp,  SoundRunOver1,  SoundRunOver2,
                                  SoundRunOver3,   SoundRunOver4, SoundHoleInOne, SoundExplode};
const char* const Files[] = {"kersploosh.wav", "levelup.wav",  "runover1.wav",  "runover2.wav",
                             "runover3.wav",   "runover4.wav", "holeinone.wav", "explode.wav"};

// Silence long enough to be still sounding when the test looks: 16-bit mono PCM.
std::vector<unsigned char> silentWav(double seconds) {
  const uint32_t rate = 22050;
  uint32_t dataBytes = static_cast<uint32_t>(seconds * rate) * 2;
  std::vector<unsigned char> b(44 + dataBytes, 0);
  auto tag = [&](size_t at, const char* t) {
    std::copy(t, t + 4, b.begin() + static_cast<long>(at));
  };
  tag(0, "RIFF");
  putLe32(b, 4, 36 + dataBytes);
  tag(8, "WAVE");
  tag(12, "fmt ");
  putLe32(b, 16, 16);
  putLe16(b, 20, 1); // PCM
  putLe16(b, 22, 1); // mono
  putLe32(b, 24, rate);
  putLe32(b, 28, rate * 2);
  putLe16(b, 32, 2);
  putLe16(b, 34, 16);
  tag(36, "data");
  putLe32(b, 40, dataBytes);
  return b;
}

std::string workingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class Sound : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    ASSERT_TRUE(openScreen());
    home = workingDirectory();
    char pattern[] = "/tmp/fairway-sound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  void TearDown() override {
    resetWholeGame();
    EXPECT_EQ(chdir(home.c_str()), 0);
    std::filesystem::remove_all(folder);
  }
  static void writeSounds(bool skipRunOver2 = false) {
    std::filesystem::create_directory("sound");
    std::vector<unsigned char> wav = silentWav(3.0);
    for (const char* file : Files) {
      if (skipRunOver2 && std::string(file) == "runover2.wav") continue;
      ASSERT_TRUE(writeBytes(std::string("sound/") + file, wav));
    }
  }
  std::string home;
  std::string folder;
};

TEST_F(Sound, EachEffectSoundsAtMostAsOftenAsItsLimit) {
  writeSounds();
  ASSERT_TRUE(startAudio());
  loadSounds();
  const struct {
    int32_t id;
    int limit;
  } cases[] = {{SoundKersploosh, 1}, {SoundLevelUp, 1},   {SoundRunOver1, 10}, {SoundRunOver2, 10},
               {SoundRunOver3, 10},  {SoundRunOver4, 10}, {SoundHoleInOne, 1}, {SoundExplode, 1}};
  for (const auto& c : cases) {
    for (int i = 0; i < c.limit + 1; ++i)
      playSound(c.id);
    EXPECT_EQ(soundPlayingNow(c.id), c.limit) << c.id;
    EXPECT_EQ(soundPlaysStarted(c.id), c.limit + 1) << c.id;
  }
  // No effect 7, nothing outside the table.
  for (int32_t id : {0, 7, 10, -1}) {
    playSound(id);
    EXPECT_EQ(soundPlaysStarted(id), 0);
  }
  stopAudio();
  for (int32_t id : AllEffects)
    EXPECT_EQ(soundPlayingNow(id), 0);
}

TEST_F(Sound, MissingFolderOrFileIsSilent) {
  ASSERT_TRUE(startAudio());
  loadSounds();
  EXPECT_EQ(workingDirectory(), folder);
  // The bare names must not be found beside the missing folder either.
  ASSERT_TRUE(writeBytes("levelup.wav", silentWav(3.0)));
  loadSounds();
  for (int32_t id : AllEffects) {
    playSound(id);
    EXPECT_EQ(soundPlayingNow(id), 0) << id;
  }
  stopAudio();

  writeSounds(true);
  ASSERT_TRUE(startAudio());
  loadSounds();
  EXPECT_EQ(workingDirectory(), folder);
  playSound(SoundRunOver2);
  playSound(SoundRunOver3);
  EXPECT_EQ(soundPlayingNow(SoundRunOver2), 0);
  EXPECT_EQ(soundPlayingNow(SoundRunOver3), 1);
}

TEST_F(Sound, EveryRunOpensTheDeviceAfresh) {
  writeSounds();
  for (int run = 0; run < 20; ++run) {
    ASSERT_TRUE(startAudio()) << run;
    EXPECT_EQ(soundPlaysStarted(SoundExplode), 0);
    loadSounds();
    playSound(SoundExplode);
    playSound(SoundRunOver4);
    EXPECT_EQ(soundPlayingNow(SoundExplode), 1);
    stopAudio();
    EXPECT_EQ(soundPlayingNow(SoundRunOver4), 0);
  }
  // Nothing to stop twice.
  stopAudio();
}

TEST_F(Sound, DeviceThatWillNotOpenShowsItsLine) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  bool started = startAudio();
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(started);

  const std::string expected = "Error: Mix_OpenAudio failed";
  std::vector<uint32_t> shown(pagePixels(0), pagePixels(0) + PagePixels);
  bool inked = false;
  for (size_t i = 0; i < 8 * ScreenWidth; ++i)
    inked = inked || shown[i] != 0;
  EXPECT_TRUE(inked);
  clearScreen();
  printText(expected.data(), expected.size(), true);
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), pagePixels(0)));

  // Nothing was left half open: the next start works.
  playSound(SoundLevelUp);
  EXPECT_TRUE(startAudio());
}

} // namespace
