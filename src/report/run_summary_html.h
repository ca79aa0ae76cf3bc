#pragma once
// What produced the results: program, data, settings, amount of work and
// resources, as a table of facts.

#include <cstdint>
#include <string>

#include "report/report_content.h"

// A size in bytes for a reader: "2.35 MB (2,345,678 bytes)", decimal units.
std::string format_bytes(int64_t bytes);

// Seconds, with minutes and hours spelled out from two minutes on.
std::string format_duration(double seconds);

std::string render_run_summary(const ReportRun& run);
