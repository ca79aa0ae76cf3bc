#include "run/run_phases.h"

#include "base/combinations.h"

NondominatedFront scan_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                             const std::vector<ScoringRange>& gaps, const ScanOptions& options,
                             const DistributedScan* distributed) {
    return distributed ? distributed->scan(data, log_factorials, gaps, options)
                       : score_pairs(data, log_factorials, gaps, options);
}

void write_front_table(ResultsFile& results, const GenotypeData& data, const std::vector<ScoredPair>& front) {
    write_nondominated_head(results);
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(data.locus_count, member.index);
        write_row(results, data.locus_names[pair.first], data.locus_names[pair.second], member.k2, member.aic);
    }
}

ScreenOutcome write_screen_table(ResultsFile& results, const GenotypeData& data,
                                 const std::vector<ScoredPair>& front, double bonferroni_threshold,
                                 bool keep_passed, const ScreenProgress& on_tested) {
    write_final_table_head(results);
    ScreenOutcome outcome;
    const std::vector<int> loci = front_locus_union(front, data.locus_count);
    outcome.front_loci = static_cast<int64_t>(loci.size());
    outcome.tested = binomial_coefficient(outcome.front_loci, 2);
    post_processing_screen(
        data, loci, bonferroni_threshold,
        [&](const SignificantPair& pair) {
            write_row(results, data.locus_names[pair.first], data.locus_names[pair.second], pair.statistic,
                      pair.p_value);
            ++outcome.passed_count;
            if (keep_passed) outcome.passed.push_back(pair);
        },
        on_tested);
    return outcome;
}
