// For storing new golden hashes: replays a recording as `fairway --replay REC --fast` does,
// keeps a short hash of every page, and writes the first page that differs from the stored
// list as a picture, so that the change can be looked at before it is taken in.
//   golden_pages RECORDING STORED_PAGES NEW_PAGES PICTURE_PREFIX
// It prints what the replay prints, then "review: PICTURE (page N)" or "review: none".
// The sequence hash is wrapped at link time (--wrap), which hands every page to this file.
#include "platform/recording/page_hash.h"
#include "platform/screen.h"
#include "shell/program.h"
#include "support/bmp_writer.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

extern "C" uint64_t __real__Z13addPageToHashmPKj(uint64_t sequence, const uint32_t* pixels);

namespace {

std::vector<uint32_t> stored;
std::vector<uint32_t> pages;
std::string picturePrefix;
std::string picture;
long differing = -1;
uint64_t sequenceHash = PageHashStart;

bool readStored(const char* path) {
  FILE* file = std::fopen(path, "r");
  if (!file) return false;
  char line[64];
  // The first line names the sequence hash the list belongs to.
  if (!std::fgets(line, sizeof line, file)) line[0] = 0;
  unsigned value = 0;
  while (std::fscanf(file, "%8x", &value) == 1)
    stored.push_back(value);
  std::fclose(file);
  return true;
}

void keepPage(const uint32_t* pixels) {
  uint32_t hash = static_cast<uint32_t>(hashPage(pixels) >> 32);
  size_t index = pages.size();
  pages.push_back(hash);
  if (differing >= 0 || (index < stored.size() && stored[index] == hash)) return;
  differing = static_cast<long>(index);
  BmpPicture shot{ScreenWidth, ScreenHeight, 24, {}, {}};
  shot.pixels.assign(pixels, pixels + PagePixels);
  for (uint32_t& p : shot.pixels)
    p &= 0xFFFFFF;
  picture = picturePrefix + "-page-" + std::to_string(index + 1) + ".bmp";
  if (!writeBmp(picture, shot)) picture = "(could not be written to " + picture + ")";
}

} // namespace

extern "C" uint64_t __wrap__Z13addPageToHashmPKj(uint64_t sequence, const uint32_t* pixels) {
  keepPage(pixels);
  sequenceHash = __real__Z13addPageToHashmPKj(sequence, pixels);
  return sequenceHash;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: golden_pages RECORDING STORED_PAGES NEW_PAGES PICTURE_PREFIX\n");
    return 2;
  }
  bool hadList = readStored(argv[2]);
  picturePrefix = argv[4];
  char program[] = "fairway";
  char replay[] = "--replay";
  char fast[] = "--fast";
  char* args[] = {program, replay, argv[1], fast, nullptr};
  int status = programMain(4, args);
  std::fflush(stdout);
  if (status != 0) return status;

  FILE* out = std::fopen(argv[3], "w");
  if (!out) {
    std::fprintf(stderr, "golden_pages: cannot write %s\n", argv[3]);
    return 1;
  }
  // The same words as the replay's line, so that a list left behind by its recording shows.
  std::fprintf(out, "pages %zu, hash %016" PRIx64 "\n", pages.size(), sequenceHash);
  for (uint32_t hash : pages)
    std::fprintf(out, "%08" PRIx32 "\n", hash);
  std::fclose(out);
  // A list that ends early differs at its end, as does one that goes on longer.
  if (differing < 0 && hadList && stored.size() != pages.size())
    std::printf("review: none, but the stored list has %zu pages\n", stored.size());
  else if (differing < 0)
    std::printf("review: none\n");
  else
    std::printf("review: %s (page %ld of %zu)\n", picture.c_str(), differing + 1, pages.size());
  return 0;
}
