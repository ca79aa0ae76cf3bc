/*
 * Chooses on each call between the job's shared scan and this process's own scoring pass, handing
 * both the same arguments.
 */
#include "run/run_phases.h"

NondominatedFront scan_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                             const std::vector<ScoringRange>& gaps, const ScanOptions& options,
                             const DistributedScan* distributed) {
    return distributed ? distributed->scan(data, log_factorials, gaps, options)
                       : score_pairs(data, log_factorials, gaps, options);
}
