/*
 * Fills state.tsv_rows from the front, the screen, the follow-ups and any interaction result,
 * leaving the writing to later.
 */
#include "run/phases/tsv_phase.h"

#include "report/tsv_rows.h"

Failure tsv_phase(const RunPlan& plan, RunState& state) {
    if (plan.settings.tsv.empty()) return std::nullopt;
    state.tsv_rows = tsv_rows(state.data.locus_count, state.front, state.screen, state.follow_ups,
                              state.interaction ? &*state.interaction : nullptr);
    return std::nullopt;
}
