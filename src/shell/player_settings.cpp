// The player's settings under the launch's options: a value given on the command line wins for
// this launch, and the file is only read here.
#include "shell/player_settings.h"

#include "platform/settings.h"
#include "platform/settings_file.h"
#include "shell/data_folder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void readPlayerSettings(const GivenOptions& given) {
  settings.settingsFile = settingsPathFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (settings.settingsFile.empty()) return;
  Settings stored = settings;
  std::string why;
  if (readSettingsFile(settings.settingsFile, stored, why) == SettingsFileState::Broken)
    std::fprintf(stderr, "fairway: settings left at their defaults: %s\n", why.c_str());
  if (!given.scale) settings.scale = stored.scale;
  if (!given.fullscreen) settings.fullscreen = stored.fullscreen;
  if (!given.mute) settings.mute = stored.mute;
  settings.volume = stored.volume;
  for (int b = 0; b < BindingCount; ++b)
    for (int k = 0; k < MaxBoundKeys; ++k)
      settings.boundKeys[b][k] = stored.boundKeys[b][k];
}
