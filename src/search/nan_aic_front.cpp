/*
 * Separates pairs with a NaN AIC from a front and counts why their fits failed. One counter
 * diagnoses the cells alone; the other also repeats each fit, because it needs the AIC to test
 * dominance and the number of passes to name the ending. Both translate the design's fault into
 * the same set of counters.
 */
#include "search/nan_aic_front.h"

#include <algorithm>
#include <cmath>

#include "base/combinations.h"
#include "stats/aic_kernel.h"
#include "stats/aic_pass.h"
#include "stats/fit_diagnosis.h"

std::vector<ScoredPair> take_nan_aic_pairs(std::vector<ScoredPair>& front) {
    std::vector<ScoredPair> taken;
    // Copied out before the erase, because remove_if leaves unspecified values behind the kept
    // members.
    for (const ScoredPair& member : front)
        if (std::isnan(member.aic)) taken.push_back(member);
    front.erase(std::remove_if(front.begin(), front.end(), [](const ScoredPair& m) { return std::isnan(m.aic); }),
                front.end());
    return taken;
}

NanAicCauses failed_fit_causes(const GenotypeData& data, const std::vector<ScoredPair>& pairs,
                               const std::vector<ScoredPair>& front, AicMissing missing) {
    NanAicCauses causes;
    for (const ScoredPair& member : pairs) {
        const LocusPair at = pair_at(data.locus_count, member.index);
        const AicFitOutcome outcome = aic_fit_outcome(data, Combination{{at.first, at.second}}, missing);
        // The pair is judged with the AIC of the repeated fit. Against a front member with K2 10
        // and AIC 20, a pair with K2 12 is skipped if its fit returns 25 and counted if it returns
        // 15. If the fit returns NaN, nothing dominates the pair and it is counted.
        const ScoredPair fitted{member.index, member.k2, outcome.aic};
        if (std::any_of(front.begin(), front.end(), [&](const ScoredPair& m) { return dominates(m, fitted); }))
            continue;
        // A fault of the design takes precedence: the pass count is looked at only when the cells
        // show none.
        switch (outcome.fault) {
            case DesignFault::separation: ++causes.separation; break;
            case DesignFault::constant_locus: ++causes.constant_locus; break;
            case DesignFault::locus_determines: ++causes.locus_determines; break;
            case DesignFault::too_few_genotypes: ++causes.too_few_genotypes; break;
            case DesignFault::none:
                // A NaN AIC counts as diverged even when the passes were used up.
                if (!std::isnan(outcome.aic) && outcome.passes >= AIC_PASS_LIMIT)
                    ++causes.pass_limit;
                else
                    ++causes.diverged;
                break;
        }
    }
    return causes;
}

NanAicCauses nan_aic_causes(const GenotypeData& data, const std::vector<ScoredPair>& pairs, AicMissing missing) {
    NanAicCauses causes;
    // One buffer serves all the pairs; the codes are rebuilt for each.
    std::vector<uint8_t> codes(static_cast<size_t>(aic_code_buffer_size(data.sample_count)) + 1);
    for (const ScoredPair& member : pairs) {
        if (!std::isnan(member.aic)) continue;
        const LocusPair pair = pair_at(data.locus_count, member.index);
        uint32_t counts[AIC_JOINT_CODES];
        aic_build_joint_codes(data, Combination{{pair.first, pair.second}}, codes.data(), counts);
        // The counts must be cut down to the complete cases before the diagnosis, since a locus
        // can vary over all samples and yet be constant on the fitted ones.
        if (missing == AicMissing::drop) aic_complete_case_counts(counts);
        switch (diagnose_design(counts)) {
            case DesignFault::separation: ++causes.separation; break;
            case DesignFault::constant_locus: ++causes.constant_locus; break;
            case DesignFault::locus_determines: ++causes.locus_determines; break;
            case DesignFault::too_few_genotypes: ++causes.too_few_genotypes; break;
            // No fit is run here, so pass_limit stays 0 and whatever the cells don't explain is
            // diverged.
            case DesignFault::none: ++causes.diverged; break;
        }
    }
    return causes;
}
