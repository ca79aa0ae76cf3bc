#pragma once
// The report's table of the interaction screen: the pairs below its
// threshold by p-value, as the results file's third table lists them.

#include <string>

#include "report/report_content.h"

std::string render_interaction_table(const ReportInteraction& interaction);
