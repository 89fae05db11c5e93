// A test that starts from a fresh game, working in a temporary folder of its own.
#pragma once

#include "support/game_reset.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

class GameInTempFolder : public ::testing::Test {
protected:
  void SetUp() override {
    resetWholeGame();
    folder = enterTempFolder();
  }
  void TearDown() override {
    resetWholeGame();
    leaveTempFolder(folder);
  }
  TempFolder folder;
};
