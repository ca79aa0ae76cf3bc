// Runs over a pair space against the literal oracle: the oracle scores
// every pair of the data set (its --every-pair list), the test keeps the
// pairs of the space, selects their front and screens the front's loci
// within the space with alpha over the space's pairs, as written out here
// pair by pair; the results file of the program must be those bytes, for
// every kind of space, on 1 and several threads and resumed from a
// checkpoint of half the space. The program reads the data as a PLINK
// fileset (the gap and chr need its map), the oracle as the same table in
// CSV.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "common/plink_writer.h"
#include "run/checkpoint/checkpoint_file.h"
#include "run/checkpoint/space_identity.h"
#include "run/phases/data_phase.h"
#include "run/run_plan.h"
#include "run/run_state.h"
#include "search/scan_record.h"
#include "search/scored_ranges.h"
#include "support/end_to_end.h"
#include "support/failure_text.h"

namespace {

constexpr int LOCI = 24;
const std::string ALPHA = "5";

// The map of the fileset: loci 0-11 on chromosome 1, 12-22 on 2, 23 on X,
// positions out of order within each.
std::string chromosome_of(int locus) { return locus < 12 ? "1" : locus < 23 ? "2" : "X"; }
int64_t position_of(int locus) { return 1000 + (static_cast<int64_t>(locus) * 7919) % 60000; }
bool apart_less_than(int i, int j, double kb) {
    const int64_t apart = position_of(i) - position_of(j);
    return chromosome_of(i) == chromosome_of(j) && static_cast<double>(apart < 0 ? -apart : apart) < kb * 1000;
}

struct OraclePair {
    int first, second;
    double k2, aic, statistic, p_value;
};

std::vector<OraclePair> read_every_pair(const std::string& path) {
    std::vector<OraclePair> pairs;
    std::ifstream in(path);
    std::string a, b, c, d, e, f;
    while (in >> a >> b >> c >> d >> e >> f)
        pairs.push_back(OraclePair{std::atoi(a.c_str()), std::atoi(b.c_str()), std::strtod(c.c_str(), nullptr),
                                   std::strtod(d.c_str(), nullptr), std::strtod(e.c_str(), nullptr),
                                   std::strtod(f.c_str(), nullptr)});
    return pairs;
}

using InSpace = std::function<bool(int first, int second)>;

bool contains(const std::vector<int>& loci, int locus) {
    for (int l : loci)
        if (l == locus) return true;
    return false;
}

struct SpaceCase {
    const char* what;
    std::string settings;                              // lines of parameters.txt
    std::vector<std::pair<std::string, std::vector<int>>> lists;  // list files, by locus
    InSpace in_space;                                  // the pairs, written out
};

const std::vector<int> A = {1, 3, 4, 8, 17, 20};
const std::vector<int> B = {3, 4, 10, 17, 22, 23};
const std::vector<int> EXTRACTED = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 15, 23};
const std::vector<int> EXCLUDED = {2, 9};

const std::vector<SpaceCase>& cases() {
    static const std::vector<SpaceCase> table = {
        {"within a set", "set_a a.txt\n", {{"a.txt", A}},
         [](int i, int j) { return contains(A, i) && contains(A, j); }},
        {"A by B, overlapping", "set_a a.txt\nset_b b.txt\n", {{"a.txt", A}, {"b.txt", B}},
         [](int i, int j) { return (contains(A, i) && contains(B, j)) || (contains(B, i) && contains(A, j)); }},
        {"set by all", "set_a a.txt\nset_b all\n", {{"a.txt", {3, 17}}},
         [](int i, int j) { return i == 3 || i == 17 || j == 3 || j == 17; }},
        {"extract, exclude and chr", "extract keep.txt\nexclude drop.txt\nchr 1,X\n",
         {{"keep.txt", EXTRACTED}, {"drop.txt", EXCLUDED}},
         [](int i, int j) {
             for (int l : {i, j})
                 if (!contains(EXTRACTED, l) || contains(EXCLUDED, l) || chromosome_of(l) == "2") return false;
             return true;
         }},
        {"gap", "gap 20\n", {}, [](int i, int j) { return !apart_less_than(i, j, 20); }},
        {"set by all with a gap and chr", "set_a a.txt\nset_b all\ngap 12.5\nchr 2-2,1\n", {{"a.txt", A}},
         [](int i, int j) {
             return (contains(A, i) || contains(A, j)) && !apart_less_than(i, j, 12.5) && chromosome_of(i) != "X" &&
                    chromosome_of(j) != "X";
         }},
    };
    return table;
}

std::string row_text(const std::string& first, const std::string& second, double third, double fourth) {
    std::ostringstream row;
    for (const std::string& name : {first, second}) {
        if (name.size() >= 10) row << name << ' ';
        else row << std::left << std::setw(10) << name;
    }
    row << std::left << std::setw(20) << third << std::setw(20) << fourth << "\n";
    return row.str();
}

// The oracle's rule of domination, ties to the earlier pair.
bool dominates(const OraclePair& j, size_t j_at, const OraclePair& i, size_t i_at) {
    if (j.k2 < i.k2 && j.aic < i.aic) return true;
    if (j.k2 == i.k2 && j.aic < i.aic) return true;
    if (j.k2 < i.k2 && j.aic == i.aic) return true;
    return j.k2 == i.k2 && j.aic == i.aic && j_at < i_at;
}

struct Expected {
    std::string results;
    int64_t pairs = 0;
    int passed = 0;
};

// The results file of the space's pairs, selected and screened here.
Expected expected_results(const std::vector<OraclePair>& every_pair, const std::vector<std::string>& names,
                          const InSpace& in_space) {
    std::vector<OraclePair> space;
    for (const OraclePair& pair : every_pair)
        if (in_space(pair.first, pair.second)) space.push_back(pair);
    Expected expected;
    expected.pairs = static_cast<int64_t>(space.size());
    expected.results = FRONT_HEAD;
    std::vector<int> loci;
    for (size_t i = 0; i < space.size(); ++i) {
        bool dominated = false;
        for (size_t j = 0; j < space.size() && !dominated; ++j) dominated = dominates(space[j], j, space[i], i);
        if (dominated) continue;
        expected.results += row_text(names[space[i].first], names[space[i].second], space[i].k2, space[i].aic);
        for (int l : {space[i].first, space[i].second})
            if (!contains(loci, l)) loci.push_back(l);
    }
    std::sort(loci.begin(), loci.end());
    expected.results += FINAL_HEAD;
    const double threshold = std::strtod(ALPHA.c_str(), nullptr) / static_cast<double>(space.size());
    for (size_t u = 0; u < loci.size(); ++u)
        for (size_t v = u + 1; v < loci.size(); ++v) {
            if (!in_space(loci[u], loci[v])) continue;
            for (const OraclePair& pair : space)
                if (pair.first == loci[u] && pair.second == loci[v] && threshold > pair.p_value) {
                    expected.results += row_text(names[pair.first], names[pair.second], pair.statistic, pair.p_value);
                    ++expected.passed;
                }
        }
    return expected;
}

std::string list_text(const std::vector<std::string>& names, const std::vector<int>& loci) {
    std::string text;
    for (int locus : loci) text += names[locus] + "\n";
    return text;
}

// A checkpoint of the first half of the space's positions, as the run's
// own phases make the space and the identity.
void write_half_checkpoint(const ScratchDir& dir, const std::string& params_text) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    std::remove(dir.file("scan.ckpt").c_str());
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    Parameters params;
    std::istringstream lines(params_text);
    for (std::string line; std::getline(lines, line);) apply_parameter_line(line, params);
    RunPlan plan;
    ASSERT_FALSE(make_scan_plan(params, plan).has_value());
    plan.threads = 2;
    RunState state;
    state.job_worker = true;  // no notes
    ASSERT_FALSE(data_phase(plan, state).has_value());
    // Loci picked by extract, exclude and chr alone leave every pair of
    // them, which is no space: its checkpoint is that of a plain scan.
    const PairSpace* space = state.space ? &*state.space : nullptr;
    Checkpoint start;
    bool resumed = true;
    ASSERT_FALSE(space ? scan_start_in_space(params, state.data, state.combinations, *space, start, resumed)
                       : scan_start(params, state.data, state.combinations, start, resumed));
    ASSERT_FALSE(resumed);
    ScanRecord record;
    ScanOptions options;
    options.threads = 2;
    options.record = &record;
    options.space = space;
    const int64_t positions = space ? space->positions_count : state.combinations;
    score_pairs(state.data, state.log_factorials, ScoringRange{0, positions / 2}, options);
    record.copy_into(start.scored, start.front);
    const Failure saved = save_checkpoint(dir.file("scan.ckpt"), start);
    EXPECT_FALSE(saved) << failure_message(saved);
    ASSERT_EQ(chdir(here), 0);
}

TEST(PairSpaceRun, EveryKindOfSpaceGivesTheOraclesTablesOfExactlyItsPairs) {
    ScratchDir dir;
    ASSERT_EQ(run_in(dir.path(), EPIFRONT_GENERATE_BIN,
                     "--loci " + std::to_string(LOCI) +
                         " --samples 300 --seed 41 --missing 0.02 --planted 3,17 > generated.csv")
                  .exit_status,
              0);
    const GenotypeTable table = parse_simple_genotype_csv(dir.read("generated.csv"));
    dir.write("data.csv", genotype_csv_text(table));
    write_plink_bed(dir.file("data.bed"), table.locus_count(), table.sample_count(),
                    [&](int locus, int sample) { return table.codes[sample][locus]; });
    std::string bim;
    for (int i = 0; i < LOCI; ++i)
        bim += chromosome_of(i) + "\t" + table.names[i] + "\t0\t" + std::to_string(position_of(i)) + "\tA\tG\n";
    dir.write("data.bim", bim);
    dir.write("data.fam", plink_fam_text(table.classes));

    const std::string plain = "dim_epi 2\nalpha " + ALPHA + "\ninfile data.csv\noutfile results.txt\n";
    dir.write("parameters.txt", plain);
    ASSERT_EQ(run_in(dir.path(), EPIFRONT_REFERENCE_BIN, "--every-pair every.txt > oracle.txt").exit_status, 0);
    const std::vector<OraclePair> every_pair = read_every_pair(dir.file("every.txt"));
    ASSERT_EQ(every_pair.size(), static_cast<size_t>(LOCI * (LOCI - 1) / 2));

    int with_passing_rows = 0;
    for (const SpaceCase& c : cases()) {
        SCOPED_TRACE(c.what);
        for (const auto& list : c.lists) dir.write(list.first, list_text(table.names, list.second));
        const Expected expected = expected_results(every_pair, table.names, c.in_space);
        ASSERT_GT(expected.pairs, 0);
        with_passing_rows += expected.passed > 0;
        const std::string params = "dim_epi 2\nalpha " + ALPHA + "\ninfile data.bed\noutfile results.txt\n" + c.settings;
        for (const char* threads : {"1", "3", "0"})
            run_case(RunCase(std::string("threads ") + threads)
                         .file("parameters.txt", params + "threads " + threads + "\n")
                         .errors_has("Pairs scored: " + std::to_string(expected.pairs))
                         .errors_has("Bonferroni cutoff: alpha / pairs = " + ALPHA + " / " +
                                     std::to_string(expected.pairs) + " = ")
                         .leaves("results.txt", expected.results),
                     dir);
        const std::string resumable = params + "checkpoint scan.ckpt\n";
        write_half_checkpoint(dir, resumable);
        run_case(RunCase("resumed from half the space")
                     .file("parameters.txt", resumable + "threads 2\n")
                     .console_has("Resuming from the checkpoint \"scan.ckpt\": ")
                     .leaves("results.txt", expected.results)
                     .leaves_no("scan.ckpt"),
                 dir);
    }
    // The second table is compared with rows in it, not only its head.
    EXPECT_GE(with_passing_rows, 3);
}

}  // namespace

namespace {

// A checkpoint belongs to its space: a run of another space, or of every
// pair, is refused before the scan; a set file edited in place is another
// space.
TEST(PairSpaceRun, ACheckpointOfAnotherSpaceIsRefused) {
    ScratchDir dir;
    ASSERT_EQ(run_in(dir.path(), EPIFRONT_GENERATE_BIN, "--loci 12 --samples 120 --seed 43 > data.csv").exit_status, 0);
    const GenotypeTable table = parse_simple_genotype_csv(dir.read("data.csv"));
    const std::string params = "dim_epi 2\nalpha 0.05\ninfile data.csv\noutfile results.txt\ncheckpoint scan.ckpt\n";
    dir.write("a.txt", list_text(table.names, {0, 2, 4, 6, 8}));
    write_half_checkpoint(dir, params + "set_a a.txt\n");
    const std::string saved = dir.read("scan.ckpt");
    const struct {
        const char* what;
        std::string lines;
        std::string a_list;
        std::string refusal;
    } cases[] = {
        {"the set file edited", "set_a a.txt\n", list_text(table.names, {0, 2, 4, 6, 9}),
         ", this run has pair space within set_a (loci "},
        {"another rule", "set_a a.txt\nset_b all\n", list_text(table.names, {0, 2, 4, 6, 8}),
         ", this run has pair space set_a x all (loci "},
        {"every pair", "", list_text(table.names, {0, 2, 4, 6, 8}), ", which this run does not know\n"},
    };
    for (const auto& c : cases) {
        dir.write("a.txt", c.a_list);
        dir.write("scan.ckpt", saved);
        run_case(RunCase(c.what)
                     .file("parameters.txt", params + c.lines)
                     .exits(1)
                     .console_has("The checkpoint \"scan.ckpt\" was made with pair space within set_a (loci ")
                     .console_has(c.refusal)
                     .console_lacks("Computing K2 score")
                     .leaves("scan.ckpt", saved),
                 dir);
    }
}

}  // namespace
