#include "run/phases/tsv_phase.h"

#include <algorithm>

#include "base/combinations.h"
#include "stats/pair_follow_up.h"

namespace {

bool before(const TsvRow& a, const TsvRow& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

}  // namespace

std::vector<TsvRow> tsv_rows(int locus_count, const std::vector<ScoredPair>& front, const ScreenRecord& screen) {
    std::vector<TsvRow> rows;
    rows.reserve(front.size() + screen.passed.size());
    // The screen tests every pair of the front's loci, the front's own pairs
    // among them.
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(locus_count, member.index);
        const ScreenedPair* tested = screened_pair(screen, pair.first, pair.second);
        const bool significant = screen.threshold > tested->p_value;
        rows.push_back(TsvRow{pair.first, pair.second, member.k2, member.aic, true, tested->statistic,
                              tested->p_value, significant});
    }
    for (const PassedPair& passed : screen.passed)
        if (!passed.on_front)
            rows.push_back(TsvRow{passed.pair.first, passed.pair.second, passed.k2, passed.aic, false,
                                  passed.pair.statistic, passed.pair.p_value, true});
    std::sort(rows.begin(), rows.end(), before);
    return rows;
}

PhaseOutcome tsv_phase(const RunPlan& plan, RunState& state) {
    if (plan.settings.tsv.empty() || !state.results.error.empty()) return std::nullopt;
    state.tsv_rows = tsv_rows(state.data.locus_count, state.front, state.screen);
    // What drives each pair, its logistic models with the scan's treatment
    // of missing calls.
    for (TsvRow& row : state.tsv_rows) row.facts = pair_follow_up(state.data, row.first, row.second, plan.aic_missing, plan.firth);
    return std::nullopt;
}
