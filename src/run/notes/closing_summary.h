#pragma once
// The closing summary of a completed run, for standard error: what was
// scored, what the front holds, the cutoff of the screen and what passed it,
// and where the results went.

#include <cstdint>
#include <string>
#include <vector>

#include "search/nan_aic_front.h"

struct RunSummary {
    int64_t pairs_scored = 0;    // the pairs of the space: C, all pairs of loci, without one
    std::string space;           // the space as the settings ask it; empty: every pair
    std::string class_source;    // what was read as the class: "the last column, \"dm2\"", ...
    int64_t cases = 0;           // samples of class 1
    int64_t controls = 0;        // samples of class 0
    std::vector<std::string> data_lines;  // what the load adds (the hard calls of dosages), after the class
    int64_t front_pairs = 0;
    int64_t front_nan_aic = 0;   // front pairs whose AIC is not a number
    bool nan_aic_dropped = false;   // aic_nan drop
    bool failed_fits_dropped = false;  // failed_fits drop
    NanAicCauses kept_off;          // the pairs either kept off the front, by cause
    int64_t front_loci = 0;      // distinct loci of the front's pairs
    double alpha = 0.0;
    double cutoff = 0.0;         // alpha / C
    int64_t pairs_tested = 0;    // pairs of the front's loci
    int64_t pairs_passed = 0;
    bool interaction_screened = false;  // interaction_alpha
    double interaction_cutoff = 0.0;    // interaction_alpha / pairs tested
    int64_t interaction_passed = 0;
    std::string results_path;
    std::string tsv_path;        // empty when no table was asked for
    std::string report_path;     // empty when no report was asked for
};

// One line per item, without line ends.
std::vector<std::string> closing_summary(const RunSummary& summary);
