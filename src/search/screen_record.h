#pragma once
// What the screen of the front's loci found, recorded once as it runs: the
// results file's second table is written from it as each pair is tested, and
// the table for programs, the report and the closing summary read it
// afterwards instead of testing any pair again.

#include <cstdint>
#include <functional>
#include <vector>

#include "search/nondominated_front.h"
#include "search/chi_square_screen.h"

// A pair that passes the screen, with both of its scores: the front's for a
// pair on the front, the listed-pairs scorer's (the same bits) for the others.
struct PassedPair {
    ScreenedPair pair;
    double k2 = 0.0;
    double aic = 0.0;
    bool on_front = false;
    bool scored = false;  // k2 and aic hold the pair's scores
};

struct ScreenRecord {
    std::vector<int> loci;      // the front's loci, ascending
    int64_t tested = 0;         // pairs of them, all tested
    int64_t passed_count = 0;
    double threshold = 0.0;     // alpha / all pairs, the one place the run keeps it
    // Kept when the plan asks for them (the table for programs, the report):
    // every tested pair in the screen's order, which is ascending (first,
    // second), and the pairs that pass, in the same order.
    std::vector<ScreenedPair> tested_pairs;
    std::vector<PassedPair> passed;
};

// The recorded test of the pair (first, second), or nullptr when it was not
// tested or not kept.
const ScreenedPair* screened_pair(const ScreenRecord& record, int first, int second);

// Fills in the scores of the passed pairs `which` (indices into
// `record.passed`) that have none yet: from `front` (ascending index) when on
// it, otherwise by `score_off_front`, given the pairs' combination indices in
// the screen's order and returning their scores in that order.
void score_passed_pairs(ScreenRecord& record, int locus_count, const std::vector<ScoredPair>& front,
                        const std::vector<size_t>& which,
                        const std::function<std::vector<ScoredPair>(const std::vector<int64_t>&)>& score_off_front);
