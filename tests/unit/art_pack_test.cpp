// Checks the committed art and sound pack against the sizes and formats the game relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the committed pictures and sounds straight from the source tree, with its own reading of
// BMP and WAV instead of the game's code. The Rules table states what a set must look like:
// setFiles finds its frames, loadSet reads them through readBmp, and the tests compare the
// results. Nothing is written, so the tests can run in any order.
constexpr uint32_t Key = 0xFF00FF;

// Starts from this source file's path as the compiler saw it: three steps up from
// tests/unit/art_pack_test.cpp is the root that holds game.
fs::path gameDir() {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "game";
}

// A file that cannot be opened gives an empty vector, which the size checks of the callers then
// reject.
std::vector<unsigned char> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian, built from the last byte down: 28 00 00 00 in hex gives 40. The caller must make
// sure that the bytes exist, as there is no range check.
uint32_t le(const std::vector<unsigned char>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = v << 8 | b[at + i];
  return v;
}

// ok turns true only at the end of readBmp. Until then problem tells why reading stopped, and the
// pixels may be missing or only partly filled.
struct Bmp {
  bool ok = false;
  std::string problem;
  int width = 0, height = 0, bits = 0;
  std::vector<uint32_t> pixels; // 0xRRGGBB, top row first
};

uint32_t pixel(const Bmp& bmp, int x, int y) {
  return bmp.pixels[static_cast<size_t>(y) * bmp.width + x];
}

Bmp failed(Bmp bmp, const char* why) {
  bmp.problem = why;
  return bmp;
}

// Our own reading of the file, strict about the layout the game's reader expects.
Bmp readBmp(const fs::path& path) {
  Bmp bmp;
  std::vector<unsigned char> b = readBytes(path);
  // The 54 bytes of both headers must be present before any field is read, since le does not
  // check.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return failed(bmp, "not a BMP");
  if (le(b, 14, 4) != 40) return failed(bmp, "info header is not 40 bytes");
  bmp.width = static_cast<int>(le(b, 18, 4));
  int32_t height = static_cast<int32_t>(le(b, 22, 4));
  bmp.bits = static_cast<int>(le(b, 28, 2));
  if (height <= 0) return failed(bmp, "rows must be stored bottom-up");
  if (le(b, 30, 4) != 0) return failed(bmp, "compressed");
  bmp.height = height;
  uint32_t entries = 0;
  // Up to 8 bits there is a palette, and a stored count of 0 means the full one: at 4 bits that is
  // 16 entries, so the pixels must begin at 54 + 64 = 118.
  if (bmp.bits <= 8) entries = le(b, 46, 4) ? le(b, 46, 4) : 1u << bmp.bits;
  uint32_t offset = le(b, 10, 4);
  if (offset != 54 + 4 * entries) return failed(bmp, "pixel data is not right after the palette");
  size_t rowBytes = (static_cast<size_t>(bmp.width) * bmp.bits + 31) / 32 * 4;
  // Done before the first pixel is read, so the row offsets below stay inside the file.
  if (b.size() < offset + rowBytes * bmp.height) return failed(bmp, "pixel data cut short");
  bmp.pixels.resize(static_cast<size_t>(bmp.width) * bmp.height);
  for (int y = 0; y < bmp.height; ++y) {
    // Rows are stored bottom-up, so y = 0 reads the last row of the file.
    size_t row = offset + rowBytes * (bmp.height - 1 - y);
    for (int x = 0; x < bmp.width; ++x) {
      uint32_t c;
      if (bmp.bits >= 24) {
        // Three bytes are read at 32 bits too, which leaves the fourth out of the colour.
        c = le(b, row + static_cast<size_t>(x) * (bmp.bits / 8), 3);
      } else {
        int bit = x * bmp.bits;
        // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is in byte 1 with a shift
        // of 8 - 1 - 2 = 5.
        uint32_t index = (b[row + bit / 8] >> (8 - bmp.bits - bit % 8)) & ((1u << bmp.bits) - 1);
        // A palette may hold fewer colours than the depth allows, and an index past it would read
        // pixel data as a colour.
        if (index >= entries) return failed(bmp, "index past the palette");
        c = le(b, 54 + 4 * index, 3);
      }
      bmp.pixels[static_cast<size_t>(y) * bmp.width + x] = c;
    }
  }
  bmp.ok = true;
  return bmp;
}

// All files of a set: the lone name.bmp, or name0.bmp, name1.bmp, ... up to the first gap.
std::vector<fs::path> setFiles(const fs::path& folder, const std::string& name) {
  // A lone picture wins: numbered files beside it are not looked at.
  if (fs::exists(folder / (name + ".bmp"))) return {folder / (name + ".bmp")};
  std::vector<fs::path> files;
  // The count of files found is also the next number to try, so 0, 1 and 3 on disk give two
  // frames.
  while (fs::exists(folder / (name + std::to_string(files.size()) + ".bmp")))
    files.push_back(folder / (name + std::to_string(files.size()) + ".bmp"));
  return files;
}

// Limits are inclusive, and equal ones fix a value. The sizes apply to each frame, the frame
// limits to the whole set.
struct SetRule {
  const char* name;
  bool gui;
  int minFrames, maxFrames;
  int minWidth, maxWidth, minHeight, maxHeight;
  bool transparent; // drawn with the key colour; otherwise it must hold no key colour at all
};

// The name is the file name without number and extension, below art/gui where gui is true and
// below art otherwise. A set added to the pack is checked for size and key colour only once it has
// a row here.
const SetRule Rules[] = {
    {"grass", false, 1, 1, 64, 64, 48, 48, false},
    {"grasssand", false, 1, 1, 64, 64, 48, 48, false},
    {"sand", false, 1, 1, 64, 64, 48, 48, false},
    {"water", false, 4, 16, 64, 64, 48, 48, false},
    {"waterdeep", false, 4, 16, 64, 64, 48, 48, false},
    {"golferblood", false, 1, 1, 16, 16, 16, 16, true},
    {"flag", false, 2, 8, 16, 16, 16, 16, true},
    {"flagtired", false, 1, 1, 16, 16, 16, 16, true},
    {"ball", false, 1, 1, 8, 8, 8, 8, true},
    {"mine", false, 2, 8, 29, 29, 29, 29, true},
    {"tank", false, 2, 4, 64, 64, 48, 48, true},
    {"shell", false, 1, 1, 20, 20, 6, 6, true},
    {"golfergolfing", false, 2, 8, 16, 16, 16, 16, true},
    {"golferstop", false, 1, 1, 16, 16, 16, 16, true},
    {"golferrunup", false, 2, 4, 16, 16, 16, 16, true},
    {"golferrundn", false, 2, 4, 16, 16, 16, 16, true},
    {"golferrunfwd", false, 2, 4, 16, 16, 16, 16, true},
    {"cluba", false, 1, 1, 1, 16, 1, 16, true},
    {"clubb", false, 1, 1, 1, 16, 1, 16, true},
    {"clubc", false, 1, 1, 1, 16, 1, 16, true},
    {"cartup", false, 2, 8, 64, 64, 48, 48, true},
    {"cart", false, 2, 8, 64, 64, 48, 48, true},
    {"cartdn", false, 2, 8, 64, 64, 48, 48, true},
    {"score", true, 1, 1, 1, 140, 1, 31, true},
    {"level", true, 1, 1, 1, 120, 1, 31, true},
    {"n", true, 10, 10, 1, 30, 1, 31, true},
    {"levelup", true, 1, 1, 300, 400, 60, 100, true},
    {"holeinone", true, 1, 1, 300, 400, 60, 100, true},
    {"kaboom", true, 1, 1, 640, 640, 480, 480, false},
    {"kersploosh", true, 1, 1, 640, 640, 1, 272, false},
    {"icon", true, 1, 1, 64, 64, 64, 64, true}, // the window's icon, magenta outside its badge
};

// An unknown name is a slip in a test, not in the pack, so it aborts instead of failing one check.
const SetRule& rule(const std::string& name) {
  for (const SetRule& r : Rules)
    if (name == r.name) return r;
  std::abort();
}

// Frames that could not be read stay in the list with ok false, and a set without files gives an
// empty list, which the minimum frame count then catches.
std::vector<Bmp> loadSet(const SetRule& r) {
  std::vector<Bmp> frames;
  for (const fs::path& file : setFiles(gameDir() / "art" / (r.gui ? "gui" : ""), r.name))
    frames.push_back(readBmp(file));
  return frames;
}

// Strong red and blue with little green, but not the key itself: 0xFE01FE counts, 0xFF00FF does
// not. Such a pixel would not match the key and so would be drawn.
bool nearKey(uint32_t c) {
  return c != Key && (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) > 0xC0;
}

} // namespace

TEST(ArtPack, ListNamesEverySetOnceInOrderWithItsFirstFile) {
  std::ifstream in(gameDir() / "art" / "bmpfiles.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Accepts a list with Windows line ends, where getline leaves the carriage return on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  ASSERT_FALSE(lines.empty());
  // The first line holds the number of names after it, so 23 names make 24 lines.
  ASSERT_EQ(std::to_string(lines.size() - 1), lines[0]);
  std::vector<std::string> names;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& path = lines[i];
    ASSERT_TRUE(fs::exists(gameDir() / "art" / path)) << path;
    std::string name = path.substr(0, path.size() - 4);
    // Takes "water0.bmp" as the first frame of "water": the extension is already cut off, and the
    // 0 goes next.
    bool sequence = path.size() > 5 && path.compare(path.size() - 5, 5, "0.bmp") == 0;
    if (sequence) name.pop_back();
    // A sequence must really be one, and a lone picture must not look like one.
    EXPECT_EQ(sequence, !fs::exists(gameDir() / "art" / (name + ".bmp"))) << path;
    names.push_back(name);
  }
  std::vector<std::string> expected = {
      "grass",         "grasssand",  "sand",        "water",       "waterdeep",    "golferblood",
      "flag",          "flagtired",  "ball",        "mine",        "tank",         "shell",
      "golfergolfing", "golferstop", "golferrunup", "golferrundn", "golferrunfwd", "cluba",
      "clubb",         "clubc",      "cartup",      "cart",        "cartdn"};
  // Compares whole vectors, so a wrong order, a repeated name or an extra one fails as well.
  EXPECT_EQ(expected, names);
}

TEST(ArtPack, EverySetHasItsSizeFrameCountAndKeyColour) {
  for (const SetRule& r : Rules) {
    SCOPED_TRACE(r.name);
    std::vector<Bmp> frames = loadSet(r);
    EXPECT_GE(static_cast<int>(frames.size()), r.minFrames);
    EXPECT_LE(static_cast<int>(frames.size()), r.maxFrames);
    for (const Bmp& f : frames) {
      // Stops here because a frame that failed to load has no reliable size or pixels for the
      // checks that follow.
      ASSERT_TRUE(f.ok) << f.problem;
      EXPECT_GE(f.width, r.minWidth);
      EXPECT_LE(f.width, r.maxWidth);
      EXPECT_GE(f.height, r.minHeight);
      EXPECT_LE(f.height, r.maxHeight);
      EXPECT_EQ(f.width, frames[0].width);
      EXPECT_EQ(f.height, frames[0].height);
      size_t keys = 0, almost = 0;
      for (uint32_t c : f.pixels)
        keys += c == Key, almost += nearKey(c);
      EXPECT_EQ(0u, almost) << "a colour close to the key would show as a pink blot";
      if (r.transparent)
        EXPECT_GT(keys, 0u);
      else
        EXPECT_EQ(0u, keys);
    }
  }
}

TEST(ArtPack, PackUsesEveryDepthTheReaderHandles) {
  std::set<int> depths;
  for (const SetRule& r : Rules)
    for (const Bmp& f : loadSet(r))
      depths.insert(f.bits);
  // An exact match: a depth that no file uses any longer fails, and so does a new one.
  EXPECT_EQ((std::set<int>{1, 4, 8, 24, 32}), depths);
}

TEST(ArtPack, TerrainTilesWrapWithoutSeams) {
  // A seam shows as a step across the wrap larger than any step inside the tile.
  for (const char* name : {"grass", "grasssand", "sand", "water", "waterdeep"}) {
    for (const Bmp& f : loadSet(rule(name))) {
      SCOPED_TRACE(name);
      // Sums the differences of the three colour channels, so the result runs from 0 for equal
      // pixels to 765 for black against white.
      auto diff = [&](int x0, int y0, int x1, int y1) {
        uint32_t a = pixel(f, x0, y0), b = pixel(f, x1, y1);
        int d = 0;
        for (int s = 0; s < 24; s += 8)
          d += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
        return d;
      };
      // Mean difference between column x and the next one (wrapping), and likewise for rows.
      auto columnStep = [&](int x) {
        double sum = 0;
        for (int y = 0; y < f.height; ++y)
          sum += diff(x, y, (x + 1) % f.width, y);
        return sum / f.height;
      };
      auto rowStep = [&](int y) {
        double sum = 0;
        for (int x = 0; x < f.width; ++x)
          sum += diff(x, y, x, (y + 1) % f.height);
        return sum / f.width;
      };
      double worstColumn = 0, worstRow = 0;
      // Leaves out the last column, whose neighbour is column 0 across the wrap; that step is the
      // one under test.
      for (int x = 0; x + 1 < f.width; ++x)
        worstColumn = std::max(worstColumn, columnStep(x));
      for (int y = 0; y + 1 < f.height; ++y)
        worstRow = std::max(worstRow, rowStep(y));
      // The seam may be slightly rougher than the worst step inside: with 20 inside, up to 27
      // passes. The added 2 gives some room to nearly flat tiles.
      EXPECT_LE(columnStep(f.width - 1), worstColumn * 1.25 + 2);
      EXPECT_LE(rowStep(f.height - 1), worstRow * 1.25 + 2);
    }
  }
}

TEST(ArtPack, ShapesSitWhereTheGameExpectsThem) {
  // The cart's body must stay inside its collision box, columns 11..51 and rows 3..44.
  for (const char* name : {"cart", "cartup", "cartdn"})
    for (const Bmp& f : loadSet(rule(name)))
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          if (pixel(f, x, y) == Key) continue;
          ASSERT_TRUE(x >= 11 && x <= 51 && y >= 3 && y <= 44) << name << " at " << x << "," << y;
        }
  // The tank faces left and fires from 21 px below its top: its barrel meets the left edge there.
  for (const Bmp& f : loadSet(rule("tank"))) {
    // Rows are collected from the top down, so the first and last are the extremes, and checking
    // those two bounds the whole barrel. A shell 6 rows high at row 21 covers 21 to 26, inside the
    // allowed 19 to 28.
    std::vector<int> rows;
    for (int y = 0; y < f.height; ++y)
      if (pixel(f, 0, y) != Key) rows.push_back(y);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 19);
    EXPECT_LE(rows.back(), 28);
  }
  // The splash is drawn opaque on a blue screen; the explosion is XORed onto black.
  Bmp splash = loadSet(rule("kersploosh"))[0];
  EXPECT_EQ(0x0000FFu, pixel(splash, 0, 0));
  EXPECT_EQ(0x0000FFu, pixel(splash, splash.width - 1, 0));
  Bmp boom = loadSet(rule("kaboom"))[0];
  // XOR with 0 changes nothing, so black corners leave no edge of the picture showing.
  EXPECT_EQ(0u, pixel(boom, 0, 0));
  EXPECT_EQ(0u, pixel(boom, boom.width - 1, boom.height - 1));
}

TEST(ArtPack, SoundsArePlayableShortAndNormalised) {
  std::set<std::vector<unsigned char>> seen;
  for (const char* name : {"kersploosh", "levelup", "runover1", "runover2", "runover3", "runover4",
                           "holeinone", "explode"}) {
    SCOPED_TRACE(name);
    std::vector<unsigned char> b = readBytes(gameDir() / "sound" / (std::string(name) + ".wav"));
    ASSERT_GE(b.size(), 44u);
    ASSERT_EQ("RIFF", std::string(b.begin(), b.begin() + 4));
    ASSERT_EQ("WAVEfmt ", std::string(b.begin() + 8, b.begin() + 16));
    // A format chunk of 16 bytes puts the data chunk at byte 36 and the first sample at 44, which
    // the fixed offsets below count on.
    EXPECT_EQ(16u, le(b, 16, 4));
    EXPECT_EQ(1u, le(b, 20, 2)); // PCM
    EXPECT_EQ(1u, le(b, 22, 2)); // mono
    EXPECT_EQ(22050u, le(b, 24, 4));
    EXPECT_EQ(16u, le(b, 34, 2));
    ASSERT_EQ("data", std::string(b.begin() + 36, b.begin() + 40));
    uint32_t bytes = le(b, 40, 4);
    // The samples must reach exactly to the end of the file, with no further chunk after them.
    ASSERT_EQ(b.size(), 44u + bytes);
    // Two bytes a sample in mono, so this means fewer than 33075 samples, or 1.5 seconds.
    EXPECT_LT(bytes / 2, 22050u * 3 / 2);
    int peak = 0;
    for (size_t i = 44; i + 1 < b.size(); i += 2)
      peak = std::max(peak, std::abs(int(int16_t(le(b, i, 2)))));
    // Loudness of the peak relative to full scale: -1 dB is a peak of about 29205, and the
    // tolerance admits roughly 27570 to 30935. Pure silence gives minus infinity and fails.
    double dbfs = 20 * std::log10(peak / 32768.0);
    EXPECT_LT(peak, 32767) << "clipped";
    EXPECT_NEAR(-1.0, dbfs, 0.5);
    // Compares the sample bytes alone; insert reports false when an earlier effect had the very
    // same ones.
    EXPECT_TRUE(seen.insert(std::vector<unsigned char>(b.begin() + 44, b.end())).second)
        << "the same sound as another effect";
  }
}
