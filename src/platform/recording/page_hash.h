// A hash over presented pages, so that two sessions can be compared page for page.
#pragma once

#include <cstdint>

constexpr uint64_t PageHashStart = 0x6A09E667F3BCC908ull;

// One 640x480 page, all 32 bits of every pixel.
uint64_t hashPage(const uint32_t* pixels);
// The hash of a sequence of pages with this one added at its end.
uint64_t addPageToHash(uint64_t sequence, const uint32_t* pixels);
