#pragma once
// The phases of one run. Each returns what it found and prints nothing: the
// plain driver and rank 0 of an MPI job (run_driver.cpp) turn what they
// return into the console transcript, the other ranks of a job
// (mpi/mpi_worker.cpp) into their status for rank 0.
//
//   settings   read_parameters (run/parameters.h), make_run_plan
//              (run/run_plan.h)
//   data       load_genotype_data (data/load_genotype_data.h) with the plan's
//              data settings
//   scan       scan_pairs, or score_pairs on a share of the pairs
//   results    write_front_table, write_screen_table, then collect_tsv_rows
//              (run/tsv_rows.h) for the table for programs
//   report     gather_report_content and write_report (run/report_phase.h),
//              when `report` is set

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/genotype_data.h"
#include "data/load_genotype_data.h"
#include "report/results_file.h"
#include "run/parameters.h"
#include "run/run_plan.h"
#include "search/nondominated_front.h"
#include "search/post_processing.h"
#include "search/scoring_pass.h"
#include "stats/k2_score.h"

// A scan of every pair spread over several processes (run/mpi/), which a run
// uses in place of its own scoring pass when one is given.
struct DistributedScan {
    // Called once the data set is loaded: the console line that ends the run
    // with exit status 1, or "" when every process is ready to scan.
    std::function<std::string(const GenotypeData& data)> ready;
    // The front of the pairs of `gaps` (ascending ranges), with the contract
    // of score_pairs on a share: `options.on_progress` hears, on the calling
    // thread and in increasing order, of the gaps' pairs scored from their
    // first without a gap, and `options.record` gets every process's
    // completed blocks.
    std::function<NondominatedFront(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                    const std::vector<ScoringRange>& gaps, const ScanOptions& options)>
        scan;
    // Processes that share the scan, for the report.
    int processes = 1;
};

// The front of the pairs of `gaps`: this process's own scoring pass, or
// `distributed` when given.
NondominatedFront scan_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                             const std::vector<ScoringRange>& gaps, const ScanOptions& options,
                             const DistributedScan* distributed);

// What the screen found: how many pairs of the front's loci it tested and
// how many passed, and, when asked for, the pairs that pass in the order of
// the screen (with a lax alpha they may be nearly all of the tested pairs).
struct ScreenOutcome {
    int64_t front_loci = 0;
    int64_t tested = 0;
    int64_t passed_count = 0;
    std::vector<SignificantPair> passed;
};

// The results file's two tables: the front with its scores, then the pairs
// of the front's loci that pass the screen. Each stops at the first write
// error, which stays in `results.error`.
void write_front_table(ResultsFile& results, const GenotypeData& data, const std::vector<ScoredPair>& front);
ScreenOutcome write_screen_table(ResultsFile& results, const GenotypeData& data,
                                 const std::vector<ScoredPair>& front, double bonferroni_threshold,
                                 bool keep_passed, const ScreenProgress& on_tested = nullptr);
