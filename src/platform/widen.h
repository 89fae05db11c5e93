// Widening a row of pixels by a whole number: what the window shows at 2x, 3x and more.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes each of the count pixels of in `times` times side by side: count * times pixels.
void widenRow(uint32_t* out, const uint32_t* in, int count, int times);

// Copies a row storing past the cache: for memory written whole and not read back soon, such as
// a scaled page, several times larger than the cache, in memory the window system reads.
// finishRowsAround orders those stores before another process is told to read them.
void copyRowAround(void* out, const void* in, size_t bytes);
void finishRowsAround();

// A row of count pixels widened `times` times into each of the `times` rows from first, pitch
// bytes apart, stored past the cache; scratch holds count * times pixels where needed.
void widenRowsAround(char* first, size_t pitch, const uint32_t* in, int count, int times,
                     uint32_t* scratch);
