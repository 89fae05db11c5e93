// Sprite sets and the art list (to be filled in).
#include "assets/sprites.h"

SpriteRegistry registry{};
int32_t terrainSprite[5] = {-1, -1, -1, -1, -1};
int32_t kindSprite[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t golferSprite[5] = {-1, -1, -1, -1, -1};
int32_t clubSprite[3] = {-1, -1, -1};
int32_t cartUpSprite = -1;
int32_t cartSprite = -1;
int32_t cartDownSprite = -1;
SpriteSet* bannerSet[4] = {};
SpriteSet* levelLabelSet = nullptr;
SpriteSet* scoreLabelSet = nullptr;
SpriteSet* digitSet = nullptr;
SpriteSet* kaboomSet = nullptr;
SpriteSet* kersplooshSet = nullptr;

Image* loadPicture(const char*) { return nullptr; }
void readBmpInto(const unsigned char*, size_t, Image&) {}
std::string spriteNameFromPath(const std::string& path) { return path; }
SpriteSet* loadSpriteSet(const std::string&) { return nullptr; }
void releaseSpriteSet(SpriteSet*& set) { set = nullptr; }
bool loadArt() { return true; }
int32_t findSprite(const std::string&) { return -1; }
const Image* currentFrame(int32_t) { return nullptr; }
void releaseArt() {}
