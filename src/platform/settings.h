// What the program's options decide, filled once by the program entry before anything opens.
// Left as they start, every field gives the game exactly as it plays from its folder in a
// terminal.
#pragma once

#include <string>

enum class ConsoleKind { Auto, Terminal, Window, Plain };

constexpr int MaxWindowScale = 16;

// What a key a player adds in the settings file does: the game's own keys for each stay.
enum Binding {
  BindUp,
  BindDown,
  BindLeft,
  BindRight,
  BindLevel,
  BindQuit,
  BindPause,
  BindMute,
  BindQuieter,
  BindLouder,
  BindingCount
};
constexpr int MaxBoundKeys = 4;

struct Settings {
  // Absolute folder holding art/ and sound/; empty: the working directory as it is.
  std::string dataFolder;
  // Where the high-score table is read and written; relative paths are from the data folder.
  std::string tablePath = "hiscore.txt";
  ConsoleKind console = ConsoleKind::Auto;
  // Window: whole multiple of 640x480 (0: the largest that fits), fullscreen, no sound at all.
  int scale = 0;
  bool fullscreen = false;
  bool mute = false;
  // All sound, in percent; the keys step it by 10.
  int volume = 100;
  // Keys added to each binding, by the names SDL gives them; none unless the settings say so.
  std::string boundKeys[BindingCount][MaxBoundKeys];
  // The player's settings file, rewritten when the player changes a setting; empty: none.
  std::string settingsFile;
  // Recorded runs: at most one of the two files is set.
  std::string recordFile;
  std::string replayFile;
  bool replayFast = false;
  // A fast replay's report on standard output (--report json), its lines for people on stderr.
  bool replayReport = false;
  // Tests only: a report's replay draws every pass, as other replays do, and not only each
  // run's last, the one page it shows; the two are compared.
  bool testDrawEveryPass = false;
  // Tests only: a pause in the middle of every save of the table, to send a signal into it.
  int testSaveDelayMs = 0;
  // Tests only: how long a save waits for another's lock (0: the game's own wait).
  int testLockWaitMs = 0;
};

extern Settings settings;
