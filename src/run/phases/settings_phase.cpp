#include "run/phases/settings_phase.h"

#include <sys/stat.h>

#include <string>

#include "run/checkpoint/checkpoint_file.h"
#include "run/console/console.h"
#include "run/console/interrupts.h"
#include "run/console/log_file.h"
#include "run/console/console_copy.h"
#include "run/phases/output_locks.h"
#include "run/settings/run_settings.h"
#include "run/settings/output_paths.h"
#include "run/notes/run_notes.h"
#include "run/settings/setting_checks.h"

namespace {

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void echo_settings(const Parameters& params) {
    print_line("--------Initializing parameters--------");
    std::cout << "Dimension of epistatic iteraction: " << params.dim_epi << std::endl;
    std::cout << "P-value after Bonferroni correction: " << params.alpha << std::endl;
    std::cout << "Input file path: " << params.infile << std::endl;
    std::cout << "Output file path: " << params.outfile << std::endl;
}

}  // namespace

Failure settings_phase(RunPlan& plan, RunState& state) {
    RunSettings settings;
    if (Failure failure = read_run_settings(*state.command_line, settings)) return failure;
    const Parameters& params = settings.params;
    state.keys_set = settings.keys_set;
    if (state.job_worker) {
        // Defaults would only lead to an empty data path; the missing file
        // is the cause worth naming. Rank 0 says everything else.
        if (!settings.unopened_line.empty()) return Error{ErrorKind::io, settings.unopened_line};
        if (!supported_order(params))
            return Error{ErrorKind::inconsistent_input, "Its parameter file sets dim_epi " + std::to_string(params.dim_epi)};
        // Rank 0 refuses an unknown aic_missing value before it gives the
        // order to scan.
        make_scan_plan(params, plan);
        return std::nullopt;
    }
    // A missing ./parameters.txt leaves the defaults (or the flags), which
    // the checks refuse.
    if (!settings.unopened_line.empty()) print_line(settings.unopened_line);
    echo_settings(params);
    print_to_stderr(settings.notes);
    print_to_stderr(settings_notes(params, settings.facts, file_exists, settings.places));
    print_to_stderr(unset_alpha_notes(params, settings.places));
    if (Failure failure = make_run_plan(params, plan, settings.places)) return failure;
    if (plan.settled_end) return std::nullopt;
    if (Failure refusal = refuse_setting_values(settings.facts.lines, settings.facts.path)) return refusal;
    if (Failure refusal = refuse_flag_setting_values(*state.command_line)) return refusal;
    if (state.command_line->params_named)
        if (Failure clash = check_output_paths(params, plan.data_files, state.command_line->params_file, true))
            return clash;
    if (Failure failure = lock_checkpoint(params.checkpoint, state.checkpoint_lock)) return failure;
    remove_on_interrupt(state.checkpoint_lock.lock.lock_path);
    if (Failure failure = lock_outputs(params, state.output_locks)) return failure;
    for (const PlaceLock& lock : state.output_locks.held) remove_on_interrupt(lock.lock_path);
    remove_stale_output_temporaries(params);
    // The log, once its path is known to be usable, gets everything so far.
    if (params.log.empty()) forget_console_copy();
    else if (Failure failure = start_run_log(plan, state.command_words)) return failure;
    return std::nullopt;
}
