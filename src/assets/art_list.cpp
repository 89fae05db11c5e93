// The art list: every listed set into the registry, the sprite slots, the interface sets.
#include "assets/asset_files.h"
#include "assets/sprites.h"

#include "core/kinds.h"
#include "platform/keyboard.h"
#include "platform/recorder.h"
#include "platform/screen.h"
#include "core/fields.h"
#include "core/path_case.h"
#include "core/plain_files.h"
#include "core/rounding.h"

#include <cstdio>
#include <iterator>

namespace {

struct SlotName {
  int32_t* slot;
  const char* name;
};

// Filled in this order; a name the list lacks leaves its slot at -1.
constexpr SlotName SlotNames[] = {
    {&terrainSprite[Grass], "grass"},
    {&terrainSprite[GrassSand], "grasssand"},
    {&terrainSprite[Sand], "sand"},
    {&terrainSprite[Water], "water"},
    {&terrainSprite[WaterDeep], "waterdeep"},
    {&kindSprite[GolferBlood], "golferblood"},
    {&kindSprite[Flag], "flag"},
    {&kindSprite[FlagTired], "flagtired"},
    {&kindSprite[Ball], "ball"},
    {&kindSprite[Mine], "mine"},
    {&kindSprite[Tank], "tank"},
    {&kindSprite[Shell], "shell"},
    {&golferSprite[Golfing], "golfergolfing"},
    {&golferSprite[Stop], "golferstop"},
    {&golferSprite[RunUp], "golferrunup"},
    {&golferSprite[RunDown], "golferrundn"},
    {&golferSprite[RunForward], "golferrunfwd"},
    {&clubSprite[0], "cluba"},
    {&clubSprite[1], "clubb"},
    {&clubSprite[2], "clubc"},
    {&cartUpSprite, "cartup"},
    {&cartSprite, "cart"},
    {&cartDownSprite, "cartdn"},
};

struct GuiPath {
  SpriteSet** holder;
  const char* path;
};

constexpr GuiPath GuiPaths[] = {
    {&bannerSet[HoleInOne], "gui\\holeinone.bmp"},
    {&bannerSet[LevelUp], "gui\\levelup.bmp"},
    {&levelLabelSet, "gui\\level.bmp"},
    {&scoreLabelSet, "gui\\score.bmp"},
    {&digitSet, "gui\\n0.bmp"},
    {&kaboomSet, "gui\\kaboom.bmp"},
    {&kersplooshSet, "gui\\kersploosh.bmp"},
};

Field entry;
constexpr const char* ListFile = "bmpfiles.txt";
constexpr size_t MaxListBytes = size_t{16} << 20;

// Text lands on the page in memory; naming the page again puts it in the window.
void showPage(int page) {
  setPages(page, page);
}

void showListMissing() {
  setPages(0, 0);
  clearScreen();
  printText("ERROR: BMP LIST COULD NOT BE FOUND", true);
  showPage(0);
  waitForKey();
}

void showEntryMissing(const Field& field) {
  setPages(1, 1);
  clearScreen();
  printText("Could not load/find:\"", false);
  printText(field.text, static_cast<size_t>(field.length), false);
  printText("\" aborting init", true);
  showPage(1);
  waitForKey();
}

// A recording keeps the list's hash, and a replay compares its own with it.
void noteList() {
  if (!recorder::notingPack()) return;
  std::string bytes;
  readPlainFile(pathIgnoringCase(ListFile).c_str(), MaxListBytes, bytes);
  recorder::notePackFile(ListFile, reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size());
}

// Reads the listed sets into the registry; false after an entry's failure screen.
bool loadListedSets(FILE* list) {
  ByteSource source = sourceFromFile(list);
  readField(source, entry);
  int32_t highest = roundToInt32(fieldToNumber(entry) - 1.0);
  // The registry grows as sets load, so a huge count costs nothing until names run out.
  for (int64_t index = 0; index <= highest; ++index) {
    readField(source, entry);
    SpriteSet* set = loadSpriteSet(std::string(entry.text, static_cast<size_t>(entry.length)));
    if (!set) {
      showEntryMissing(entry);
      return false;
    }
    registry.sets.push_back(set);
    registry.count = static_cast<int32_t>(registry.sets.size());
  }
  return true;
}

} // namespace

bool loadArt() {
  releaseArt();
  SavedDirectory saved{-1};
  FILE* list = nullptr;
  if (enterDirectory("art\\", saved)) list = openPlainFile(pathIgnoringCase(ListFile).c_str());
  if (!list) {
    recorder::endPackNotes();
    showListMissing();
    returnToDirectory(saved);
    return false;
  }
  noteList();
  bool loaded = loadListedSets(list);
  std::fclose(list);
  if (loaded) {
    for (const SlotName& s : SlotNames)
      *s.slot = findSprite(s.name);
    for (const GuiPath& g : GuiPaths) {
      releaseSpriteSet(*g.holder);
      *g.holder = loadSpriteSet(g.path);
    }
  }
  recorder::endPackNotes();
  returnToDirectory(saved);
  return loaded;
}

void releaseArt() {
  // With the run's pictures go its folder listings: a pack changed before the next run is
  // looked up as it is then.
  forgetFolderListings();
  for (SpriteSet*& set : registry.sets)
    releaseSpriteSet(set);
  // The registry itself goes too, not only its sets.
  std::vector<SpriteSet*>().swap(registry.sets);
  registry.count = 0;
  for (const GuiPath& g : GuiPaths)
    releaseSpriteSet(*g.holder);
}

int spriteSlotCount() {
  return static_cast<int>(std::size(SlotNames));
}

const char* spriteSlotName(int slot) {
  return slot >= 0 && slot < spriteSlotCount() ? SlotNames[slot].name : nullptr;
}

int guiSetCount() {
  return static_cast<int>(std::size(GuiPaths));
}

const char* guiSetPath(int set) {
  return set >= 0 && set < guiSetCount() ? GuiPaths[set].path : nullptr;
}

void resetArt() {
  releaseArt();
  for (const SlotName& s : SlotNames)
    *s.slot = -1;
}
