// Checking an art pack without playing: what the game would make of every file it reads.
#pragma once

#include <cstdio>
#include <string>

// Reports on the data folder (holding art/ and sound/) to out: every list entry with its set
// name, frames, size and depth or why it is refused, then the interface pictures, the sounds
// and the slots left empty. 1 when the game would stop, show a black picture or leave a slot
// empty; 0 otherwise. The working directory is as before afterwards.
int checkArt(const std::string& folder, FILE* out);
