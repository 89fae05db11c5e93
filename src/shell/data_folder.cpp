// The data search: the player's folder, the working directory, the installed pack beside the
// executable, the build tree's game/; and the table's place that follows from it.
#include "shell/data_folder.h"

#include "core/path_case.h"

#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// From the executable's folder: bin/ and share/ are siblings in any prefix, so a moved
// install still finds its pack.
constexpr const char* InstalledFromExecutable = "../share/fairway-havoc";
constexpr const char* TableName = "hiscore.txt";
constexpr const char* XdgFolderName = "fairway-havoc";
constexpr const char* SettingsName = "settings.conf";

bool isFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string joined(const std::string& folder, const char* name) {
  return (fs::path(folder) / name).lexically_normal().string();
}

// A build tree puts the binary somewhere below the source root, which holds CMakeLists.txt
// and game/. Nothing of the source's place is compiled in, so a moved tree still works.
std::string buildTreeGame(const std::string& executable) {
  fs::path folder = fs::path(executable).parent_path();
  while (!folder.empty()) {
    std::string game = joined(folder.string(), "game");
    if (isFile(joined(folder.string(), "CMakeLists.txt")) && holdsArtList(game)) return game;
    if (folder == folder.root_path()) break;
    folder = folder.parent_path();
  }
  return {};
}

// What XDG allows: an absolute path, else none.
const char* absoluteOrNull(const char* path) {
  return path && path[0] == '/' ? path : nullptr;
}

const char* homeFolder(const char* home) {
  if (absoluteOrNull(home)) return home;
  const passwd* entry = getpwuid(getuid());
  return entry ? absoluteOrNull(entry->pw_dir) : nullptr;
}

} // namespace

bool holdsArtList(const std::string& folder) {
  return isFile(pathIgnoringCase(joined(folder, "art/bmpfiles.txt")));
}

DataFolder findDataFolder(const DataSearch& search) {
  DataFolder found;
  found.folder = search.workingDirectory;
  if (!search.optionFolder.empty()) {
    // The player's choice is taken whatever it holds: a wrong one shows the failure screen.
    found.source = DataSource::Option;
    found.folder = search.optionFolder;
    found.tried.push_back(search.optionFolder + " (--data or FAIRWAY_DATA)");
    return found;
  }
  // Only a folder that holds the list: an unrelated art/ where the game was started must not
  // hide the installed pack. When nothing is found, the game shows the working directory's
  // failure screen.
  found.tried.push_back(search.workingDirectory + " (the working directory)");
  if (holdsArtList(search.workingDirectory)) {
    found.source = DataSource::WorkingDirectory;
    return found;
  }
  if (search.executable.empty()) return found;
  std::string installed =
      joined(fs::path(search.executable).parent_path().string(), InstalledFromExecutable);
  found.tried.push_back(installed + " (installed beside the executable)");
  if (holdsArtList(installed)) {
    found.source = DataSource::Installed;
    found.folder = installed;
    return found;
  }
  found.tried.push_back("game/ beside a CMakeLists.txt in a folder above " +
                        fs::path(search.executable).parent_path().string() + " (a build tree)");
  if (std::string game = buildTreeGame(search.executable); !game.empty()) {
    found.source = DataSource::BuildTree;
    found.folder = game;
  }
  return found;
}

std::string tablePathFor(DataSource source, const char* xdgDataHome, const char* home) {
  if (source != DataSource::Installed && source != DataSource::BuildTree) return TableName;
  std::string base;
  if (absoluteOrNull(xdgDataHome)) {
    base = xdgDataHome;
  } else if (const char* folder = homeFolder(home)) {
    base = joined(folder, ".local/share");
  } else {
    // No home at all: beside the data, where a save may well fail without harm.
    return TableName;
  }
  return (fs::path(base) / XdgFolderName / TableName).lexically_normal().string();
}

std::string settingsPathFor(const char* xdgConfigHome, const char* home) {
  std::string base;
  if (absoluteOrNull(xdgConfigHome)) {
    base = xdgConfigHome;
  } else if (const char* folder = homeFolder(home)) {
    base = joined(folder, ".config");
  } else {
    return {};
  }
  return (fs::path(base) / XdgFolderName / SettingsName).lexically_normal().string();
}
