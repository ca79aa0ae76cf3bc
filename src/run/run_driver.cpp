// The run: its phases in order (run_phases.h lists them). A run that stops
// before its end says why in one place, `end_early`.

#include "run/run_driver.h"

#include <gsl/gsl_errno.h>

#include "base/clock.h"
#include "run/phases/checkpoint_start_phase.h"
#include "run/phases/closing_phase.h"
#include "run/console/console.h"
#include "run/phases/data_phase.h"
#include "run/console/failure_echo.h"
#include "run/console/interrupts.h"
#include "run/phases/outputs_phase.h"
#include "run/phases/follow_up_phase.h"
#include "run/phases/report_phase.h"
#include "run/phases/results_phase.h"
#include "run/phases/scan_phase.h"
#include "run/phases/settings_phase.h"
#include "run/phases/tsv_phase.h"

namespace {

// The one place where a run that ends early says why.
int end_early(const RunFailure& failure) {
    print_line(failure.line);
    const std::string for_errors = failure_line_for_errors(failure.line, output_and_errors_are_one_file());
    if (!for_errors.empty()) print_to_stderr({for_errors});
    return failure.exit_status;
}

}  // namespace

int run_epifront(const DistributedScan* distributed, const CommandLine& line,
                 const std::vector<std::string>& command_words, const RunTimings& timings) {
    RunState state;
    state.start_ms = monotonic_milliseconds();
    // SIGINT and SIGTERM end the run alike in every phase.
    watch_interrupts();
    state.distributed = distributed;
    state.checkpoint_interval_ms = timings.checkpoint_interval_ms;
    state.command_line = &line;
    state.command_words = command_words;
    // A p-value is computed for any statistic; GSL must return, not abort.
    gsl_set_error_handler_off();

    RunPlan plan;
    // The settings, echoed and checked once: the plan of the run.
    if (const PhaseOutcome failure = settings_phase(plan, state)) return end_early(*failure);
    // The data set, and every other process of a job with the same one.
    if (const PhaseOutcome failure = data_phase(plan, state)) return end_early(*failure);
    // What an earlier run of the same scan has left in the checkpoint.
    if (const PhaseOutcome failure = checkpoint_start_phase(plan, state)) return end_early(*failure);
    // The front of every pair, with the progress lines.
    if (const PhaseOutcome failure = scan_phase(plan, state)) return end_early(*failure);
    // The results file's two tables, the screen recorded as it runs.
    if (const PhaseOutcome failure = results_phase(plan, state)) return end_early(*failure);
    // The facts of every pair that the table for programs or the page shows.
    if (const PhaseOutcome failure = follow_up_phase(plan, state)) return end_early(*failure);
    // The rows of the table for programs, from the front and the record.
    if (const PhaseOutcome failure = tsv_phase(plan, state)) return end_early(*failure);
    // The report's content, from the same.
    if (const PhaseOutcome failure = report_phase(plan, state)) return end_early(*failure);
    // Every output put in place, whole, before the run says it has ended.
    if (const PhaseOutcome failure = outputs_phase(plan, state)) return end_early(*failure);
    // The elapsed time and the closing summary.
    if (const PhaseOutcome failure = closing_phase(plan, state)) return end_early(*failure);
    return 0;
}
