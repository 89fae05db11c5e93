// Sprite sets: names from paths, numbered picture sequences, and the frame shown now.
#include "assets/sprites.h"

#include "core/game_state.h"

#include <new>

// Turns picture files into sprite sets and tells which frame of a set shows now. loadSpriteSet
// reads the first picture and, for a path ending in 0.bmp, those numbered after it;
// releaseSpriteSet gives them back. findSprite turns a name into a registry index, and
// currentFrame turns that index and the game's tick into a picture. An index of -1 stands for no
// sprite, and currentFrame answers it with null.
SpriteRegistry registry{};
int32_t terrainSprite[5] = {-1, -1, -1, -1, -1};
int32_t kindSprite[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t golferSprite[5] = {-1, -1, -1, -1, -1};
int32_t clubSprite[3] = {-1, -1, -1};
int32_t cartUpSprite = -1;
int32_t cartSprite = -1;
int32_t cartDownSprite = -1;
SpriteSet* bannerSet[4] = {};
SpriteSet* levelLabelSet = nullptr;
SpriteSet* scoreLabelSet = nullptr;
SpriteSet* digitSet = nullptr;
SpriteSet* kaboomSet = nullptr;
SpriteSet* kersplooshSet = nullptr;

namespace {

constexpr char SequenceSuffix[] = "0.bmp";
constexpr size_t SequenceSuffixLength = sizeof SequenceSuffix - 1;
constexpr size_t ExtensionLength = 4;

bool isSequenceStart(const std::string& path) {
  return path.size() >= SequenceSuffixLength &&
         path.compare(path.size() - SequenceSuffixLength, SequenceSuffixLength, SequenceSuffix) ==
             0;
}

} // namespace

std::string spriteNameFromPath(const std::string& path) {
  size_t slash = path.rfind('\\');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The last four characters go whatever they are; a shorter name leaves nothing.
  name.resize(name.size() > ExtensionLength ? name.size() - ExtensionLength : 0);
  return name;
}

SpriteSet* loadSpriteSet(const std::string& path) {
  // A name with a NUL byte cannot be opened as it reads: it names no file.
  if (path.find('\0') != std::string::npos) return nullptr;
  Image* first = loadPicture(path.c_str());
  if (!first) return nullptr;
  SpriteSet* set = new (std::nothrow) SpriteSet{};
  if (!set) {
    releaseImage(first);
    return nullptr;
  }
  set->name = spriteNameFromPath(path);
  set->frames.push_back(first);
  if (isSequenceStart(path)) {
    // The sequence digit is no part of the name: flag0.bmp gives flag0 above and flag here.
    if (!set->name.empty()) set->name.pop_back();
    std::string stem = path.substr(0, path.size() - SequenceSuffixLength);
    // The first number that does not load ends the sequence, so frames after a gap are not read.
    for (int32_t i = 1; i < INT32_MAX; ++i) {
      Image* frame = loadPicture((stem + std::to_string(i) + ".bmp").c_str());
      if (!frame) break;
      set->frames.push_back(frame);
    }
  }
  // At least 1, since the first picture loaded; currentFrame divides by it.
  set->frameCount = static_cast<int32_t>(set->frames.size());
  return set;
}

void releaseSpriteSet(SpriteSet*& set) {
  if (!set) return;
  for (Image*& frame : set->frames)
    releaseImage(frame);
  delete set;
  set = nullptr;
}

// With duplicate names the earliest in the list wins.
int32_t findSprite(const std::string& name) {
  for (int32_t i = 0; i < registry.count; ++i) {
    if (registry.sets[static_cast<size_t>(i)]->name == name) return i;
  }
  return -1;
}

const Image* currentFrame(int32_t index) {
  if (index < 0 || index >= registry.count) return nullptr;
  const SpriteSet& set = *registry.sets[static_cast<size_t>(index)];
  int32_t frame = game.animTick % set.frameCount;
  // The remainder takes the tick's sign: tick -1 with 4 frames gives -1, which becomes frame 3.
  if (frame < 0) frame += set.frameCount;
  return set.frames[static_cast<size_t>(frame)];
}
