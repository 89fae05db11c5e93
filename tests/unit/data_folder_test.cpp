// The data search's order over a fake tree of folders, and where the table goes for each step.
#include "shell/data_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class DataSearchOrder : public ::testing::Test {
protected:
  void SetUp() override {
    folder = enterTempFolder();
    root = folder.path;
    // An install in a prefix, a source tree with its build folder, and one of each kind of
    // near miss: a pack with no list, a game/ with no CMakeLists.txt beside it.
    writeFile("prefix/share/fairway-havoc/art/bmpfiles.txt", "0\r\n");
    writeFile("src/CMakeLists.txt", "");
    writeFile("src/game/art/bmpfiles.txt", "0\r\n");
    writeFile("src/build/share/fairway-havoc/art/bmpfiles.txt", "0\r\n");
    writeFile("bare/share/fairway-havoc/art/readme.txt", "");
    writeFile("nocmake/game/art/bmpfiles.txt", "0\r\n");
    writeFile("play/art/readme.txt", "");
    writeFile("windows/ART/BMPFILES.TXT", "0\r\n");
    writeFile("winstall/share/fairway-havoc/Art/BmpFiles.txt", "0\r\n");
    std::filesystem::create_directories("empty");
  }
  void TearDown() override { leaveTempFolder(folder); }

  TempFolder folder;
  std::string root;
};

TEST_F(DataSearchOrder, TheFirstStepThatMatchesWins) {
  struct Case {
    const char* option;
    const char* workingDirectory;
    const char* executable;
    DataSource source;
    const char* folder;
  };
  const Case cases[] = {
      // The player's folder wins over everything, even one without art.
      {"empty", "play", "prefix/bin/fairway", DataSource::Option, "empty"},
      // The working directory only when it holds the list, in any letter case: an unrelated
      // art/ folder falls through to the install.
      {"", "windows", "prefix/bin/fairway", DataSource::WorkingDirectory, "windows"},
      {"", "play", "prefix/bin/fairway", DataSource::Installed, "prefix/share/fairway-havoc"},
      {"", "play", "winstall/bin/fairway", DataSource::Installed, "winstall/share/fairway-havoc"},
      {"", "play", "", DataSource::None, "play"},
      {"", "empty", "prefix/bin/fairway", DataSource::Installed, "prefix/share/fairway-havoc"},
      // An install inside a build tree is still an install.
      {"", "empty", "src/build/bin/fairway", DataSource::Installed,
       "src/build/share/fairway-havoc"},
      {"", "empty", "src/out/deeper/fairway", DataSource::BuildTree, "src/game"},
      {"", "empty", "src/build/fairway", DataSource::BuildTree, "src/game"},
      // An installed folder without a list does not stop the search.
      {"", "empty", "bare/bin/fairway", DataSource::None, "empty"},
      {"", "empty", "nocmake/build/fairway", DataSource::None, "empty"},
      {"", "empty", "", DataSource::None, "empty"},
  };
  for (const Case& c : cases) {
    auto at = [&](const char* path) { return *path ? root + "/" + path : std::string(); };
    DataFolder found = findDataFolder({at(c.option), at(c.workingDirectory), at(c.executable)});
    SCOPED_TRACE(std::string(c.workingDirectory) + " " + c.executable);
    EXPECT_EQ(found.source, c.source);
    EXPECT_EQ(found.folder, at(c.folder));
  }
}

TEST_F(DataSearchOrder, AFailedSearchNamesEveryFolderItLookedIn) {
  DataFolder found = findDataFolder({"", root + "/empty", root + "/lone/bin/fairway"});
  ASSERT_EQ(found.source, DataSource::None);
  ASSERT_EQ(found.tried.size(), 3u);
  EXPECT_EQ(found.tried[0].rfind(root + "/empty ", 0), 0u);
  EXPECT_EQ(found.tried[1].rfind(root + "/lone/share/fairway-havoc ", 0), 0u);
  EXPECT_NE(found.tried[2].find(root + "/lone/bin"), std::string::npos);
  EXPECT_FALSE(holdsArtList(root + "/empty"));
  EXPECT_TRUE(holdsArtList(root + "/src/game"));
}

TEST(TablePlace, BesideTheDataUnlessItWasInstalledOrBuilt) {
  struct Case {
    DataSource source;
    const char* xdgDataHome;
    const char* home;
    const char* path;
  };
  const Case cases[] = {
      {DataSource::Option, "/x", "/h", "hiscore.txt"},
      {DataSource::WorkingDirectory, "/x", "/h", "hiscore.txt"},
      {DataSource::None, "/x", "/h", "hiscore.txt"},
      {DataSource::Installed, "/x/data", "/h", "/x/data/fairway-havoc/hiscore.txt"},
      {DataSource::BuildTree, "/x/data/", "/h", "/x/data/fairway-havoc/hiscore.txt"},
      // Unset, empty or relative: the XDG default below the home folder.
      {DataSource::Installed, nullptr, "/h", "/h/.local/share/fairway-havoc/hiscore.txt"},
      {DataSource::BuildTree, "", "/h/", "/h/.local/share/fairway-havoc/hiscore.txt"},
      {DataSource::Installed, "data", "/h", "/h/.local/share/fairway-havoc/hiscore.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(tablePathFor(c.source, c.xdgDataHome, c.home), c.path);
  }
}

} // namespace
