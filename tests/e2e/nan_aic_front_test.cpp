// aic_nan drop against the literal run of the reference oracle, which takes
// the pairs whose AIC is not a number out of its tables before the
// selection: the front and the screen are those of the same pairs with the
// NaN pairs removed beforehand, byte for byte, and the front holds no NaN.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/splitmix64.h"
#include "data/load_genotype_data.h"
#include "support/end_to_end.h"
#include "support/failure_text.h"

namespace {

std::vector<std::string> first_table_rows(const std::string& results) {
    std::vector<std::string> rows;
    size_t at = results.find('\n', results.find('\n') + 1) + 1;  // past the title and the column heads
    while (at < results.size() && results[at] != '\n') {
        const size_t end = results.find('\n', at);
        rows.push_back(results.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

bool shows_nan(const std::string& row) { return row.find("nan") != std::string::npos; }

// The fileset cut from ge03d2 (r-cran-genabel.data) as a CSV table, which the
// oracle reads.
std::string public_data_csv() {
    GenotypeData data;
    std::string error;
    EXPECT_TRUE(succeeded(
        load_genotype_data(std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/ge03d2/cut.bed", data), error))
        << error;
    std::string csv;
    for (int locus = 0; locus < data.locus_count; ++locus) csv += data.locus_names[locus] + ",";
    csv += "class\n";
    for (int s = 0; s < data.sample_count; ++s) {
        for (int locus = 0; locus < data.locus_count; ++locus) csv += std::to_string(genotype_code(data, locus, s)) + ",";
        csv += std::to_string(data.classes[s]) + "\n";
    }
    return csv;
}

// Every other locus near-constant (one genotype in all samples but one), with
// missing calls, as on arrays before QC; the others ordinary.
std::string near_constant_csv(uint64_t seed, double missing) {
    SplitMix64 rng{seed};
    const int loci = 16, samples = 300;
    std::vector<std::vector<int>> codes(loci, std::vector<int>(samples));
    for (int c = 0; c < loci; ++c) {
        const int base = rng.below(3), odd = rng.below(samples), other = (base + 1 + rng.below(2)) % 3;
        for (int s = 0; s < samples; ++s) {
            codes[c][s] = c % 2 ? rng.below(3) : (s == odd ? other : base);
            if (rng.uniform() < missing) codes[c][s] = 3;
        }
    }
    std::string csv;
    for (int c = 0; c < loci; ++c) csv += "rs" + std::to_string(c + 1) + ",";
    csv += "class\n";
    for (int s = 0; s < samples; ++s) {
        for (int c = 0; c < loci; ++c) csv += std::to_string(codes[c][s]) + ",";
        csv += std::to_string(rng.below(2)) + "\n";
    }
    return csv;
}

TEST(NanAicFront, DropGivesTheFrontOfThePairsWithoutThemAndNoNan) {
    struct Case {
        const char* what;
        std::string csv;
    };
    const Case cases[] = {
        {"ge03d2 cut: separation, singular designs, 99% missing calls", public_data_csv()},
        {"near-constant loci, 13% missing calls", near_constant_csv(6, 0.13)},
        {"near-constant loci, no missing call", near_constant_csv(11, 0.0)},
    };
    int with_nan = 0;
    for (const Case& c : cases) {
        for (const char* aic_missing : {"keep", "drop"}) {
            SCOPED_TRACE(std::string(c.what) + ", aic_missing " + aic_missing);
            const auto prepared = [&](const ScratchDir& d) { d.write("data.csv", c.csv); };
            const std::string settings =
                "alpha 0.05\ninfile data.csv\noutfile results.txt\naic_missing " + std::string(aic_missing) + "\n";
            const RunOutcome kept =
                run_case(RunCase("keep").prepared(prepared).file("parameters.txt", settings + "aic_nan keep\n"));
            const RunOutcome dropped = run_case(RunCase("drop")
                                                    .prepared(prepared)
                                                    .file("parameters.txt", settings + "aic_nan drop\n")
                                                    .same_as_oracle());
            // NaN pairs dominate nothing, so the others' front is the same.
            std::vector<std::string> expected;
            int nan_rows = 0;
            for (const std::string& row : first_table_rows(kept.results)) {
                if (shows_nan(row)) ++nan_rows;
                else expected.push_back(row);
            }
            with_nan += nan_rows > 0;
            EXPECT_EQ(first_table_rows(dropped.results), expected) << kept.results;
            EXPECT_NE(dropped.errors.find("Kept off the front (aic_nan drop): " + std::to_string(nan_rows) +
                                          (nan_rows == 1 ? " pair" : " pairs")),
                      std::string::npos)
                << dropped.errors;
        }
    }
    // The data hold pairs whose AIC is not a number.
    EXPECT_GE(with_nan, 3);
}

TEST(NanAicFront, AnUnknownValueIsRefusedBeforeLoading) {
    run_case(RunCase("aic_nan maybe")
                 .file("parameters.txt", "alpha 0.05\ninfile missing.csv\noutfile results.txt\naic_nan maybe\n")
                 .exits(1)
                 .console_ends("Unknown aic_nan value \"maybe\" in parameters.txt: write aic_nan keep or aic_nan drop\n")
                 .leaves_no("results.txt"));
}

}  // namespace
