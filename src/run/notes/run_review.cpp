#include "run/notes/run_review.h"

#include "base/text.h"
#include "data/plink_loader.h"
#include "run/notes/front_notes.h"

std::string class_source_text(const GenotypeData& data, const Parameters& settings) {
    if (is_plink_bed_path(settings.infile))
        return "the phenotype of " + quoted(plink_companion_path(settings.infile, ".fam"));
    if (!settings.phenotypes.empty()) return "the phenotype file " + quoted(settings.phenotypes);
    return "the last column, " + quoted(data.locus_names.empty() ? std::string() : data.locus_names.back());
}

RunReview review_run(const GenotypeData& data, const std::vector<ScoredPair>& front,
                     const std::vector<ScoredPair>& kept_off, const RunPlan& plan) {
    RunReview review;
    review.class_source = class_source_text(data, plan.settings);
    review.cases = data.class_totals[1];
    review.controls = data.class_totals[0];
    review.nan_aic_dropped = plan.drop_nan_aic;
    const std::vector<ScoredPair>& undefined = plan.drop_nan_aic ? kept_off : front;
    const NanAicCauses causes = nan_aic_causes(data, undefined, plan.aic_missing);
    if (plan.drop_nan_aic) review.kept_off = causes;
    review.notes = nan_aic_notes(causes, static_cast<int64_t>(front.size()), plan.drop_nan_aic, plan.settings);
    for (const std::string& line : missing_call_notes(missing_call_counts(data, front), plan.settings))
        review.notes.push_back(line);
    return review;
}

void add_review(RunSummary& summary, const RunReview& review) {
    summary.class_source = review.class_source;
    summary.cases = review.cases;
    summary.controls = review.controls;
    summary.nan_aic_dropped = review.nan_aic_dropped;
    summary.kept_off = review.kept_off;
}
