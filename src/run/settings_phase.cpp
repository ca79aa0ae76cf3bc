#include "run/settings_phase.h"

#include <sys/stat.h>

#include "run/console.h"
#include "run/run_notes.h"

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

PhaseOutcome settings_phase(RunPlan& plan, RunState& state) {
    Parameters params;
    if (!read_parameters(PARAMETER_FILE, params, &state.parameter_file))
        print_line(unopened_parameter_file_line(PARAMETER_FILE));
    echo_settings(params);
    print_to_stderr(settings_notes(params, state.parameter_file, file_exists));
    return make_run_plan(params, plan);
}
