/*
 * Closes the results file, then writes the tsv table and the report if asked for, and stops at the
 * first failure, so the outputs after it are not attempted.
 */
#include "run/outputs_phase.h"

#include "run/report_phase.h"

PhaseOutcome outputs_phase(const RunPlan& plan, RunState& state) {
    if (!close_results_file(state.results)) return RunFailure{state.results.error};
    std::string error;
    if (!plan.settings.tsv.empty() && !write_tsv_table(plan.settings.tsv, state.data.locus_names, state.tsv_rows, error))
        return RunFailure{error};
    if (state.page) {
        const std::string failure = write_report(plan.settings.report, *state.page);
        if (!failure.empty()) return RunFailure{failure};
    }
    return std::nullopt;
}
