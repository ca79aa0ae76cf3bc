// Whole runs on imputed data: the fixtures small.ds.vcf and small.gp.vcf
// (tests/data/fixtures/vcf/make-dosage-fixtures.sh), whose dosages all lie
// within 0.1 of small.vcf's calls, read with the dosage setting must give
// small.vcf's run, with one more line in the closing summary; a lower
// threshold counts the calls it makes missing; without the setting such a
// file is refused with the setting to add; and the settings' own refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/end_to_end.h"
#include "support/parameter_file.h"

namespace {

// Runs the engine on small.vcf and on its dosage counterparts and holds the outputs against each
// other. The counts expected in the messages are worked out from the fixtures' own text, then set
// into the sentence that a run prints on standard error. In both comparing tests the run on plain
// calls comes first, because its outcome is the expectation for the dosage runs. The refusal test
// shares the same run builder but checks the closing console line and the untouched results file.
const std::string FIXTURES = std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/vcf/";

std::string fixture(const std::string& name) { return read_file(FIXTURES + name); }

// The sample fields of every record of a VCF's text.
std::vector<std::string> sample_fields(const std::string& vcf) {
    std::vector<std::string> fields;
    std::istringstream lines(vcf);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream columns(line);
        std::string field;
        // A VCF record has nine fixed columns, CHROM to FORMAT, so samples start at index 9.
        // Fields are kept whole, and the callers' tests against "./." and "." therefore need
        // fixtures with a single FORMAT entry per sample.
        for (int column = 0; std::getline(columns, field, '\t'); ++column)
            if (column >= 9) fields.push_back(field);
    }
    return fields;
}

// small.vcf's calls that are not missing: the dosages the fixtures hold.
int64_t called_in_fixture() {
    int64_t called = 0;
    for (const std::string& field : sample_fields(fixture("small.vcf"))) called += field != "./.";
    return called;
}

// The DS fixture's dosages farther than `hundredths` / 100 from 0, 1 and 2,
// counted on the two-decimal text in whole hundredths.
int64_t ds_beyond(int hundredths) {
    int64_t beyond = 0;
    for (const std::string& field : sample_fields(fixture("small.ds.vcf"))) {
        if (field == ".") continue;
        // Rounding matters here: 0.29 * 100 comes out just below 29 in binary floating point, and
        // plain truncation would give 28.
        const int k = static_cast<int>(std::lround(std::strtod(field.c_str(), nullptr) * 100));
        // For the text 1.07, k is 107 and the distances are 107, 7 and 93, so 7 is kept: beyond 5
        // hundredths but not beyond 10. The comparison below is strict, so a dosage exactly at the
        // threshold is not counted.
        const int from_call = std::min({std::abs(k), std::abs(k - 100), std::abs(k - 200)});
        beyond += from_call > hundredths;
    }
    return beyond;
}

// The threshold is passed as text because the message must match character for character. The line
// has no newline; callers add it.
std::string summary_line(const std::string& field, int64_t beyond, const std::string& threshold) {
    return "Hard calls from " + field + ": " + std::to_string(beyond) + " of the " +
           std::to_string(called_in_fixture()) + " dosages were farther than hard_call_threshold " + threshold +
           " from 0, 1 and 2, so missing calls";
}

// `extra` goes after the common settings, and each setting in it must end with a newline. A
// further common setting would shift the line number 8 that two of the refusals below quote.
RunCase run_on(const std::string& infile, const std::string& extra = "") {
    return RunCase(infile + (extra.empty() ? "" : ", " + extra))
        .file("parameters.txt", parameter_file("0.05", infile, "threads 2\nphenotypes small.pheno\n" + extra))
        .file(infile, fixture(infile))
        .file("small.pheno", fixture("small.pheno"));
}

// Standard error of `expected` with `line` after its class line.
std::string with_line_after_class(std::string errors, const std::string& line) {
    // The match starts at the newline before the class line, so the search for that line's end
    // starts one further on. In "A\nClass: x\nB\n" the match is at 1, the line's end at 10, and
    // the insertion goes in at 11, before B.
    const size_t class_at = errors.find("\nClass: ");
    EXPECT_NE(class_at, std::string::npos) << errors;
    // EXPECT_NE records the failure but does not leave the function, so this return keeps the npos
    // position out of the insertion below.
    if (class_at == std::string::npos) return errors;
    return errors.insert(errors.find('\n', class_at + 1) + 1, line + "\n");
}

TEST(DosageEndToEnd, DosagesWithinTheThresholdGiveTheRunOfTheirCalls) {
    const RunOutcome calls = run_case(run_on("small.vcf").console_has("Number of loci: 12\nNumber of samples: 150\n"));
    // Without this check, runs that all wrote an empty results file would still compare equal.
    ASSERT_FALSE(calls.results.empty());
    const struct {
        const char* file;
        const char* field;
    } runs[] = {{"small.ds.vcf", "DS"}, {"small.gp.vcf", "GP"}};
    for (const auto& r : runs) {
        // As a line, and with one thread: the batches parsed in another shape.
        for (const char* threads : {"", "threads 1\n"}) {
            // The input file's name differs from the baseline's, so the input echo is masked on
            // both sides. Standard error is compared whole, which makes the summary the only
            // additional line allowed. No threshold is set here, so the summary must quote 0.1.
            run_case(run_on(r.file, std::string("dosage ") + r.field + "\n" + threads)
                         .masking_input_echo()
                         .console_is(masked_console(calls.console, true))
                         .leaves("results.txt", calls.results)
                         .errors_is(with_line_after_class(calls.errors, summary_line(r.field, 0, "0.1"))));
        }
    }
}

TEST(DosageEndToEnd, FlagsReadTheDosagesAndTheThresholdCountsWhatItMakesMissing) {
    ScratchDir dir;
    // This run gets a directory of its own, kept by the test, so that its output files can be read
    // back afterwards as the expected contents.
    run_case(RunCase("calls by flags, kept")
                                       .file("small.vcf", fixture("small.vcf"))
                                       .file("small.pheno", fixture("small.pheno"))
                                       .arguments("--vcf small.vcf --pheno small.pheno --alpha 0.05 --out r"),
                                   dir);
    const std::string gt_results = dir.read("r.results.txt");
    const std::string gt_tsv = dir.read("r.tsv");
    ASSERT_FALSE(gt_results.empty());
    // Only the first case must repeat the results of the plain calls. The second turns some calls
    // into missing ones, so its summary count and the settings recorded in its log are checked
    // instead.
    run_cases({
        RunCase("--dosage DS")
            .file("small.ds.vcf", fixture("small.ds.vcf"))
            .file("small.pheno", fixture("small.pheno"))
            .arguments("--vcf small.ds.vcf --pheno small.pheno --alpha 0.05 --dosage DS --out r")
            .leaves("r.results.txt", gt_results)
            .leaves("r.tsv", gt_tsv)
            .errors_has(summary_line("DS", 0, "0.1") + "\n"),
        RunCase("--dosage DS --hard_call_threshold 0.05")
            .file("small.ds.vcf", fixture("small.ds.vcf"))
            .file("small.pheno", fixture("small.pheno"))
            .arguments("--vcf small.ds.vcf --pheno small.pheno --alpha 0.05 --dosage DS --hard_call_threshold 0.05 "
                       "--out r")
            .errors_has(summary_line("DS", ds_beyond(5), "0.05") + "\n")
            .file_has("r.log", "\nhard_call_threshold 0.05\n")
            .file_has("r.log", "\ndosage DS\n"),
    });
    // The case is worth running only when the lower threshold has work to do.
    EXPECT_GT(ds_beyond(5), 0);
    // Backs the count of 0 expected at threshold 0.1 with the DS fixture's own text.
    EXPECT_EQ(ds_beyond(10), 0);
}

TEST(DosageEndToEnd, RefusalsNameTheSettingOrTheField) {
    const std::string bed = std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/plink/small";
    const struct {
        const char* what;
        RunCase run;
        std::string line;
    } cases[] = {
        {"dosages without the setting", run_on("small.ds.vcf"),
         "The data file \"small.ds.vcf\" has no GT field, so no genotype calls: its FORMAT fields are DS (add the "
         "setting dosage DS, or the flag --dosage DS, to make hard calls from the dosages)"},
        {"the setting for a file without the field", run_on("small.gp.vcf", "dosage DS\n"),
         "The data file \"small.gp.vcf\" has no DS field, which the setting dosage DS reads: its FORMAT fields are GP"},
        {"the setting for a PLINK fileset",
         RunCase("")
             .file("parameters.txt", parameter_file("0.05", "small.bed", "dosage DS\n"))
             .file("small.bed", read_file(bed + ".bed"))
             .file("small.bim", read_file(bed + ".bim"))
             .file("small.fam", read_file(bed + ".fam")),
         "The setting dosage DS reads a VCF or BCF file's dosages; the data file \"small.bed\" holds hard calls"},
        {"a field in lower case", run_on("small.ds.vcf", "dosage ds\n"),
         "Unknown dosage value \"ds\" in parameters.txt: write dosage DS or dosage GP"},
        {"a threshold above 0.5", run_on("small.ds.vcf", "dosage DS\nhard_call_threshold 0.6\n"),
         "The hard_call_threshold value 0.6 on line 8 of parameters.txt is outside 0 to 0.5: no dosage is farther "
         "than 0.5 from its nearest call"},
        {"a threshold that is no plain number", run_on("small.ds.vcf", "dosage DS\nhard_call_threshold .1\n"),
         "The hard_call_threshold value \".1\" on line 8 of parameters.txt is not a plain decimal number: write one "
         "such as hard_call_threshold 0.1"},
    };
    std::vector<RunCase> table;
    for (const auto& c : cases) {
        // A copy, because the table is const and the label and further expectations are still to
        // be added.
        RunCase run = c.run;
        run.what = c.what;
        // An earlier results file is put in place first, so the case also shows that a refused run
        // leaves existing output as it was.
        table.push_back(run.file("results.txt", EARLIER)
                            .exits(1)
                            .console_ends(c.line + "\n")
                            .leaves("results.txt", EARLIER));
    }
    run_cases(table);
}

}  // namespace
