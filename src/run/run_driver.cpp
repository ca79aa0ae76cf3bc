// The run: its phases in order (run_phases.h lists them). A run that stops
// before its end says why in one place, `end_early`: on an Error, with the
// exit status of its kind, or where its settings end it, with 0.

#include "run/run_driver.h"

#include <gsl/gsl_errno.h>

#include "base/clock.h"
#include "run/phases/checkpoint_start_phase.h"
#include "run/phases/closing_phase.h"
#include "run/phases/covariate_phase.h"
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
int end_early(const std::string& line, int status) {
    print_line(line);
    const std::string for_errors = failure_line_for_errors(line, output_and_errors_are_one_file());
    if (!for_errors.empty()) print_to_stderr({for_errors});
    return status;
}

int end_early(const Error& error) { return end_early(error.message, exit_status(error.kind)); }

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
    if (const Failure failure = settings_phase(plan, state)) return end_early(*failure);
    if (plan.settled_end) return end_early(*plan.settled_end, 0);
    // The data set, and every other process of a job with the same one.
    if (const Failure failure = data_phase(plan, state)) return end_early(*failure);
    // The covariates of the adjusted fits, for the samples loaded.
    if (const Failure failure = covariate_phase(plan, state)) return end_early(*failure);
    // What an earlier run of the same scan has left in the checkpoint.
    if (const Failure failure = checkpoint_start_phase(plan, state)) return end_early(*failure);
    // The front of every pair, with the progress lines.
    if (const Failure failure = scan_phase(plan, state)) return end_early(*failure);
    // The results file's two tables, the screen recorded as it runs.
    if (const Failure failure = results_phase(plan, state)) return end_early(*failure);
    // The facts of every pair that the table for programs or the page shows.
    if (const Failure failure = follow_up_phase(plan, state)) return end_early(*failure);
    // The rows of the table for programs, from the front and the record.
    if (const Failure failure = tsv_phase(plan, state)) return end_early(*failure);
    // The report's content, from the same.
    if (const Failure failure = report_phase(plan, state)) return end_early(*failure);
    // Every output put in place, whole, before the run says it has ended.
    if (const Failure failure = outputs_phase(plan, state)) return end_early(*failure);
    // The elapsed time and the closing summary.
    if (const Failure failure = closing_phase(plan, state)) return end_early(*failure);
    return 0;
}
