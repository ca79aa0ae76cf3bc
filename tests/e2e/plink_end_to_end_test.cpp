// Whole runs of the program on the same data as a CSV table and as a PLINK
// fileset: the console transcripts (elapsed time masked, the echo of the
// input path aside) and the results files must be the same bytes.

#include <gtest/gtest.h>

#include <string>

#include "common/plink_writer.h"
#include "support/end_to_end.h"
#include "support/parameter_file.h"

namespace {

// Runs the program in one folder on data.csv, then in another on data.bed,
// which must give the same run.
RunOutcome expect_same_runs(const ScratchDir& csv_dir, const ScratchDir& plink_dir, int loci, int samples) {
    const RunOutcome csv =
        run_case(RunCase("data.csv").file("parameters.txt", parameter_file("0.05", "data.csv", "threads 2\n")), csv_dir);
    EXPECT_FALSE(csv.results.empty());
    run_case(RunCase("data.bed")
                 .file("parameters.txt", parameter_file("0.05", "data.bed", "threads 2\n"))
                 .console_has("Input file path: data.bed\n")
                 .console_has("Number of loci: " + std::to_string(loci) + "\n")
                 .console_has("Number of samples: " + std::to_string(samples) + "\n")
                 .checked_also([&csv](const RunOutcome& plink, const ScratchDir&) {
                     EXPECT_EQ(masked_console(plink.console, true), masked_console(csv.console, true));
                 })
                 .leaves("results.txt", csv.results),
             plink_dir);
    return csv;
}

TEST(PlinkEndToEnd, GeneratedDataGivesTheSameRunAsItsCsvTable) {
    ScratchDir csv_dir, plink_dir;
    const ProgramRun generated =
        run_in(csv_dir.path(), EPIFRONT_GENERATE_BIN,
               "--loci 30 --samples 501 --seed 21 --missing 0.03 --planted 4,17 > generated.csv");
    ASSERT_EQ(generated.exit_status, 0) << generated.console;
    const GenotypeTable table = parse_simple_genotype_csv(csv_dir.read("generated.csv"));
    csv_dir.write("data.csv", genotype_csv_text(table));
    write_plink_fileset(plink_dir.file("data"), table);

    const RunOutcome csv = expect_same_runs(csv_dir, plink_dir, 30, 501);
    // The planted pair makes it through the screen, so the second table has
    // rows and the comparison covers both tables.
    EXPECT_NE(csv.results.find("\nrs5       rs18      "), std::string::npos) << csv.results;
}

// The fileset that PLINK 1.9 made (tests/data/fixtures/plink/make-fixture.sh), against
// the CSV table of the same genotypes counted by its .bim's A1.
TEST(PlinkEndToEnd, FilesetMadeByPlinkGivesTheSameRunAsItsCsvTable) {
    const std::string fixture = std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/plink/small";
    ScratchDir csv_dir, plink_dir;
    csv_dir.write("data.csv", genotype_csv_text(table_from_ped(read_file(fixture + ".ped"),
                                                               read_file(fixture + ".bim"))));
    for (const char* extension : {".bed", ".bim", ".fam"})
        plink_dir.write(std::string("data") + extension, read_file(fixture + extension));

    expect_same_runs(csv_dir, plink_dir, 12, 150);

    // And the literal oracle, reading the CSV table, agrees with the run on
    // the fileset.
    run_case(RunCase("the oracle on the CSV table")
                 .run_by(EPIFRONT_REFERENCE_BIN)
                 .file("data.csv", csv_dir.read("data.csv"))
                 .file("parameters.txt", parameter_file("0.05", "data.csv", "threads 2\n"))
                 .leaves("results.txt", plink_dir.read("results.txt")));
}

TEST(PlinkEndToEnd, MalformedFilesetStopsTheRunWithItsMessage) {
    GenotypeTable table;
    table.names = {"rs1", "rs2", "rs3"};
    table.classes = {0, 1, 1, 0, 1};
    table.codes = {{0, 1, 2}, {3, 2, 1}, {1, 1, 1}, {2, 0, 3}, {0, 0, 0}};
    run_case(RunCase("a missing phenotype in the .fam")
                 .prepared([&table](const ScratchDir& d) { write_plink_fileset(d.file("data"), table); })
                 .prepared([](const ScratchDir& d) {
                     d.write("data.fam", "f1 i1 0 0 1 1\nf2 i2 0 0 1 2\nf3 i3 0 0 2 -9\nf4 i4 0 0 1 1\nf5 i5 0 0 1 2\n");
                 })
                 .file("parameters.txt", parameter_file("0.05", "data.bed", "threads 2\n"))
                 .exits(1)
                 .console_has(READING +
                              "Malformed PLINK file \"data.fam\": line 3: phenotype \"-9\" is not 1 (control) or 2 "
                              "(case)\n")
                 .console_lacks("Number of loci")
                 .leaves_no("results.txt"));
}

}  // namespace
