// The entity pool (to be filled in).
#include "actors/entity_pool.h"

EntityPool entities{};

int findFreeSlot() { return -1; }
void spawnEntity(int32_t, int32_t, int32_t, int32_t) {}
void resetEntities() {}
void drawEntities() {}
