#pragma once
// The size of one core's level-2 cache, for sizing work so that what it
// reads again stays close to the core.

#include <cstdint>

// Bytes of the level-2 cache of the first processor, as the system reports
// it; when it reports none, a size most processors of the last decade reach.
int64_t level2_cache_bytes();
