#include "run/run_plan.h"

#include "data/plink_loader.h"
#include "run/settings/output_paths.h"
#include "search/scoring_pass.h"

namespace {

std::vector<std::string> data_file_paths(const Parameters& settings) {
    std::vector<std::string> data_files = {settings.infile};
    if (is_plink_bed_path(settings.infile)) {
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

PhaseOutcome read_firth(const std::string& value, FirthUse& use) {
    if (value.empty() || value == "fallback") use = FirthUse::fallback;
    else if (value == "always") use = FirthUse::always;
    else if (value == "no") use = FirthUse::no;
    else
        return RunFailure{"Unknown firth value \"" + value +
                          "\" in parameters.txt: write firth fallback, firth always or firth no"};
    return std::nullopt;
}

}  // namespace

PhaseOutcome make_scan_plan(const Parameters& settings, RunPlan& plan) {
    if (!supported_order(settings)) return RunFailure{"\nSorry...this version is only for 2-loci epistasis", 0};
    plan.settings = settings;
    plan.threads = resolve_thread_count(settings.threads);
    plan.data_files = data_file_paths(settings);
    plan.data = DataSettings{settings.phenotypes, settings.maf, settings.geno, plan.threads};
    plan.keep_passed = !settings.tsv.empty() || !settings.report.empty();
    if (PhaseOutcome failure = read_aic_missing(settings.aic_missing, plan.aic_missing)) return failure;
    if (PhaseOutcome failure = read_aic_nan(settings.aic_nan, plan.drop_nan_aic)) return failure;
    return read_firth(settings.firth, plan.firth);
}

PhaseOutcome make_run_plan(const Parameters& settings, RunPlan& plan) {
    if (PhaseOutcome failure = make_scan_plan(settings, plan)) return failure;
    return check_output_paths(settings, plan.data_files);
}
