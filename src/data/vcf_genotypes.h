#pragma once
// The genotype kernel of the VCF reader: one site's GT values, as htslib
// decodes them, into the site's two bit planes (data/genotype_data.h).

#include <cstdint>

enum class SiteCalls {
    stored,          // every kept sample's call is in the planes
    non_diploid,     // a kept sample's call has other than two alleles
    unknown_allele,  // a kept sample's call names an allele the site lacks
};

struct SiteVerdict {
    SiteCalls calls = SiteCalls::stored;
    int sample = -1;  // for the two refusals: the file index of the first such sample
    int allele = 0;   // for UNKNOWN_ALLELE: the allele it names
};

// `gt` holds `ploidy` values per sample of the file (htslib's encoding:
// (allele + 1) << 1, plus 1 when phased; 0 missing; bcf_int32_vector_end
// past a shorter call). `samples` lists the file indices of the `count` kept
// samples. The code of kept sample k is the number of ALT alleles (allele
// indices 1 up to `max_allele`, which is 0 or 1) of a two-allele call, and
// MISSING_GENOTYPE for a call with a missing allele and for the single '.'
// of a call of unknown ploidy. Writes all (count + 63) / 64 words of both
// planes, padding bits 0, when the verdict is stored; otherwise the planes
// hold no meaning. A call of one allele is non_diploid, unless `haploid` is
// given (a site of X, Y or MT): the call is then coded 0 or 2, as a
// homozygous one, and bit k of `haploid` ((count + 63) / 64 words, zeroed
// by the caller) is set.
SiteVerdict encode_site_genotypes(const int32_t* gt, int ploidy, const int* samples, int count, int max_allele,
                                  uint64_t* plane0, uint64_t* plane1, uint64_t* haploid = nullptr);

// The sample columns of a text record whose FORMAT is GT alone, from the tab
// before the first sample up to `end`: exactly `file_samples` fields, each a
// tab and three characters, two alleles of 0, 1 (allowed up to `max_allele`)
// or '.', joined by '/' or '|'. Writes the planes of the kept samples as
// encode_site_genotypes does and returns true; returns false, the planes
// then holding no meaning, on anything else (a single '.', a haploid call,
// another allele, another width, more or fewer fields), which htslib's own
// parse must then read.
bool encode_simple_gt_columns(const char* text, const char* end, int file_samples, const int* samples, int count,
                              int max_allele, uint64_t* plane0, uint64_t* plane1);
