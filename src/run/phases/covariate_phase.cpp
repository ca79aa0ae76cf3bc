/*
 * Reads the covariate file for the samples already loaded and hands the result to the state for
 * the follow-up fits. The state is set only after a successful read, so a failure leaves
 * state.covariates as it was.
 */
#include "run/phases/covariate_phase.h"

#include "base/text.h"
#include "run/console/console.h"

Failure covariate_phase(const RunPlan& plan, RunState& state) {
    const Parameters& settings = plan.settings;
    if (settings.covariates.empty() || state.job_worker) return std::nullopt;
    SampleCovariates covariates;
    if (Failure failure = read_covariate_file(settings.covariates, settings.covariate_names, state.data, covariates))
        return failure;
    print_line("Covariates: " + covariates_summary(covariates));
    if (covariates.without_row > 0)
        print_to_stderr({"Note: " + std::to_string(covariates.without_row) + " of the " +
                         std::to_string(state.data.sample_count) + " samples have no row in the covariate file " +
                         quoted(settings.covariates) + "; the adjusted fits leave them out."});
    // Moved last, because the lines above still read the local object.
    state.covariates = std::move(covariates);
    return std::nullopt;
}
