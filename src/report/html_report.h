#pragma once
// The report of a run as one self-contained HTML page: inline CSS and SVG,
// no script, nothing to fetch, so that it reads the same offline years later.

#include <string>

#include "report/report_content.h"

std::string render_report(const ReportContent& content);
