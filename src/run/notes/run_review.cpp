/*
 * Fills the part of the closing summary that depends on the data and gathers the notes printed
 * after it. review_run takes one of two paths: with plan.failed_fits_off it sorts the pairs kept
 * off by the cause of their failed fit and returns early, otherwise it counts the causes of
 * undefined AICs and puts their notes before those on missing calls. The caller's summary is
 * changed in place.
 */
#include "run/notes/run_review.h"

#include "base/text.h"
#include "data/plink_loader.h"
#include "run/notes/front_notes.h"

// The fileset is asked about first, so a phenotypes setting is not named for one. A table without
// loci gives a quoted empty name.
std::string class_source_text(const GenotypeData& data, DataFormat format, const Parameters& settings) {
    if (format == DataFormat::plink_fileset)
        return "the phenotype of " + quoted(plink_companion_path(settings.infile, ".fam"));
    if (!settings.phenotypes.empty()) return "the phenotype file " + quoted(settings.phenotypes);
    return "the last column, " + quoted(data.locus_names.empty() ? std::string() : data.locus_names.back());
}

std::vector<std::string> review_run(const GenotypeData& data, const std::vector<ScoredPair>& front,
                                    const std::vector<ScoredPair>& kept_off, const RunPlan& plan,
                                    RunSummary& summary) {
    summary.class_source = class_source_text(data, plan.data.format, plan.settings);
    summary.cases = data.class_totals[1];
    summary.controls = data.class_totals[0];
    summary.failed_fits_dropped = plan.failed_fits_off;
    if (plan.failed_fits_off) {
        // Every pair whose AIC is not a number failed its fit, so the front
        // holds none, and what was kept off is said by the failure's cause.
        summary.kept_off = failed_fit_causes(data, kept_off, front, plan.aic_missing);
        return missing_call_notes(missing_call_counts(data, front), plan.settings);
    }
    summary.nan_aic_dropped = plan.drop_nan_aic;
    // Dropped pairs are found in kept_off; without the drop they still stand in the front, so the
    // causes are counted there.
    const std::vector<ScoredPair>& undefined = plan.drop_nan_aic ? kept_off : front;
    const NanAicCauses causes = nan_aic_causes(data, undefined, plan.aic_missing);
    if (plan.drop_nan_aic) summary.kept_off = causes;
    std::vector<std::string> notes =
        nan_aic_notes(causes, static_cast<int64_t>(front.size()), plan.drop_nan_aic, plan.settings);
    for (const std::string& line : missing_call_notes(missing_call_counts(data, front), plan.settings))
        notes.push_back(line);
    return notes;
}
