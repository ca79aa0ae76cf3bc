#pragma once
// What a run started with arguments must name, refused before anything is
// loaded in the words the run used (a flag, or a line of its parameter
// file): no data file, no results file, a VCF or BCF without its phenotype
// file, and --bfile given the name of a file of the fileset rather than the
// fileset's. The method's run (no argument) keeps its own messages, which
// come later: nothing is refused here for it.

#include <functional>
#include <string>

#include "base/error.h"
#include "run/settings/parameters.h"
#include "run/settings/setting_places.h"

Failure refuse_unnamed_inputs(const Parameters& params, const SettingPlaces& places,
                              const std::function<bool(const std::string&)>& file_exists);
