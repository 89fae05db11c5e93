// The player's settings file: read once at start into the settings; when the player changes a
// setting, only that key's line is rewritten, beside the old file and renamed over it.
#include "platform/settings_file.h"

#include "platform/key_names.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A hand-edited file is a few hundred bytes; anything far larger is not ours.
constexpr size_t MaxFileBytes = 64 * 1024;

// Indexed by Binding.
constexpr const char* BindingKeys[BindingCount] = {
    "keys.up",   "keys.down",  "keys.left", "keys.right",   "keys.level",
    "keys.quit", "keys.pause", "keys.mute", "keys.quieter", "keys.louder",
};

// Each line is a comment, so a new file changes no setting when it is read back. The `# key =
// value` lines also serve withSetting, which puts the real line in place of the commented one.
constexpr const char* Template =
    "# Fairway Havoc settings. Each line is key = value; a line starting with # is a comment.\n"
    "# The game rewrites a line when you change that setting while playing (F11, M, - and +,\n"
    "# the window's size); a value given on the command line is used for that launch only.\n"
    "#\n"
    "# Fullscreen: on or off.\n"
    "# fullscreen = off\n"
    "# The window at N times 640 x 480, 1 to 16; 0 for the largest that fits.\n"
    "# scale = 0\n"
    "# Sound off at start: on or off.\n"
    "# mute = off\n"
    "# Volume in percent, 0 to 100.\n"
    "# volume = 100\n"
    "#\n"
    "# Keys added to the game's own, by name, separated by commas: letters, digits, Space,\n"
    "# Return, Tab, arrows (Up, Down, Left, Right), PageUp, PageDown, Home, End, Insert, Delete,\n"
    "# Left Shift, Right Ctrl, Keypad 0 to Keypad 9, F1 to F10 and F12. For example:\n"
    "# keys.up = W\n"
    "# keys.down = S\n"
    "# keys.left = A\n"
    "# keys.right = D\n"
    "# keys.level = Space\n"
    "# keys.quit =\n"
    "# keys.pause =\n"
    "# keys.mute =\n"
    "# keys.quieter =\n"
    "# keys.louder =\n";

std::string trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

bool readSwitch(const std::string& value, bool& out) {
  if (value == "on" || value == "true" || value == "yes" || value == "1") {
    out = true;
    return true;
  }
  if (value == "off" || value == "false" || value == "no" || value == "0") {
    out = false;
    return true;
  }
  return false;
}

bool readWhole(const std::string& value, int low, int high, int& out) {
  // Three digits are enough for the largest limit in use, 100, and keep n at 999 or less, so the
  // sum below cannot overflow. `007` gives 7; `1000` and `-5` are refused.
  if (value.empty() || value.size() > 3) return false;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return false;
  out = n;
  return true;
}

// Names go into a local list first and reach out only when all were accepted. The copy covers
// every slot, so names held before are replaced and unused slots become empty.
bool readKeys(const std::string& value, std::string (&out)[MaxBoundKeys]) {
  std::string keys[MaxBoundKeys];
  int count = 0;
  size_t start = 0;
  // The test is <= so that an empty value, or the nothing after a last comma, still gets a pass.
  // An empty name is accepted only there: `W,` is fine and an empty value clears the binding,
  // while `,W` and `W,,S` are refused.
  while (start <= value.size()) {
    size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    std::string name = trimmed(value.substr(start, comma - start));
    start = comma + 1;
    if (name.empty()) {
      if (comma == value.size()) break;
      return false;
    }
    if (count == MaxBoundKeys || !canonicalKeyName(name, keys[count])) return false;
    ++count;
  }
  for (int i = 0; i < MaxBoundKeys; ++i)
    out[i] = keys[i];
  return true;
}

// One setting into out; false when the key is unknown or its value does not fit it.
bool readSetting(const std::string& key, const std::string& value, Settings& out) {
  if (key == "fullscreen") return readSwitch(value, out.fullscreen);
  if (key == "mute") return readSwitch(value, out.mute);
  if (key == "scale") return readWhole(value, 0, MaxWindowScale, out.scale);
  if (key == "volume") return readWhole(value, 0, 100, out.volume);
  for (int b = 0; b < BindingCount; ++b)
    if (key == BindingKeys[b]) return readKeys(value, out.boundKeys[b]);
  return false;
}

// The key of a `key = value` line, or of a commented one when commented is set.
std::string keyOfLine(const std::string& line, bool commented) {
  std::string text = trimmed(line);
  if (commented) {
    if (text.empty() || text[0] != '#') return {};
    // `# scale = 0` gives `scale`. Prose holding an equals sign gives a key too, as the template's
    // first line does, but no setting has such a name.
    text = trimmed(text.substr(1));
  } else if (text.empty() || text[0] == '#') {
    return {};
  }
  size_t equals = text.find('=');
  return equals == std::string::npos ? std::string() : trimmed(text.substr(0, equals));
}

enum class FileRead { Missing, Read, Failed };

FileRead readFileText(const std::string& path, std::string& text, std::string& why) {
  text.clear();
  // O_NONBLOCK keeps a named pipe from holding the open until a writer comes; the check for a
  // regular file then turns it away.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    why = std::strerror(errno);
    return FileRead::Failed;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    why = "not a regular file";
    return FileRead::Failed;
  }
  if (static_cast<unsigned long long>(info.st_size) > MaxFileBytes) {
    close(fd);
    why = "larger than " + std::to_string(MaxFileBytes) + " bytes";
    return FileRead::Failed;
  }
  char chunk[4096];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) why = std::strerror(errno);
    if (got <= 0 || text.size() + static_cast<size_t>(got) > MaxFileBytes) break;
    text.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  // A non-empty why is the only sign of a failed read here, and nothing in this function empties
  // it, so callers must pass it empty.
  return why.empty() ? FileRead::Read : FileRead::Failed;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Parents come first: for `/a/b/c` the calls climb until a folder exists, then create on the way
// back. `/` and `.` are their own parent, which ends the recursion. A failed mkdir shows only when
// replaceFile cannot create its temporary file.
void makeFolders(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) return;
  std::string parent = folderOf(folder);
  if (parent != folder) makeFolders(parent);
  mkdir(folder.c_str(), 0700);
}

// Beside the file and renamed over it, so that a crash leaves the old file or the new one.
bool replaceFile(const std::string& path, const std::string& text, std::string& why) {
  char resolved[PATH_MAX];
  // A link is written through, so that it stays a link.
  std::string target = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
  makeFolders(folderOf(target));
  // mkostemp replaces the six X to make a unique name. Staying in the target's folder keeps both
  // names on one file system, which rename needs.
  std::string temporary = target + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // mkostemp gives the new file mode 0600, so the old file's permission bits are put on it, or
  // 0644 when there is no old file.
  struct stat old {};
  (void)fchmod(fd, stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // empty or partial file.
  bool ok = done == text.size() && fsync(fd) == 0;
  if (!ok) why = std::strerror(errno ? errno : EIO);
  // close stands first in the test so that the descriptor is released even when writing has
  // failed.
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    why = std::strerror(errno);
    ok = false;
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool saveFailureSaid = false;

} // namespace

SettingsFileState readSettingsFile(const std::string& path, Settings& out, std::string& why) {
  std::string text;
  std::string problem;
  FileRead read = readFileText(path, text, problem);
  if (read == FileRead::Missing) return SettingsFileState::Missing;
  if (read == FileRead::Failed) {
    why = path + ": " + problem;
    return SettingsFileState::Broken;
  }
  // Starts from the caller's values, so keys the file does not name keep them; out is assigned
  // only after the last line has passed.
  Settings wanted = out;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = trimmed(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank and comment lines are skipped, so that the number in the message is the
    // one an editor shows.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    std::string key = equals == std::string::npos ? line : trimmed(line.substr(0, equals));
    std::string value = equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
    if (equals == std::string::npos || !readSetting(key, value, wanted)) {
      why = path + ":" + std::to_string(number) + ": not understood: " + line;
      return SettingsFileState::Broken;
    }
  }
  out = wanted;
  return SettingsFileState::Read;
}

std::string withSetting(const std::string& text, const char* key, const std::string& value) {
  std::string line = std::string(key) + " = " + value;
  // The key's own line first; else the template's commented one, which it then stands for.
  for (bool commented : {false, true}) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      size_t stop = end == std::string::npos ? text.size() : end;
      // The text from stop on begins with the old line's own newline, so the new line goes in
      // without one: `# scale = 0` becomes `scale = 2` and the lines around it do not move.
      if (keyOfLine(text.substr(start, stop - start), commented) == key)
        return text.substr(0, start) + line + text.substr(stop);
      start = stop + 1;
    }
  }
  std::string out = text;
  // A last line without a newline would otherwise run into the new one, as in `mute = onscale =
  // 2`.
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out + line + "\n";
}

std::string settingsTemplate() {
  return Template;
}

// The file is read again at every save instead of being kept in memory, so lines edited by hand
// while the game runs survive.
void saveSetting(const char* key, const std::string& value) {
  const std::string& path = settings.settingsFile;
  if (path.empty()) return;
  std::string text;
  std::string why;
  FileRead read = readFileText(path, text, why);
  // A file that cannot be read cannot keep its other lines: it is left as it is.
  bool saved = read != FileRead::Failed;
  if (saved) {
    if (read == FileRead::Missing) text = Template;
    saved = replaceFile(path, withSetting(text, key, value), why);
  }
  if (!saved && !saveFailureSaid) {
    saveFailureSaid = true;
    std::fprintf(stderr, "Fairway Havoc: the settings could not be saved in %s: %s\n", path.c_str(),
                 why.c_str());
  }
}

void saveSetting(const char* key, bool on) {
  // The explicit std::string matters: a bare const char* converts to bool in preference to
  // std::string, and this overload would call itself without end.
  saveSetting(key, std::string(on ? "on" : "off"));
}

void saveSetting(const char* key, int value) {
  saveSetting(key, std::to_string(value));
}
