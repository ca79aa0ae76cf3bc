#include "run/phases/outputs_phase.h"

#include "run/phases/outputs_in_place.h"

PhaseOutcome outputs_phase(const RunPlan& plan, RunState& state) {
    const Parameters& settings = plan.settings;
    const bool with_tsv = !settings.tsv.empty() && state.results.error.empty();
    return put_outputs_in_place(
        state.results,
        with_tsv ? std::optional<TsvOutput>(TsvOutput{settings.tsv, &state.data.locus_names, &state.tsv_rows})
                 : std::nullopt,
        state.page ? std::optional<ReportOutput>(ReportOutput{settings.report, &*state.page}) : std::nullopt,
        1 + !settings.tsv.empty() + !settings.report.empty());
}
