#pragma once
// What the run's end says about its data and its front, worked out while the
// data set is still loaded: which column or file gave the class, why pairs
// have an AIC that is not a number, and the notes after the closing summary.

#include <string>
#include <vector>

#include "data/genotype_data.h"
#include "run/notes/closing_summary.h"
#include "run/run_plan.h"
#include "search/nan_aic_front.h"
#include "search/nondominated_front.h"

struct RunReview {
    std::string class_source;
    int64_t cases = 0, controls = 0;
    bool nan_aic_dropped = false;
    NanAicCauses kept_off;            // by aic_nan drop
    std::vector<std::string> notes;   // after the closing summary
};

// `front` as written to the results file; `kept_off` the pairs that aic_nan
// drop took off it (empty without it).
RunReview review_run(const GenotypeData& data, const std::vector<ScoredPair>& front,
                     const std::vector<ScoredPair>& kept_off, const RunPlan& plan);

// Its part of the closing summary.
void add_review(RunSummary& summary, const RunReview& review);

// "the last column, \"class\"" for a table, "the phenotype of \"x.fam\"" for
// a fileset, "the phenotype file \"x\"" for a VCF.
std::string class_source_text(const GenotypeData& data, const Parameters& settings);
