/*
 * Words the warnings about what the front rests on. The tallies of undefined AICs go straight into
 * text, one note per cause. The note on missing calls takes two steps: one function walks the
 * front and gathers counts, another formats them and has the limit rounded down to a geno worth
 * suggesting. The front and the settings are only read.
 */
#include "run/notes/front_notes.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/combinations.h"
#include "stats/contingency_table.h"
#include "stats/single_locus_chi_square.h"

namespace {

// Keeps a filter that was never given apart from one given as 0, which prints "0".
std::string setting_text(const std::optional<double>& value) {
    if (!value) return "not set";
    std::ostringstream text;
    text << *value;
    return text.str();
}

std::string pairs_text(int64_t count) { return std::to_string(count) + (count == 1 ? " pair" : " pairs"); }

}  // namespace

// Each cause is a row with its tally, its explanation and its remedy; rows with a zero tally are
// skipped, so the notes keep the order of the table and all-zero tallies give none. `kept_off`
// changes the opening words and removes the advice to use aic_nan drop, which is then already in
// force.
std::vector<std::string> nan_aic_notes(const NanAicCauses& causes, int64_t front_pairs, bool kept_off,
                                       const Parameters& params) {
    const std::string filters = "(maf " + setting_text(params.maf) + ", geno " + setting_text(params.geno) + ")";
    const std::string drop_hint = kept_off ? "" : ", or keep such pairs off the front with aic_nan drop";
    // With aic_missing keep a missing call enters the model as the code 3, a
    // genotype of its own: a locus missing in most samples is nearly constant.
    const std::string missing_hint =
        params.aic_missing == "drop"
            ? std::string()
            : "; with aic_missing keep a missing call enters the model as the code 3, so a locus missing in most "
              "samples does this too: lower geno, or set aic_missing drop";
    const struct {
        int64_t count;
        const char* cause;
        std::string help;
    } lines[] = {
        {causes.separation,
         "separated classes: a joint genotype, or a set of them that the model can isolate, holds samples of one "
         "class only, so the likelihood has no maximum and the fit diverges",
         "rare genotypes cause it: raise maf " + filters + drop_hint},
        {causes.constant_locus, "a locus with a single genotype on the samples fitted, which makes the design singular",
         "leave such loci out with maf " + filters + missing_hint},
        {causes.locus_determines,
         "one locus that determines the other on the samples fitted (complete LD), which makes the design singular",
         "prune loci in LD before the scan, e.g. plink1.9 --indep-pairwise 50 5 0.9"},
        {causes.too_few_genotypes,
         "too few distinct joint genotypes for the model's four coefficients (genotypes that never meet), "
         "which makes the design singular",
         "raise maf " + filters + missing_hint},
        {causes.diverged,
         "a fit that ran off although the design has full rank and the classes overlap (a nearly singular "
         "design, as from loci in strong LD)",
         "prune loci in LD before the scan" + drop_hint},
    };
    std::vector<std::string> notes;
    for (const auto& line : lines) {
        if (line.count == 0) continue;
        // The verb follows the tally: 1 of 5 reads "1 of the 5 pairs of the front has", 2 of 5
        // "have".
        const std::string whose = kept_off ? pairs_text(line.count) + " kept off the front (aic_nan drop) had"
                                           : std::to_string(line.count) + " of the " + pairs_text(front_pairs) +
                                                 " of the front " + (line.count == 1 ? "has" : "have");
        notes.push_back("Note: " + whose + " an AIC that is not a number because of " + line.cause + "; " +
                        line.help);
    }
    return notes;
}

// Rebuilds the contingency table of each front pair to learn how many samples are called at both
// loci. The calls of the single loci are counted only for thin pairs, after the `continue`.
MissingCallCounts missing_call_counts(const GenotypeData& data, const std::vector<ScoredPair>& front) {
    MissingCallCounts facts;
    facts.front_pairs = static_cast<int64_t>(front.size());
    facts.samples = data.sample_count;
    // Starts at the largest share possible, so the first thin pair lowers it or leaves it at 1;
    // without a thin pair it stays 1.
    facts.geno_limit = 1.0;
    // The casts keep the division from being one of integers, which would cut a share below 1 to
    // 0. With no samples the thin test below is never true, so there is no division by zero.
    const auto missing_share = [&](int locus) {
        const int64_t called = locus_calls(data, locus).called();
        return static_cast<double>(data.sample_count - called) / static_cast<double>(data.sample_count);
    };
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(data.locus_count, member.index);
        const ContingencyTable table = build_contingency_table(data, Combination{{pair.first, pair.second}});
        double called = 0;
        for (double total : table.cell_totals) called += total;
        // Strictly fewer: of 100 samples, 90 called at both loci pass without a note and 89 make
        // the pair thin.
        if (!(called < CALLED_SHARE_NOTED * data.sample_count)) continue;
        const int64_t n_called = static_cast<int64_t>(called);
        // Must run before the increment: a `thin_pairs` of 0 marks the first thin pair, whose
        // count replaces the initial 0. Taking the minimum with that 0 would keep the result at 0.
        facts.fewest_called = facts.thin_pairs == 0 ? n_called : std::min(facts.fewest_called, n_called);
        ++facts.thin_pairs;
        // Leaving out one locus is enough to remove a pair, hence the larger share within a pair
        // and the smallest of these over the pairs. Shares of 0.3 and 0.05 in one pair and 0.2 and
        // 0.15 in another give 0.2.
        facts.geno_limit = std::min(facts.geno_limit, std::max(missing_share(pair.first), missing_share(pair.second)));
    }
    return facts;
}

// Rounds down to two decimals, so 0.237 gives 0.23. A limit that already has two decimals comes
// back unchanged from the rounding and needs one more step: 0.25 becomes 0.24. That step takes a
// limit of 0 to -0.01, which is raised to 0.
double geno_below(double limit) {
    double value = std::floor(limit * 100.0) / 100.0;
    if (!(value < limit)) value -= 0.01;
    return value < 0 ? 0.0 : value;
}

std::vector<std::string> missing_call_notes(const MissingCallCounts& facts, const Parameters& params) {
    // With no thin pair, `fewest_called` and `geno_limit` still hold their starting values and
    // must not be printed.
    if (facts.thin_pairs == 0) return {};
    std::ostringstream line;
    // The 90% in the text is written out, so it has to be changed together with
    // CALLED_SHARE_NOTED.
    line << "Note: " << facts.thin_pairs << " of the " << pairs_text(facts.front_pairs)
         << " of the front are called at both loci in fewer than 90% of the samples (the fewest in "
         << facts.fewest_called << " of " << facts.samples
         << "); K2 counts only the samples called at both loci, so missing calls make a pair score better; geno "
         << geno_below(facts.geno_limit) << " would leave out a locus of each of them (geno " << setting_text(params.geno)
         << ")";
    return {line.str()};
}
