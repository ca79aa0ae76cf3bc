/*
 * Gathers the facts of one pair: allele frequencies, map places, follow-up tests and the state of
 * the scan's fit. The samples are counted once into joint codes, and a copy of the counts is
 * reduced to the samples called at both loci. The single-locus and interaction tests read that
 * copy whatever the scan does with missing calls, while the design fault and the fit status follow
 * the scan's own treatment.
 */
#include "stats/pair_follow_up.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/ploidy_rules.h"
#include "stats/aic_pass.h"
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

// The order of the checks decides the answer: a fault of the design outranks what the fit reports,
// and a NaN AIC counts as diverged even when the outcome says converged. An unconverged fit is
// pass_limit only if it used up its passes; one that stopped earlier is diverged.
FitStatus fit_status(DesignFault fault, const AicFitOutcome& outcome) {
    if (is_singular(fault)) return FitStatus::singular;
    if (fault == DesignFault::separation) return FitStatus::separation;
    if (std::isnan(outcome.aic)) return FitStatus::diverged;
    if (outcome.converged) return FitStatus::converged;
    return outcome.passes >= AIC_PASS_LIMIT ? FitStatus::pass_limit : FitStatus::diverged;
}

namespace {

// One locus's genotype-by-class counts over the samples that the
// complete-case joint-code counts `called` hold: `high` takes the first
// locus of the cell, else the second.
LocusCalls calls_within(const uint32_t called[AIC_JOINT_CODES], bool high) {
    LocusCalls calls;
    for (int cell = 0; cell < AIC_CELLS; ++cell) {
        // Cell 6 = 1 * 4 + 2 holds stored values 1 and 2, so codes 0 and 1. Cells with a stored 0
        // at either locus are skipped, as a missing call has no column in the 3-code table.
        if (AIC_MISSING_CELLS & (uint32_t{1} << cell)) continue;
        const int code = decode_genotype(high ? cell >> 2 : cell & 3);
        for (int y = 0; y < 2; ++y) calls.counts[y][code] += called[cell * 2 + y];
    }
    return calls;
}

}  // namespace

PairFollowUp pair_follow_up(const GenotypeData& data, int first, int second, AicMissing missing, FirthUse firth) {
    PairFollowUp facts;
    facts.first = first;
    facts.second = second;
    // A male's X counts one allele, as in the maf filter.
    facts.maf1 = minor_allele_frequency(locus_alleles(data, first));
    facts.maf2 = minor_allele_frequency(locus_alleles(data, second));
    // Without a map the defaults "" and -1 stay. The positions alone are checked, so data with
    // positions must hold chromosomes as well.
    if (!data.locus_positions.empty()) {
        facts.chrom1 = data.locus_chromosomes[first];
        facts.chrom2 = data.locus_chromosomes[second];
        facts.pos1 = data.locus_positions[first];
        facts.pos2 = data.locus_positions[second];
    }

    const Combination pair{{first, second}};
    uint32_t counts[AIC_JOINT_CODES];
    {
        // The per-sample codes are freed at the end of this block; what follows needs only the
        // counts.
        std::vector<uint8_t> codes(static_cast<size_t>(aic_code_buffer_size(data.sample_count)) + 1);
        aic_build_joint_codes(data, pair, codes.data(), counts);
    }
    uint32_t called[AIC_JOINT_CODES];
    // aic_complete_case_counts changes its argument in place, and the fit may still need the full
    // counts, hence the copy.
    std::copy(counts, counts + AIC_JOINT_CODES, called);
    aic_complete_case_counts(called);
    for (uint32_t count : called) facts.n_called += count;
    facts.p_locus1 = single_locus_p_value(calls_within(called, true));
    facts.p_locus2 = single_locus_p_value(calls_within(called, false));

    const uint32_t* fitted = missing == AicMissing::drop ? called : counts;
    facts.fault = diagnose_design(fitted);
    facts.fit = fit_status(facts.fault, aic_fit_outcome(data, pair, missing));
    // With drop, `fitted` is `called`, so the diagnosis made above is reused.
    const DesignFault called_fault = missing == AicMissing::drop ? facts.fault : diagnose_design(called);
    const InteractionTest test = interaction_test(called, called_fault, firth);
    facts.p_interaction = test.defined ? test.p_value : std::nan("");
    facts.firth = test.defined && test.firth;
    return facts;
}
