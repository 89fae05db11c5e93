// Checking an art pack without playing: the list, its sets, the interface pictures, the sounds
// and the slots, read as the game reads them, each with what the game would make of it.
#include "assets/art_check.h"

#include "assets/asset_files.h"
#include "core/path_case.h"
#include "assets/sound.h"
#include "assets/sprites.h"
#include "platform/image.h"
#include "core/fields.h"
#include "core/plain_files.h"
#include "core/rounding.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int EffectIds = 10;

struct Findings {
  bool stops = false;
  int blackPictures = 0;
  int emptySlots = 0;
};

struct PictureFacts {
  bool loads = false;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bits = 0;
  std::string why;     // refused, or what stays black; empty when read whole
  std::string foundAs; // the file's own name when it differs from the path in case
};

uint32_t le(const unsigned char* bytes, size_t size, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | (at + i < size ? bytes[at + i] : 0);
  return value;
}

// Never a control byte of a file name to the terminal.
std::string printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// What a file gave when it was first read: a list may name one picture many times, and a
// hopeless one must cost its header only, as in the game.
struct PictureFile {
  std::string header;   // its first bytes, up to a header's
  std::string openWhy;  // why it could not be read at all; "not found" when it is not there
  bool decoded = false; // its bytes read and decoded (once the header let them be)
  bool loads = false;
  std::string decodeWhy;
};

std::map<std::string, PictureFile> pictureFiles;

PictureFile& pictureFile(const std::string& path, const std::string& found) {
  auto [entry, isNew] = pictureFiles.try_emplace(found);
  PictureFile& file = entry->second;
  if (!isNew) return file;
  unsigned char* bytes = nullptr;
  size_t size = 0;
  if (!readFilePrefix(path.c_str(), PictureHeaderBytes, bytes, size, file.openWhy)) {
    if (file.openWhy.empty()) file.openWhy = "not found";
    return file;
  }
  file.header.assign(reinterpret_cast<const char*>(bytes), size);
  std::free(bytes);
  return file;
}

// What the game's reader makes of one picture, the path relative to the current folder: refused
// on its header where the game refuses it, and its bytes read once at most.
PictureFacts inspectPicture(const std::string& path) {
  PictureFacts facts;
  std::string native = nativePath(path.c_str());
  std::string found = pathIgnoringCase(native);
  if (found != native) facts.foundAs = found;
  PictureFile& file = pictureFile(path, found);
  if (!file.openWhy.empty()) {
    facts.why = file.openWhy;
    return facts;
  }
  const unsigned char* header = reinterpret_cast<const unsigned char*>(file.header.data());
  facts.width = le(header, file.header.size(), 18, 4);
  facts.height = le(header, file.header.size(), 22, 4);
  facts.bits = le(header, file.header.size(), 28, 2);
  // Afresh every time: the budget depends on the pictures loaded by now.
  uint64_t used = 0;
  facts.why = pictureHeaderRefusal(header, file.header.size(), used);
  if (!facts.why.empty()) return facts;
  if (!file.decoded) {
    file.decoded = true;
    unsigned char* bytes = nullptr;
    size_t size = 0;
    size_t limit = used < SIZE_MAX ? static_cast<size_t>(used) : SIZE_MAX;
    if (readFilePrefix(path.c_str(), limit, bytes, size, file.decodeWhy)) {
      Image* image = pictureFromBytes(bytes, size, file.decodeWhy);
      file.loads = image != nullptr;
      releaseImage(image);
    }
    std::free(bytes);
  }
  facts.loads = file.loads;
  facts.why = file.decodeWhy;
  return facts;
}

// The paths of a set's frames as the game makes them, frame 0 first.
std::vector<std::string> framePaths(const std::string& path, int32_t frameCount) {
  std::vector<std::string> paths{path};
  std::string stem = path.size() >= 5 ? path.substr(0, path.size() - 5) : path;
  for (int32_t i = 1; i < frameCount; ++i)
    paths.push_back(stem + std::to_string(i) + ".bmp");
  return paths;
}

std::string sizeText(const PictureFacts& f) {
  return std::to_string(f.width) + " x " + std::to_string(f.height) + ", " +
         std::to_string(f.bits) + (f.bits == 1 ? " bit" : " bits");
}

// One line for the set, then a line for each frame that is not plain: black in part or whole,
// of another size, or found only by ignoring case.
void reportSet(FILE* out, const std::string& label, const SpriteSet& set, const std::string& path,
               Findings& findings) {
  std::vector<std::string> paths = framePaths(path, set.frameCount);
  std::vector<PictureFacts> frames;
  for (const std::string& p : paths)
    frames.push_back(inspectPicture(p));
  std::fprintf(out, "  %s %d frame%s, %s\n", label.c_str(), set.frameCount,
               set.frameCount == 1 ? "" : "s", sizeText(frames[0]).c_str());
  for (size_t i = 0; i < frames.size(); ++i) {
    const PictureFacts& f = frames[i];
    std::string shown = printable(nativePath(paths[i].c_str()));
    if (!f.foundAs.empty())
      std::fprintf(out, "      frame %zu: %s found as %s (letter case differs)\n", i, shown.c_str(),
                   printable(f.foundAs).c_str());
    if (i > 0 && sizeText(f) != sizeText(frames[0]))
      std::fprintf(out, "      frame %zu: %s\n", i, sizeText(f).c_str());
    if (!f.why.empty()) {
      ++findings.blackPictures;
      std::fprintf(out, "      frame %zu: %s shows black: %s\n", i, shown.c_str(), f.why.c_str());
    }
  }
}

bool atEnd(ByteSource& source) {
  int byte = readByte(source);
  if (byte < 0) return true;
  unreadByte(source, byte);
  return false;
}

Field entry;

// The list's sets, kept loaded to the end as in the game, so that the pictures' budget counts.
void checkList(FILE* out, FILE* list, std::vector<SpriteSet*>& sets, Findings& findings) {
  ByteSource source = sourceFromFile(list);
  readField(source, entry);
  int32_t highest = roundToInt32(fieldToNumber(entry) - 1.0);
  long long entries = highest < 0 ? 0 : static_cast<long long>(highest) + 1;
  std::fprintf(out, "art/bmpfiles.txt: %lld entr%s\n", entries, entries == 1 ? "y" : "ies");
  for (int64_t index = 0; index <= highest; ++index) {
    bool ended = atEnd(source);
    readField(source, entry);
    std::string path(entry.text, static_cast<size_t>(entry.length));
    SpriteSet* set = loadSpriteSet(path);
    std::string label = std::to_string(index + 1) + " \"" + printable(path) + "\"";
    if (!set) {
      std::string why = path.empty()                           ? "an empty field"
                        : path.find('\0') != std::string::npos ? "a name holding a NUL byte"
                                                               : inspectPicture(path).why;
      std::fprintf(out, "  %s: refused (%s)%s\n", label.c_str(), why.c_str(),
                   findings.stops ? "" : "; the game stops here with its message");
      findings.stops = true;
      // Past the list's end every field is empty: one line says it for all.
      if (ended) break;
      continue;
    }
    reportSet(out, label + ": set \"" + printable(set->name) + "\",", *set, path, findings);
    sets.push_back(set);
  }
}

void checkSlots(FILE* out, const std::vector<SpriteSet*>& sets, Findings& findings) {
  std::fputs("Slots left empty:\n", out);
  for (int slot = 0; slot < spriteSlotCount(); ++slot) {
    std::string name = spriteSlotName(slot);
    const SpriteSet* exact = nullptr;
    const SpriteSet* nearly = nullptr;
    for (const SpriteSet* set : sets) {
      if (!exact && set->name == name) exact = set;
      if (!nearly && sameIgnoringCase(set->name, name)) nearly = set;
    }
    if (exact) continue;
    ++findings.emptySlots;
    if (nearly)
      std::fprintf(out, "  %s (the set \"%s\" would fill it only if letter case were ignored)\n",
                   name.c_str(), printable(nearly->name).c_str());
    else
      std::fprintf(out, "  %s\n", name.c_str());
  }
  if (findings.emptySlots == 0) std::fputs("  none\n", out);
}

void checkInterface(FILE* out, Findings& findings) {
  std::fputs("Interface pictures:\n", out);
  for (int i = 0; i < guiSetCount(); ++i) {
    std::string path = guiSetPath(i);
    SpriteSet* set = loadSpriteSet(path);
    if (set) {
      reportSet(out, path + ":", *set, path, findings);
    } else {
      PictureFacts facts = inspectPicture(path);
      std::fprintf(out, "  %s: absent (%s); nothing is drawn in its place\n", path.c_str(),
                   facts.why.c_str());
    }
    releaseSpriteSet(set);
  }
}

void checkSounds(FILE* out) {
  std::fputs("Sounds:\n", out);
  std::string folder = pathIgnoringCase("sound");
  for (int32_t id = 0; id < EffectIds; ++id) {
    const char* file = soundFileName(id);
    if (!file) continue;
    std::string path = folder + "/" + file;
    std::string found = pathIgnoringCase(path);
    std::string shown = std::string("sound/") + file;
    if (found != path) shown += " (found as " + printable(found) + ")";
    unsigned char* bytes = nullptr;
    size_t size = 0;
    std::string why;
    if (!readWholeFile(path.c_str(), MaxSoundFileBytes, bytes, size, why)) {
      std::fprintf(out, "  %s: silent (%s)\n", shown.c_str(),
                   why.empty() ? "not found" : why.c_str());
      continue;
    }
    WavCheck check = checkSoundBytes(bytes, size);
    std::free(bytes);
    if (!check.problem.empty()) {
      std::fprintf(out, "  %s: silent (%s)\n", shown.c_str(), check.problem.c_str());
      continue;
    }
    double seconds = check.rate > 0 ? static_cast<double>(check.frames) / check.rate : 0;
    std::fprintf(out, "  %s: %u Hz, %u channel%s, %.2f s\n", shown.c_str(), check.rate,
                 check.channels, check.channels == 1 ? "" : "s", seconds);
  }
}

} // namespace

int checkArt(const std::string& folder, FILE* out) {
  pictureFiles.clear();
  SavedDirectory home{-1};
  if (!enterDirectory(folder.c_str(), home)) {
    std::fprintf(out, "%s: cannot be entered as a data folder\n", printable(folder).c_str());
    return 1;
  }
  std::fprintf(out, "Art pack in %s\n", printable(folder).c_str());
  Findings findings;
  std::vector<SpriteSet*> sets;
  SavedDirectory data{-1};
  FILE* list = nullptr;
  bool inArt = enterDirectory("art\\", data);
  std::string listName = inArt ? pathIgnoringCase("bmpfiles.txt") : std::string();
  if (inArt) list = openPlainFile(listName.c_str());
  // As the other files: where the list's name differs only in case, say what was found.
  if (list && listName != "bmpfiles.txt")
    std::fprintf(out, "art/bmpfiles.txt found as %s/%s (letter case differs)\n",
                 printable(pathIgnoringCase("art")).c_str(), printable(listName).c_str());
  bool listRead = list != nullptr;
  if (listRead) {
    checkList(out, list, sets, findings);
    std::fclose(list);
    checkInterface(out, findings);
  } else {
    std::fputs("art/bmpfiles.txt: not found; the game stops with \"ERROR: BMP LIST COULD NOT BE "
               "FOUND\"\n",
               out);
    findings.stops = true;
  }
  if (inArt) returnToDirectory(data);
  checkSounds(out);
  if (listRead) checkSlots(out, sets, findings);
  for (SpriteSet*& set : sets)
    releaseSpriteSet(set);
  pictureFiles.clear();
  forgetFolderListings();
  returnToDirectory(home);

  bool fine = !findings.stops && findings.blackPictures == 0 && findings.emptySlots == 0;
  if (fine) {
    std::fputs("The game would show every picture of this pack.\n", out);
  } else {
    std::fprintf(out, "Problems: %s%d picture%s shown black, %d slot%s left empty\n",
                 findings.stops ? "the game would stop at its start; " : "", findings.blackPictures,
                 findings.blackPictures == 1 ? "" : "s", findings.emptySlots,
                 findings.emptySlots == 1 ? "" : "s");
  }
  return fine ? 0 : 1;
}
