// The run with its console transcript: the phases of run_phases.h in order,
// each followed by the lines that tell the user what it found. Every console
// line of a run is written here, and a run that stops before its end stops
// through `stop_with`.

#include "run/run_driver.h"

#include <gsl/gsl_errno.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>

#include "data/load_genotype_data.h"
#include "run/progress_lines.h"
#include "search/combinations.h"

namespace {

int64_t clock_milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void print_line(const std::string& line) { std::cout << line << std::endl; }

// The one way a run ends early: its line, then its exit status.
int stop_with(const std::string& line, int exit_status = 1) {
    print_line(line);
    return exit_status;
}

void echo_settings(const Parameters& params) {
    print_line("--------Initializing parameters--------");
    std::cout << "Dimension of epistatic iteraction: " << params.dim_epi << std::endl;
    std::cout << "P-value after Bonferroni correction: " << params.alpha << std::endl;
    std::cout << "Input file path: " << params.infile << std::endl;
    std::cout << "Output file path: " << params.outfile << std::endl;
}

void echo_data_set(const GenotypeData& data) {
    std::cout << std::endl;
    print_line("-------Reading data completed!--------");
    std::cout << "Number of loci: " << data.locus_count << std::endl;
    std::cout << "Number of samples: " << data.sample_count << std::endl;
}


void print_elapsed(int64_t start) {
    const int64_t end = clock_milliseconds();
    const double seconds = static_cast<double>(end - start) / 1000.0;
    std::cout << std::endl;
    std::cout << "The total time: " << seconds << " seconds" << std::endl;
}

}  // namespace

int run_epifront(const DistributedScan* distributed) {
    const int64_t start = clock_milliseconds();
    // A p-value is computed for any statistic; GSL must return, not abort.
    gsl_set_error_handler_off();

    // Settings: a missing file leaves the defaults, which the checks refuse.
    Parameters params;
    if (!read_parameters(PARAMETER_FILE, params)) print_line(unopened_parameter_file_line(PARAMETER_FILE));
    echo_settings(params);
    if (!supported_order(params)) return stop_with("\nSorry...this version is only for 2-loci epistasis", 0);
    const std::string refusal = results_path_refusal(params);
    if (!refusal.empty()) return stop_with(refusal);

    // The data set, and every other process of a job with the same one.
    print_line("-------------Reading data-------------");
    GenotypeData data;
    std::string error;
    if (!load_genotype_data(params.infile, data, error)) return stop_with(error);
    echo_data_set(data);
    if (distributed) {
        const std::string not_ready = distributed->ready(data);
        if (!not_ready.empty()) return stop_with(not_ready);
    }

    // The scan, with its progress lines.
    const int64_t combinations = binomial_coefficient(data.locus_count, 2);
    std::cout << std::endl;
    print_line("Computing K2 score and AIC score...");
    ProgressLines progress(combinations, params.progress);
    const auto print_due = [&](int64_t scored) {
        const std::string lines = progress.due(scored);
        if (!lines.empty()) std::cout << lines << std::flush;
    };
    print_due(0);
    const ScanOptions options{resolve_thread_count(params.threads), print_due};
    const std::vector<ScoredPair> front = scan_all_pairs(data, options, distributed);
    print_line("Nondominated sorting...");

    // The results file. A file that cannot take the first table is not
    // given the screen; the first write error is the run's last line.
    ResultsFile results;
    if (open_results_file(results, params.outfile)) write_front_table(results, data, front);
    if (results.error.empty()) {
        print_line("Post processing...");
        write_screen_table(results, data, front, params.alpha / static_cast<double>(combinations));
    }
    release_genotype_data(data);
    // The file is put in place whole or not at all, before the run says it
    // has ended.
    if (!close_results_file(results)) return stop_with(results.error);
    print_elapsed(start);
    return 0;
}
