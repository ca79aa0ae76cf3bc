#pragma once
// The phases of one run, in order, each in its own file with the signature
// `Failure NAME_phase(const RunPlan& plan, RunState& state)`: it reads
// the plan and the state, adds its part to the state, prints its own console
// lines and returns the Error (base/error.h) when the run must end there
// (run_driver.cpp prints it).
//
//   settings_phase.h          parameters.txt, the echo, the plan
//   data_phase.h              the data set
//   covariate_phase.h         the covariates of the adjusted fits
//   checkpoint_start_phase.h  what an earlier run left in the checkpoint
//   scan_phase.h              the front of every pair
//   results_phase.h           the results file's tables, the screen's record, the page's pairs
//   follow_up_phase.h        the facts of every pair an output shows
//   tsv_phase.h               the rows of the table for programs
//   report_phase.h            the report's content
//   outputs_phase.h           every output put in place
//   closing_phase.h           the elapsed time and the closing summary
//
// An MPI job (run/mpi/) runs the same phases on rank 0 with the scan spread
// over the job through DistributedScan.

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "data/genotype_data.h"
#include "search/nondominated_front.h"
#include "search/scoring_pass.h"
#include "stats/k2_score.h"

// A scan of every pair spread over several processes (run/mpi/), which a run
// uses in place of its own scoring pass when one is given.
struct DistributedScan {
    // Called once the data set is loaded: the failure that ends the run, or
    // nothing when every process is ready to scan.
    std::function<Failure(const GenotypeData& data)> ready;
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
