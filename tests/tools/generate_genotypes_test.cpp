// The generator's penetrance-table and balanced-class flags, which the power
// benchmark relies on: the table is read by the codes of the planted loci in
// the right order and from the genotypes rather than the calls, the classes
// come out exactly as large as asked, and a malformed table or a class the
// model cannot fill is refused instead of giving wrong data or no end.

#include <gtest/gtest.h>

#include <string>

#include "common/plink_writer.h"
#include "support/run_program.h"

namespace {

// The table goes to data.csv; the console holds standard error alone.
ProgramRun generate(const ScratchDir& dir, const std::string& args) {
    return run_command("cd '" + dir.path() + "' && '" EPIFRONT_GENERATE_BIN "' " + args + " 2>&1 > data.csv");
}

TEST(GeneratorPenetrance, ClassFollowsTheCellOfThePlantedGenotypes) {
    // Only the cell (first planted locus 2, second 0) has cases, and the
    // table is not symmetric, so a transposed or misread table shows. Missing
    // calls hide the codes but not the genotypes the class was drawn from.
    ScratchDir dir;
    const ProgramRun run = generate(dir, "--loci 6 --seed 5 --planted 1,4 --planted-maf 0.5 --missing 0.2 "
                                         "--penetrance 0,0,0,0,0,0,1,0,0 --cases 60 --controls 200");
    ASSERT_EQ(run.exit_status, 0) << run.console;
    const GenotypeTable table = parse_simple_genotype_csv(dir.read("data.csv"));
    int visible_case_cells = 0;
    for (int s = 0; s < table.sample_count(); ++s) {
        const int a = table.codes[s][1], b = table.codes[s][4];
        if (a == 3 || b == 3) continue;
        const bool in_cell = a == 2 && b == 0;
        EXPECT_EQ(table.classes[s], in_cell ? 1 : 0) << "sample " << s << ": codes " << a << "," << b;
        visible_case_cells += in_cell;
    }
    EXPECT_GT(visible_case_cells, 0);
}

TEST(GeneratorBalance, GivesExactlyTheAskedClassSizes) {
    struct Case {
        const char* model;
        int cases, controls;
    };
    // A null model, the XOR-like planted pair, and a rare disease whose
    // controls fill long before its cases.
    const Case CASES[] = {
        {"", 400, 400},
        {"--planted 2,7 --effect 0.4", 13, 250},
        {"--planted 0,9 --planted-maf 0.2 --penetrance 0.02,0.02,0.02,0.02,0.2,0.2,0.02,0.2,0.2", 300, 300},
        {"", 0, 7},
    };
    for (const Case& c : CASES) {
        const std::string args = "--loci 10 --seed 3 " + std::string(c.model) + " --cases " + std::to_string(c.cases) +
                                 " --controls " + std::to_string(c.controls);
        SCOPED_TRACE(args);
        ScratchDir dir;
        const ProgramRun run = generate(dir, args);
        ASSERT_EQ(run.exit_status, 0) << run.console;
        const std::string csv = dir.read("data.csv");
        const GenotypeTable table = parse_simple_genotype_csv(csv);
        int counts[2] = {0, 0};
        for (int label : table.classes) ++counts[label];
        EXPECT_EQ(counts[1], c.cases);
        EXPECT_EQ(counts[0], c.controls);
        ASSERT_EQ(generate(dir, args).exit_status, 0);
        EXPECT_EQ(dir.read("data.csv"), csv) << "not reproducible from its seed";
    }
}

TEST(GeneratorPenetrance, RefusesBadTablesAndClassesItCannotFill) {
    struct Case {
        const char* args;
        int exit_status;
        const char* message;
    };
    const Case CASES[] = {
        {"--penetrance 0,0,0,0,0,0,0,0", 2, "expected 9"},
        {"--penetrance 0,0,0,0,0,0,0,0,0,0", 2, "expected 9"},
        {"--penetrance 0,0,0,0,0,0,0,0,0,", 2, "expected 9"},
        {"--penetrance 0,0,0,0,0,0,0,0,x", 2, "decimal numbers"},
        {"--penetrance 0,0,0,0,0,0,0,0,0.5x", 2, "decimal numbers"},
        {"--penetrance 0,0,0,0,1.5,0,0,0,0", 2, "outside [0, 1]"},
        {"--penetrance 0,0,0,0,nan,0,0,0,0", 2, "outside [0, 1]"},
        {"--planted-maf 1.2", 2, "outside [0, 1]"},
        // No sample can be a case: refused after a bounded number of draws.
        {"--penetrance 0,0,0,0,0,0,0,0,0", 1, "draws gave only 0 cases"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.args);
        ScratchDir dir;
        const ProgramRun run = generate(dir, std::string("--loci 4 --planted 0,1 --cases 1 --controls 1 ") + c.args);
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_NE(run.console.find(c.message), std::string::npos) << run.console;
    }
}

}  // namespace
