// The test programs run on the scripted backend: its clock, keys and window answer the game,
// and no display or terminal is reached.
#include "core/clock.h"
#include "platform/keyboard.h"
#include "platform/recorder.h"
#include "platform/scripted/scripted.h"

#include <gtest/gtest.h>

TEST(ScriptedBackend, AnswersTheGameInPlaceOfTheSystem) {
  recorder::reset();
  scripted::reset();
  scripted::advance(12.25);
  EXPECT_EQ(clockSeconds(), 12.25);
  scripted::setKey(ScanLeft, true);
  EXPECT_TRUE(isKeyDown(ScanLeft));
  EXPECT_FALSE(isKeyDown(ScanRight));
  // No display is set for the tests: only the scripted backend opens a window here.
  EXPECT_TRUE(recorder::openWindow());
  EXPECT_EQ(scripted::windowsOpened(), 1);
  EXPECT_TRUE(scripted::windowOpen());
  recorder::closeWindow();
  EXPECT_FALSE(scripted::windowOpen());
  scripted::reset();
}
