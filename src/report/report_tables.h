#pragma once
// The two tables of the results file as HTML tables, numbers written as the
// results file writes them.

#include <string>
#include <vector>

#include "report/report_content.h"

std::string render_front_table(const std::vector<ReportPair>& front);
std::string render_significant_table(const std::vector<ReportSignificantPair>& significant);
