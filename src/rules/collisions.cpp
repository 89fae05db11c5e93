// Collisions (to be filled in).
#include "rules/collisions.h"

bool overlaps(const Box&, const Box&) { return false; }
void checkCollisions() {}
void showExplosion() {}
void showSplash() {}
