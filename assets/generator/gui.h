// The interface pictures: HUD labels and digits, the banners, the explosion and the splash.
#pragma once

#include "lettering.h"
#include "picture.h"
#include "text.h"

// The HUD draws a label at a fixed place and its digits a fixed distance (`slot`) to its right:
// SCORE at 4 with digits at 144, LEVEL at 430 with digits at 550. The label ends early enough
// to leave the same gap before the digits in both.
constexpr int HudLabelGap = 21;
Picture drawLabel(const Font& font, const Palette& palette, const std::string& word, int slot);
Picture drawDigit(const Font& font, const Palette& palette, int digit);
Picture drawBanner(const Font& font, const Palette& palette, const std::string& words, bool blue);
Picture drawKaboom(const Font& font, const Palette& palette);
Picture drawKersploosh(const Font& font, const Palette& palette);
