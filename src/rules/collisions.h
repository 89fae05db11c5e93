// The cart against the course: scoring, run ends, the explosion and splash screens.
#pragma once

#include <cstdint>

struct Box {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
};

bool overlaps(const Box& a, const Box& b);
void checkCollisions();
void showExplosion();
void showSplash();
