// The engine against the literal oracle: on many generated data sets and for
// several thread counts, the console transcript (elapsed time masked) and the
// results file must be byte-identical.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

struct DataCase {
    const char* what;
    std::string generator_args;
    std::string alpha;
};

// Sample counts straddle the 64-bit word boundaries; the options give
// missing codes, singular matrices (constant loci), fits that diverge to
// infinite or NaN AIC (rare genotypes), exact ties (duplicated loci) and a
// single class.
const DataCase CASES[] = {
    {"tiny", "--loci 2 --samples 1 --seed 1", "0.05"},
    {"no samples", "--loci 5 --samples 0 --seed 1", "0.05"},
    {"one locus", "--loci 1 --samples 40 --seed 1", "0.05"},
    {"word minus one", "--loci 13 --samples 63 --seed 2 --missing 0.05", "1"},
    {"one word", "--loci 13 --samples 64 --seed 3 --missing 0.05", "1"},
    {"word plus one", "--loci 13 --samples 65 --seed 4 --missing 0.05", "1"},
    {"two words plus one", "--loci 11 --samples 129 --seed 5 --missing 0.1", "50"},
    {"planted", "--loci 30 --samples 700 --seed 6 --missing 0.01 --planted 4,21", "0.05"},
    {"heavy missing", "--loci 20 --samples 300 --seed 7 --missing 0.3", "1000"},
    {"constant loci", "--loci 16 --samples 200 --seed 8 --constant 0,5,9", "100"},
    {"rare genotypes", "--loci 16 --samples 150 --seed 9 --rare 1,2,3,7,11", "100"},
    {"duplicated loci", "--loci 18 --samples 250 --seed 10 --duplicate 1:2,1:7,4:5,4:15 --missing 0.02", "100"},
    {"one class", "--loci 12 --samples 120 --seed 11 --one-class", "100"},
    {"everything", "--loci 26 --samples 333 --seed 12 --missing 0.04 --constant 3 --rare 8,9 --duplicate 10:11,12:20 --planted 1,25",
     "1e6"},
    {"crlf", "--loci 9 --samples 80 --seed 13 --crlf --missing 0.1", "5"},
    {"larger", "--loci 60 --samples 1500 --seed 14 --missing 0.01 --planted 10,40", "0.05"},
    // Where the fits of dominated pairs are left out, on the edges of that
    // decision: few samples with rare genotypes (infinite and NaN AICs),
    // near-separation, near-singular designs, a planted pair with near copies
    // just above it and an exact copy tying it, and plain null data.
    {"few samples, rare", "--loci 14 --samples 12 --seed 21 --missing 0.1 --rare 2,5", "10"},
    {"few samples", "--loci 24 --samples 30 --seed 22 --missing 0.05", "10"},
    {"near separation", "--loci 20 --samples 400 --seed 23 --planted 3,9 --effect 0.49", "0.05"},
    {"near-singular", "--loci 20 --samples 300 --seed 24 --rare 1,4,6,8 --constant 2 --missing 0.02", "100"},
    {"just above a front member",
     "--loci 26 --samples 600 --seed 25 --missing 0.01 --planted 2,5 --near-duplicate 2:10,2:11,5:12,5:13,5:14 "
     "--duplicate 2:20",
     "0.05"},
    {"null", "--loci 45 --samples 800 --seed 26 --missing 0.01", "0.05"},
    // Cases to controls as real studies have them, where the fit takes more
    // passes and the bound on its course must stay tight; NaN AICs on the
    // front from near-constant loci; near-separation with unequal classes.
    {"null 1:2", "--loci 30 --samples 600 --seed 27 --missing 0.01 --cases 200 --controls 400", "0.05"},
    {"null 1:3", "--loci 30 --samples 800 --seed 28 --missing 0.01 --cases 200 --controls 600", "0.05"},
    {"null 1:5", "--loci 30 --samples 600 --seed 29 --missing 0.02 --cases 100 --controls 500", "0.05"},
    {"null 1:10", "--loci 30 --samples 550 --seed 30 --cases 50 --controls 500", "0.05"},
    {"NaN on the front, 1:2", "--loci 16 --samples 30 --seed 6 --rare 2,5,9 --missing 0.1 --cases 10 --controls 20",
     "100"},
    {"near separation 1:3", "--loci 20 --samples 400 --seed 31 --planted 3,9 --effect 0.49 --cases 100 --controls 300",
     "0.05"},
};

void run_generator(const ScratchDir& dir, const std::string& args) {
    const ProgramRun generated = run_in(dir.path(), EPIFRONT_GENERATE_BIN, args + " > data.csv");
    ASSERT_EQ(generated.exit_status, 0) << args;
}

// The oracle's run in `dir`, which the engine's runs must repeat.
RunOutcome oracle_run(const ScratchDir& dir, const std::string& params) {
    return run_case(RunCase("the oracle").run_by(EPIFRONT_REFERENCE_BIN).file("parameters.txt", params), dir);
}

// The engine's run with `params`, `threads` added, against `expected`.
RunCase engine_like(const RunOutcome& expected, const std::string& params, const std::string& threads) {
    return RunCase(std::string("threads ") + threads)
        .file("results.txt", "")
        .file("parameters.txt", params + "threads " + threads + "\n")
        .console_is(masked_console(expected.console))
        .leaves("results.txt", expected.results);
}

TEST(Differential, EngineMatchesTheOracleForEveryThreadCount) {
    for (const DataCase& c : CASES) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        run_generator(dir, c.generator_args);
        const std::string params = "dim_epi 2\nalpha " + c.alpha + "\ninfile data.csv\noutfile results.txt\n";
        const RunOutcome oracle = oracle_run(dir, params);
        ASSERT_EQ(oracle.exit_status, 0) << oracle.console;
        for (const char* threads : {"1", "2", "3", "0"}) run_case(engine_like(oracle, params, threads), dir);
    }
}

// The complete-case AIC against the oracle's literal fit of the called
// samples, where missing codes make the two modes differ.
TEST(Differential, CompleteCaseAicMatchesTheOracle) {
    int cases = 0, differs = 0;
    for (const DataCase& c : CASES) {
        if (c.generator_args.find("--missing") == std::string::npos) continue;
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        run_generator(dir, c.generator_args);
        const std::string plain = "dim_epi 2\nalpha " + c.alpha + "\ninfile data.csv\noutfile results.txt\n";
        const std::string params = plain + "aic_missing drop\n";
        const RunOutcome oracle = oracle_run(dir, params);
        ASSERT_EQ(oracle.exit_status, 0) << oracle.console;
        const RunOutcome kept = oracle_run(dir, plain);
        ASSERT_EQ(kept.exit_status, 0);
        differs += kept.results != oracle.results;
        for (const char* threads : {"1", "0"}) run_case(engine_like(oracle, params, threads), dir);
        ++cases;
    }
    // Leaving the missing calls out changes the results of most of them.
    EXPECT_GT(2 * differs, cases);
}

// failed_fits drop against the oracle's literal fit of every pair, which
// removes the pairs whose fit failed before its selection: the front and the
// screen are those of the other pairs, whatever prunes the engine's fits,
// on any number of threads. The cases hold separated, singular and NaN fits
// (rare genotypes, constant loci, few samples); most of them change.
TEST(Differential, FailedFitsKeptOffAsTheOracleRemovesThemBeforehand) {
    int cases = 0, differs = 0;
    for (const DataCase& c : CASES) {
        const std::string& args = c.generator_args;
        if (args.find("--rare") == std::string::npos && args.find("--constant") == std::string::npos &&
            args.find("separation") == std::string::npos && args.find("--samples 30 ") == std::string::npos)
            continue;
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        run_generator(dir, args);
        const std::string plain = "dim_epi 2\nalpha " + c.alpha + "\ninfile data.csv\noutfile results.txt\n";
        for (const char* missing : {"aic_missing keep\n", "aic_missing drop\n"}) {
            const std::string params = plain + missing + "failed_fits drop\n";
            const RunOutcome oracle = oracle_run(dir, params);
            ASSERT_EQ(oracle.exit_status, 0) << oracle.console;
            const RunOutcome kept = oracle_run(dir, plain + missing);
            differs += kept.results != oracle.results;
            for (const char* threads : {"1", "3", "0"}) run_case(engine_like(oracle, params, threads), dir);
            ++cases;
        }
    }
    EXPECT_GE(cases, 8);
    EXPECT_GT(2 * differs, cases);
}

// keep is the default written out; any other value stops the run before
// loading, in both programs alike.
TEST(Differential, AicMissingValues) {
    const std::string unknown = "Unknown aic_missing value ";
    const std::string write = " in parameters.txt: write aic_missing keep or aic_missing drop\n";
    const struct {
        std::string line;
        int status;
        std::string last_line;
    } cases[] = {{"aic_missing keep", 0, ""},
                 {"aic_missing", 0, ""},
                 {"aic_missing = drop", 1, unknown + "\"=\"" + write},
                 {"aic_missing Drop", 1, unknown + "\"Drop\"" + write}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScratchDir dir;
        run_generator(dir, "--loci 9 --samples 80 --seed 13 --missing 0.1");
        const std::string params = "alpha 5\ninfile data.csv\noutfile results.txt\n";
        const RunOutcome plain = run_case(RunCase("without the line").file("parameters.txt", params), dir);
        // Both programs alike, from an earlier results file.
        const RunOutcome oracle = run_case(RunCase("the oracle")
                                               .run_by(EPIFRONT_REFERENCE_BIN)
                                               .file("results.txt", "earlier\n")
                                               .file("parameters.txt", params + c.line + "\n")
                                               .exits(c.status),
                                           dir);
        RunCase engine = RunCase("the engine")
                             .file("results.txt", "earlier\n")
                             .exits(c.status)
                             .console_is(masked_console(oracle.console))
                             .leaves("results.txt", oracle.results);
        if (c.status == 0) {
            engine.console_is(masked_console(plain.console));
            EXPECT_EQ(oracle.results, plain.results);
        } else {
            EXPECT_EQ(oracle.results, "earlier\n");
            engine.console_ends(c.last_line).console_lacks("Reading data");
        }
        run_case(engine, dir);
        if (c.status == 0) {
            EXPECT_EQ(masked_console(oracle.console), masked_console(plain.console));
        }
    }
}

}  // namespace
