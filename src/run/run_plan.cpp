#include "run/run_plan.h"

#include "data/plink_loader.h"
#include "run/settings/output_paths.h"
#include "search/scoring_pass.h"

namespace {

std::vector<std::string> data_file_paths(const Parameters& settings, DataFormat format) {
    std::vector<std::string> data_files = {settings.infile};
    if (format == DataFormat::plink_fileset) {
        data_files.push_back(plink_companion_path(settings.infile, ".bim"));
        data_files.push_back(plink_companion_path(settings.infile, ".fam"));
    }
    if (!settings.phenotypes.empty()) data_files.push_back(settings.phenotypes);
    return data_files;
}

PhaseOutcome read_aic_missing(const std::string& value, AicMissing& mode) {
    if (value.empty() || value == "keep") mode = AicMissing::keep;
    else if (value == "drop") mode = AicMissing::drop;
    else
        return RunFailure{"Unknown aic_missing value \"" + value +
                          "\" in parameters.txt: write aic_missing keep or aic_missing drop"};
    return std::nullopt;
}

PhaseOutcome read_aic_nan(const std::string& value, bool& drop) {
    if (value.empty() || value == "keep") drop = false;
    else if (value == "drop") drop = true;
    else
        return RunFailure{"Unknown aic_nan value \"" + value + "\" in parameters.txt: write aic_nan keep or aic_nan drop"};
    return std::nullopt;
}

}  // namespace

PhaseOutcome make_scan_plan(const Parameters& settings, RunPlan& plan) {
    if (!supported_order(settings)) return RunFailure{"\nSorry...this version is only for 2-loci epistasis", 0};
    plan.settings = settings;
    plan.threads = resolve_thread_count(settings.threads);
    plan.data = DataSettings{settings.phenotypes, settings.maf, settings.geno, plan.threads,
                             data_format_of(settings.infile)};
    plan.data_files = data_file_paths(settings, plan.data.format);
    plan.keep_passed = !settings.tsv.empty() || !settings.report.empty();
    if (PhaseOutcome failure = read_aic_missing(settings.aic_missing, plan.aic_missing)) return failure;
    return read_aic_nan(settings.aic_nan, plan.drop_nan_aic);
}

PhaseOutcome make_run_plan(const Parameters& settings, RunPlan& plan) {
    if (PhaseOutcome failure = make_scan_plan(settings, plan)) return failure;
    return check_output_paths(settings, plan.data_files);
}
