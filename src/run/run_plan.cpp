/*
 * Resolves the settings into the plan in two layers. make_scan_plan settles the order, the
 * threads, the loader's settings and the choices given as words; make_run_plan calls it first,
 * then checks the named inputs and the output paths. A refusal can leave the plan partly filled,
 * so the returned Failure has to be tested before the plan is used.
 */
#include "run/run_plan.h"

#include <sys/stat.h>

#include "data/locus_lists.h"
#include "data/plink_loader.h"

#include "run/settings/named_inputs.h"
#include "run/settings/output_paths.h"
#include "run/settings/setting_checks.h"
#include "search/scoring_pass.h"

namespace {

// The infile comes first and unset settings add nothing: a PLINK fileset with covariates but no
// phenotypes gives four paths.
std::vector<std::string> data_file_paths(const Parameters& settings, DataFormat format) {
    std::vector<std::string> data_files = {settings.infile};
    if (format == DataFormat::plink_fileset) {
        data_files.push_back(plink_companion_path(settings.infile, ".bim"));
        data_files.push_back(plink_companion_path(settings.infile, ".fam"));
    }
    if (!settings.phenotypes.empty()) data_files.push_back(settings.phenotypes);
    if (!settings.covariates.empty()) data_files.push_back(settings.covariates);
    return data_files;
}

// Any stat failure counts as absent, a dangling link or an unsearchable folder included, while a
// directory counts as present.
bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

Failure make_scan_plan(const Parameters& settings, RunPlan& plan, const SettingPlaces& places) {
    if (!supported_order(settings)) {
        // An ending without error: the Failure stays empty and the later fields are not filled, so
        // a caller must test settled_end too.
        plan.settled_end = "\nSorry...this version is only for 2-loci epistasis";
        return std::nullopt;
    }
    plan.settings = settings;
    plan.threads = resolve_thread_count(settings.threads);
    // The values go in by position, and the thread count passed is the resolved one, so
    // plan.threads has to be set first.
    plan.data = DataSettings{settings.phenotypes, settings.maf, settings.geno, plan.threads,
                             data_format_of(settings.infile), DosageRule{}};
    plan.data.phenotype_coding =
        settings.phenotype_coding == "01" ? PhenotypeCoding::zero_one : PhenotypeCoding::one_two;
    // Y and MT are left out unless chr names them.
    ChromosomeList chromosomes;
    if (!settings.chr.empty() && !read_chromosome_list(settings.chr, chromosomes))
        plan.data.keep_haploid_chromosomes =
            on_chromosome_list(chromosomes, "Y") || on_chromosome_list(chromosomes, "MT");
    plan.data_files = data_file_paths(settings, plan.data.format);
    plan.keep_passed = !settings.tsv.empty() || !settings.report.empty();
    if (Failure refusal = refuse_read_setting_values(settings, places)) return refusal;
    // Nothing, or keep, keeps (the rows' checks refused every other value).
    plan.aic_missing = settings.aic_missing == "drop" ? AicMissing::drop : AicMissing::keep;
    plan.drop_nan_aic = settings.aic_nan == "drop";
    plan.failed_fits_off = settings.failed_fits == "drop";
    plan.firth = settings.firth == "always" ? FirthUse::always : settings.firth == "no" ? FirthUse::no
                                                                                       : FirthUse::fallback;
    plan.data.dosage.field = settings.dosage == "DS" ? DosageField::ds
                             : settings.dosage == "GP" ? DosageField::gp
                                                       : DosageField::none;
    plan.data.dosage.hard_call_threshold = settings.hard_call_threshold;
    return std::nullopt;
}

Failure make_run_plan(const Parameters& settings, RunPlan& plan, const SettingPlaces& places) {
    if (Failure failure = make_scan_plan(settings, plan, places)) return failure;
    // make_scan_plan returns no failure for an unsupported order; without this stop the checks
    // below could turn that ending into a refusal.
    if (plan.settled_end) return std::nullopt;
    if (Failure refusal = refuse_unnamed_inputs(settings, places, file_exists)) return refusal;
    return check_output_paths(settings, plan.data_files, "", !places.method_run);
}
