#include "run/run_phases.h"

#include <utility>

#include "base/combinations.h"
#include "base/file_paths.h"
#include "data/plink_loader.h"

std::vector<std::string> data_file_paths(const Parameters& params) {
    std::vector<std::string> data_files = {params.infile};
    if (is_plink_bed_path(params.infile)) {
        data_files.push_back(plink_companion_path(params.infile, ".bim"));
        data_files.push_back(plink_companion_path(params.infile, ".fam"));
    }
    if (!params.phenotypes.empty()) data_files.push_back(params.phenotypes);
    return data_files;
}

namespace {

// An output path that can be written and is none of the data files.
std::string output_path_refusal(const std::string& label, const std::string& path, const Parameters& params) {
    if (!results_file_writable(path)) return "Cannot write the " + label + " \"" + path + "\"";
    for (const std::string& data_file : data_file_paths(params))
        if (same_file(path, data_file))
            return "The " + label + " \"" + path + "\" is the data file \"" + data_file + "\"";
    return std::string();
}

// A second output beside the results file, when its path is set.
std::string extra_output_refusal(const std::string& label, const std::string& path, const Parameters& params) {
    if (path.empty()) return std::string();
    if (path == params.outfile || same_file(path, params.outfile))
        return "The " + label + " \"" + path + "\" is the results file \"" + params.outfile + "\"";
    return output_path_refusal(label, path, params);
}

}  // namespace

std::string results_path_refusal(const Parameters& params) {
    return output_path_refusal("results file", params.outfile, params);
}

std::string tsv_path_refusal(const Parameters& params) { return extra_output_refusal("tsv file", params.tsv, params); }

std::string report_path_refusal(const Parameters& params) {
    const std::pair<const char*, const std::string*> others[] = {{"tsv file", &params.tsv},
                                                                 {"checkpoint", &params.checkpoint}};
    for (const auto& other : others)
        if (!params.report.empty() && (params.report == *other.second || same_file(params.report, *other.second)))
            return "The report file \"" + params.report + "\" is the " + other.first + " \"" + *other.second + "\"";
    return extra_output_refusal("report file", params.report, params);
}

bool aic_missing_mode(const Parameters& params, AicMissing& mode) {
    if (params.aic_missing.empty() || params.aic_missing == "keep") mode = AicMissing::keep;
    else if (params.aic_missing == "drop") mode = AicMissing::drop;
    else return false;
    return true;
}

std::string aic_missing_refusal(const Parameters& params) {
    AicMissing mode;
    if (aic_missing_mode(params, mode)) return std::string();
    return "Unknown aic_missing value \"" + params.aic_missing +
           "\" in parameters.txt: write aic_missing keep or aic_missing drop";
}

DataSettings data_settings(const Parameters& params) {
    return DataSettings{params.phenotypes, params.maf, params.geno, resolve_thread_count(params.threads)};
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
