// Key state by PC scan code, waiting for a key, plain delays.
#pragma once

constexpr int ScanEscape = 1;
constexpr int ScanUp = 0x48;
constexpr int ScanDown = 0x50;
constexpr int ScanLeft = 0x4B;
constexpr int ScanRight = 0x4D;
constexpr int ScanPageUp = 0x49;

bool isKeyDown(int scanCode);
// Returns once a key is pressed (or the window is closed), testing every 50 ms.
void waitForKey();
void sleepMs(int ms);
