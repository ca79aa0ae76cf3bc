#pragma once
// The rows of the table for programs: every pair on the front with its
// chi-square statistic and p-value, and every pair that passes the screen
// without being on the front with its exact K2 score and AIC, in ascending
// pair order.

#include <vector>

#include "data/genotype_data.h"
#include "report/tsv_table.h"
#include "search/nondominated_front.h"
#include "search/post_processing.h"
#include "stats/aic_score.h"
#include "stats/k2_score.h"
#include "stats/pair_facts.h"

// `front` in ascending combination index, `passed` in the screen's order
// (which is ascending pair order too). Each row carries the facts of its
// pair, its logistic models with the scan's treatment of missing calls.
std::vector<TsvRow> collect_tsv_rows(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                     const std::vector<ScoredPair>& front,
                                     const std::vector<SignificantPair>& passed, AicMissing missing);
