// Checking a pack without playing: what it reports of each file, and when it says no.
#include "assets/art_check.h"
#include "support/bmp_writer.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Runs checkArt on small packs built under the temporary folder and compares its report and
// status. picture and allSlots write the pack, check collects what was printed, and expectHas
// looks for pieces of it. Status 0 goes with a pack that fills the slots, 1 with one the game
// would stop at.
class ArtCheck : public GameInTempFolder {
protected:
  // The report and the exit status for the folder.
  std::string check(const std::string& dir, int& status) {
    FILE* out = std::tmpfile();
    status = checkArt(dir, out);
    // Right after the writing, the stream's position is the length of the report.
    std::string text(static_cast<size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
  }
  // Creates parent folders, so "gui/n0.bmp" works. A failed assertion leaves only this helper, not
  // the test that called it.
  static void picture(const std::string& path, int32_t width = 64, int32_t height = 48) {
    std::filesystem::create_directories(std::filesystem::path("pack/art/" + path).parent_path());
    ASSERT_TRUE(writeSolidBmp("pack/art/" + path, width, height, 0x336699));
  }
  static void allSlots() {
    std::string list = "23\n";
    for (const char* name :
         {"grass",       "grasssand",    "sand",          "water",      "waterdeep",
          "golferblood", "flag",         "flagtired",     "ball",       "mine",
          "tank",        "shell",        "golfergolfing", "golferstop", "golferrunup",
          "golferrundn", "golferrunfwd", "cluba",         "clubb",      "clubc",
          "cartup",      "cart",         "cartdn"}) {
      picture(std::string(name) + ".bmp");
      list += std::string(name) + ".bmp\n";
    }
    writeFile("pack/art/bmpfiles.txt", list);
  }
};

// A plain substring search: the leading spaces and the newline in the expected text are what tie
// it to the start or end of a line.
void expectHas(const std::string& report, const std::string& line) {
  EXPECT_NE(report.find(line), std::string::npos) << "no \"" << line << "\" in:\n" << report;
}

TEST_F(ArtCheck, AFullPackPassesAndMissingInterfacePicturesOrSoundsOnlyShow) {
  allSlots();
  picture("gui/n0.bmp", 23, 31);
  int status = -1;
  std::string report = check("pack", status);
  EXPECT_EQ(status, 0);
  expectHas(report, "art/bmpfiles.txt: 23 entries\n");
  expectHas(report, "  22 \"cart.bmp\": set \"cart\", 1 frame, 64 x 48, 24 bits\n");
  expectHas(report, "  gui\\n0.bmp: 1 frame, 23 x 31, 24 bits\n");
  expectHas(report, "  gui\\kaboom.bmp: absent (not found); nothing is drawn in its place\n");
  expectHas(report, "  sound/explode.wav: silent (not found)\n");
  expectHas(report, "Slots left empty:\n  none\n");
}

TEST_F(ArtCheck, APackMadeElsewhereSaysWhatTheGameWouldStopAtShowBlackOrLeaveEmpty) {
  picture("Tiles/sand.bmp");
  picture("water0.bmp");
  picture("water1.bmp", 32, 48);
  picture("grass.bmp");
  // A default of today's image editors: a 124-byte info header, which is refused.
  std::string grass = readFile("pack/art/grass.bmp");
  // Byte 14 is the lowest byte of the info header size, so 40 becomes 124 while the rest of the
  // file stays as written.
  grass[14] = 124;
  writeFile("pack/art/grass.bmp", grass);
  // Announces five names but gives four, and spells the first with a backslash and letter case
  // that differ from the file on disk.
  writeFile("pack/art/bmpfiles.txt", "5\nTiles\\Sand.BMP\nwater0.bmp\ngrass.bmp\nnone.bmp\n");
  int status = -1;
  std::string report = check("pack", status);
  EXPECT_EQ(status, 1);
  expectHas(report, "  1 \"Tiles\\Sand.BMP\": set \"Sand\", 1 frame, 64 x 48, 24 bits\n");
  expectHas(report, "frame 0: Tiles/Sand.BMP found as Tiles/sand.bmp (letter case differs)\n");
  expectHas(report, "  2 \"water0.bmp\": set \"water\", 2 frames, 64 x 48, 24 bits\n"
                    "      frame 1: 32 x 48, 24 bits\n");
  expectHas(report, "frame 0: grass.bmp shows black: info header of 124 bytes; only 40 is read\n");
  expectHas(report,
            "  4 \"none.bmp\": refused (not found); the game stops here with its message\n");
  // The count runs past the names: one line for the empty fields, none after it.
  expectHas(report, "  5 \"\": refused (an empty field)\n");
  expectHas(report, "  sand (the set \"Sand\" would fill it only if letter case were ignored)\n");
  expectHas(report, "  waterdeep\n");
  // The water set was loaded, so its slot must not be listed as empty. The newline keeps
  // "waterdeep" from matching.
  EXPECT_EQ(report.find("  water\n"), std::string::npos);

  // With a huge count and no names, the report must stop at the first empty field instead of
  // running through the count.
  writeFile("pack/art/bmpfiles.txt", "999999999\n");
  report = check("pack", status);
  EXPECT_EQ(status, 1);
  expectHas(report, "  1 \"\": refused (an empty field); the game stops here with its message\n");
  EXPECT_EQ(report.find("  2 \""), std::string::npos);

  std::filesystem::remove("pack/art/bmpfiles.txt");
  report = check("pack", status);
  EXPECT_EQ(status, 1);
  expectHas(report, "art/bmpfiles.txt: not found; the game stops");
  // The folder name has 14 characters and two more follow it, so the message has to begin at 16.
  EXPECT_EQ(check("no such folder", status).find("cannot be entered"), 16u);
  EXPECT_EQ(status, 1);
}

} // namespace
