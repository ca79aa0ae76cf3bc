// The question of a NaN for several count tables at once against the
// one-table certificate: every twin the processor can run, and the entry that
// picks one, give each table exactly the verdict that
// aic_trajectory_is_finite gives it, for every batch size from 0 to the
// widest, and leave the verdicts past the batch alone. A batch holds tables of
// every regime at once, so that its lanes part ways: some settle at the first
// pass, some after several, some are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/cpu_features.h"
#include "common/splitmix64.h"
#include "stats/aic_bound.h"
#include "stats/aic_finite_lanes.h"
#include "stats/aic_kernel.h"
#include "support/count_tables.h"
#include "support/generated_data.h"

namespace {

struct Table {
    uint32_t counts[AIC_JOINT_CODES];
    int regime;
    bool finite;  // the one-table verdict
    // A threshold near the table's AIC bound, and the one-table verdict of
    // the first pass's bound against it.
    double threshold;
    bool exceeds;
};

// Below, at and above the bound of the passes, in turn, so that the first
// pass's bound meets thresholds it clears and thresholds it does not.
constexpr double THRESHOLD_OFFSETS[] = {-20.0, -2.0, -0.2, -0.02, 0.0, 1.0};

struct Regime {
    std::string what;
    // The least share of its tables that the one-table certificate must
    // find free of a NaN: a batch that refuses everything cannot pass.
    double least_certified;
};

struct Fixture {
    std::vector<Regime> regimes;
    std::vector<Table> tables;  // the regimes interleaved at random
};

void add_table(Fixture& fixture, std::vector<std::vector<Table>>& by_regime, const uint32_t counts[AIC_JOINT_CODES]) {
    Table table;
    std::memcpy(table.counts, counts, sizeof table.counts);
    table.regime = static_cast<int>(fixture.regimes.size()) - 1;
    table.finite = aic_trajectory_is_finite(table.counts);
    const AicBound bound = aic_lower_bound(table.counts);
    const size_t turn = by_regime.back().size() % (sizeof THRESHOLD_OFFSETS / sizeof THRESHOLD_OFFSETS[0]);
    table.threshold = (bound.certified ? bound.lower : 50.0) + THRESHOLD_OFFSETS[turn];
    table.exceeds = aic_first_pass_exceeds(table.counts, table.threshold);
    by_regime.back().push_back(table);
}

// Every pair of a generated data set, as the scan's fit sees it and, for
// every other pair, as the complete-case fit does.
void add_generated(Fixture& fixture, std::vector<std::vector<Table>>& by_regime, const std::string& what,
                   const std::string& args, double least_certified) {
    fixture.regimes.push_back({what, least_certified});
    by_regime.emplace_back();
    const GenotypeData data = generated_data(args);
    std::vector<uint8_t> codes(aic_code_buffer_size(data.sample_count) + 1);
    int pair = 0;
    for (int a = 0; a < data.locus_count; ++a)
        for (int b = a + 1; b < data.locus_count; ++b, ++pair) {
            uint32_t counts[AIC_JOINT_CODES];
            aic_build_joint_codes(data, Combination{{a, b}}, codes.data(), counts);
            add_table(fixture, by_regime, counts);
            if (pair % 2) {
                aic_complete_case_counts(counts);
                add_table(fixture, by_regime, counts);
            }
        }
}

void add_drawn(Fixture& fixture, std::vector<std::vector<Table>>& by_regime, const std::string& what, Kind kind,
               int min_n, int max_n, int tables, double least_certified, SplitMix64& rng) {
    fixture.regimes.push_back({what, least_certified});
    by_regime.emplace_back();
    for (int t = 0; t < tables; ++t) {
        uint32_t counts[AIC_JOINT_CODES];
        draw_table(kind, min_n + rng.below(max_n - min_n + 1), rng, counts);
        if (t % 3 == 2) aic_complete_case_counts(counts);
        add_table(fixture, by_regime, counts);
    }
}

const Fixture& fixture() {
    static const Fixture built = [] {
        Fixture f;
        std::vector<std::vector<Table>> by_regime;
        SplitMix64 rng{20261224};
        add_generated(f, by_regime, "null", "--loci 24 --samples 900 --seed 51 --missing 0.01", 0.9);
        add_generated(f, by_regime, "null 1:2", "--loci 24 --cases 300 --controls 600 --seed 52 --missing 0.01", 0.9);
        add_generated(f, by_regime, "null 1:3", "--loci 24 --cases 200 --controls 600 --seed 53 --missing 0.01", 0.9);
        add_generated(f, by_regime, "null 1:5", "--loci 24 --cases 150 --controls 750 --seed 54 --missing 0.01", 0.9);
        add_generated(f, by_regime, "null 1:10", "--loci 24 --cases 100 --controls 1000 --seed 55", 0.9);
        add_generated(f, by_regime, "12% missing calls", "--loci 24 --samples 700 --seed 56 --missing 0.12", 0.9);
        add_generated(f, by_regime, "rare alleles, near-constant loci",
                      "--loci 24 --samples 300 --seed 57 --rare 1,4,6,8,11 --constant 2 --missing 0.02", 0.5);
        // Cells of one class alone: the planted pair's corner cells, and
        // most cells of a few samples.
        add_generated(f, by_regime, "near separation",
                      "--loci 24 --samples 400 --seed 58 --planted 0,1 --penetrance 0,0.5,0.5,0.5,0.5,0.5,0.5,0.5,1 "
                      "--planted-maf 0.3",
                      0.5);
        add_generated(f, by_regime, "few samples", "--loci 24 --samples 30 --seed 59 --missing 0.1 --rare 2,5", 0.5);
        // The first locus shifts the case rate from 5% to 95%.
        add_generated(f, by_regime, "strong effect",
                      "--loci 24 --samples 600 --seed 60 --planted 0,1 --penetrance "
                      "0.05,0.05,0.05,0.5,0.5,0.5,0.95,0.95,0.95",
                      0.5);
        add_drawn(f, by_regime, "strong, cell by cell", Kind::strong, 20, 600, 300, 0.3, rng);
        add_drawn(f, by_regime, "sparse, cell by cell", Kind::sparse, 1, 40, 300, 0.3, rng);
        add_drawn(f, by_regime, "near-singular, cell by cell", Kind::near_singular, 50, 900, 200, 0.3, rng);
        // Regimes picked alike, whatever their sizes, so that the rarer
        // paths are met in many batches.
        std::vector<size_t> next(by_regime.size(), 0);
        size_t left = 0;
        for (const auto& tables : by_regime) left += tables.size();
        while (left > 0) {
            const size_t r = static_cast<size_t>(rng.below(static_cast<int>(by_regime.size())));
            if (next[r] == by_regime[r].size()) continue;
            f.tables.push_back(by_regime[r][next[r]++]);
            --left;
        }
        return f;
    }();
    return built;
}

TEST(AicFiniteLanes, EveryRegimeHasTablesOfBothVerdictsInMixedBatches) {
    const Fixture& f = fixture();
    std::vector<int> tables(f.regimes.size(), 0), certified(f.regimes.size(), 0);
    for (const Table& t : f.tables) {
        tables[t.regime] += 1;
        certified[t.regime] += t.finite;
    }
    int refused = 0;
    for (size_t r = 0; r < f.regimes.size(); ++r) {
        EXPECT_GE(certified[r], f.regimes[r].least_certified * tables[r]) << f.regimes[r].what;
        refused += tables[r] - certified[r];
        std::printf("%s: %d of %d tables free of a NaN\n", f.regimes[r].what.c_str(), certified[r], tables[r]);
    }
    // Full batches whose lanes part ways: a refused one beside certified
    // ones, and certified ones whose fits run different numbers of passes.
    int split_verdicts = 0, split_passes = 0, split_bounds = 0;
    for (size_t first = 0; first + AIC_FINITE_BATCH <= f.tables.size(); first += AIC_FINITE_BATCH) {
        int finite = 0, exceeds = 0, least_passes = 1 << 30, most_passes = 0;
        for (size_t k = first; k < first + AIC_FINITE_BATCH; ++k) {
            finite += f.tables[k].finite;
            exceeds += f.tables[k].exceeds;
            const AicBound bound = aic_lower_bound(f.tables[k].counts);
            if (bound.certified && bound.passes > 0) {
                least_passes = std::min(least_passes, bound.passes);
                most_passes = std::max(most_passes, bound.passes);
            }
        }
        split_verdicts += finite > 0 && finite < AIC_FINITE_BATCH;
        split_bounds += exceeds > 0 && exceeds < AIC_FINITE_BATCH;
        split_passes += most_passes > least_passes;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(split_verdicts, 20);
    EXPECT_GT(split_passes, 20);
    EXPECT_GT(split_bounds, 20);
    std::printf("%zu tables, %d refused; %d full batches with both verdicts, %d with several pass counts, %d with "
                "both verdicts of the first pass's bound\n",
                f.tables.size(), refused, split_verdicts, split_passes, split_bounds);
}

struct Twin {
    const char* name;
    bool (*runs_on)(const CpuFeatures&);
    AicFiniteBatch batch;
    AicExceedsBatch bounds;  // the same twin of the first pass's bound
};

void PrintTo(const Twin& twin, std::ostream* out) { *out << twin.name; }

std::string twin_name(const testing::TestParamInfo<Twin>& info) { return info.param.name; }

// A byte that no verdict is: the verdicts past the batch must keep it.
constexpr unsigned char UNTOUCHED = 0x5a;

class AicFiniteTwin : public testing::TestWithParam<Twin> {};

// Every batch size from 0 to the widest, at every position of the tables:
// `ask` answers a batch of `count` tables (with their thresholds) into the
// verdicts, which must be each table's `expected` one and leave the bytes
// past the batch alone.
template <class Ask, class Expected>
void expect_one_table_verdicts(Ask ask, Expected expected) {
    const std::vector<Table>& tables = fixture().tables;
    for (int count = 0; count <= AIC_FINITE_BATCH; ++count) {
        // An empty batch is still asked a few times, with the tables
        // beyond it in place.
        const size_t step = count > 0 ? static_cast<size_t>(count) : tables.size() / 4;
        for (size_t first = 0; first + std::max(count, 1) <= tables.size(); first += step) {
            // Exactly `count` tables where the heap ends, so that a read
            // past the batch meets the sanitizers.
            const int held = std::max(count, 1);
            std::unique_ptr<uint32_t[][AIC_JOINT_CODES]> counts(new uint32_t[held][AIC_JOINT_CODES]);
            std::unique_ptr<double[]> thresholds(new double[held]);
            for (int k = 0; k < held; ++k) {
                std::memcpy(counts[k], tables[first + k].counts, sizeof tables[first + k].counts);
                thresholds[k] = tables[first + k].threshold;
            }
            alignas(8) unsigned char verdicts[AIC_FINITE_BATCH + 8];
            std::memset(verdicts, UNTOUCHED, sizeof verdicts);
            ask(counts.get(), thresholds.get(), count, reinterpret_cast<bool*>(verdicts));
            for (int k = 0; k < count; ++k) {
                const Table& t = tables[first + k];
                ASSERT_EQ(verdicts[k], expected(t) ? 1 : 0)
                    << "batch of " << count << " at " << first << ", lane " << k << ", "
                    << fixture().regimes[t.regime].what;
            }
            for (size_t k = static_cast<size_t>(count); k < sizeof verdicts; ++k)
                ASSERT_EQ(verdicts[k], UNTOUCHED) << "batch of " << count << " at " << first << ", byte " << k;
        }
    }
}

TEST_P(AicFiniteTwin, GivesTheOneTableVerdictForEveryBatchSize) {
    const Twin& twin = GetParam();
    if (!twin.runs_on(cpu_features())) GTEST_SKIP() << "this processor cannot run the " << twin.name << " twin";
    expect_one_table_verdicts(
        [&](const uint32_t (*counts)[AIC_JOINT_CODES], const double*, int count, bool* verdicts) {
            twin.batch(counts, count, verdicts);
        },
        [](const Table& t) { return t.finite; });
}

TEST_P(AicFiniteTwin, GivesTheOneTableBoundVerdictForEveryBatchSize) {
    const Twin& twin = GetParam();
    if (!twin.runs_on(cpu_features())) GTEST_SKIP() << "this processor cannot run the " << twin.name << " twin";
    expect_one_table_verdicts(twin.bounds, [](const Table& t) { return t.exceeds; });
}

bool any_processor(const CpuFeatures&) { return true; }
bool with_avx2(const CpuFeatures& cpu) { return cpu.avx2; }
bool with_avx512(const CpuFeatures& cpu) { return cpu.avx512f; }

INSTANTIATE_TEST_SUITE_P(Twins, AicFiniteTwin,
                         testing::Values(Twin{"portable", any_processor, aic_trajectories_finite_portable,
                                              aic_first_pass_bounds_exceed_portable},
                                         Twin{"avx2", with_avx2, aic_trajectories_finite_avx2,
                                              aic_first_pass_bounds_exceed_avx2},
                                         Twin{"avx512", with_avx512, aic_trajectories_finite_avx512,
                                              aic_first_pass_bounds_exceed_avx512},
                                         Twin{"chosen", any_processor, aic_trajectories_finite,
                                              aic_first_pass_bounds_exceed}),
                         twin_name);

TEST(AicFiniteLanes, TheWidestTwinTheFeaturesAllow) {
    CpuFeatures baseline, avx2, avx512;
    baseline.popcnt = avx2.popcnt = avx512.popcnt = true;
    avx2.avx2 = avx512.avx2 = true;
    avx512.avx512f = avx512.avx512_popcount = true;
    EXPECT_EQ(aic_trajectories_finite_for(CpuFeatures{}), aic_trajectories_finite_portable);
    EXPECT_EQ(aic_trajectories_finite_for(baseline), aic_trajectories_finite_portable);
    EXPECT_EQ(aic_trajectories_finite_for(avx2), aic_trajectories_finite_avx2);
    EXPECT_EQ(aic_trajectories_finite_for(avx512), aic_trajectories_finite_avx512);
    EXPECT_EQ(aic_first_pass_bounds_exceed_for(CpuFeatures{}), aic_first_pass_bounds_exceed_portable);
    EXPECT_EQ(aic_first_pass_bounds_exceed_for(avx2), aic_first_pass_bounds_exceed_avx2);
    EXPECT_EQ(aic_first_pass_bounds_exceed_for(avx512), aic_first_pass_bounds_exceed_avx512);
}

}  // namespace
