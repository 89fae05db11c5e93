// Sprite sets, numbered sequences, the art list with its failure screens, slots and frames.
#include "actors/entity_pool.h"
#include "assets/sprites.h"
#include "course/terrain.h"
#include "hud/hud.h"
#include "platform/screen.h"
#include "core/game_state.h"
#include "support/bmp_writer.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Checks how BMP files become sprite sets, by writing small pictures into a fresh folder and
// loading them. One test calls loadSpriteSet directly from inside art/; the tests of the whole
// load write art/bmpfiles.txt with list(), run loadArt from the folder above, and look at the
// registry, the slots and the gui set pointers, all of them globals. The failure tests read the
// screen instead: expectLine compares the page with a fresh print of the expected text. Paths are
// relative throughout, so the failure tests also check that loadArt came back to the folder it
// started in.
std::string workingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Each test runs in a folder of its own with art/ and art/gui/ inside.
class Sprites : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    ASSERT_TRUE(openScreen());
    home = workingDirectory();
    // mkdtemp writes the final name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/fairway-art-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_EQ(chdir(folder.c_str()), 0);
    std::filesystem::create_directories("art/gui");
  }
  void TearDown() override {
    resetWholeGame();
    // The folder is left before it is removed; otherwise getcwd would fail in the next SetUp.
    // EXPECT rather than ASSERT lets the removal run even if this fails.
    EXPECT_EQ(chdir(home.c_str()), 0);
    std::filesystem::remove_all(folder);
  }

  // A failed ASSERT in here ends only this helper; the test itself carries on with the failure
  // recorded.
  static void list(const std::string& text) {
    ASSERT_TRUE(
        writeBytes("art/bmpfiles.txt", std::vector<unsigned char>(text.begin(), text.end())));
  }
  static void picture(const std::string& path, int32_t width = 2, int32_t height = 2,
                      uint32_t colour = 0x336699) {
    ASSERT_TRUE(writeSolidBmp("art/" + path, width, height, colour));
  }

  // The page holds exactly this one line at the top left, and nothing else.
  static void expectLine(int page, const std::string& text) {
    EXPECT_EQ(workPageIndex(), page);
    EXPECT_EQ(visiblePageIndex(), page);
    // A copy is needed because the same page is cleared and printed on again below.
    std::vector<uint32_t> shown(pagePixels(page), pagePixels(page) + PagePixels);
    // A row holds 80 characters and is 8 pixels high. Rounding up, 34 characters give (34 + 79) /
    // 80 = 1 row, and 81 would give 2.
    size_t textRows = (text.size() + 79) / 80;
    bool inked = false;
    for (size_t i = 0; i < textRows * 8 * ScreenWidth; ++i)
      inked = inked || shown[i] != 0;
    // Without this check, a printText that drew nothing would pass the comparison below, blank
    // against blank.
    EXPECT_TRUE(inked) << "no text on page " << page;
    for (size_t i = textRows * 8 * ScreenWidth; i < shown.size(); ++i) {
      if (shown[i] != 0) {
        ADD_FAILURE() << "ink below the line at pixel " << i;
        break;
      }
    }
    clearScreen();
    printText(text.data(), text.size(), true);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), pagePixels(page)))
        << "page " << page << " does not show: " << text;
  }

  std::string home;
  std::string folder;
};

TEST_F(Sprites, NamesFromPaths) {
  // The last four characters go, whatever they are: "c.xyz" leaves "c", and "abcd" leaves nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"golferstop.bmp", "golferstop"},
      {"sub\\flag.bmp", "flag"},
      {"a\\b\\c.xyz", "c"},
      {"sub/flag.bmp", "sub/flag"}, // only the backslash separates folders
      {"Grass.BMP", "Grass"},
      {"ab", ""},
      {"abcd", ""},
      {"dir\\", ""},
      {"", ""},
  };
  for (const auto& [path, name] : cases)
    EXPECT_EQ(spriteNameFromPath(path), name) << path;
}

TEST_F(Sprites, NumberedSequences) {
  for (int i = 0; i < 3; ++i)
    picture("x" + std::to_string(i) + ".bmp", i + 1, 1);
  // With y1 absent the sequence stops after y0, and y2 is not picked up.
  picture("y0.bmp");
  picture("y2.bmp");
  // The upper-case ending keeps these from forming a sequence: Cart0.BMP loads alone and its name
  // keeps the 0.
  picture("Cart0.BMP");
  picture("Cart1.BMP");
  // Only the last digit counts the frames, so z10 to z12 are frames 0 to 2 of a set named "z1".
  // The separate z1.bmp must not get in the way.
  for (int i = 10; i < 13; ++i)
    picture("z" + std::to_string(i) + ".bmp");
  picture("z1.bmp");
  ASSERT_EQ(chdir("art"), 0);
  // A sequence starts at a name ending in 0: x1.bmp loads as a single frame although x2.bmp lies
  // beside it.
  const struct {
    const char* path;
    const char* name;
    int frames;
  } cases[] = {
      {"x0.bmp", "x", 3},   {"y0.bmp", "y", 1},  {"Cart0.BMP", "Cart0", 1},
      {"z10.bmp", "z1", 3}, {"x1.bmp", "x1", 1},
  };
  for (const auto& c : cases) {
    SpriteSet* set = loadSpriteSet(c.path);
    ASSERT_NE(set, nullptr) << c.path;
    EXPECT_EQ(set->name, c.name) << c.path;
    EXPECT_EQ(set->frameCount, c.frames) << c.path;
    EXPECT_EQ(set->frames.size(), static_cast<size_t>(c.frames)) << c.path;
    releaseSpriteSet(set);
    EXPECT_EQ(set, nullptr);
  }
  // Frames keep their own sizes, in order.
  SpriteSet* x = loadSpriteSet("x0.bmp");
  ASSERT_NE(x, nullptr);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(imageWidth(*x->frames[static_cast<size_t>(i)]), i + 1);
  releaseSpriteSet(x);
  EXPECT_EQ(loadSpriteSet("missing0.bmp"), nullptr);
  // The length of 11 keeps the NUL and the junk in the string. Cut at the NUL it would name
  // x0.bmp, which exists, so a null result shows that the whole name counts.
  EXPECT_EQ(loadSpriteSet(std::string("x0.bmp\0junk", 11)), nullptr);
  SpriteSet* none = nullptr;
  releaseSpriteSet(none);
}

TEST_F(Sprites, CountRoundsHalfToEven) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
    picture(name);
  // The results fit taking one off the count and then rounding to get the last index: 2.5 gives
  // 1.5, rounded to 2, so entries 0 to 2; 3.5 gives 2.5, also 2, so three again; 0.5 gives -0.5,
  // rounded to 0, so one entry.
  const struct {
    const char* count;
    int entries;
  } cases[] = {{"2.5", 3}, {"3.5", 3}, {"1", 1},   {"&H2", 2}, {"0", 0},
               {"abc", 0}, {"-4", 0},  {"0.5", 1}, {"1.5", 1}, {"\"4\"", 4}};
  for (const auto& c : cases) {
    // The count shares its line with the first names.
    list(std::string(c.count) + ",a.bmp,b.bmp\r\nc.bmp\r\nd.bmp\r\n");
    // A count of 0, a negative one or one that is no number is still a successful load, with no
    // entries.
    EXPECT_TRUE(loadArt()) << c.count;
    EXPECT_EQ(registry.count, c.entries) << c.count;
    EXPECT_EQ(registry.sets.size(), static_cast<size_t>(c.entries));
    releaseArt();
  }
}

TEST_F(Sprites, SlotsByExactNameAndGuiSetsByPath) {
  picture("Grass.bmp");
  picture("cart.bmp");
  picture("flag.bmp", 3, 3);
  std::filesystem::create_directory("art/sub");
  picture("sub/flag.bmp", 5, 5);
  // The comma belongs to the file name, so the list below has to quote it to keep it one field.
  picture("a,b.bmp");
  picture("gui/holeinone.bmp");
  picture("gui/level.bmp");
  // Each digit is one pixel wider than the one before, so a width of 10 at frame 9 shows that the
  // frames are in order.
  for (int d = 0; d < 10; ++d)
    picture("gui/n" + std::to_string(d) + ".bmp", d + 1, 1);
  list("5\nGrass.bmp\n\"a,b.bmp\"\ncart.bmp\nflag.bmp\nsub\\flag.bmp\n");
  cartUpSprite = 7; // left over from an earlier run

  ASSERT_TRUE(loadArt());
  EXPECT_EQ(registry.sets[1]->name, "a,b");
  EXPECT_EQ(terrainSprite[Grass], -1); // "Grass" is not "grass"
  EXPECT_EQ(cartSprite, 2);
  EXPECT_EQ(kindSprite[Flag], 3); // the first of two sets named "flag"
  EXPECT_EQ(cartUpSprite, -1);
  EXPECT_EQ(findSprite("flag"), 3);
  EXPECT_EQ(findSprite("fla"), -1);
  EXPECT_EQ(findSprite("flag "), -1);

  ASSERT_NE(bannerSet[HoleInOne], nullptr);
  // A gui picture that is absent leaves its pointer null without failing the load.
  EXPECT_EQ(bannerSet[LevelUp], nullptr);
  ASSERT_NE(levelLabelSet, nullptr);
  EXPECT_EQ(scoreLabelSet, nullptr);
  ASSERT_NE(digitSet, nullptr);
  EXPECT_EQ(digitSet->frameCount, 10);
  EXPECT_EQ(imageWidth(*digitSet->frames[9]), 10);
  EXPECT_EQ(kaboomSet, nullptr);
  EXPECT_EQ(kersplooshSet, nullptr);

  releaseArt();
  EXPECT_EQ(registry.count, 0);
  EXPECT_TRUE(registry.sets.empty());
  EXPECT_EQ(bannerSet[HoleInOne], nullptr);
  EXPECT_EQ(levelLabelSet, nullptr);
  EXPECT_EQ(digitSet, nullptr);
  EXPECT_EQ(cartSprite, 2); // slots keep their values until the next load
  releaseArt();
}

TEST_F(Sprites, EmptyListStillLoadsTheGuiSets) {
  picture("gui/score.bmp");
  picture("gui/kaboom.bmp");
  list("0\n");
  ASSERT_TRUE(loadArt());
  EXPECT_EQ(registry.count, 0);
  for (int32_t slot : terrainSprite)
    EXPECT_EQ(slot, -1);
  EXPECT_EQ(cartSprite, -1);
  EXPECT_NE(scoreLabelSet, nullptr);
  EXPECT_NE(kaboomSet, nullptr);
  EXPECT_EQ(currentFrame(0), nullptr);
}

TEST_F(Sprites, CurrentFrameFollowsTheAnimationTick) {
  for (int i = 0; i < 3; ++i)
    picture("w" + std::to_string(i) + ".bmp");
  picture("one.bmp");
  list("2,w0.bmp,one.bmp");
  ASSERT_TRUE(loadArt());
  const SpriteSet& w = *registry.sets[0];
  // The frame is the tick modulo the frame count: with three frames, 7 gives 1, 8 gives 2 and
  // INT32_MAX gives 1.
  const struct {
    int32_t tick;
    size_t frame;
  } cases[] = {{0, 0}, {1, 1}, {7, 1}, {8, 2}, {INT32_MAX, 1}};
  for (const auto& c : cases) {
    game.animTick = c.tick;
    EXPECT_EQ(currentFrame(0), w.frames[c.frame]) << c.tick;
    EXPECT_EQ(currentFrame(1), registry.sets[1]->frames[0]);
  }
  EXPECT_EQ(currentFrame(-1), nullptr);
  // Two sets are loaded, so 2 is the first index past the end.
  EXPECT_EQ(currentFrame(2), nullptr);
  EXPECT_EQ(currentFrame(INT32_MIN), nullptr);
}

TEST_F(Sprites, MissingListShowsItsLineAndComesBack) {
  const std::string expected = "ERROR: BMP LIST COULD NOT BE FOUND";
  // No list in art/, then no art/ at all.
  for (int round = 0; round < 2; ++round) {
    // The two pages start apart, so finding both at 0 afterwards shows that the failure itself
    // switched them.
    setPages(1, 0);
    EXPECT_FALSE(loadArt());
    expectLine(0, expected);
    EXPECT_EQ(workingDirectory(), folder);
    std::filesystem::remove_all("art");
  }
}

TEST_F(Sprites, EntryThatYieldsNoSetStopsWithItsLine) {
  picture("a.bmp");
  picture("b.bmp");
  // The negative height marks a top-down BMP. The file exists but must yield no set, just like a
  // missing one.
  ASSERT_TRUE(writeBmp("art/down.bmp", {2, -2, 24, {}, {1, 2, 3, 4}}));
  // Once the names run out the next field is empty, so a count of 3 with two names stops at ""
  // with two sets loaded, and the huge count stops there too. Blanks after an unquoted name stay
  // in the message, while the quotes around a name do not.
  const struct {
    const char* list;
    const char* field;
    int loaded;
  } cases[] = {
      {"3\na.bmp\nb.bmp\n", "", 2}, // the two quotes side by side
      {"&H7FFFFFFF,a.bmp,b.bmp", "", 2},
      {"2,a.bmp,down.bmp,b.bmp", "down.bmp", 1},
      {"2\nmissing.bmp  ,a.bmp", "missing.bmp  ", 0},
      {"1\n\"no, such.bmp\"", "no, such.bmp", 0},
  };
  for (const auto& c : cases) {
    list(c.list);
    EXPECT_FALSE(loadArt()) << c.list;
    expectLine(1, std::string("Could not load/find:\"") + c.field + "\" aborting init");
    EXPECT_EQ(workingDirectory(), folder);
    // Nothing was released: the run's teardown does that.
    EXPECT_EQ(registry.count, c.loaded) << c.list;
    // The sets loaded before the failure are still held, so they are released here before the next
    // case loads its own.
    releaseArt();
    EXPECT_EQ(registry.count, 0);
  }
}

} // namespace
