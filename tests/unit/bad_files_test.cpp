// Broken, hostile and hand-edited files where the game reads them: pictures, the art list and
// the high-score table. None may crash, hang, wander off the working directory or lose a table.
#include "assets/sprites.h"
#include "platform/console.h"
#include "platform/scripted/scripted.h"
#include "platform/screen.h"
#include "scores/high_scores.h"
#include "core/game_state.h"
#include "shell/run_loop.h"
#include "support/bmp_writer.h"
#include "support/bot.h"
#include "support/game_fixture.h"
#include "support/game_reset.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

uint32_t le32At(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

Bytes cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes patched32(Bytes bytes, size_t at, uint32_t value) {
  putLe32(bytes, at, value);
  return bytes;
}

Bytes patched16(Bytes bytes, size_t at, uint32_t value) {
  putLe16(bytes, at, value);
  return bytes;
}

std::vector<std::string> folderEntries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator("."))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class BadFiles : public GameInTempFolder {};

// The tallest picture of the widest kind whose memory fits the pictures' budget of 1 GiB.
constexpr int32_t LargestInBudget = 32767;

// ---- Pictures --------------------------------------------------------------------------------

// Three by two, 24 bits: rows of 9 bytes padded to 12, bottom row first in the file.
constexpr uint32_t A = 0x112233, B = 0x445566, C = 0x778899, D = 0xAABBCC, E = 0xDDEEFF,
                   F = 0x102030;
const Bytes Rgb = bmpBytes({3, 2, 24, {}, {A, B, C, D, E, F}});
// Two by one, 32 bits: the pixel data is the last 8 bytes.
const Bytes Wide = bmpBytes({2, 1, 32, {}, {0x01020304, 0x05060708}});

struct PictureCase {
  const char* what;
  Bytes bytes;
  int width; // 0: no picture
  int height;
  std::vector<uint32_t> pixels; // top row first; empty: all black
};

std::vector<PictureCase> pictureCases() {
  std::vector<uint32_t> black6(6, 0);
  Bytes bigPalette =
      bmpBytes({3, 2, 8, std::vector<uint32_t>(300, 0x00FF00), {1, 255, 299 % 256, 0, 1, 2}});
  Bytes tinyPalette = bmpBytes({3, 2, 8, {0x0000FF, 0x00FF00}, {0, 1, 2, 5, 255, 1}});
  Bytes huge = patched32(patched32(bmpBytes({1, 1, 32, {}, {0xCAFE}}), BmpWidthAt, 8191),
                         BmpHeightAt, LargestInBudget);
  return {
      {"empty file", {}, 0, 0, {}},
      {"only the magic", bytesOf("BM"), 0, 0, {}},
      {"header cut inside the height", cut(Rgb, 23), 3, 2, {}},
      {"header cut before the height", cut(Rgb, 22), 0, 0, {}},
      {"header cut before the bit depth", cut(Rgb, 27), 3, 2, {}},
      {"headers whole, no pixels", cut(Rgb, 54), 3, 2, {}},
      // The bottom row whole, then one pixel and a byte of the next.
      {"pixels cut mid-row", cut(Rgb, 54 + 12 + 4), 3, 2, {A, 0, 0, D, E, F}},
      {"pixel offset 0: the headers read as pixels",
       patched32(Wide, BmpPixelOffsetAt, 0),
       2,
       1,
       {le32At(Wide, 0), le32At(Wide, 4)}},
      {"pixel offset inside the info header",
       patched32(Wide, BmpPixelOffsetAt, 30),
       2,
       1,
       {le32At(Wide, 30), le32At(Wide, 34)}},
      {"pixel offset a pixel short of the end",
       patched32(Wide, BmpPixelOffsetAt, 58),
       2,
       1,
       {0x05060708, 0}},
      {"pixel offset at the end", patched32(Wide, BmpPixelOffsetAt, 62), 2, 1, {}},
      {"pixel offset far past the end", patched32(Wide, BmpPixelOffsetAt, 0xFFFFFFFF), 2, 1, {}},
      {"palette of 300 entries", bigPalette, 3, 2, std::vector<uint32_t>(6, 0x00FF00)},
      {"indices beyond a palette of 2", tinyPalette, 3, 2, {0x0000FF, 0x00FF00, 0, 0, 0, 0x00FF00}},
      {"colours used far above 256", patched32(Rgb, 46, 0xFFFFFFFF), 3, 2, {A, B, C, D, E, F}},
      {"0 bits per pixel", patched16(Rgb, BmpBitsAt, 0), 3, 2, black6},
      {"2 bits per pixel", bmpBytes({3, 2, 2, {A, B, C, D}, {0, 1, 2, 3, 0, 1}}), 3, 2, black6},
      {"15 bits per pixel", patched16(Rgb, BmpBitsAt, 15), 3, 2, black6},
      {"16 bits per pixel", bmpBytes({3, 2, 16, {}, {0x7FFF, 1, 2, 3, 4, 5}}), 3, 2, black6},
      {"48 bits per pixel", bmpBytes({3, 2, 48, {}, {A, B, C, D, E, F}}), 3, 2, black6},
      {"64 bits per pixel", patched16(Rgb, BmpBitsAt, 64), 3, 2, black6},
      {"run-length 8 bits", patched32(bmpBytes({3, 2, 8, {A}, {}}), BmpCompressionAt, 1), 3, 2,
       black6},
      {"run-length 4 bits", patched32(bmpBytes({3, 2, 4, {A}, {}}), BmpCompressionAt, 2), 3, 2,
       black6},
      {"colour masks", patched32(bmpBytes({3, 2, 32, {}, {A, B, C, D, E, F}}), BmpCompressionAt, 3),
       3, 2, black6},
      {"not BM", patched16(Rgb, 0, 'B' | 'A' << 8), 3, 2, black6},
      {"info header of 12 bytes", patched32(Rgb, BmpInfoSizeAt, 12), 3, 2, black6},
      {"top-down", bmpBytes({3, -2, 24, {}, {A, B, C, D, E, F}}), 0, 0, {}},
      {"height the most negative", patched32(Rgb, BmpHeightAt, 0x80000000u), 0, 0, {}},
      {"width 8192", patched32(Rgb, BmpWidthAt, 8192), 0, 0, {}},
      {"height 65536", patched32(Rgb, BmpHeightAt, 65536), 0, 0, {}},
      // A gigabyte from a 58-byte file: the one stored pixel at the bottom left.
      {"8191 x 32767 from a tiny file", huge, 8191, LargestInBudget, {}},
  };
}

TEST_F(BadFiles, PicturesGiveNoneOrAPictureOfTheirHeadersSize) {
  for (const PictureCase& c : pictureCases()) {
    writeFile("picture.bmp", std::string(c.bytes.begin(), c.bytes.end()));
    Image* image = loadPicture("picture.bmp");
    if (c.width == 0) {
      EXPECT_EQ(image, nullptr) << c.what;
      releaseImage(image);
      continue;
    }
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(imageWidth(*image), c.width) << c.what;
    EXPECT_EQ(imageHeight(*image), c.height) << c.what;
    size_t count = static_cast<size_t>(imageWidth(*image)) * imageHeight(*image);
    if (c.width == 8191) {
      EXPECT_EQ(image->pixels[count - 8191], 0xCAFEu) << c.what;
      EXPECT_EQ(image->pixels[0], 0u) << c.what;
      EXPECT_EQ(image->pixels[count - 8190], 0u) << c.what;
    } else {
      std::vector<uint32_t> expected =
          c.pixels.empty() ? std::vector<uint32_t>(count, 0) : c.pixels;
      EXPECT_EQ(std::vector<uint32_t>(image->pixels, image->pixels + count), expected) << c.what;
    }
    releaseImage(image);
  }
}

TEST_F(BadFiles, PicturesThatAreNoFilesGiveNoneAtOnce) {
  fs::create_directory("folder.bmp");
  ASSERT_EQ(mkfifo("pipe.bmp", 0600), 0);
  fs::create_symlink("/dev/zero", "zero.bmp");
  fs::create_symlink("missing.bmp", "dangling.bmp");
  for (const char* path : {"folder.bmp", "pipe.bmp", "zero.bmp", "dangling.bmp", "missing.bmp"})
    EXPECT_EQ(loadPicture(path), nullptr) << path;
}

// Address space for the test binary's own needs and little more: a picture of 1 GB cannot be
// had, and must count as one that did not load.
TEST_F(BadFiles, APictureWhoseMemoryCannotBeHadIsNone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "ASan reserves its shadow memory up front: no address-space limit fits";
#else
  const Bytes huge = pictureCases().back().bytes;
  writeFile("huge.bmp", std::string(huge.begin(), huge.end()));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  ASSERT_GT(pages, 0);
  rlimit tight = old;
  tight.rlim_cur =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  Image* image = loadPicture("huge.bmp");
  setrlimit(RLIMIT_AS, &old);
  EXPECT_EQ(image, nullptr);
  releaseImage(image);
  // With the memory back, the same file loads.
  image = loadPicture("huge.bmp");
  EXPECT_NE(image, nullptr);
  releaseImage(image);
#endif
}

// ---- The art list ----------------------------------------------------------------------------

class BadArtLists : public BadFiles {
protected:
  void SetUp() override {
    BadFiles::SetUp();
    ASSERT_TRUE(openScreen());
    fs::create_directories("art/gui");
    fs::create_directory("art/sub");
    ASSERT_TRUE(writeSolidBmp("art/a.bmp", 2, 2, 0x336699));
  }

  // The failure screen shows exactly this line at the top left of the shown page.
  static bool showsLine(const std::string& text) {
    int page = visiblePageIndex();
    if (workPageIndex() != page) return false;
    std::vector<uint32_t> shown(pagePixels(page), pagePixels(page) + PagePixels);
    clearScreen();
    printText(text.data(), text.size(), true);
    return std::equal(shown.begin(), shown.end(), pagePixels(page));
  }
};

std::string entryFailure(const std::string& field) {
  return "Could not load/find:\"" + field + "\" aborting init";
}

TEST_F(BadArtLists, GarbageCountsAndNamesGiveAnEmptyRegistryOrTheFailureScreen) {
  const std::string longName(5000, 'a');
  const std::string nulName("a.bmp\0tail", 10);
  struct Case {
    const char* what;
    std::string list;
    int sets;          // registered when it stops
    bool fails;        // with the entry's failure screen
    std::string field; // as that screen quotes it
  } cases[] = {
      {"empty file", "", 0, false, ""},
      {"negative count", "-5\r\na.bmp\r\n", 0, false, ""},
      {"count -1e30", "-1e30,a.bmp", 0, false, ""},
      {"count in words", "three\r\na.bmp\r\n", 0, false, ""},
      {"count NaN", "nan\r\na.bmp\r\n", 0, false, ""},
      {"count of NUL bytes", std::string("\0\0\0\r\na.bmp\r\n", 12), 0, false, ""},
      {"only line ends", "\r\n\r\n\r\n", 0, false, ""},
      {"count 1e30", "1e30\r\na.bmp\r\na.bmp\r\n", 2, true, ""},
      {"count 1e999 (beyond a double)", "1e999\r\na.bmp\r\n", 1, true, ""},
      {"count &H7FFFFFFF", "&H7FFFFFFF\r\na.bmp\r\n", 1, true, ""},
      {"count &HFFFFFFFFFFFFFFFFFFFF", "&HFFFFFFFFFFFFFFFFFFFF,a.bmp", 1, true, ""},
      {"count of 5000 nines", std::string(5000, '9') + "\r\na.bmp\r\n", 1, true, ""},
      {"count 2, one name", "2\r\na.bmp", 1, true, ""},
      {"a 5000-byte name", "1\r\n" + longName + ".bmp\r\n", 0, true, longName.substr(0, 4096)},
      {"a NUL byte in a name", "1\r\n" + nulName + "\r\n", 0, true, nulName},
      {"a folder as a name", "1\r\nsub\r\n", 0, true, "sub"},
      {"a name of blanks", "1\r\n   \r\n", 0, true, ""},
  };
  const std::string home = fs::current_path();
  for (const Case& c : cases) {
    resetArt();
    writeFile("art/bmpfiles.txt", c.list);
    bool loaded = loadArt();
    EXPECT_EQ(fs::current_path(), home) << c.what;
    EXPECT_EQ(registry.count, c.sets) << c.what;
    EXPECT_EQ(static_cast<int>(registry.sets.size()), c.sets) << c.what;
    EXPECT_EQ(loaded, !c.fails) << c.what;
    if (c.fails) {
      EXPECT_TRUE(showsLine(entryFailure(c.field))) << c.what;
    }
  }
}

TEST_F(BadArtLists, AListThatIsNoFileNeverStopsTheRunInItsFolder) {
  const std::string home = fs::current_path();
  // A folder in the list's place: the list's failure screen, or (as a folder opens on Linux and
  // reads as nothing) an empty list.
  fs::create_directory("art/bmpfiles.txt");
  resetArt();
  bool loaded = loadArt();
  EXPECT_TRUE(loaded ? registry.count == 0 : showsLine("ERROR: BMP LIST COULD NOT BE FOUND"));
  EXPECT_EQ(fs::current_path(), home);
  fs::remove("art/bmpfiles.txt");

  // No list, then no art folder at all.
  EXPECT_FALSE(loadArt());
  EXPECT_TRUE(showsLine("ERROR: BMP LIST COULD NOT BE FOUND"));
  EXPECT_EQ(fs::current_path(), home);
  fs::remove_all("art");
  EXPECT_FALSE(loadArt());
  EXPECT_TRUE(showsLine("ERROR: BMP LIST COULD NOT BE FOUND"));
  EXPECT_EQ(fs::current_path(), home);
}

// Pictures count against one budget for all that are loaded: a huge picture listed twice is an
// entry that cannot load, and the budget comes back when the art is released.
TEST_F(BadArtLists, PicturesPastTheirMemoryBudgetAreEntriesThatCannotLoad) {
  Bytes gigabyte = patched32(patched32(bmpBytes({1, 1, 32, {}, {0xCAFE}}), BmpWidthAt, 8191),
                             BmpHeightAt, LargestInBudget);
  writeFile("art/huge.bmp", std::string(gigabyte.begin(), gigabyte.end()));
  Bytes largest = patched32(gigabyte, BmpHeightAt, 65535);
  writeFile("art/largest.bmp", std::string(largest.begin(), largest.end()));
  const uint64_t before = imageBytesInUse();
  struct Case {
    const char* list;
    int sets;
    const char* failing; // the entry on the failure screen; null: the list loads
  } cases[] = {
      {"2\r\nhuge.bmp\r\na.bmp\r\n", 2, nullptr},
      {"3\r\nhuge.bmp\r\nhuge.bmp\r\na.bmp\r\n", 1, "huge.bmp"},
      {"1\r\nlargest.bmp\r\n", 0, "largest.bmp"},
  };
  for (const Case& c : cases) {
    writeFile("art/bmpfiles.txt", c.list);
    EXPECT_EQ(loadArt(), c.failing == nullptr) << c.list;
    EXPECT_EQ(registry.count, c.sets) << c.list;
    if (c.failing) {
      EXPECT_TRUE(showsLine(entryFailure(c.failing))) << c.list;
    }
    releaseArt();
    EXPECT_EQ(imageBytesInUse(), before) << c.list;
  }
}

// A refused or unreadable picture gets one line on stderr the first time it is met; a sequence
// that ends, a missing interface picture and a good pack say nothing.
TEST_F(BadArtLists, RefusedPicturesAreNotedOnceASession) {
  Bytes v5 = patched32(bmpBytes({2, 2, 24, {}, {A, B, C, D}}), BmpInfoSizeAt, 124);
  writeFile("art/v5.bmp", std::string(v5.begin(), v5.end()));
  writeFile("art/cut.bmp", std::string(Rgb.begin(), Rgb.begin() + 54 + 12));
  ASSERT_TRUE(writeSolidBmp("art/seq0.bmp", 1, 1, A));
  ASSERT_TRUE(writeSolidBmp("art/seq1.bmp", 1, 1, B));
  ASSERT_EQ(mkfifo("art/gui/level.bmp", 0600), 0);
  writeFile("art/bmpfiles.txt", "4\r\na.bmp\r\nv5.bmp\r\ncut.bmp\r\nseq0.bmp\r\n");
  StderrCapture capture = captureStderr();
  bool first = loadArt();
  bool second = loadArt();
  std::string noted = endStderrCapture(capture);
  EXPECT_TRUE(first && second);
  EXPECT_EQ(noted, "Fairway Havoc: art/v5.bmp: info header of 124 bytes; only 40 is read\n"
                   "Fairway Havoc: art/cut.bmp: pixel data ends after 1 of 2 rows\n"
                   "Fairway Havoc: art/gui/level.bmp: not a regular file\n");
  releaseArt();

  fs::remove_all("art");
  copyGamePack();
  capture = captureStderr();
  bool started = beginRun();
  endRun();
  EXPECT_EQ(endStderrCapture(capture), "");
  EXPECT_TRUE(started);
}

// ---- Files that never end --------------------------------------------------------------------

enum Reader { ReadArtList, ReadTable };

// Runs the reader in a child process that an alarm ends if it hangs: true when it returned.
bool returnsInTime(Reader reader) {
  pid_t child = fork();
  if (child == 0) {
    alarm(2);
    if (reader == ReadArtList) {
      loadArt();
    } else {
      HighScoreTable table;
      loadTable("hiscore.txt", table);
    }
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A pipe with no writer blocks its opener for ever, and /dev/zero is an endless field.
TEST_F(BadFiles, AnArtListOrTableThatNeverEndsDoesNotHang) {
  ASSERT_TRUE(openScreen());
  // Plain files first, so that a failure below is the file's doing.
  writeFile("art/bmpfiles.txt", "0\r\n");
  writeFile("hiscore.txt", "Ann\r\n5\r\n");
  ASSERT_TRUE(returnsInTime(ReadArtList));
  ASSERT_TRUE(returnsInTime(ReadTable));
  fs::remove("art/bmpfiles.txt");
  fs::remove("hiscore.txt");
  ASSERT_EQ(mkfifo("art/bmpfiles.txt", 0600), 0);
  EXPECT_TRUE(returnsInTime(ReadArtList)) << "art list as a named pipe";
  fs::remove("art/bmpfiles.txt");
  fs::create_symlink("/dev/zero", "art/bmpfiles.txt");
  EXPECT_TRUE(returnsInTime(ReadArtList)) << "art list as /dev/zero";

  ASSERT_EQ(mkfifo("hiscore.txt", 0600), 0);
  EXPECT_TRUE(returnsInTime(ReadTable)) << "table as a named pipe";
  fs::remove("hiscore.txt");
  fs::create_symlink("/dev/zero", "hiscore.txt");
  EXPECT_TRUE(returnsInTime(ReadTable)) << "table as /dev/zero";
}

// A table that another program keeps writing without a line end: it is read no further than
// 16 MiB, as if it ended there. A premade file of 17 MiB stands in for the writer: past the cap
// it holds a score and more rows, which must not be read.
TEST_F(BadFiles, ATableIsReadNoFurtherThanItsCap) {
  std::string growing(size_t{16} << 20, 'x');
  growing += ",77,Bob,5,";
  growing.resize(size_t{17} << 20, 'y');
  writeFile("hiscore.txt", growing);
  HighScoreTable table;
  ASSERT_TRUE(loadTable("hiscore.txt", table));
  for (int i = 0; i < TableRows; ++i) {
    EXPECT_EQ(table.rows[i].entryScore, 0) << i;
    EXPECT_EQ(table.rows[i].entryName, i == 0 ? std::string(4096, 'x') : "") << i;
  }
}

// ---- The high-score table --------------------------------------------------------------------

struct Row {
  std::string name;
  int32_t score;
};

std::string shownOnConsole(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) c = '?';
  }
  return shown;
}

std::string consoleRow(int row) {
  std::string text(consoleRowText(row), ConsoleColumns);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST_F(BadFiles, HandEditedTablesReadByTheGamesRules) {
  const std::string longName(5000, 'n');
  const std::string endless(100000, 'x');
  struct Case {
    const char* what;
    std::string file;
    std::vector<Row> rows; // the rest empty with score 0
  } cases[] = {
      {"empty file", "", {}},
      {"a name alone", "Ann", {{"Ann", 0}}},
      {"one row", "Ann\r\n500\r\n", {{"Ann", 500}}},
      {"line ends alone", "\r\n\r\n\r\n\r\n", {}},
      {"CR line ends", "A\r5\rB\r6\r", {{"A", 5}, {"B", 6}}},
      {"scores out of range",
       "a\r\n1e99\r\nb\r\n-1e99\r\nc\r\n&HFFFFFFFFFFFF\r\nd\r\n1e999999\r\ne\r\n-1e999999\r\n"
       "f\r\n2147483647.5\r\ng\r\n-2147483648.5\r\nh\r\n99999999999999999999999\r\n"
       "i\r\n&B" +
           std::string(70, '1') + "\r\nj\r\n-2147483649\r\n",
       {{"a", INT32_MAX},
        {"b", INT32_MIN},
        {"c", INT32_MAX},
        {"d", INT32_MAX},
        {"e", INT32_MIN},
        {"f", INT32_MAX},
        {"g", INT32_MIN},
        {"h", INT32_MAX},
        {"i", INT32_MAX},
        {"j", INT32_MIN}}},
      {"scores that are words",
       "a\r\nlots\r\nb\r\n-\r\nc\r\n.\r\n",
       {{"a", 0}, {"b", 0}, {"c", 0}}},
      {"a 5000-byte name",
       longName + "\r\n77\r\nB\r\n5\r\n",
       {{longName.substr(0, 4096), 77}, {"B", 5}}},
      {"a 5000-byte score",
       "A\r\n" + std::string(5000, '9') + "\r\nB\r\n5\r\n",
       {{"A", INT32_MAX}, {"B", 5}}},
      {"one endless line", endless, {{endless.substr(0, 4096), 0}}},
      {"NUL bytes",
       std::string("A\0B\r\n1\0002\r\n\0\r\n3\r\n", 16),
       {{std::string("A\0B", 3), 1}, {std::string("\0", 1), 3}}},
      {"control bytes",
       "\x1b[31mRed\x07\r\n9\r\n\x08\x7f\x9b\r\n8\r\n",
       {{"\x1b[31mRed\x07", 9}, {"\x08\x7f\x9b", 8}}},
      {"a quote never closed", "\"Ann, Bob\r\n5\r\n", {{"Ann, Bob", 5}}},
      {"more than twenty fields",
       "a\r\n10\r\nb\r\n9\r\nc\r\n8\r\nd\r\n7\r\ne\r\n6\r\nf\r\n5\r\ng\r\n4\r\nh\r\n3\r\n"
       "i\r\n2\r\nj\r\n1\r\nk\r\n0\r\n",
       {{"a", 10},
        {"b", 9},
        {"c", 8},
        {"d", 7},
        {"e", 6},
        {"f", 5},
        {"g", 4},
        {"h", 3},
        {"i", 2},
        {"j", 1}}},
  };
  for (const Case& c : cases) {
    std::vector<Row> expected = c.rows;
    expected.resize(TableRows, Row{"", 0});
    int32_t width = 0;
    for (const Row& r : expected)
      width = std::max(width, static_cast<int32_t>(r.name.size()));

    writeFile("hiscore.txt", c.file);
    HighScoreTable table;
    ASSERT_TRUE(loadTable("hiscore.txt", table)) << c.what;
    EXPECT_EQ(table.nameWidth, width) << c.what;
    for (int i = 0; i < TableRows; ++i) {
      EXPECT_EQ(table.rows[i].entryName, expected[i].name) << c.what << ", row " << i;
      EXPECT_EQ(table.rows[i].entryScore, expected[i].score) << c.what << ", row " << i;
    }

    // The screen: no run enters below the lowest score there is; the table is shown, saved and
    // read back the same.
    scripted::reset();
    game.score = INT32_MIN;
    scripted::typeKeys("y");
    EXPECT_TRUE(showHighScores()) << c.what;
    std::string screen = scripted::consoleScreen();
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(),
                            [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7F); }))
        << c.what << ": a raw byte reached the console";
    for (int i = 0; i < TableRows; ++i) {
      std::string row = consoleRow(i + 1);
      std::string score = std::to_string(expected[i].score);
      std::string name = shownOnConsole(expected[i].name);
      EXPECT_LE(row.size(), static_cast<size_t>(ConsoleColumns)) << c.what;
      ASSERT_GE(row.size(), score.size()) << c.what << ", row " << i;
      EXPECT_EQ(row.substr(row.size() - score.size()), score) << c.what << ", row " << i;
      // A blank goes before a score that has no sign.
      size_t scoreColumn = row.size() - score.size() - (expected[i].score < 0 ? 0 : 1);
      size_t nameShown = std::min(name.size(), scoreColumn);
      EXPECT_EQ(row.substr(0, nameShown), name.substr(0, nameShown)) << c.what << ", row " << i;
    }
    EXPECT_EQ(consoleRow(12), "Play again?") << c.what;
    HighScoreTable saved;
    ASSERT_TRUE(loadTable("hiscore.txt", saved)) << c.what;
    for (int i = 0; i < TableRows; ++i) {
      EXPECT_EQ(saved.rows[i].entryName, expected[i].name) << c.what << ", saved row " << i;
      EXPECT_EQ(saved.rows[i].entryScore, expected[i].score) << c.what << ", saved row " << i;
    }
  }
  shutdownScreen();
}

// A save that cannot be made leaves the old file's bytes as they were, says why under the
// prompt, and the screen still asks to play again.
TEST_F(BadFiles, AFailedSaveFromTheScreenKeepsTheOldTable) {
  const std::string old = "Old\r\n7\r\n";
  enum Way { FolderInPlace, DiskFull, NoFileHandles };
  const char* reasons[] = {"Is a directory", "File too large", "Too many open files"};
  for (Way way : {FolderInPlace, DiskFull, NoFileHandles}) {
    if (way == FolderInPlace) {
      fs::create_directory("hiscore.txt");
      writeFile("hiscore.txt/keep", old);
    } else {
      writeFile("hiscore.txt", old);
    }
    scripted::reset();
    scripted::typeLine("New");
    scripted::typeKeys("y");
    game.score = 300000;

    rlimit before{};
    int resource = way == DiskFull ? RLIMIT_FSIZE : RLIMIT_NOFILE;
    bool limited = way != FolderInPlace;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (limited) {
      ASSERT_EQ(getrlimit(resource, &before), 0);
      rlimit tight = before;
      tight.rlim_cur = way == DiskFull ? 4 : 0;
      ASSERT_EQ(setrlimit(resource, &tight), 0);
    }
    bool again = showHighScores();
    if (limited) setrlimit(resource, &before);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(again) << way;
    EXPECT_EQ(consoleRow(12), "Play again?") << way;
    EXPECT_EQ(consoleRow(13), std::string("The table could not be saved: ") + reasons[way]) << way;
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"hiscore.txt"}) << way;
    if (way == FolderInPlace) {
      EXPECT_TRUE(fs::is_directory("hiscore.txt"));
      EXPECT_EQ(readFile("hiscore.txt/keep"), old);
      fs::remove_all("hiscore.txt");
    } else {
      EXPECT_EQ(readFile("hiscore.txt"), old) << way;
      std::remove("hiscore.txt");
    }
  }
  shutdownScreen();
}

} // namespace
