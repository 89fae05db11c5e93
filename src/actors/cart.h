// The player's cart: steering from the arrow keys, its picture, drawing.
#pragma once

#include "core/game_state.h"

void steerCart();
void drawCart();
