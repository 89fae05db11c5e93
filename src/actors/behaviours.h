// What every course object does in an update step.
#pragma once

#include "actors/entity_pool.h"

#include <cstdint>

void updateEntities();
int64_t cartDistance(const Entity& entity);
