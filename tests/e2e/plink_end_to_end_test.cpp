// Whole runs of the program on the same data as a CSV table and as a PLINK
// fileset: the console transcripts (elapsed time masked, the echo of the
// input path aside) and the results files must be the same bytes.

#include <gtest/gtest.h>

#include <string>

#include "common/plink_writer.h"
#include "support/run_program.h"

namespace {

const std::string INPUT_ECHO = "Input file path: ";

std::string parameters_for(const std::string& infile) {
    return "dim_epi = 2\nalpha = 0.05\ninfile " + infile + "\noutfile results.txt\nthreads 2\n";
}

struct Runs {
    ProgramRun csv, plink;
    std::string csv_results, plink_results;
};

// Runs the program in one folder on data.csv and in another on data.bed.
Runs run_both(const ScratchDir& csv_dir, const ScratchDir& plink_dir) {
    csv_dir.write("parameters.txt", parameters_for("data.csv"));
    plink_dir.write("parameters.txt", parameters_for("data.bed"));
    Runs runs;
    runs.csv = run_in(csv_dir.path(), EPIFRONT_BIN);
    runs.plink = run_in(plink_dir.path(), EPIFRONT_BIN);
    runs.csv_results = csv_dir.read("results.txt");
    runs.plink_results = plink_dir.read("results.txt");
    return runs;
}

void expect_same_runs(const Runs& runs, int loci, int samples) {
    EXPECT_EQ(runs.csv.exit_status, 0) << runs.csv.console;
    EXPECT_EQ(runs.plink.exit_status, 0) << runs.plink.console;
    EXPECT_NE(runs.plink.console.find(INPUT_ECHO + "data.bed\n"), std::string::npos) << runs.plink.console;
    EXPECT_NE(runs.plink.console.find("Number of loci: " + std::to_string(loci) + "\n"), std::string::npos);
    EXPECT_NE(runs.plink.console.find("Number of samples: " + std::to_string(samples) + "\n"), std::string::npos);
    EXPECT_EQ(mask_elapsed_time_and_input(runs.plink.console), mask_elapsed_time_and_input(runs.csv.console));
    EXPECT_FALSE(runs.csv_results.empty());
    EXPECT_EQ(runs.plink_results, runs.csv_results);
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

    const Runs runs = run_both(csv_dir, plink_dir);
    expect_same_runs(runs, 30, 501);
    // The planted pair makes it through the screen, so the second table has
    // rows and the comparison covers both tables.
    EXPECT_NE(runs.csv_results.find("\nrs5       rs18      "), std::string::npos) << runs.csv_results;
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

    const Runs runs = run_both(csv_dir, plink_dir);
    expect_same_runs(runs, 12, 150);

    // And the literal oracle, reading the CSV table, agrees with the run on
    // the fileset.
    ScratchDir oracle_dir;
    oracle_dir.write("data.csv", csv_dir.read("data.csv"));
    oracle_dir.write("parameters.txt", parameters_for("data.csv"));
    const ProgramRun oracle = run_in(oracle_dir.path(), EPIFRONT_REFERENCE_BIN);
    ASSERT_EQ(oracle.exit_status, 0) << oracle.console;
    EXPECT_EQ(runs.plink_results, oracle_dir.read("results.txt"));
}

TEST(PlinkEndToEnd, MalformedFilesetStopsTheRunWithItsMessage) {
    ScratchDir dir;
    GenotypeTable table;
    table.names = {"rs1", "rs2", "rs3"};
    table.classes = {0, 1, 1, 0, 1};
    table.codes = {{0, 1, 2}, {3, 2, 1}, {1, 1, 1}, {2, 0, 3}, {0, 0, 0}};
    write_plink_fileset(dir.file("data"), table);
    dir.write("data.fam", "f1 i1 0 0 1 1\nf2 i2 0 0 1 2\nf3 i3 0 0 2 -9\nf4 i4 0 0 1 1\nf5 i5 0 0 1 2\n");
    dir.write("parameters.txt", parameters_for("data.bed"));

    const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
    EXPECT_NE(run.exit_status, 0);
    EXPECT_NE(run.console.find("-------------Reading data-------------\n"
                               "Malformed PLINK file \"data.fam\": line 3: phenotype \"-9\" is not 1 (control) "
                               "or 2 (case)\n"),
              std::string::npos)
        << run.console;
    EXPECT_EQ(run.console.find("Number of loci"), std::string::npos) << run.console;
    EXPECT_FALSE(dir.exists("results.txt"));
}

}  // namespace
