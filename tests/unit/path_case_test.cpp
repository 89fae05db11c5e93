// Asset paths that differ from the files only in letter case, as in a pack made on Windows.
#include "actors/entity_pool.h"
#include "core/path_case.h"
#include "assets/sound.h"
#include "assets/sprites.h"
#include "course/terrain.h"
#include "hud/hud.h"
#include "platform/screen.h"
#include "support/bmp_writer.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using PathCase = GameInTempFolder;

TEST_F(PathCase, EachMissingComponentIsFoundIgnoringCaseAndTheFirstInByteOrderWins) {
  for (const char* file : {"Tiles/Sand.BMP", "Tiles/sand.bmp", "GUI/N0.bmp", "Gui/N0.bmp",
                           "Gui/only.bmp", "Sub/Deep/File.Txt"})
    writeFile(file, "x");
  const struct {
    std::string asked;
    std::string found;
  } cases[] = {
      {"Tiles/Sand.BMP", "Tiles/Sand.BMP"},       // there as written
      {"tiles/SAND.bmp", "Tiles/Sand.BMP"},       // "Sand.BMP" comes before "sand.bmp"
      {"tiles/sand.bmp", "Tiles/sand.bmp"},       // only the folder differs
      {"gui/n0.bmp", "GUI/N0.bmp"},               // "GUI" comes before "Gui"
      {"gui/only.bmp", "gui/only.bmp"},           // the first folder lacks it: as given
      {"sub/deep/file.txt", "Sub/Deep/File.Txt"}, // every component
      {"./sub/../Sub/deep/FILE.TXT", "./Sub/../Sub/Deep/File.Txt"},
      {"tiles/missing.bmp", "tiles/missing.bmp"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pathIgnoringCase(c.asked), c.found) << c.asked;
  EXPECT_EQ(pathIgnoringCase(folder.path + "/TILES/sand.bmp"), folder.path + "/Tiles/sand.bmp");
}

// A folder is listed once for a run's look-ups; the run's end forgets it, so that a pack changed
// between runs is found as it is then.
TEST_F(PathCase, AFolderChangedAfterARunIsListedAfresh) {
  writeFile("Tiles/Sand.BMP", "x");
  EXPECT_EQ(pathIgnoringCase("tiles/sand.bmp"), "Tiles/Sand.BMP");
  std::filesystem::rename("Tiles/Sand.BMP", "Tiles/SAND.bmp");
  forgetFolderListings();
  EXPECT_EQ(pathIgnoringCase("tiles/sand.bmp"), "Tiles/SAND.bmp");
}

// 8-bit mono PCM at 22050 Hz: a few seconds of silence, still sounding when looked at.
std::vector<unsigned char> silence() {
  const uint32_t samples = 3 * 22050;
  std::string header("RIFF....WAVEfmt ....\x01\x00\x01\x00....\x22\x56\x00\x00\x01\x00\x08\x00"
                     "data....",
                     44);
  std::vector<unsigned char> bytes(header.begin(), header.end());
  putLe32(bytes, 4, 36 + samples);
  putLe32(bytes, 16, 16);
  putLe32(bytes, 24, 22050);
  putLe32(bytes, 40, samples);
  bytes.resize(44 + samples, 0x80);
  return bytes;
}

TEST_F(PathCase, APackMadeOnWindowsLoadsWithNamesAndSlotsAsListed) {
  ASSERT_TRUE(openScreen());
  std::filesystem::create_directories("art/Tiles");
  std::filesystem::create_directories("art/GUI");
  writeFile("art/bmpfiles.txt", "3\r\nTiles\\Sand.BMP\r\ntiles\\water0.bmp\r\nGRASS.bmp\r\n");
  ASSERT_TRUE(writeSolidBmp("art/Tiles/sand.bmp", 64, 48, 0x00C0A060));
  ASSERT_TRUE(writeSolidBmp("art/Tiles/Water0.BMP", 64, 48, 0x000000FF));
  ASSERT_TRUE(writeSolidBmp("art/Tiles/WATER1.bmp", 64, 48, 0x000000FF));
  ASSERT_TRUE(writeSolidBmp("art/Grass.bmp", 64, 48, 0x0000FF00));
  for (int d = 0; d < 10; ++d)
    ASSERT_TRUE(writeSolidBmp("art/GUI/N" + std::to_string(d) + ".BMP", 8, 8, 0xFFFFFF));

  ASSERT_TRUE(loadArt());
  ASSERT_EQ(registry.count, 3);
  // Names come from the list as written, and slots match them byte for byte.
  EXPECT_EQ(registry.sets[0]->name, "Sand");
  EXPECT_EQ(terrainSprite[Sand], -1);
  EXPECT_EQ(registry.sets[1]->name, "water");
  EXPECT_EQ(registry.sets[1]->frameCount, 2);
  EXPECT_EQ(terrainSprite[Water], 1);
  EXPECT_EQ(terrainSprite[Grass], -1);
  ASSERT_NE(digitSet, nullptr);
  EXPECT_EQ(digitSet->frameCount, 10);
  releaseArt();
  // The art folder and the list's own name too.
  std::filesystem::rename("art/bmpfiles.txt", "art/BMPFILES.TXT");
  std::filesystem::rename("art", "ART");
  ASSERT_TRUE(loadArt());
  EXPECT_EQ(registry.count, 3);
  releaseArt();

  std::vector<unsigned char> wav = silence();
  writeFile("SOUND/Explode.WAV", std::string(wav.begin(), wav.end()));
  ASSERT_TRUE(startAudio());
  loadSounds();
  playSound(SoundExplode);
  EXPECT_EQ(soundPlayingNow(SoundExplode), 1);
  stopAudio();
}

} // namespace
