/*
 * Asks the C library for the level-2 size first, then sysfs, and takes a fixed size when neither
 * gives a positive number, so the result is always above zero.
 */
#include "base/cache_size.h"

#include <unistd.h>

#include <cctype>
#include <fstream>
#include <string>

namespace {

constexpr int64_t FALLBACK_LEVEL2_BYTES = 512 * 1024;

// "1024K", "1M" or a plain number of bytes, as sysfs writes a cache's size.
int64_t sysfs_size(const std::string& text) {
    size_t at = 0;
    int64_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        value = value * 10 + (text[at++] - '0');
    // "1024K" stops at the K with 1024 and becomes 1048576; text without leading digits stays 0,
    // which level2_cache_bytes takes as unknown.
    if (at < text.size() && (text[at] == 'K' || text[at] == 'k')) value *= 1024;
    if (at < text.size() && (text[at] == 'M' || text[at] == 'm')) value *= 1024 * 1024;
    return value;
}

// The unified or data cache of level 2 among cpu0's caches in sysfs.
int64_t level2_from_sysfs() {
    for (int index = 0; index < 8; ++index) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        std::ifstream level_file(dir + "level"), type_file(dir + "type"), size_file(dir + "size");
        int level = 0;
        std::string type, size;
        // An index that does not exist fails here too, as its streams never opened, and the search
        // goes on.
        if (!(level_file >> level) || !(type_file >> type) || !(size_file >> size)) continue;
        if (level == 2 && type != "Instruction") return sysfs_size(size);
    }
    return 0;
}

}  // namespace

int64_t level2_cache_bytes() {
#ifdef _SC_LEVEL2_CACHE_SIZE
    const long reported = sysconf(_SC_LEVEL2_CACHE_SIZE);
    // sysconf gives 0 or -1 where the size is not known.
    if (reported > 0) return reported;
#endif
    const int64_t from_sysfs = level2_from_sysfs();
    return from_sysfs > 0 ? from_sysfs : FALLBACK_LEVEL2_BYTES;
}
