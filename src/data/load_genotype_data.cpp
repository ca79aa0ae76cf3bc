/*
 * Turns a data file into a GenotypeData plus a report of what was dropped on the way. The overload
 * with settings picks the parser, refuses a PLINK or VCF input whose samples all fall in one
 * class, then applies the ploidy rules and, last, the locus filters. These steps edit the same
 * `data` in place and append their text to the same LoadReport, so their order shows in both the
 * numbers and the messages. Failures are returned, not printed. The shorter overload parses and
 * does nothing more.
 */
#include "data/load_genotype_data.h"

#include <sstream>

#include "base/regular_file.h"
#include "base/text.h"
#include "data/chromosome_kind.h"
#include "data/csv_loader.h"
#include "data/locus_filter.h"
#include "data/ploidy_rules.h"
#include "data/plink_loader.h"
#include "data/vcf_loader.h"

namespace {

// A missing phenotype setting is reported before parse_vcf is called. The report lines are built
// only after a successful parse, because they quote both the counts in left_out and the final
// sizes in `data`.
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
    read.phenotype_coding = settings.phenotype_coding;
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
    // Unlike the two lines above, this one is added even when its count is 0: a run that asked for
    // dosages is told how many were turned into calls. It goes to summary_lines, not lines.
    if (settings.dosage.field != DosageField::none)
        report.summary_lines.push_back(
            std::string("Hard calls from ") + dosage_field_name(settings.dosage.field) + ": " +
            std::to_string(left_out.beyond_hard_call_threshold) + " of the " + std::to_string(left_out.dosages) +
            " dosages were farther than hard_call_threshold " +
            exact_number_text(settings.dosage.hard_call_threshold) + " from 0, 1 and 2, so missing calls");
    return std::nullopt;
}

// A .fam or a phenotype file whose codes leave a class empty: a case/control
// run on it compares nothing. (A CSV table's class column with one value is
// the method's input as it stands, with a note.)
Failure refuse_one_class(const std::string& infile, const DataSettings& settings, const GenotypeData& data) {
    // Having no samples is not this function's failure, and one sample in each class is enough to
    // pass. Past this line, with every sample labelled, exactly one of the two totals is above
    // zero, so all_cases alone settles the wording.
    if (data.sample_count == 0 || (data.class_totals[0] > 0 && data.class_totals[1] > 0)) return std::nullopt;
    const bool zero_one = settings.phenotype_coding == PhenotypeCoding::zero_one;
    // The data set holds labels 0 and 1, while the message has to quote the codes that the user
    // writes in the file: label 1 is written 2 under one_two and 1 under zero_one.
    const std::string control = zero_one ? "0" : "1", case_code = zero_one ? "1" : "2";
    const bool all_cases = data.class_totals[1] > 0;
    // The caller skips CSV tables, so a format other than the fileset means a VCF or BCF here,
    // whose classes come from the phenotype file.
    const bool fam = settings.format == DataFormat::plink_fileset;
    const std::string file = fam ? "The .fam file " + quoted(plink_companion_path(infile, ".fam"))
                                 : "The phenotype file " + quoted(settings.phenotypes);
    return Error{ErrorKind::inconsistent_input,
                 file + " makes every one of the " + std::to_string(data.sample_count) + " samples" +
                     (fam ? "" : " of the data file with a phenotype") + " a " +
                     (all_cases ? "case (" + case_code + "), none a control (" + control + ")"
                                : "control (" + control + "), none a case (" + case_code + ")") +
                     ", so there is nothing to compare: write " + control + " for a control and " + case_code +
                     " for a case" + (fam ? "" : zero_one ? " (-9 missing)" : " (0 and -9 missing)")};
}

// Y and MT first, then the calls that a single copy cannot hold, so that
// the frequencies of the filters count what is left.
void apply_ploidy(const DataSettings& settings, GenotypeData& data, LoadReport& report) {
    // Without a map no locus has a known chromosome, so there is nothing to apply the rules to.
    if (data.locus_chromosomes.empty()) return;
    if (!settings.keep_haploid_chromosomes) {
        std::vector<bool> keep(static_cast<size_t>(data.locus_count));
        int left_out = 0;
        for (int locus = 0; locus < data.locus_count; ++locus) {
            keep[locus] = !is_haploid_chromosome(chromosome_kind(data.locus_chromosomes[locus]));
            left_out += keep[locus] ? 0 : 1;
        }
        if (left_out > 0) {
            // Y and MT loci are dropped before apply_ploidy_rules runs, so calls on them are not
            // counted as set missing when their loci are leaving anyway. `data` is only compacted
            // when at least one locus goes.
            keep_loci(data, keep);
            report.notes.push_back(std::to_string(left_out) + (left_out == 1 ? " locus" : " loci") +
                                   " on Y or MT left out; name them in chr to keep them");
        }
    }
    const PloidyCounts counts = apply_ploidy_rules(data);
    if (counts.male_x_heterozygous > 0) {
        const bool one = counts.male_x_heterozygous == 1;
        report.notes.push_back(std::to_string(counts.male_x_heterozygous) +
                               (one ? " heterozygous call of a male" : " heterozygous calls of males") +
                               " on X set missing: a male has one X outside its pseudo-autosomal part (XY)");
    }
    // Y and MT loci are already gone at this point unless keep_haploid_chromosomes is set, so this
    // note concerns the runs that asked for them.
    if (counts.y_mt_set_missing > 0)
        report.notes.push_back(std::to_string(counts.y_mt_set_missing) +
                               (counts.y_mt_set_missing == 1 ? " call" : " calls") +
                               " on Y or MT set missing: heterozygous, or on Y of a sample not known to be male");
}

// Leaves `data` with the loci that pass and adds one line whenever a filter is set, even if
// nothing was dropped. A locus is counted under a single filter, geno before maf, so the numbers
// add up to the loci on entry: of 1000 loci, 30 may fail geno, 70 of the other 970 fail maf, and
// 900 are kept.
void apply_locus_filters(const DataSettings& settings, GenotypeData& data, LoadReport& report) {
    const LocusFilterSettings filters{settings.maf, settings.geno};
    if (!filters.any()) return;
    LocusFilterCounts counts;
    // loci_passing fills `counts` and only reads `data`; keep_loci then changes locus_count. The
    // line below therefore takes its numbers from `counts`.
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

// A name that neither test recognises counts as a CSV table, so a file with an unexpected
// extension meets the CSV parser and its error messages.
DataFormat data_format_of(const std::string& infile) {
    if (is_plink_bed_path(infile)) return DataFormat::plink_fileset;
    if (is_vcf_path(infile)) return DataFormat::vcf;
    return DataFormat::csv_table;
}

// Only the fileset is told apart here, and no phenotype file, ploidy rule or filter is involved. A
// VCF needs the overload with settings, which can pass on its phenotype file.
Failure load_genotype_data(const std::string& infile, GenotypeData& data, TrailingTextFields* trailing) {
    return data_format_of(infile) == DataFormat::plink_fileset ? parse_plink_fileset(infile, data)
                                                               : parse_genotype_csv(infile, data, trailing);
}

Failure load_genotype_data(const std::string& infile, const DataSettings& settings, GenotypeData& data,
                           LoadReport& report, TrailingTextFields* trailing) {
    // Cleared before anything else, because parse_vcf_input already appends to the report and a
    // reused object would otherwise keep the lines of an earlier load.
    report = LoadReport{};
    Failure failure;
    // The format is taken from the settings and not worked out again from `infile`, so the caller
    // has to set it with data_format_of. VCF is tested first because it alone may come with
    // phenotypes or a dosage field; for the other formats either setting is an error, returned
    // before any parser is called.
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
        failure = settings.format == DataFormat::plink_fileset
                      ? parse_plink_fileset(infile, data, settings.phenotype_coding)
                      : parse_genotype_csv(infile, data, trailing);
    if (failure) return failure;
    if (settings.format != DataFormat::csv_table)
        if (Failure one_class = refuse_one_class(infile, settings, data)) {
            // The parse has succeeded, so `data` is full at this point; it is released to keep the
            // rule that a failure leaves it empty.
            release_genotype_data(data);
            return one_class;
        }
    // Taken before the next two steps, so it includes the Y and MT loci and those the filters
    // drop. Sites that the VCF parser left out are not in it.
    report.loci_read = data.locus_count;
    apply_ploidy(settings, data, report);
    apply_locus_filters(settings, data, report);
    return std::nullopt;
}
