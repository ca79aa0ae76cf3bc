#pragma once
// The wall clock's time of day, as people read it in a log or a report.

#include <string>

enum class WallZone { utc, local };

// Now, as "2026-12-21 18:50:02 UTC" in UTC, or with the local zone's
// abbreviation in local time; "unknown" when the clock cannot be read.
std::string wall_time_text(WallZone zone);
