// Sound effects on the mixer with SDL's dummy audio driver: limits, missing files, start-up.
#include "assets/sound.h"
#include "platform/mute.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "support/bmp_writer.h"
#include "support/game_reset.h"
#include "support/temp_folder.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t AllEffects[] = {SoundKersploosh, SoundLevelUp,  SoundRunOver1,  SoundRunOver2,
                                  SoundRunOver3,   SoundRunOver4, SoundHoleInOne, SoundExplode};
const char* const Files[] = {"kersploosh.wav", "levelup.wav",  "runover1.wav",  "runover2.wav",
                             "runover3.wav",   "runover4.wav", "holeinone.wav", "explode.wav"};

// Silence long enough to be still sounding when the test looks: 16-bit mono PCM.
std::vector<unsigned char> silentWav(double seconds, uint32_t rate = 22050) {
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

// SDL's audio driver for a while: "no-such-driver" makes every device refuse to open.
struct AudioDriver {
  explicit AudioDriver(const char* name) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    had = before != nullptr;
    saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~AudioDriver() {
    if (had)
      setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }
  bool had;
  std::string saved;
};

bool deviceOpen() {
  return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
}

bool pageIsBlack() {
  const uint32_t* page = pagePixels(0);
  return std::all_of(page, page + PagePixels, [](uint32_t p) { return p == 0; });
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
  testing::internal::CaptureStderr();
  bool started = false;
  {
    AudioDriver broken("no-such-driver");
    started = startAudio();
  }
  EXPECT_FALSE(started);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("--mute plays without sound"),
            std::string::npos);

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

TEST_F(Sound, MuteFromTheStartOpensNoDeviceUntilSoundIsTurnedOnForTheNextRun) {
  writeSounds();
  settings.mute = true;
  {
    // Where no device would open the game still plays.
    AudioDriver broken("no-such-driver");
    ASSERT_TRUE(startAudio());
    EXPECT_TRUE(pageIsBlack()) << "a failure message was shown";
    EXPECT_FALSE(deviceOpen());
    loadSounds();
    playSound(SoundLevelUp);
    EXPECT_EQ(soundPlayingNow(SoundLevelUp), 0);
    EXPECT_EQ(soundPlaysStarted(SoundLevelUp), 1);
    // M turns sound on, but no device opens inside the run.
    toggleMute();
    EXPECT_FALSE(isMuted());
    EXPECT_FALSE(deviceOpen());
    stopAudio();
  }
  ASSERT_TRUE(startAudio());
  EXPECT_TRUE(deviceOpen());
  EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
  loadSounds();
  playSound(SoundLevelUp);
  EXPECT_EQ(soundPlayingNow(SoundLevelUp), 1);
}

TEST_F(Sound, MSilencesAnOpenDeviceAtOnceAndTheNextRunStaysSilent) {
  ASSERT_TRUE(startAudio());
  toggleMute();
  EXPECT_EQ(Mix_Volume(-1, -1), 0);
  stopAudio();
  // Muted by M, not by --mute: the device opens as every run opens it, silent.
  ASSERT_TRUE(startAudio());
  EXPECT_TRUE(deviceOpen());
  EXPECT_EQ(Mix_Volume(-1, -1), 0);
  toggleMute();
  EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
}

TEST_F(Sound, SoundTurnedOnAfterMuteWithNoDeviceKeepsTheGameMuted) {
  settings.mute = true;
  ASSERT_TRUE(startAudio());
  toggleMute();
  stopAudio();
  testing::internal::CaptureStderr();
  {
    AudioDriver broken("no-such-driver");
    EXPECT_TRUE(startAudio());
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("stays muted"), std::string::npos);
  EXPECT_TRUE(pageIsBlack()) << "a failure message was shown";
  EXPECT_TRUE(isMuted());
  // As it began: no device at the next run either, until M again.
  stopAudio();
  ASSERT_TRUE(startAudio());
  EXPECT_FALSE(deviceOpen());
}

// Files no effect could be: a pipe, endless devices, a sparse gigabyte, ten kilobytes at 1 Hz
// (7 GB once converted). Each is silent, start-up goes on, the good effects still sound, the
// memory stays small, and each bad file is named on stderr once in two runs.
TEST_F(Sound, BadSoundFilesAreSilentAndCheap) {
  writeSounds();
  std::filesystem::remove("sound/levelup.wav");
  ASSERT_EQ(mkfifo("sound/levelup.wav", 0600), 0);
  std::filesystem::remove("sound/explode.wav");
  std::filesystem::create_symlink("/dev/zero", "sound/explode.wav");
  std::filesystem::remove("sound/runover2.wav");
  std::filesystem::create_symlink("/dev/urandom", "sound/runover2.wav");
  std::vector<unsigned char> header = silentWav(0);
  putLe32(header, 40, (1u << 30) - 44);
  putLe32(header, 4, (1u << 30) - 8);
  ASSERT_TRUE(writeBytes("sound/kersploosh.wav", header));
  ASSERT_EQ(truncate("sound/kersploosh.wav", 1 << 30), 0);
  ASSERT_TRUE(writeBytes("sound/runover1.wav", silentWav(5000, 1)));
  // A data chunk that claims three seconds and holds one still plays.
  std::vector<unsigned char> cut = silentWav(3.0);
  cut.resize(44 + 22050 * 2);
  ASSERT_TRUE(writeBytes("sound/runover4.wav", cut));
  const int32_t bad[] = {SoundLevelUp, SoundExplode, SoundRunOver2, SoundKersploosh, SoundRunOver1};
  const int32_t good[] = {SoundRunOver3, SoundRunOver4, SoundHoleInOne};

  pid_t child = fork();
  if (child == 0) {
    // Guards only, so that a loader that regresses fails here rather than taking the machine:
    // the loads take milliseconds and a few megabytes. (ASan reserves its shadow up front, so
    // no address-space limit fits there.)
    alarm(60);
#if !defined(__SANITIZE_ADDRESS__)
    rlimit room{rlim_t{4} << 30, rlim_t{4} << 30};
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    room.rlim_cur += static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    room.rlim_max = room.rlim_cur;
    setrlimit(RLIMIT_AS, &room);
#endif
    StderrCapture capture = captureStderr();
    int wrong = 0;
    for (int run = 0; run < 2; ++run) {
      if (!startAudio()) _exit(90);
      loadSounds();
      for (int32_t id : bad) {
        playSound(id);
        wrong += soundPlayingNow(id) != 0;
      }
      for (int32_t id : good) {
        playSound(id);
        wrong += soundPlayingNow(id) != 1;
      }
      stopAudio();
    }
    writeFile("noted.txt", endStderrCapture(capture));
    _exit(wrong);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the loads died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "effects that sounded or stayed silent wrongly";
  // ru_maxrss is in KiB; the faults took gigabytes.
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "peak memory of the loads";
  std::printf("peak memory of the loads: %ld KiB\n", usage.ru_maxrss);

  std::istringstream lines(readFile("noted.txt"));
  std::vector<std::string> noted;
  for (std::string line; std::getline(lines, line);)
    noted.push_back(line);
  const char* const names[] = {"kersploosh.wav", "levelup.wav", "runover1.wav", "runover2.wav",
                               "explode.wav"};
  ASSERT_EQ(noted.size(), std::size(names)) << readFile("noted.txt");
  for (size_t i = 0; i < noted.size(); ++i) {
    std::string prefix = std::string("Fairway Havoc: sound/") + names[i] + ": ";
    EXPECT_EQ(noted[i].substr(0, prefix.size()), prefix);
  }
}

} // namespace
