// The player's settings file, read at start under the launch's options.
#pragma once

// What the command line gave, which the file does not change for this launch.
struct GivenOptions {
  bool scale = false;
  bool fullscreen = false;
  bool mute = false;
};

// Finds the file ($XDG_CONFIG_HOME or ~/.config) and takes its values into the settings. A
// broken file gives the defaults, said once on stderr; it is left as it is.
void readPlayerSettings(const GivenOptions& given);
