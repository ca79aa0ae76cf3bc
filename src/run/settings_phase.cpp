/*
 * Turns the parameter file into a run plan, or into the failure that ends the run. A job worker
 * takes a short, silent path that only reads, checks the order and plans the scan; any other
 * process also echoes the settings, prints notes, refuses bad values and takes the checkpoint
 * lock. An empty outcome means the run may go on.
 */
#include "run/settings_phase.h"

#include <sys/stat.h>

#include <string>

#include "run/checkpoint_file.h"
#include "run/console.h"
#include "run/output_paths.h"
#include "run/run_notes.h"
#include "run/setting_checks.h"

namespace {

bool file_exists(const std::string& path) {
    struct stat st;
    // True for whatever stat can reach, a directory included; a failure of any kind, such as a
    // folder that may not be searched, counts as absent.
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

PhaseOutcome settings_phase(RunPlan& plan, RunState& state) {
    Parameters params;
    const bool opened = read_parameters(PARAMETER_FILE, params, &state.parameter_file);
    if (state.job_worker) {
        // Defaults would only lead to an empty data path; the missing file
        // is the cause worth naming. Rank 0 says everything else.
        if (!opened) return RunFailure{unopened_parameter_file_line(PARAMETER_FILE)};
        if (!supported_order(params))
            return RunFailure{"Its parameter file sets dim_epi " + std::to_string(params.dim_epi)};
        // Rank 0 refuses an unknown aic_missing value before it gives the
        // order to scan.
        make_scan_plan(params, plan);
        return std::nullopt;
    }
    // Not fatal here, unlike for a worker: the message is printed and the phase goes on with the
    // values params holds.
    if (!opened) print_line(unopened_parameter_file_line(PARAMETER_FILE));
    echo_settings(params);
    print_to_stderr(settings_notes(params, state.parameter_file, file_exists));
    if (PhaseOutcome failure = make_run_plan(params, plan)) return failure;
    if (PhaseOutcome refusal = refuse_filter_values(state.parameter_file.lines)) return refusal;
    // Taken before the clean-up below, so a run refused here or earlier has removed no
    // temporaries. The lock is stored in state and so outlasts this function.
    if (PhaseOutcome failure = lock_checkpoint(params.checkpoint, state.checkpoint_lock)) return failure;
    remove_stale_output_temporaries(params);
    return std::nullopt;
}
