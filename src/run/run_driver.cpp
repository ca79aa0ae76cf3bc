#include "run/run_driver.h"

#include <gsl/gsl_errno.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>

#include "data/genotype_data.h"
#include "data/load_genotype_data.h"
#include "data/plink_loader.h"
#include "report/results_file.h"
#include "run/parameters.h"
#include "search/combinations.h"
#include "search/nondominated_front.h"
#include "search/post_processing.h"
#include "search/scoring_pass.h"
#include "stats/k2_score.h"

namespace {

constexpr int64_t PROGRESS_INTERVAL = 50;

int64_t clock_milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void echo_settings(const Parameters& params) {
    std::cout << "--------Initializing parameters--------" << std::endl;
    std::cout << "Dimension of epistatic iteraction: " << params.dim_epi << std::endl;
    std::cout << "P-value after Bonferroni correction: " << params.alpha << std::endl;
    std::cout << "Input file path: " << params.infile << std::endl;
    std::cout << "Output file path: " << params.outfile << std::endl;
}

// Prints the progress line of every multiple of the interval whose pairs
// before it have all been scored, in one write per call.
class ProgressPrinter {
public:
    explicit ProgressPrinter(int64_t combinations) : combinations_(combinations) {}
    void on_scored(int64_t scored) {
        std::string lines;
        while (next_ <= combinations_ && next_ - 1 <= scored) {
            lines += std::to_string(next_) + "th/ " + std::to_string(combinations_) + " combinations;\n";
            next_ += PROGRESS_INTERVAL;
        }
        if (!lines.empty()) std::cout << lines << std::flush;
    }

private:
    int64_t combinations_;
    int64_t next_ = PROGRESS_INTERVAL;
};

// Both scores of every pair, with the progress lines; the front comes back
// in ascending combination index.
std::vector<ScoredPair> scoring_phase(const GenotypeData& data, const Parameters& params, int64_t combinations,
                                      const DistributedScan* distributed) {
    std::cout << std::endl;
    std::cout << "Computing K2 score and AIC score..." << std::endl;
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    ProgressPrinter progress(combinations);
    progress.on_scored(0);
    const int threads = resolve_thread_count(params.threads);
    const ScoredPrefixCallback on_progress = [&](int64_t scored) { progress.on_scored(scored); };
    const NondominatedFront front =
        distributed ? distributed->scan(data, log_factorials, combinations, threads, on_progress)
                    : score_pairs(data, log_factorials, ScoringRange{0, combinations}, threads, on_progress);
    return sorted_members(front);
}

void write_nondominated_table(ResultsFile& results, const GenotypeData& data, const std::vector<ScoredPair>& front) {
    write_nondominated_head(results);
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(data.locus_count, member.index);
        write_row(results, data.locus_names[pair.first], data.locus_names[pair.second], member.k2, member.aic);
    }
}

void post_processing_phase(ResultsFile& results, const GenotypeData& data, const std::vector<ScoredPair>& front,
                           double bonferroni_threshold) {
    std::cout << "Post processing..." << std::endl;
    write_final_table_head(results);
    post_processing_screen(data, front_locus_union(front, data.locus_count), bonferroni_threshold,
                           [&](const SignificantPair& pair) {
                               write_row(results, data.locus_names[pair.first], data.locus_names[pair.second],
                                         pair.statistic, pair.p_value);
                           });
}

// Checked before the scan, which may take hours, so that its results cannot
// be lost to a path that was never writable, nor destroy the data they come
// from (a fileset's .bim and .fam are its data as much as the .bed).
bool results_path_acceptable(const Parameters& params) {
    if (!results_file_writable(params.outfile)) {
        std::cout << "Cannot write the results file \"" << params.outfile << "\"" << std::endl;
        return false;
    }
    std::vector<std::string> data_files = {params.infile};
    if (is_plink_bed_path(params.infile)) {
        data_files.push_back(plink_companion_path(params.infile, ".bim"));
        data_files.push_back(plink_companion_path(params.infile, ".fam"));
    }
    for (const std::string& data_file : data_files) {
        if (same_file(params.outfile, data_file)) {
            std::cout << "The results file \"" << params.outfile << "\" is the data file \"" << data_file << "\""
                      << std::endl;
            return false;
        }
    }
    return true;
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

    Parameters params;
    read_parameters("parameters.txt", params);
    echo_settings(params);

    if (params.dim_epi != 2) {
        std::cout << std::endl;
        std::cout << "Sorry...this version is only for 2-loci epistasis" << std::endl;
        return 0;
    }

    if (!results_path_acceptable(params)) return 1;

    GenotypeData data;
    if (!load_genotype_data(params.infile, data)) return 1;
    if (distributed && !distributed->ready(data)) return 1;

    const int64_t combinations = binomial_coefficient(data.locus_count, 2);
    const double bonferroni_threshold = params.alpha / static_cast<double>(combinations);

    const std::vector<ScoredPair> front = scoring_phase(data, params, combinations, distributed);
    std::cout << "Nondominated sorting..." << std::endl;

    ResultsFile results;
    if (open_results_file(results, params.outfile)) write_nondominated_table(results, data, front);
    // A results file that cannot take the first table is reported at once,
    // not after the screen.
    if (results.error.empty()) post_processing_phase(results, data, front, bonferroni_threshold);

    release_genotype_data(data);
    if (!results.error.empty()) {
        std::cout << results.error << std::endl;
        close_results_file(results);
        return 1;
    }
    print_elapsed(start);
    if (!close_results_file(results)) {
        std::cout << results.error << std::endl;
        return 1;
    }
    return 0;
}
