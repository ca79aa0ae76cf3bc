#include "base/wall_time.h"

#include <ctime>

std::string wall_time_text(WallZone zone) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // gmtime's %Z would say "GMT", so UTC is written out.
    const bool known = zone == WallZone::utc ? gmtime_r(&now, &parts) != nullptr : localtime_r(&now, &parts) != nullptr;
    const char* format = zone == WallZone::utc ? "%Y-%m-%d %H:%M:%S UTC" : "%Y-%m-%d %H:%M:%S %Z";
    char text[64];
    if (!known || std::strftime(text, sizeof text, format, &parts) == 0) return "unknown";
    return text;
}
