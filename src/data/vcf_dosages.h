#pragma once
// Hard calls from imputed dosages, for a VCF read with the dosage setting:
// one site's DS or GP values, as htslib decodes them, into the site's two
// bit planes (data/genotype_data.h), by PLINK 2's hard-call rule.
//
// A dosage d counts ALT copies, as a GT's code does (0 REF/REF, 1 REF/ALT,
// 2 ALT/ALT): DS is d itself; GP, the probabilities of 0/0, 0/1 and 1/1, gives
// d = (P(0/1) + 2 P(1/1)) / (P(0/0) + P(0/1) + P(1/1)). Its hard call is the
// nearest of 0, 1 and 2 when d lies within the threshold of it (inclusive),
// and missing otherwise; that is PLINK 2's --hard-call-threshold (default
// 0.1), whose distance, half the sum over both alleles of each allele
// dosage's distance from its nearest integer, is |d - round(d)| at a site of
// two alleles.

#include <cstdint>

enum class DosageField {
    none,  // calls from GT
    ds,    // calls from DS, the ALT dosage
    gp,    // calls from GP, the three genotype probabilities
};

struct DosageRule {
    DosageField field = DosageField::none;
    double hard_call_threshold = 0.1;  // 0 to 0.5
};

// "DS" or "GP", as the FORMAT field is named; "GT" for none.
const char* dosage_field_name(DosageField field);

// htslib holds a VCF's floats in single precision, so a dosage written as
// 1.1 reads as 1.10000002: the distance is compared with the threshold plus
// this margin, sixteen times the largest such rounding of a dosage up to 2
// (2^-24), so that a dosage written exactly at the threshold is inside it,
// and still far below the fourth decimal that imputation tools print.
inline constexpr double HARD_CALL_MARGIN = 0x1p-20;

// The hard call of dosage `dosage` (0 to 2): 0, 1 or 2, or MISSING_GENOTYPE
// when it is farther than `threshold` from each.
int hard_call_of_dosage(double dosage, double threshold);

struct DosageVerdict {
    enum class Kind {
        stored,        // every kept sample's call is in the planes
        non_diploid,   // a GP of other than three values (a haploid call)
        out_of_range,  // a DS outside 0 to 2, a GP value outside 0 to 1
        extra_values,  // a DS of more values than the site's one ALT allele
    } kind = Kind::stored;
    int sample = -1;     // for the refusals: the file index of the first such sample
    double value = 0.0;  // for out_of_range: the value
    int64_t dosages = 0;      // stored: kept samples' dosages that were not missing
    int64_t set_missing = 0;  // stored: of them, those farther than the threshold
};

// `values` holds `per_sample` floats per sample of the file (htslib's
// encoding: bcf_float_missing for '.', bcf_float_vector_end past a shorter
// value), DS or GP as `rule` says. `samples` lists the file indices of the
// `count` kept samples. A missing value ('.', or any '.' of a GP) is a
// missing call. Writes all (count + 63) / 64 words of both planes, padding
// bits 0, when the verdict is stored; otherwise the planes hold no meaning.
DosageVerdict encode_site_dosages(const float* values, int per_sample, const DosageRule& rule, const int* samples,
                                  int count, uint64_t* plane0, uint64_t* plane1);
