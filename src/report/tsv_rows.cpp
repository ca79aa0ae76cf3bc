#include "report/tsv_rows.h"

#include <algorithm>

#include "base/combinations.h"
#include "search/chi_square_screen.h"

namespace {

bool before(const TsvRow& a, const TsvRow& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

}  // namespace

std::vector<TsvRow> tsv_rows(int locus_count, const std::vector<ScoredPair>& front, const ScreenRecord& screen,
                             const std::vector<PairFollowUp>& facts) {
    std::vector<TsvRow> rows;
    rows.reserve(front.size() + screen.passed.size());
    // The screen tests every pair of the front's loci, the front's own pairs
    // among them.
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(locus_count, member.index);
        const ScreenedPair* tested = screened_pair(screen, pair.first, pair.second);
        const bool significant = passes_screen(tested->p_value, screen.threshold);
        rows.push_back(TsvRow{pair.first, pair.second, member.k2, member.aic, true, tested->statistic,
                              tested->p_value, significant});
    }
    for (const PassedPair& passed : screen.passed)
        if (!passed.on_front)
            rows.push_back(TsvRow{passed.pair.first, passed.pair.second, passed.k2, passed.aic, false,
                                  passed.pair.statistic, passed.pair.p_value, true});
    std::sort(rows.begin(), rows.end(), before);
    // What drives each pair, its logistic models with the scan's treatment
    // of missing calls.
    for (TsvRow& row : rows)
        if (const PairFollowUp* known = find_follow_up(facts, row.first, row.second)) row.facts = *known;
    return rows;
}

std::vector<std::pair<int, int>> tsv_row_pairs(int locus_count, const std::vector<ScoredPair>& front,
                                               const ScreenRecord& screen) {
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(front.size() + screen.passed.size());
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(locus_count, member.index);
        pairs.emplace_back(pair.first, pair.second);
    }
    for (const PassedPair& passed : screen.passed)
        if (!passed.on_front) pairs.emplace_back(passed.pair.first, passed.pair.second);
    return pairs;
}
