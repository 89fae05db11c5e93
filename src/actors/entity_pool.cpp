// The fixed pool of course objects: placing, clearing and drawing them.
#include "actors/entity_pool.h"

#include "assets/sprites.h"
#include "platform/screen.h"

#include <limits>

// Fixed array of slots in which a kind of Free marks a slot as empty. Spawning takes the lowest
// free slot and drawing walks the slots in index order, so a reused low slot is drawn before older
// objects in higher ones.
EntityPool entities{};

namespace {

constexpr int32_t SubpixelsPerPixel = 64;
constexpr int GolferStateCount = 5;
constexpr int ClubVariantCount = 3;

// Exact for every pixel on or near the screen; far-off pixels stop at the 32-bit ends.
int32_t pixelsToSubpixels(int32_t pixel) {
  // Widened before multiplying: pixel 33554432 gives 2147483648, one past the 32-bit maximum, and
  // is clamped to 2147483647.
  int64_t units = static_cast<int64_t>(pixel) * SubpixelsPerPixel;
  if (units > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (units < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(units);
}

// The range checks keep a bad kind or substate from indexing outside the sprite tables; -1 means
// no sprite.
int32_t spriteSlotOf(const Entity& e) {
  if (e.kind == Golfer)
    return e.substate >= 0 && e.substate < GolferStateCount ? golferSprite[e.substate] : -1;
  if (e.kind == Club)
    return e.substate >= 0 && e.substate < ClubVariantCount ? clubSprite[e.substate] : -1;
  return e.kind > Free && e.kind < EntityKindCount ? kindSprite[e.kind] : -1;
}

} // namespace

int findFreeSlot() {
  for (int i = 0; i < PoolSize; ++i)
    if (entities[i].kind == Free) return i;
  return -1;
}

void spawnEntity(int32_t kind, int32_t pixelX, int32_t pixelY, int32_t substate) {
  int slot = findFreeSlot();
  // With the pool full the spawn is silently dropped, and the caller gets no sign of it.
  if (slot < 0) return;
  Entity& e = entities[slot];
  e.kind = kind;
  e.x = pixelsToSubpixels(pixelX);
  e.y = pixelsToSubpixels(pixelY);
  // A reused slot still holds its last occupant's values, so every field is overwritten.
  e.velocity = 0;
  e.lastShot = 0.0f;
  e.substate = substate;
}

void resetEntities() {
  entities.fill(Entity{Free, 0, 0, 0, 0.0f, 0});
}

void drawEntities() {
  for (const Entity& e : entities) {
    if (e.kind == Free) continue;
    const Image* frame = currentFrame(spriteSlotOf(e));
    if (!frame) continue;
    float x = static_cast<float>(e.x / 64.0);
    float y = static_cast<float>(e.y / 64.0);
    putImage(x, y, *frame, Transparent);
  }
}
