// The interface pictures: HUD labels and digits, the banners, the explosion and the splash.
#pragma once

#include "lettering.h"
#include "picture.h"
#include "text.h"

Picture drawLabel(const Font& font, const Palette& palette, const std::string& word);
Picture drawDigit(const Font& font, const Palette& palette, int digit);
Picture drawBanner(const Font& font, const Palette& palette, const std::string& words, bool blue);
Picture drawKaboom(const Font& font, const Palette& palette);
Picture drawKersploosh(const Font& font, const Palette& palette);
