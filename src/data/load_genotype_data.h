#pragma once
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "data/csv_loader.h"
#include "data/genotype_data.h"
#include "data/vcf_dosages.h"
#include "data/phenotype_file.h"

// The kind of a data file, as its name tells: a PLINK fileset by the .bed
// (in any case), a VCF or BCF file by .vcf, .vcf.gz or .bcf, a
// comma-separated table otherwise. Told once, from the infile setting, and
// handed to what depends on it (the loader, the data files of a run, the
// closing summary's source of the class).
enum class DataFormat { csv_table, plink_fileset, vcf };

DataFormat data_format_of(const std::string& infile);

// Loads the data file named by `infile`: a PLINK fileset for a .bed path, a
// CSV table otherwise. Prints nothing. Returns the failure, with the one
// console line (without its end), when the file cannot be read or is
// malformed; `data` is then left empty. Fields of a CSV table with text after
// their number are counted in `trailing` when it is given.
Failure load_genotype_data(const std::string& infile, GenotypeData& data, TrailingTextFields* trailing = nullptr);

// The settings that shape a load beyond the data file's path; the defaults
// load the file as it stands.
struct DataSettings {
    std::string phenotypes;     // phenotype file of a VCF or BCF data file
    std::optional<double> maf;  // filters on the loaded loci (data/locus_filter.h)
    std::optional<double> geno;
    int threads = 1;            // for decompressing and parsing a VCF
    DataFormat format = DataFormat::csv_table;  // of the data file, data_format_of(infile)
    DosageRule dosage;          // a VCF's calls from DS or GP dosages; field none: from GT
    // How a .fam's or a phenotype file's case/control codes read.
    PhenotypeCoding phenotype_coding = PhenotypeCoding::one_two;
    // Y and MT loci are left out (counted in a note) unless the run asks
    // for them.
    bool keep_haploid_chromosomes = false;
};

// What a load read and left out, for the console.
struct LoadReport {
    int loci_read = 0;               // the loci of the data set before the filters
    std::vector<std::string> lines;  // one per kind of thing left out, after the counts
    // For the closing summary on standard error: with the dosage setting,
    // the calls that the hard-call threshold made missing.
    std::vector<std::string> summary_lines;
    std::vector<std::string> notes;  // for standard error, each a sentence after "Note: "
};

// As above, with the file read as `settings.format`, which takes in a VCF or
// BCF file with its phenotype file, then the locus filters that `settings` sets, which leave
// `data` with the kept loci alone.
Failure load_genotype_data(const std::string& infile, const DataSettings& settings, GenotypeData& data,
                           LoadReport& report, TrailingTextFields* trailing = nullptr);
