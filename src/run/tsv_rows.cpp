/*
 * Builds the same kind of rows from the genotype data itself, given the front and the passed
 * pairs. Front pairs get their chi-square test here; a passed pair either marks its front row as
 * significant or is set aside, and those set aside are scored together in one call. Both groups
 * are then sorted together and given their facts.
 */
#include "run/tsv_rows.h"

#include <algorithm>
#include <cmath>

#include "base/combinations.h"
#include "search/pair_sample.h"
#include "stats/chi_square_score.h"
#include "stats/contingency_table.h"
#include "stats/k2_score.h"
#include "stats/pair_facts.h"

namespace {

bool before(const TsvRow& a, const TsvRow& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

}  // namespace

std::vector<TsvRow> collect_tsv_rows(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                     const std::vector<ScoredPair>& front,
                                     const std::vector<SignificantPair>& passed, AicMissing missing) {
    std::vector<TsvRow> rows;
    rows.reserve(front.size() + passed.size());
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(data.locus_count, member.index);
        const double statistic = chi_square_score(build_contingency_table(data, Combination{{pair.first, pair.second}}),
                                                  data.class_totals, data.sample_count);
        // Not significant until the loop over the passed pairs finds this pair among them.
        rows.push_back(TsvRow{pair.first, pair.second, member.k2, member.aic, true, statistic,
                              chi_square_p_value(statistic), false});
    }
    // The screen tests every pair of the front's loci, the front's own pairs
    // among them: a passed pair is either a front row or a row of its own.
    std::vector<int64_t> off_front;
    // Kept apart from rows so that the front rows stay a sorted run for the binary search below.
    std::vector<TsvRow> extra;
    for (const SignificantPair& hit : passed) {
        const TsvRow key{hit.first, hit.second, 0, 0, false, 0, 0, false};
        // The search needs the front rows in ascending pair order, which they have from the order
        // of `front`. Only the two loci of the key are compared; its zeros are fillers.
        const auto at = std::lower_bound(rows.begin(), rows.begin() + static_cast<long>(front.size()), key, before);
        if (at != rows.begin() + static_cast<long>(front.size()) && at->first == hit.first && at->second == hit.second) {
            at->significant = true;
            continue;
        }
        off_front.push_back(pair_index(data.locus_count, hit.first, hit.second));
        // Pushed in step with off_front, so that entry i of both is the same pair and scored[i]
        // below belongs to extra[i]. K2 and AIC stay 0 until then.
        extra.push_back(TsvRow{hit.first, hit.second, 0, 0, false, hit.statistic, hit.p_value, true});
    }
    if (!extra.empty()) {
        const std::vector<ScoredPair> scored = score_listed_pairs(data, log_factorials, off_front, 1, missing);
        for (size_t i = 0; i < extra.size(); ++i) {
            extra[i].k2 = scored[i].k2;
            extra[i].aic = scored[i].aic;
        }
    }
    rows.insert(rows.end(), extra.begin(), extra.end());
    std::sort(rows.begin(), rows.end(), before);
    for (TsvRow& row : rows) row.facts = pair_facts(data, row.first, row.second, missing);
    return rows;
}
