// The player's cart: steering from the arrow keys, its picture, drawing.
#pragma once

#include "platform/image.h"

#include <cstdint>

constexpr int32_t CartMaxX = 36800;
constexpr int32_t CartMaxY = 27584;
constexpr int32_t CartStartY = 13824;

struct Cart {
  int32_t x;
  int32_t y;
  const Image* frame; // borrowed from its sprite set; null for none
};

void steerCart();
void drawCart();
