#include "run/run_phases.h"

#include "data/plink_loader.h"
#include "search/combinations.h"

std::vector<std::string> data_file_paths(const Parameters& params) {
    std::vector<std::string> data_files = {params.infile};
    if (is_plink_bed_path(params.infile)) {
        data_files.push_back(plink_companion_path(params.infile, ".bim"));
        data_files.push_back(plink_companion_path(params.infile, ".fam"));
    }
    return data_files;
}

std::string results_path_refusal(const Parameters& params) {
    if (!results_file_writable(params.outfile)) return "Cannot write the results file \"" + params.outfile + "\"";
    for (const std::string& data_file : data_file_paths(params))
        if (same_file(params.outfile, data_file))
            return "The results file \"" + params.outfile + "\" is the data file \"" + data_file + "\"";
    return std::string();
}

NondominatedFront scan_pairs(const GenotypeData& data, const std::vector<ScoringRange>& gaps,
                             const ScanOptions& options, const DistributedScan* distributed) {
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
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

void write_screen_table(ResultsFile& results, const GenotypeData& data, const std::vector<ScoredPair>& front,
                        double bonferroni_threshold, const ScreenProgress& on_tested) {
    write_final_table_head(results);
    post_processing_screen(data, front_locus_union(front, data.locus_count), bonferroni_threshold,
                           [&](const SignificantPair& pair) {
                               write_row(results, data.locus_names[pair.first], data.locus_names[pair.second],
                                         pair.statistic, pair.p_value);
                           },
                           on_tested);
}
