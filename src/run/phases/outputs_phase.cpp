/*
 * Turns the settings and the state into the arguments of put_outputs_in_place, with an absent
 * optional for each output not asked for. The table and the page are passed as pointers into the
 * state, not copied, so the state must stay unchanged until the call returns. The report depends
 * on state.page, not on the setting.
 */
#include "run/phases/outputs_phase.h"

#include "run/phases/output_failure.h"
#include "run/phases/outputs_in_place.h"

Failure outputs_phase(const RunPlan& plan, RunState& state) {
    const Parameters& settings = plan.settings;
    return put_outputs_in_place(
        state.results,
        !settings.tsv.empty() ? std::optional<TsvOutput>(TsvOutput{settings.tsv, &state.data.locus_names, &state.tsv_rows,
                                                                    state.covariates.has_value(),
                                                                    state.interaction.has_value()})
                 : std::nullopt,
        state.page ? std::optional<ReportOutput>(ReportOutput{settings.report, &*state.page}) : std::nullopt,
        !settings.log.empty(), outputs_asked(settings));
}
