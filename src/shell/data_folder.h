// Where the game finds its art and sounds, and where it keeps the high-score table.
#pragma once

#include <string>
#include <vector>

// The steps of the search, in the order they are tried; the first that matches wins.
enum class DataSource { Option, WorkingDirectory, Installed, BuildTree, None };

struct DataSearch {
  std::string optionFolder;     // --data or FAIRWAY_DATA, absolute; empty when not given
  std::string workingDirectory; // absolute
  std::string executable;       // absolute path of the running binary; empty when unknown
};

struct DataFolder {
  DataSource source = DataSource::None;
  // Where the game works: the folder found, or the working directory when none was.
  std::string folder;
  // Every folder looked at, in order, each with the step that looked.
  std::vector<std::string> tried;
};

DataFolder findDataFolder(const DataSearch& search);
// Whether the folder holds the art list the game starts from.
bool holdsArtList(const std::string& folder);
// The table beside the data when the player chose the folder or started the game in it; for
// an installed or build-tree pack, under the player's XDG data folder. xdgDataHome and home
// are the environment's values, null when unset.
std::string tablePathFor(DataSource source, const char* xdgDataHome, const char* home);
// The player's settings file under $XDG_CONFIG_HOME (~/.config when that is unset or not
// absolute); empty when there is no home at all.
std::string settingsPathFor(const char* xdgConfigHome, const char* home);
