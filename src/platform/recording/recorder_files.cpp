// The recorder's files: the high-score table's bytes, how the sound device started, and the
// pack the first run read, kept in the recording's header.
#include "platform/recorder.h"

#include "platform/recording/recorder_state.h"
#include "core/plain_files.h"
#include "core/rules_version.h"

namespace recorder {

// Compares both ways: first what was read here but has no recorded entry of the same name and
// hash, then what was recorded but not read here.
std::string packDifference() {
  const std::vector<PackFile>& recorded = recordingHeader().pack;
  std::vector<std::string> differing;
  for (const PackFile& mine : rec.pack) {
    bool same = false;
    for (const PackFile& theirs : recorded)
      same = same || (theirs.name == mine.name && theirs.hash == mine.hash);
    if (!same) differing.push_back(mine.name);
  }
  // Only names are compared in this pass, since a file whose hash changed is already listed by the
  // first one.
  for (const PackFile& theirs : recorded) {
    bool read = false;
    for (const PackFile& mine : rec.pack)
      read = read || theirs.name == mine.name;
    if (!read) differing.push_back(theirs.name);
  }
  if (differing.empty()) return "";
  std::string list = differing[0];
  if (differing.size() > 1) list += ", " + differing[1];
  // Two names at most are spelled out: four differing files a, b, c and d give "a, b and 2 more".
  if (differing.size() > 2) list += " and " + std::to_string(differing.size() - 2) + " more";
  return "the art differs from the recording's (" + list + ")";
}

bool tableBytes(const char* path, size_t limit, std::string& bytes) {
  Answer a;
  switch (rec.mode) {
  case Mode::Off:
    return readPlainFile(path, limit, bytes);
  case Mode::Record: {
    bool found = readPlainFile(path, limit, bytes);
    // The value tells a missing file (0) from an empty one (1), as both are recorded without
    // bytes.
    recordBytes(Call::Table, found, bytes.data(), found ? bytes.size() : 0);
    return found;
  }
  case Mode::Replay:
    bytes.clear();
    if (!expect(Call::Table, 0, a) || a.value == 0) return false;
    bytes.assign(reinterpret_cast<const char*>(a.bytes), a.size < limit ? a.size : limit);
    return true;
  }
  return false;
}

AudioOutcome audioOutcome(AudioOutcome outcome) {
  Answer a;
  a.call = Call::Audio;
  switch (rec.mode) {
  case Mode::Off:
    return outcome;
  case Mode::Record:
    a.value = outcome;
    record(a);
    return outcome;
  case Mode::Replay:
    // A stopped replay reports a started device, whatever outcome was passed in.
    if (!expect(Call::Audio, 0, a)) return AudioStarted;
    // What no game of this version records is taken as the plainest failure.
    return a.value <= AudioOpenFailed ? static_cast<AudioOutcome>(a.value) : AudioOpenFailed;
  }
  return outcome;
}

bool notingPack() {
  // packOpen is true from reset until endPackNotes, so files read later are not noted.
  return rec.mode != Mode::Off && rec.packOpen;
}

void notePackFile(const char* name, const unsigned char* bytes, size_t size) {
  if (!notingPack()) return;
  rec.pack.push_back({name, hashBytes(bytes, size)});
}

void endPackNotes() {
  if (!notingPack()) return;
  // Closing the notes makes a second call return above, so the header is written, or the warning
  // added, once per session.
  rec.packOpen = false;
  if (rec.mode == Mode::Record) writeHeader({FAIRWAY_VERSION, rec.pack, RulesVersion});
  if (rec.mode == Mode::Replay) {
    std::string difference = packDifference();
    // finish prints the warnings up to each newline, so one without it would be lost; packNote is
    // kept without it.
    if (!difference.empty()) rec.warnings += difference + "\n";
    rec.packNote = difference;
  }
}

std::string packNote() {
  return rec.packNote;
}

} // namespace recorder
