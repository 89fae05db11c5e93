// Entity behaviours (to be filled in).
#include "actors/behaviours.h"

void updateEntities() {}
int64_t cartDistance(const Entity&) { return 0; }
