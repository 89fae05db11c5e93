// A mock course scene built from the pack, for checking the art by eye; never shipped.
#pragma once

#include "pack.h"

#include <string>

// Writes a 640 x 480 24-bit BMP of a stretch of course at animation step `tick`.
void writePreview(const Pack& pack, const std::string& outPath, int tick);
