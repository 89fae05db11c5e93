// Whole passes of play with a full pool take no heap memory: every global operator new is
// counted here while the flag is set (a pure counter over malloc, idle for all other tests).
#include "actors/entity_pool.h"
#include "assets/sprites.h"
#include "course/terrain.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/scripted/scripted.h"
#include "core/game_state.h"
#include "shell/run_loop.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// Raised only around a measured stretch, so what fixtures and gtest allocate stays out of the
// count. Neither variable is atomic, so the number is exact only while a single thread allocates.
bool counting = false;
long allocations = 0;

// A request for zero bytes asks malloc for one, because malloc(0) may return null and the throwing
// forms below would turn that into bad_alloc.
void* countedAllocation(std::size_t size) {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}

// Alignments below a pointer's size are raised to it. The size is then rounded up: 20 bytes at
// alignment 16 become 32. Zero bytes would round to zero, so one full alignment unit is requested
// instead.
void* countedAlignedAllocation(std::size_t size, std::align_val_t align) {
  if (counting) ++allocations;
  std::size_t alignment = static_cast<std::size_t>(align);
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  // aligned_alloc wants a multiple of the alignment.
  std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

} // namespace

// The plain, array, nothrow and aligned forms are replaced together, so that an allocation cannot
// slip past the counter by using another overload. The throwing forms turn null into bad_alloc;
// the nothrow forms hand the null to the caller.
void* operator new(std::size_t size) {
  if (void* p = countedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = countedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return countedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = countedAlignedAllocation(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  if (void* p = countedAlignedAllocation(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return countedAlignedAllocation(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return countedAlignedAllocation(size, align);
}
// Never inlined: the compiler would otherwise see a caller's new meet a bare free and warn.
[[gnu::noinline]] void operator delete(void* p) noexcept {
  // free accepts memory from both malloc and aligned_alloc, so every delete form can share it and
  // ignore the size and alignment it is given.
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t,
                                         const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

// Every kind in turn, spread over the field, into whatever slots are free.
void fillPool(int pass) {
  constexpr int32_t kinds[] = {Golfer, Flag, Ball, Club, Mine, Tank, Shell, GolferBlood, FlagTired};
  // Ends only when findFreeSlot returns a negative number, so each spawnEntity has to use up a
  // free slot or the loop would not finish.
  for (int slot = findFreeSlot(); slot >= 0; slot = findFreeSlot()) {
    // The pass number shifts the choice, so a slot gets different kinds over time: slot 4 takes
    // Mine in pass 0 and Tank in pass 1.
    int32_t kind = kinds[(slot + pass) % 9];
    // Keeps x within 0 to 639 and y within 0 to 469. Pass 2, slot 10 gives x = (74 + 130) % 640 =
    // 204 and y = 290.
    spawnEntity(kind, (pass * 37 + slot * 13) % 640, (slot * 29) % 470, slot % 5);
  }
}

// Adds a one-frame set to the registry and writes its index into slot. That index is right only
// while registry.count equals the number of sets, so the push and the increment belong together.
void addPicture(int32_t& slot, int width, int height, uint32_t colour) {
  Image* image = createImage(width, height);
  // Pixels 0, 3, 6 and so on get KeyColour, so each picture has both left-out and painted pixels.
  for (int i = 0; i < width * height; ++i)
    image->pixels[i] = i % 3 ? colour : KeyColour;
  registry.sets.push_back(new SpriteSet{"picture", 1, {image}});
  slot = registry.count++;
}

class NoAllocationTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    ASSERT_TRUE(openScreen());
    for (int t = 0; t < 5; ++t)
      addPicture(terrainSprite[t], 64, 48, 0x203000 + t);
    // Starts at 1, so kind 0 gets no picture.
    for (int k = 1; k < EntityKindCount; ++k)
      addPicture(kindSprite[k], 16, 16, 0x400000 + k);
    for (int s = 0; s < 5; ++s)
      addPicture(golferSprite[s], 16, 16, 0x500000 + s);
    for (int v = 0; v < 3; ++v)
      addPicture(clubSprite[v], 16, 16, 0x600000 + v);
    addPicture(cartUpSprite, 64, 48, 0x700001);
    addPicture(cartSprite, 64, 48, 0x700002);
    addPicture(cartDownSprite, 64, 48, 0x700003);
  }
  void TearDown() override { resetWholeGame(); }
};

// Guards the next test: if the replaced operators were not in use, a count of zero there would
// prove nothing.
TEST_F(NoAllocationTest, TheCounterSeesAllocations) {
  counting = true;
  allocations = 0;
  void* p = ::operator new(64);
  // Keeps the pair from being folded away.
  asm volatile("" : : "r"(p) : "memory");
  ::operator delete(p);
  // Cleared before the expectation, so nothing gtest allocates can be counted.
  counting = false;
  EXPECT_EQ(allocations, 1);
}

TEST_F(NoAllocationTest, TenThousandPassesWithAFullPoolTakeNoHeapMemory) {
  generateCourse();
  game.level = 30;
  // The cart wanders up, down, left and right throughout.
  const int keys[] = {ScanUp, ScanRight, ScanDown, ScanLeft};
  // Each key is held for 0.5 s of every 0.7 s. The last release falls at 139.8 s, well beyond the
  // 30 s that 10,000 steps of 0.003 s add up to. Queued here, the script's own storage is not
  // counted.
  for (int i = 0; i < 200; ++i) {
    scripted::keyAt(i * 0.7, keys[i % 4], true);
    scripted::keyAt(i * 0.7 + 0.5, keys[i % 4], false);
  }
  // Uncounted warm-up passes, so that buffers grown on first use do not show up as allocations of
  // steady play.
  for (int pass = 0; pass < 10; ++pass) {
    fillPool(pass);
    runPass();
  }
  int runEnds = 0;
  allocations = 0;
  counting = true;
  for (int pass = 0; pass < 10000; ++pass) {
    fillPool(pass);
    scripted::advance(0.003);
    // A false result marks the end of a run. Setting endReason back to Running lets the next pass
    // play on, so the loop covers all 10,000 passes however often the cart is hit.
    if (!runPass()) ++runEnds;
    game.endReason = Running;
  }
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(runEnds, 0) << "the cart met mines and tanks too";
  // Checked after the last runPass and not straight after fillPool, so that pass too must leave no
  // slot free.
  EXPECT_EQ(findFreeSlot(), -1);
}

} // namespace
