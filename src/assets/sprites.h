// Sprite sets: the art list, numbered picture sequences, the sprite slots and the GUI sets.
#pragma once

#include "platform/image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SpriteSet {
  std::string name;
  int32_t frameCount;
  std::vector<Image*> frames; // owned
};

struct SpriteRegistry {
  std::vector<SpriteSet*> sets; // list order; owned
  int32_t count;
};

extern SpriteRegistry registry;

// Registry indices, -1 for none, indexed by TerrainType, EntityKind, GolferState, club variant.
extern int32_t terrainSprite[5];
extern int32_t kindSprite[10];
extern int32_t golferSprite[5];
extern int32_t clubSprite[3];
extern int32_t cartUpSprite;
extern int32_t cartSprite;
extern int32_t cartDownSprite;

// Interface sets, loaded by fixed path; null when absent. bannerSet is indexed by BannerKind.
extern SpriteSet* bannerSet[4];
extern SpriteSet* levelLabelSet;
extern SpriteSet* scoreLabelSet;
extern SpriteSet* digitSet;
extern SpriteSet* kaboomSet;
extern SpriteSet* kersplooshSet;

// Reads a BMP file; none when it cannot be opened, its size at offsets 18 and 22 is out of
// range, or its memory would pass the budget of all pictures. A file of a kind we do not read
// gives a black picture of that size. A file refused or read in part is noted on stderr.
Image* loadPicture(const char* path);
// The bytes a BMP file begins with that a picture's header takes.
constexpr size_t PictureHeaderBytes = 54;
// What the reader decides from a picture's header alone (its first PictureHeaderBytes, or
// fewer): why it refuses the picture before reading on, empty when it reads on, and how many
// of the file's bytes it then reads.
std::string pictureHeaderRefusal(const unsigned char* header, size_t size, uint64_t& bytesToRead);
// The same from a file's bytes in memory; why says what was refused or not read, or is empty.
Image* pictureFromBytes(const unsigned char* bytes, size_t size, std::string& why);
Image* pictureFromBytes(const unsigned char* bytes, size_t size);
// Decodes BMP bytes into an existing picture; whatever lies outside the bytes stays black.
// Returns why the bytes were refused or not all read; empty when the picture read whole.
std::string readBmpInto(const unsigned char* bytes, size_t size, Image& image);
std::string spriteNameFromPath(const std::string& path);
SpriteSet* loadSpriteSet(const std::string& path);
void releaseSpriteSet(SpriteSet*& set);
// Loads the art list, slots and GUI sets. False after the failure screen was shown.
bool loadArt();
int32_t findSprite(const std::string& name);
const Image* currentFrame(int32_t index);
void releaseArt();
// The names the sprite slots are filled by and the paths of the interface sets, in the order
// loadArt uses them (null past the last), for checking a pack.
int spriteSlotCount();
const char* spriteSlotName(int slot);
int guiSetCount();
const char* guiSetPath(int set);
// Program-start state: nothing loaded and every slot -1.
void resetArt();
