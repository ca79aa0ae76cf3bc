/*
 * Reduces each kept sample's DS or GP values to one ALT dosage, rounds that to a hard call and
 * packs the calls into two bit planes. sample_dosage has three outcomes, told apart by its return
 * value and the shared verdict: a dosage (true), a missing one (false, verdict still stored) and a
 * refusal (false, verdict changed), which ends the site at once. Values are indexed by file order,
 * plane bits by kept order.
 */
#include "data/vcf_dosages.h"

#include <htslib/vcf.h>

#include <cmath>
#include <cstddef>

#include "base/genotype_planes.h"

namespace {

// One sample's dosage from its values, or a verdict other than stored.
// Returns false for a missing dosage, leaving `dosage` alone.
bool sample_dosage(const float* value, int per_sample, DosageField field, double& dosage, DosageVerdict& verdict) {
    if (field == DosageField::ds) {
        // Shorter entries are padded to the site's widest, so per_sample > 1 alone proves nothing:
        // this sample's second slot must hold a real value.
        if (per_sample > 1 && !bcf_float_is_vector_end(value[1])) {
            verdict.kind = DosageVerdict::Kind::extra_values;
            return false;
        }
        // Both markers are NaN bit patterns, so they must be caught before the range check, which
        // would refuse them.
        if (bcf_float_is_missing(value[0]) || bcf_float_is_vector_end(value[0])) return false;
        const double d = value[0];
        // NaN is outside too.
        if (!(d >= 0.0 && d <= 2.0)) {
            verdict.kind = DosageVerdict::Kind::out_of_range;
            verdict.value = d;
            return false;
        }
        dosage = d;
        return true;
    }
    // GP: a lone '.' is a missing call of any ploidy.
    if (bcf_float_is_missing(value[0]) && (per_sample == 1 || bcf_float_is_vector_end(value[1]))) return false;
    // Exactly three values may pass. The width tests come first so that no slot past this sample's
    // own is read.
    if (per_sample < 3 || bcf_float_is_vector_end(value[1]) || bcf_float_is_vector_end(value[2]) ||
        (per_sample > 3 && !bcf_float_is_vector_end(value[3]))) {
        verdict.kind = DosageVerdict::Kind::non_diploid;
        return false;
    }
    double p[3] = {0.0, 0.0, 0.0};
    bool missing = false;
    // A '.' does not end the loop, so the remaining values are still checked: .,0.2,7 is refused
    // for its 7, not taken as missing.
    for (int k = 0; k < 3; ++k) {
        if (bcf_float_is_missing(value[k])) {
            missing = true;
            continue;
        }
        p[k] = value[k];
        if (!(p[k] >= 0.0 && p[k] <= 1.0)) {
            verdict.kind = DosageVerdict::Kind::out_of_range;
            verdict.value = p[k];
            return false;
        }
    }
    const double total = missing ? 0.0 : p[0] + p[1] + p[2];
    // Printed probabilities seldom sum to 1 exactly; dividing by their sum
    // keeps the dosage within 0 to 2. A triple of zeros says nothing.
    if (missing || total == 0.0) return false;
    // For 0.1,0.2,0.6 the sum is 0.9 and the dosage (0.2 + 1.2) / 0.9, about 1.56.
    dosage = (p[1] + 2.0 * p[2]) / total;
    return true;
}

}  // namespace

const char* dosage_field_name(DosageField field) {
    switch (field) {
        case DosageField::ds: return "DS";
        case DosageField::gp: return "GP";
        case DosageField::none: break;
    }
    return "GT";
}

int hard_call_of_dosage(double dosage, double threshold) {
    // Halves round up. With threshold 0.1, 1.92 is 0.08 from 2 and becomes 2, while 1.85 is 0.15
    // away and becomes missing.
    const double nearest = std::floor(dosage + 0.5);
    return std::fabs(dosage - nearest) <= threshold + HARD_CALL_MARGIN ? static_cast<int>(nearest) : MISSING_GENOTYPE;
}

DosageVerdict encode_site_dosages(const float* values, int per_sample, const DosageRule& rule, const int* samples,
                                  int count, uint64_t* plane0, uint64_t* plane1) {
    DosageVerdict verdict;
    // Rounds up: 70 kept samples take 2 words, the second holding 6.
    const int words = (count + 63) / 64;
    for (int w = 0; w < words; ++w) {
        uint64_t bits0 = 0, bits1 = 0;
        const int end = count - w * 64 < 64 ? count - w * 64 : 64;
        for (int i = 0; i < end; ++i) {
            const int sample = samples[w * 64 + i];
            double dosage = 0.0;
            int code = MISSING_GENOTYPE;
            if (sample_dosage(values + static_cast<ptrdiff_t>(sample) * per_sample, per_sample, rule.field, dosage,
                              verdict)) {
                code = hard_call_of_dosage(dosage, rule.hard_call_threshold);
                ++verdict.dosages;
                // Counts only dosages that were present but too far from a whole number; missing
                // values enter neither count.
                verdict.set_missing += code == MISSING_GENOTYPE;
            } else if (verdict.kind != DosageVerdict::Kind::stored) {
                verdict.sample = sample;
                return verdict;
            }
            add_stored_value(static_cast<uint64_t>(encode_genotype(code)), i, bits0, bits1);
        }
        // Whole words are stored from locals that start at zero, so nothing the planes held before
        // survives.
        plane0[w] = bits0;
        plane1[w] = bits1;
    }
    return verdict;
}
