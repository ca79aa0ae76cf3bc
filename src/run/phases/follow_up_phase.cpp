/*
 * Collects the pairs that the table and the report will show and works out their follow-up facts
 * in one call. With neither output asked for, the list stays empty. A pair shown by both is added
 * twice here.
 */
#include "run/phases/follow_up_phase.h"

#include "report/tsv_rows.h"

Failure follow_up_phase(const RunPlan& plan, RunState& state) {
    std::vector<std::pair<int, int>> pairs;
    if (!plan.settings.tsv.empty()) pairs = tsv_row_pairs(state.data.locus_count, state.front, state.screen,
                                                               state.interaction ? &*state.interaction : nullptr);
    if (!plan.settings.report.empty())
        for (const auto& pair : shown_front_pairs(state.report_choice)) pairs.push_back(pair);
    // Kept in the state and made only if not there yet, so a context built earlier is used again.
    if (state.covariates && !state.adjusted_context)
        state.adjusted_context = make_adjusted_fit_context(state.data, *state.covariates);
    state.follow_ups = follow_ups_of_pairs(state.data, std::move(pairs), plan.aic_missing, plan.firth,
                                           state.adjusted_context ? &*state.adjusted_context : nullptr, plan.threads);
    return std::nullopt;
}
