#pragma once
// Reader of VCF and BCF files (.vcf, .vcf.gz, .bcf) through htslib, with the
// case/control classes from a phenotype file (data/phenotype_file.h).
//
// Samples are those of the file, in its order, that have a case/control
// phenotype; the others are left out and counted. Sites are the records in
// file order; a site with more than one ALT allele, or with a call of other
// than two alleles in a kept sample, is left out and counted; on X, Y and MT
// a call of one allele is read as a single copy (coded 0 or 2), and a sample
// with one on X or Y is male unless the phenotype file's sex column says
// female (data/ploidy_rules.h). A sample's sex is otherwise that column's,
// unknown without it. A sample's
// genotype code is the number of ALT alleles in its GT (phased or not); a
// missing or half-missing call is MISSING_GENOTYPE, and so is every call of a
// record without GT. With a dosage field in the settings the codes are
// instead the hard calls of the DS or GP dosages (data/vcf_dosages.h), GT
// unread. A locus is named by the ID column, or CHROM:POS:REF:ALT
// when the ID is '.'; the class column is named "PHENOTYPE".

#include <cstdint>
#include <string>

#include "base/error.h"
#include "data/genotype_data.h"
#include "data/vcf_dosages.h"
#include "data/phenotype_file.h"

// What the reader left out, for the console.
struct VcfLeftOut {
    int no_phenotype_line = 0;  // samples without a line in the phenotype file
    int missing_phenotype = 0;  // samples whose phenotype is missing
    int multiallelic = 0;       // sites with more than one ALT allele
    int non_diploid = 0;        // sites with a call of other than two alleles
    // With the dosage setting, at the stored sites: the kept samples'
    // dosages that were not missing, and those of them that the hard-call
    // threshold made missing calls.
    int64_t dosages = 0;
    int64_t beyond_hard_call_threshold = 0;
};

// True when `path` names a VCF or BCF file by its ending.
bool is_vcf_path(const std::string& path);

struct VcfReadSettings {
    int threads = 1;                      // decompression and parsing threads
    uint64_t available_bytes = UINT64_MAX;  // a data set that would need more is refused
    // Calls of the common form are read without htslib's parse of them
    // (vcf_loader.cpp); off, htslib reads every record whole, which the tests
    // compare with.
    bool simple_call_path = true;
    // Field none: calls from GT. DS or GP: the hard calls of those dosages
    // (data/vcf_dosages.h), GT unread; the simple path, which reads GT, is
    // then not taken.
    DosageRule dosage;
    PhenotypeCoding phenotype_coding = PhenotypeCoding::one_two;  // of the phenotype file
};

// Parses the VCF or BCF file at `path` into `data`, its classes from the
// phenotype file at `phenotypes_path`. Prints nothing. On failure returns
// it, with one console line that names the file (and the line or record);
// `data` is then empty.
Failure parse_vcf(const std::string& path, const std::string& phenotypes_path, const VcfReadSettings& settings,
                  GenotypeData& data, VcfLeftOut& left_out);
