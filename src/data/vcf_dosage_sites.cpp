/*
 * Turns one record's DS or GP field into hard calls for the kept samples. htslib decodes the field
 * into the parser's buffer, encode_site_dosages checks and packs it, and its verdict becomes a
 * SiteResult: counts, a site to leave out, or a fault text.
 */
#include "data/vcf_dosage_sites.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "base/text.h"

namespace {

// A dosage as a message shows it: the six digits that a float holds.
std::string value_text(double value) {
    // A stream's default precision is six significant digits, so a float 2.1, which widens to
    // 2.0999999, still prints as 2.1.
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

bool read_site_dosages(const bcf_hdr_t* hdr, bcf1_t* rec, const Samples& samples, SiteParser& parser,
                       uint64_t* planes, SiteResult& result) {
    const char* field = dosage_field_name(samples.dosage.field);
    // The count covers the whole file, kept samples or not: GP triples of 500 samples give 1500,
    // divided below to 3 per sample. htslib may reallocate the buffer, hence the addresses.
    const int values = bcf_get_format_float(hdr, rec, field, &parser.dosages, &parser.dosage_capacity);
    // -3: the record lacks the field, so its calls are missing, as those of
    // a record without GT are. The header check (vcf_loader.cpp) made sure
    // that the field is defined, as a Float.
    if (values == -3 || values == 0 || samples.in_file == 0) {
        // Zero in both planes is the missing value. Returning here also keeps a zero sample count
        // out of the division below.
        std::fill(planes, planes + 2 * samples.words, 0);
        return true;
    }
    if (values < 0) {
        result.kind = SiteResult::Kind::failed;
        result.text = std::string("htslib cannot read its ") + field + " field";
        return false;
    }
    const DosageVerdict verdict =
        encode_site_dosages(parser.dosages, values / samples.in_file, samples.dosage, samples.kept.data(),
                            static_cast<int>(samples.kept.size()), planes, planes + samples.words);
    // A stored verdict has sample -1; index 0 then stands in, and exists because a file without
    // samples has already returned.
    const std::string of_sample = std::string(" of sample ") + quoted(samples.names[verdict.sample < 0 ? 0 : verdict.sample]);
    switch (verdict.kind) {
        case DosageVerdict::Kind::stored:
            // n_allele counts REF, so below 2 there is no ALT allele for a call of 1 or 2 to refer
            // to. Calls of 0 and missing ones pass.
            if (rec->n_allele < 2) {
                // Codes 1 and 2 are the stored values with plane 1's bit set.
                const uint64_t* plane1 = planes + samples.words;
                for (size_t w = 0; w < samples.words; ++w) {
                    if (plane1[w] == 0) continue;
                    // The lowest set bit is the first such sample: bit 5 of word 1 is kept
                    // position 69, which samples.kept maps to the file index that names it.
                    const int kept = static_cast<int>(w * 64) + __builtin_ctzll(plane1[w]);
                    result.kind = SiteResult::Kind::failed;
                    result.text = std::string("the ") + field + " of sample " +
                                  quoted(samples.names[samples.kept[kept]]) +
                                  " makes a call with an ALT allele, but the site has 0 ALT alleles";
                    return false;
                }
            }
            result.dosages = verdict.dosages;
            result.set_missing = verdict.set_missing;
            return true;
        // No text is set: the loader counts this site as left out and reads on, whereas a failed
        // one ends the load.
        case DosageVerdict::Kind::non_diploid:
            result.kind = SiteResult::Kind::non_diploid;
            return false;
        // Phred-scaled GP such as 0,30,60 ends up here, with 30 as the reported value.
        case DosageVerdict::Kind::out_of_range:
            result.kind = SiteResult::Kind::failed;
            result.text = samples.dosage.field == DosageField::ds
                              ? "the DS" + of_sample + " is " + value_text(verdict.value) +
                                    ", outside 0 to 2 (the expected count of ALT alleles)"
                              : "a GP value" + of_sample + " is " + value_text(verdict.value) +
                                    ", outside 0 to 1 (GP is read as probabilities, not phred-scaled)";
            return false;
        case DosageVerdict::Kind::extra_values:
            result.kind = SiteResult::Kind::failed;
            result.text = "the DS" + of_sample + " holds more than one value, but the site has 1 ALT allele";
            return false;
    }
    return false;
}
