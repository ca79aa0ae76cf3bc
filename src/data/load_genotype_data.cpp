#include "data/load_genotype_data.h"

#include <sstream>

#include "base/regular_file.h"
#include "base/text.h"
#include "data/csv_loader.h"
#include "data/locus_filter.h"
#include "data/plink_loader.h"
#include "data/vcf_loader.h"

namespace {

Failure parse_vcf_input(const std::string& infile, const DataSettings& settings, GenotypeData& data,
                        LoadReport& report) {
    if (settings.phenotypes.empty())
        return Error{ErrorKind::inconsistent_input,
                     "The data file \"" + infile +
                         "\" is a VCF or BCF file: name its case/control phenotype file with a line "
                         "\"phenotypes PATH\" in parameters.txt"};
    VcfLeftOut left_out;
    VcfReadSettings read;
    read.threads = settings.threads;
    read.available_bytes = available_memory();
    read.dosage = settings.dosage;
    if (Failure failure = parse_vcf(infile, settings.phenotypes, read, data, left_out)) return failure;
    // A line only for what was left out: a file that is taken whole reads
    // like the same data in any other format.
    if (left_out.no_phenotype_line + left_out.missing_phenotype > 0)
        report.lines.push_back("Samples left out: " + std::to_string(left_out.no_phenotype_line) +
                               " without a phenotype line, " + std::to_string(left_out.missing_phenotype) +
                               " with a missing phenotype; " + std::to_string(data.sample_count) + " kept");
    if (left_out.multiallelic + left_out.non_diploid > 0)
        report.lines.push_back("Sites left out: " + std::to_string(left_out.multiallelic) +
                               " with more than one ALT allele, " + std::to_string(left_out.non_diploid) +
                               " with a call of other than two alleles; " + std::to_string(data.locus_count) +
                               " kept");
    if (settings.dosage.field != DosageField::none)
        report.summary_lines.push_back(
            std::string("Hard calls from ") + dosage_field_name(settings.dosage.field) + ": " +
            std::to_string(left_out.beyond_hard_call_threshold) + " of the " + std::to_string(left_out.dosages) +
            " dosages were farther than hard_call_threshold " +
            exact_number_text(settings.dosage.hard_call_threshold) + " from 0, 1 and 2, so missing calls");
    return std::nullopt;
}

void apply_locus_filters(const DataSettings& settings, GenotypeData& data, LoadReport& report) {
    const LocusFilterSettings filters{settings.maf, settings.geno};
    if (!filters.any()) return;
    LocusFilterCounts counts;
    keep_loci(data, loci_passing(data, filters, counts));
    std::ostringstream line;
    line << "Loci left out:";
    if (filters.geno) line << " " << counts.by_geno << " with more than " << *filters.geno << " of their calls missing (geno)";
    if (filters.geno && filters.maf) line << ",";
    if (filters.maf) line << " " << counts.by_maf << " with a minor-allele frequency below " << *filters.maf << " (maf)";
    line << "; " << counts.kept << " kept";
    report.lines.push_back(line.str());
}

}  // namespace

DataFormat data_format_of(const std::string& infile) {
    if (is_plink_bed_path(infile)) return DataFormat::plink_fileset;
    if (is_vcf_path(infile)) return DataFormat::vcf;
    return DataFormat::csv_table;
}

Failure load_genotype_data(const std::string& infile, GenotypeData& data, TrailingTextFields* trailing) {
    return data_format_of(infile) == DataFormat::plink_fileset ? parse_plink_fileset(infile, data)
                                                               : parse_genotype_csv(infile, data, trailing);
}

Failure load_genotype_data(const std::string& infile, const DataSettings& settings, GenotypeData& data,
                           LoadReport& report, TrailingTextFields* trailing) {
    report = LoadReport{};
    Failure failure;
    if (settings.format == DataFormat::vcf)
        failure = parse_vcf_input(infile, settings, data, report);
    else if (!settings.phenotypes.empty())
        failure = Error{ErrorKind::inconsistent_input, "The phenotype file \"" + settings.phenotypes +
                                                           "\" is for VCF or BCF data; the classes of \"" + infile +
                                                           "\" are in the file itself"};
    else if (settings.dosage.field != DosageField::none)
        failure = Error{ErrorKind::inconsistent_input,
                        std::string("The setting dosage ") + dosage_field_name(settings.dosage.field) +
                            " reads a VCF or BCF file's dosages; the data file \"" + infile + "\" holds hard calls"};
    else
        failure = settings.format == DataFormat::plink_fileset ? parse_plink_fileset(infile, data)
                                                               : parse_genotype_csv(infile, data, trailing);
    if (failure) return failure;
    report.loci_read = data.locus_count;
    apply_locus_filters(settings, data, report);
    return std::nullopt;
}
