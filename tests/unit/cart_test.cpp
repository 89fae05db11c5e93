// The cart: steering with its roundings and clamps, the picture it shows, drawing.
#include "actors/cart.h"
#include "assets/sprites.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/scripted/scripted.h"
#include "core/game_state.h"
#include "support/game_reset.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Each key is one bit, so a case can hold several at once, as in Up | Down.
enum Keys { None = 0, Up = 1, Down = 2, Left = 4, Right = 8 };
enum Picture { Level, Climbing, Descending };

class CartTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    ASSERT_TRUE(openScreen());
    // "cart" animates with two frames; the picture pixels are coloured by set and frame.
    cartUpSprite = addSet({0x0000A0});
    // Its two frames differ in colour, so a test can tell which frame was chosen as well as which
    // set.
    cartSprite = addSet({0x0000B0, 0x0000B1});
    cartDownSprite = addSet({0x0000C0});
  }
  void TearDown() override { releaseArt(); }
  // Returns the new set's slot, which is the count before it grows; this holds as long as the
  // count equals the number of sets. Each frame is two pixels wide, the left in the key colour and
  // the right in its own.
  static int32_t addSet(std::initializer_list<uint32_t> colours) {
    SpriteSet* set = new SpriteSet{"cart", static_cast<int32_t>(colours.size()), {}};
    for (uint32_t colour : colours) {
      Image* image = createImage(2, 1);
      image->pixels[0] = KeyColour;
      image->pixels[1] = colour;
      set->frames.push_back(image);
    }
    registry.sets.push_back(set);
    return registry.count++;
  }
  // Sets all four keys on each call, so those held by the previous case are let go.
  static void hold(int keys) {
    scripted::setKey(ScanUp, keys & Up);
    scripted::setKey(ScanDown, keys & Down);
    scripted::setKey(ScanLeft, keys & Left);
    scripted::setKey(ScanRight, keys & Right);
  }
  // Goes through currentFrame, so the expected picture follows the same animation tick as the
  // cart's own.
  static const Image* pictureOf(Picture p) {
    int32_t slot = p == Climbing ? cartUpSprite : (p == Descending ? cartDownSprite : cartSprite);
    return currentFrame(slot);
  }
};

// Up and down move 1.5 steps, left 2 and right 0.8. Up is rounded before down is added: from 13825
// at s = 61, up gives 13733.5, so 13734, and down gives 13825.5, so 13826. The picture follows the
// change in y over the whole step, not the keys, so a cart held against the top edge shows the
// level one.
TEST_F(CartTest, KeysMoveTheCartWithItsRoundingsAndClamps) {
  struct Case {
    const char* name;
    int keys;
    int32_t s;
    int32_t x, y;
    int32_t xAfter, yAfter;
    Picture picture;
  };
  const Case cases[] = {
      {"up, 13732.5 to even", Up, 61, 0, 13824, 0, 13732, Climbing},
      {"up, 13733.5 to even", Up, 61, 0, 13825, 0, 13734, Climbing},
      {"down, 13915.5 to even", Down, 61, 0, 13824, 0, 13916, Descending},
      {"up and down, odd step", Up | Down, 61, 0, 13825, 0, 13826, Descending},
      {"up and down back home", Up | Down, 61, 0, 13824, 0, 13824, Level},
      {"up and down, even step", Up | Down, 100, 0, 13825, 0, 13825, Level},
      {"left", Left, 61, 1000, 0, 878, 0, Level},
      {"right, 48.8 rounded", Right, 61, 1000, 0, 1049, 0, Level},
      {"left and right", Left | Right, 100, 10000, 500, 9880, 500, Level},
      {"right into the edge", Right, 100, 36790, 500, 36800, 500, Level},
      {"up at the top", Up, 100, 500, 0, 500, 0, Level},
      {"down at the bottom", Down, 100, 500, 27584, 500, 27584, Level},
      {"left at the edge", Left, 100, 0, 500, 0, 500, Level},
      {"right at the edge", Right, 100, 36800, 500, 36800, 500, Level},
      {"a one-second stall", Up, 12288, 0, 13824, 0, 0, Climbing},
      {"everything at the longest step", Up | Down | Left | Right, MaxStepUnits, 36800, 27584, 0,
       27584, Level},
      {"no key", None, 500, 123, 456, 123, 456, Level},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hold(k.keys);
    game.stepUnits = k.s;
    game.cart.x = k.x;
    game.cart.y = k.y;
    steerCart();
    EXPECT_EQ(game.cart.x, k.xAfter);
    EXPECT_EQ(game.cart.y, k.yAfter);
    EXPECT_EQ(game.cart.frame, pictureOf(k.picture));
  }
}

// Tick 3 picks frame 1 of the two. A slot of -1 stands for a set that is not there: the frame
// becomes null, but steering goes on.
TEST_F(CartTest, ThePictureIsTheCurrentFrameOrNoneWithoutItsSet) {
  game.stepUnits = 100;
  game.animTick = 3;
  steerCart();
  EXPECT_EQ(game.cart.frame, registry.sets[cartSprite]->frames[1]);
  cartDownSprite = -1;
  hold(Down);
  steerCart();
  EXPECT_EQ(game.cart.frame, nullptr);
  EXPECT_EQ(game.cart.y, CartStartY + 150) << "it moves all the same";
}

// Drawing rounds differently from steering: 32 units are half a pixel and give pixel 1, where
// rounding to even would give 0. 31 units stay at pixel 0.
TEST_F(CartTest, DrawingRoundsHalvesAwayFromZero) {
  struct Case {
    int32_t x, y;
    int pixelX, pixelY;
  };
  const Case cases[] = {{CartMaxX, CartMaxY, 575, 431}, {31, 31, 0, 0}, {32, 96, 1, 2}};
  game.cart.frame = registry.sets[cartSprite]->frames[0];
  for (Case k : cases) {
    SCOPED_TRACE(k.x);
    clearScreen();
    game.cart.x = k.x;
    game.cart.y = k.y;
    drawCart();
    // drawCart paints the work page, so the test reads that page without flipping.
    const uint32_t* page = pagePixels(workPageIndex());
    // The left pixel is the key colour: only the right one shows.
    EXPECT_EQ(page[k.pixelY * ScreenWidth + k.pixelX], 0u);
    EXPECT_EQ(page[k.pixelY * ScreenWidth + k.pixelX + 1], 0x0000B0u);
  }
}

// steerCart leaves a null frame when the set is missing, so drawCart has to accept one and leave
// the cleared page black.
TEST_F(CartTest, NoFrameDrawsNothing) {
  game.cart.frame = nullptr;
  clearScreen();
  drawCart();
  const uint32_t* page = pagePixels(workPageIndex());
  for (int i = 0; i < PagePixels; ++i)
    ASSERT_EQ(page[i], 0u);
}

} // namespace
