// Fuzzes the art list: any bytes as art/bmpfiles.txt beside a few small pictures, loaded and
// released as a run does, on the scripted backend.
#include "assets/sprites.h"
#include "platform/screen.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Stays empty until prepare has run, so it also marks the first input; afterwards it is the path
// the working directory must still equal.
std::string folder;

// Low byte first, with no bounds check: the caller must have sized b to reach at + 1.
void put16(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// A 2x2 picture, 24 bits or 8 bits with a two-colour palette.
void writePicture(const char* path, bool paletted) {
  size_t paletteBytes = paletted ? 8 : 0;
  // Rows are padded to a multiple of 4 bytes: two 3-byte pixels make 6, stored as 8, and two
  // 1-byte pixels are stored as 4.
  size_t stride = paletted ? 4 : 8;
  // Header bytes not written below keep 0x5A, as the pixels do. Both kinds come to 70 bytes.
  std::vector<unsigned char> b(54 + paletteBytes + 2 * stride, 0x5A);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<uint32_t>(b.size()));
  put32(b, 10, static_cast<uint32_t>(54 + paletteBytes));
  put32(b, 14, 40);
  put32(b, 18, 2);
  put32(b, 22, 2);
  put16(b, 26, 1);
  put16(b, 28, paletted ? 8 : 24);
  put32(b, 30, 0);
  if (paletted) b[54 + 4 + 1] = 0xFF;
  FILE* file = std::fopen(path, "wb");
  if (!file) std::abort();
  std::fwrite(b.data(), 1, b.size(), file);
  std::fclose(file);
}

void removeFolder() {
  std::filesystem::remove_all(folder);
}

// Runs once per process. mkdtemp fills in the pattern in place, and the chdir makes every relative
// path below land in that folder.
void prepare() {
  char pattern[] = "/tmp/fairway-artlist-fuzz-XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
  folder = pattern;
  std::atexit(removeFolder);
  std::filesystem::create_directories("art/gui");
  writePicture("art/a.bmp", false);
  writePicture("art/b0.bmp", true);
  writePicture("art/b1.bmp", false);
  writePicture("art/gui/n0.bmp", true);
  if (!openScreen()) std::abort();
}

std::string workingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (folder.empty()) prepare();
  FILE* list = std::fopen("art/bmpfiles.txt", "wb");
  if (!list) std::abort();
  if (size > 0) std::fwrite(data, 1, size, list);
  std::fclose(list);

  loadArt();
  // The next input opens its list by relative path, so loading must end in the folder it started
  // in.
  if (workingDirectory() != folder) std::abort();
  if (registry.count < 0 || static_cast<size_t>(registry.count) != registry.sets.size())
    std::abort();
  for (const SpriteSet* set : registry.sets) {
    if (!set || set->frameCount < 1 || static_cast<size_t>(set->frameCount) != set->frames.size())
      std::abort();
  }
  // All inputs share one process, so anything left in the registry would carry over into the next
  // one.
  releaseArt();
  if (registry.count != 0 || !registry.sets.empty() || digitSet) std::abort();
  return 0;
}
