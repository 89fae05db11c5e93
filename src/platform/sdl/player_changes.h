// What the player changes in the window (fullscreen, sound, volume, the window's size): done,
// said on screen for a moment, and kept in the settings file for the next launch.
#pragma once

void playerTogglesFullscreen();
void playerTogglesMute();
// Steps of 10 %: -1 quieter, +1 louder.
void playerStepsVolume(int steps);
// At every size event of the window; the size is kept once it has stood still a second.
void windowSizeChanged();
// At every pump: keeps a size that has settled at another whole scale than the last one kept.
void settleWindowSize();
// A window opened: its scale is the one the size is measured against.
void windowOpenedAtScale(int scale);
