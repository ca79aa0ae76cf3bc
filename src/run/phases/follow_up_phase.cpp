#include "run/phases/follow_up_phase.h"

#include "report/tsv_rows.h"

PhaseOutcome follow_up_phase(const RunPlan& plan, RunState& state) {
    if (!state.results.error.empty()) return std::nullopt;
    std::vector<std::pair<int, int>> pairs;
    if (!plan.settings.tsv.empty()) pairs = tsv_row_pairs(state.data.locus_count, state.front, state.screen);
    if (!plan.settings.report.empty())
        for (const auto& pair : shown_front_pairs(state.report_choice)) pairs.push_back(pair);
    state.follow_ups = follow_ups_of_pairs(state.data, std::move(pairs), plan.aic_missing);
    return std::nullopt;
}
