#pragma once
// Writes genotype tables as VCF text and phenotype files, written from the
// VCF 4.2 format alone, independently of the program's reader; and converts
// a VCF into BGZF or BCF with htslib, the field's own writer of both.
//
// A code c becomes a GT of c ALT alleles; the writer cycles through the
// spellings of each code (phased and unphased, both orders of a
// heterozygote, a missing call as "./.", ".", ".|." or half missing), so
// that every spelling stands beside every other in a file.

#include <htslib/hts.h>
#include <htslib/vcf.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/plink_writer.h"

inline const char* vcf_gt_spelling(int code, int variant) {
    static const char* const HOM_REF[] = {"0/0", "0|0"};
    static const char* const HET[] = {"0/1", "1/0", "0|1", "1|0"};
    static const char* const HOM_ALT[] = {"1/1", "1|1"};
    static const char* const MISSING[] = {"./.", ".", ".|.", "./1", "0/.", ".|0"};
    switch (code) {
        case 0: return HOM_REF[variant % 2];
        case 1: return HET[variant % 4];
        case 2: return HOM_ALT[variant % 2];
        case 3: return MISSING[variant % 6];
    }
    throw std::invalid_argument("genotype code out of range: " + std::to_string(code));
}

inline std::string vcf_header_text(int samples) {
    std::string text =
        "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
        "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (int s = 0; s < samples; ++s) text += "\tind" + std::to_string(s + 1);
    return text + "\n";
}

// Samples ind1, ind2, ...; variant c at position 100 (c + 1) with the
// table's name as its ID, REF A and ALT G.
inline std::string vcf_text(const GenotypeTable& table) {
    std::string text = vcf_header_text(table.sample_count());
    for (int c = 0; c < table.locus_count(); ++c) {
        text += "1\t" + std::to_string(100 * (c + 1)) + "\t" + table.names[c] + "\tA\tG\t.\tPASS\t.\tGT";
        for (int s = 0; s < table.sample_count(); ++s) {
            text += '\t';
            text += vcf_gt_spelling(table.codes[s][c], c + s);
        }
        text += '\n';
    }
    return text;
}

// How far the dosage of sample s at locus c lies from its code in
// vcf_dosage_text: 0 to 0.09, so within the default hard-call threshold.
inline double dosage_offset(int c, int s) { return ((3 * c + 7 * s) % 10) / 100.0; }

// The table as imputed data: FORMAT DS (the ALT dosage) or GP (the three
// genotype probabilities) for `field` "DS" or "GP", each dosage
// dosage_offset() from its code towards the middle (a heterozygote up or
// down by turns), a missing code as "."; when `gt` is given, its calls
// stand before them as GT (FORMAT GT:DS or GT:GP).
inline std::string vcf_dosage_text(const GenotypeTable& table, const std::string& field,
                                   const GenotypeTable* gt = nullptr) {
    const std::string type = field == "DS" ? "Number=A,Type=Float,Description=\"Dosage\""
                                           : "Number=G,Type=Float,Description=\"Genotype probabilities\"";
    std::string text = vcf_header_text(table.sample_count());
    text.insert(text.find("#CHROM"), "##FORMAT=<ID=" + field + "," + type + ">\n");
    char value[64];
    for (int c = 0; c < table.locus_count(); ++c) {
        text += "1\t" + std::to_string(100 * (c + 1)) + "\t" + table.names[c] + "\tA\tG\t.\tPASS\t.\t" +
                (gt ? "GT:" : "") + field;
        for (int s = 0; s < table.sample_count(); ++s) {
            text += '\t';
            if (gt) text += std::string(vcf_gt_spelling(gt->codes[s][c], c + s)) + ":";
            const int code = table.codes[s][c];
            const double e = dosage_offset(c, s);
            const bool up = (c + s) % 2 == 1;
            if (code == 3) {
                text += ".";
            } else if (field == "DS") {
                std::snprintf(value, sizeof value, "%.2f", code == 0 ? e : code == 2 ? 2 - e : up ? 1 + e : 1 - e);
                text += value;
            } else {
                if (code == 0) std::snprintf(value, sizeof value, "%.2f,%.2f,0", 1 - e, e);
                else if (code == 2) std::snprintf(value, sizeof value, "0,%.2f,%.2f", e, 1 - e);
                else if (up) std::snprintf(value, sizeof value, "0,%.2f,%.2f", 1 - e, e);
                else std::snprintf(value, sizeof value, "%.2f,%.2f,0", e, 1 - e);
                text += value;
            }
        }
        text += '\n';
    }
    return text;
}

// PLINK's phenotype layout for the samples of vcf_text: a header line, then
// FID, IID and 1 (control) or 2 (case).
inline std::string phenotype_text(const std::vector<int>& classes) {
    std::string text = "FID IID PHENO\n";
    for (size_t s = 0; s < classes.size(); ++s)
        text += "fam" + std::to_string(s + 1) + " ind" + std::to_string(s + 1) + " " +
                std::to_string(classes[s] + 1) + "\n";
    return text;
}

// Rewrites the VCF at `from` with htslib in the output mode `mode`: "wz" for
// BGZF-compressed VCF, "wb" for BCF.
inline void convert_vcf(const std::string& from, const std::string& to, const char* mode) {
    htsFile* in = hts_open(from.c_str(), "r");
    htsFile* out = hts_open(to.c_str(), mode);
    bcf_hdr_t* hdr = in ? bcf_hdr_read(in) : nullptr;
    bcf1_t* rec = bcf_init();
    bool ok = in && out && hdr && rec && bcf_hdr_write(out, hdr) == 0;
    int got = 0;
    while (ok && (got = bcf_read(in, hdr, rec)) == 0) ok = bcf_write(out, hdr, rec) == 0;
    ok = ok && got == -1;
    if (rec) bcf_destroy(rec);
    if (hdr) bcf_hdr_destroy(hdr);
    if (out && hts_close(out) != 0) ok = false;
    if (in) hts_close(in);
    if (!ok) throw std::runtime_error("cannot convert " + from + " to " + to);
}
