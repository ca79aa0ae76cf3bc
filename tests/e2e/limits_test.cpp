// Whole runs under an address-space limit (ulimit -v, as batch schedulers
// set it): a compressed VCF read and scanned with many threads must end as a
// run with one thread does, or stop with one line that says what to set;
// never hang in the threaded decompression, never end with a bare system
// message, never touch the earlier results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"
#include "support/vcf_writer.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

const std::string EARLIER_RUN = "an earlier run's results\n";

// The run in `dir` with `threads` under a limit of `kib` KiB; a run that
// does not end within a minute is stopped and counts as hung (124). How it
// must end depends on the limit: the caller checks the outcome.
RunOutcome run_limited(const ScratchDir& dir, int threads, long kib) {
    return run_case(RunCase(std::to_string(threads) + " threads in " + std::to_string(kib) + " KiB")
                        .file("parameters.txt", "alpha 0.05\ninfile data.vcf.gz\noutfile results.txt\nphenotypes "
                                                "data.pheno\nthreads " + std::to_string(threads) + "\n")
                        .file("results.txt", EARLIER_RUN)
                        .with_shell_limit("ulimit -v " + std::to_string(kib))
                        .time_limit(60)
                        .any_exit_status(),
                    dir);
}

TEST(AddressSpaceLimit, ManyThreadsEndAsOneDoesOrSayWhatToSet) {
    if (UNDER_ADDRESS_SANITIZER) GTEST_SKIP() << "the address sanitizer reserves terabytes of address space";
    ScratchDir dir;
    const ProgramRun generated = run_in(dir.path(), EPIFRONT_GENERATE_BIN,
                                        "--loci 300 --samples 400 --seed 5 --missing 0.02 --planted 3,70 > data.csv");
    ASSERT_EQ(generated.exit_status, 0);
    const GenotypeTable table = parse_simple_genotype_csv(dir.read("data.csv"));
    dir.write("data.vcf", vcf_text(table));
    dir.write("data.pheno", phenotype_text(table.classes));
    convert_vcf(dir.file("data.vcf"), dir.file("data.vcf.gz"), "wz");

    // The least limit that one thread runs under, to 2 MiB.
    long low = 8 << 10, high = 1 << 20;
    ASSERT_EQ(run_limited(dir, 1, high).exit_status, 0);
    while (high - low > (2 << 10)) {
        const long middle = (low + high) / 2;
        (run_limited(dir, 1, middle).exit_status == 0 ? high : low) = middle;
    }
    // Within a few hundred KiB of the least limit a run may end either way
    // (where the mappings land changes from run to run), so the runs below
    // start one step of 2 MiB above it.
    high += 2 << 10;
    const RunOutcome one = run_limited(dir, 1, high);
    ASSERT_EQ(one.exit_status, 0) << one.console;

    for (const int threads : {4, 15}) {
        for (long extra = 0; extra <= (32L << 10); extra += 4L << 10) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(high + extra) + " KiB");
            const RunOutcome run = run_limited(dir, threads, high + extra);
            EXPECT_NE(run.exit_status, 124) << "hung:\n" << run.console;
            if (run.exit_status == 124) continue;
            if (run.exit_status == 0) {
                EXPECT_EQ(mask_elapsed_time(run.console), mask_elapsed_time(one.console));
                EXPECT_EQ(run.results, one.results);
                continue;
            }
            EXPECT_EQ(run.exit_status, 1) << run.console;
            const size_t last = run.console.rfind('\n', run.console.size() - 2);
            const std::string line = run.console.substr(last + 1);
            const bool says_what_to_set = line.find("set threads 1 (or a few) in parameters.txt\n") != std::string::npos;
            EXPECT_TRUE(says_what_to_set) << line;
            EXPECT_EQ(run.results, EARLIER_RUN);
        }
    }
    // With room for all of them, many threads give the run of one.
    const RunOutcome roomy = run_limited(dir, 15, high + (256 << 10));
    EXPECT_EQ(roomy.exit_status, 0) << roomy.console;
    EXPECT_EQ(roomy.results, one.results);
}

}  // namespace
