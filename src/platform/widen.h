// Widening a row of pixels by a whole number: what the window shows at 2x, 3x and more.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes each of the count pixels of in `times` times side by side: count * times pixels.
void widenRow(uint32_t* out, const uint32_t* in, int count, int times);

// Copies a widened row into memory the window system reads, storing past the cache: a scaled
// page is several times larger than the cache and is not read back by us. finishRowsAround
// orders those stores before the window is told to show them.
void copyRowAround(void* out, const void* in, size_t bytes);
void finishRowsAround();
