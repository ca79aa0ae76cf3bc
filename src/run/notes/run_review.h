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

// Fills in the closing summary's part on the data (the source of the class,
// cases and controls, what aic_nan drop kept off the front) and returns the
// notes that follow the summary. `front` as written to the results file;
// `kept_off` the pairs that aic_nan drop took off it (empty without it).
std::vector<std::string> review_run(const GenotypeData& data, const std::vector<ScoredPair>& front,
                                    const std::vector<ScoredPair>& kept_off, const RunPlan& plan,
                                    RunSummary& summary);

// "the last column, \"class\"" for a table, "the phenotype of \"x.fam\"" for
// a fileset, "the phenotype file \"x\"" for a VCF.
// `format` that of settings.infile.
std::string class_source_text(const GenotypeData& data, DataFormat format, const Parameters& settings);
