// The player's settings file: what it reads, what a broken one gives, and how a change rewrites
// only its own line.
#include "platform/settings_file.h"
#include "shell/data_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

// Runs the settings reader and the line rewriter on small files in a temporary folder, which the
// fixture enters before a test and leaves after it. The reading tests check the state that
// readSettingsFile returns, the values it put in Settings and its message in why. The rewriting
// test compares the text from withSetting whole, so a stray change to another line fails too. The
// saving test goes through the global settings object, whose settingsFile path says where
// saveSetting writes. The path tests at the end need no files.
class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override { folder = enterTempFolder(); }
  void TearDown() override {
    // This global outlives the test, and the saving test points it into the folder, so it is put
    // back to defaults before the next test.
    settings = Settings{};
    leaveTempFolder(folder);
  }
  TempFolder folder;
};

TEST_F(SettingsFile, EveryKeyIsReadAndNamesAreTakenInAnyCase) {
  // The lines vary on purpose: leading blanks, = with and without spaces, one CRLF ending, yes
  // beside on, and key names in lower case.
  writeFile("s.conf", "# a comment\n\n  fullscreen = on\nscale=3\r\nmute = yes\nvolume = 60\n"
                      "keys.up = w, Keypad 8\nkeys.level = space\nkeys.pause = page up\n");
  Settings s;
  std::string why;
  ASSERT_EQ(readSettingsFile("s.conf", s, why), SettingsFileState::Read) << why;
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.scale, 3);
  EXPECT_TRUE(s.mute);
  EXPECT_EQ(s.volume, 60);
  EXPECT_EQ(s.boundKeys[BindUp][0], "W");
  EXPECT_EQ(s.boundKeys[BindUp][1], "Keypad 8");
  EXPECT_EQ(s.boundKeys[BindLevel][0], "Space");
  EXPECT_EQ(s.boundKeys[BindPause][0], "PageUp");
  EXPECT_EQ(s.boundKeys[BindDown][0], "");
  EXPECT_EQ(readSettingsFile("none.conf", s, why), SettingsFileState::Missing);
}

TEST_F(SettingsFile, ABrokenFileGivesTheDefaultsAndNamesItsLine) {
  const struct {
    const char* text;
    const char* line; // as the message names it
  } cases[] = {
      {"mute = on\nvolume = 101\n", "s.conf:2: not understood: volume = 101"},
      {"scale = 17\n", "s.conf:1: not understood: scale = 17"},
      {"fullscreen\n", "s.conf:1: not understood: fullscreen"},
      {"colour = red\n", "s.conf:1: not understood: colour = red"},
      {"mute = on\n# fine\nkeys.up = W,,S\n", "s.conf:3: not understood: keys.up = W,,S"},
      {"keys.up = Hyper\n", "s.conf:1: not understood: keys.up = Hyper"},
      {"keys.up = A, B, C, D, E\n", "s.conf:1: not understood: keys.up = A, B, C, D, E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile("s.conf", c.text);
    Settings s;
    std::string why;
    EXPECT_EQ(readSettingsFile("s.conf", s, why), SettingsFileState::Broken);
    EXPECT_EQ(why, c.line);
    // The first case sets mute = on before its bad second line, so false here means that one bad
    // line also discards the good ones before it.
    EXPECT_FALSE(s.mute);
    EXPECT_EQ(s.volume, 100);
    EXPECT_EQ(s.boundKeys[BindUp][0], "");
  }
  // Not a file at all, or far too large to be ours.
  ::mkdir("folder.conf", 0700);
  Settings s;
  std::string why;
  EXPECT_EQ(readSettingsFile("folder.conf", s, why), SettingsFileState::Broken);
  // By content this is one harmless comment line, so only its size can get it refused.
  writeFile("big.conf", std::string(100000, '#'));
  EXPECT_EQ(readSettingsFile("big.conf", s, why), SettingsFileState::Broken);
}

TEST_F(SettingsFile, AChangeRewritesOnlyItsOwnLine) {
  const std::string text = "# mine\nmute = off # not a comment here\n\nvolume = 40\n# scale = 0\n";
  // The key's line replaced; a commented template line stands for a key not set yet; else added.
  EXPECT_EQ(withSetting(text, "volume", "50"),
            "# mine\nmute = off # not a comment here\n\nvolume = 50\n# scale = 0\n");
  EXPECT_EQ(withSetting(text, "scale", "2"),
            "# mine\nmute = off # not a comment here\n\nvolume = 40\nscale = 2\n");
  EXPECT_EQ(withSetting(text, "fullscreen", "on"), text + "fullscreen = on\n");
  // The last line has no line end, so one must go in first; plain appending would give "volume =
  // 40fullscreen = on".
  EXPECT_EQ(withSetting("volume = 40", "fullscreen", "on"), "volume = 40\nfullscreen = on\n");
  // The template names every key it documents, commented, so each change finds its place.
  std::string fresh = withSetting(settingsTemplate(), "mute", "on");
  // The leading line end matters: "# mute = on" would not match. With the next check it shows the
  // template line was replaced, not added to.
  EXPECT_NE(fresh.find("\nmute = on\n"), std::string::npos);
  EXPECT_EQ(fresh.find("# mute ="), std::string::npos);
  Settings s;
  std::string why;
  writeFile("t.conf", fresh);
  ASSERT_EQ(readSettingsFile("t.conf", s, why), SettingsFileState::Read) << why;
  EXPECT_TRUE(s.mute);
}

TEST_F(SettingsFile, SavingMakesTheFolderAndKeepsEveryOtherLineAndTheMode) {
  settings.settingsFile = folder.path + "/config/fairway-havoc/settings.conf";
  saveSetting("volume", 70);
  std::string made = readFile("config/fairway-havoc/settings.conf");
  EXPECT_EQ(made, withSetting(settingsTemplate(), "volume", "70"));
  // The file changes between two saves, so the second must start from what is on disk, not from
  // the text saved before.
  writeFile("config/fairway-havoc/settings.conf", "# hand\nvolume = 10\nfullscreen = on\n");
  ::chmod("config/fairway-havoc/settings.conf", 0640);
  saveSetting("fullscreen", false);
  EXPECT_EQ(readFile("config/fairway-havoc/settings.conf"),
            "# hand\nvolume = 10\nfullscreen = off\n");
  struct stat info {};
  ASSERT_EQ(::stat("config/fairway-havoc/settings.conf", &info), 0);
  // The mask drops the file type bits, leaving the permissions that chmod set before the save.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(SettingsPlace, UnderTheXdgConfigFolderOrTheHomesDotConfig) {
  EXPECT_EQ(settingsPathFor("/x/config", "/h"), "/x/config/fairway-havoc/settings.conf");
  EXPECT_EQ(settingsPathFor(nullptr, "/h"), "/h/.config/fairway-havoc/settings.conf");
  // A relative XDG folder is passed over like a null one, and the slash ending the home is not
  // doubled.
  EXPECT_EQ(settingsPathFor("relative", "/h/"), "/h/.config/fairway-havoc/settings.conf");
}

} // namespace
