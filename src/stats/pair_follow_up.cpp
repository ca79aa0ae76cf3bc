#include "stats/pair_follow_up.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/aic_pass.h"
#include "stats/interaction_lrt.h"
#include "stats/single_locus_chi_square.h"

const char* fit_status_name(FitStatus status) {
    switch (status) {
        case FitStatus::converged: return "converged";
        case FitStatus::pass_limit: return "pass_limit";
        case FitStatus::separation: return "separation";
        case FitStatus::singular: return "singular";
        case FitStatus::diverged: return "diverged";
    }
    return "diverged";
}

FitStatus fit_status(DesignFault fault, const AicFitOutcome& outcome) {
    if (is_singular(fault)) return FitStatus::singular;
    if (fault == DesignFault::separation) return FitStatus::separation;
    if (std::isnan(outcome.aic)) return FitStatus::diverged;
    if (outcome.converged) return FitStatus::converged;
    return outcome.passes >= AIC_PASS_LIMIT ? FitStatus::pass_limit : FitStatus::diverged;
}

PairFollowUp pair_follow_up(const GenotypeData& data, int first, int second, AicMissing missing) {
    PairFollowUp facts;
    facts.first = first;
    facts.second = second;
    const LocusCalls calls1 = locus_calls(data, first), calls2 = locus_calls(data, second);
    facts.maf1 = minor_allele_frequency(calls1);
    facts.maf2 = minor_allele_frequency(calls2);
    facts.p_locus1 = single_locus_p_value(calls1);
    facts.p_locus2 = single_locus_p_value(calls2);
    if (!data.locus_positions.empty()) {
        facts.chrom1 = data.locus_chromosomes[first];
        facts.chrom2 = data.locus_chromosomes[second];
        facts.pos1 = data.locus_positions[first];
        facts.pos2 = data.locus_positions[second];
    }

    const Combination pair{{first, second}};
    uint32_t counts[AIC_JOINT_CODES];
    {
        std::vector<uint8_t> codes(static_cast<size_t>(aic_code_buffer_size(data.sample_count)) + 1);
        aic_build_joint_codes(data, pair, codes.data(), counts);
    }
    uint32_t called[AIC_JOINT_CODES];
    std::copy(counts, counts + AIC_JOINT_CODES, called);
    aic_complete_case_counts(called);
    for (uint32_t count : called) facts.n_called += count;

    const uint32_t* fitted = missing == AicMissing::drop ? called : counts;
    facts.fault = diagnose_design(fitted);
    facts.fit = fit_status(facts.fault, aic_fit_outcome(data, pair, missing));
    const InteractionTest test = interaction_test(fitted, facts.fault);
    facts.p_interaction = test.defined ? test.p_value : std::nan("");
    return facts;
}
