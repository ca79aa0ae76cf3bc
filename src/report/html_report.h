#pragma once
// The report of a run as one self-contained HTML page: inline CSS and SVG,
// no script, nothing to fetch, so that it reads the same offline years later.

#include <string>

#include "base/atomic_output.h"
#include "report/report_content.h"

std::string render_report(const ReportContent& content);

// Writes the page beside `path`, whole and on disk, for a run that puts its
// files in place together; false (with `output.failure` set, nothing left
// behind) when it cannot.
bool finish_report(const std::string& path, const ReportContent& content, AtomicOutput& output);
