/*
 * Builds the content of the HTML report from the front and the significant pairs, then renders it
 * and writes it through an atomic output. Gathering collects the run's facts, tests the pairs of
 * the front's loci again for their p-values, and scores only the significant pairs to be shown and
 * a spread sample of others. The front must come in ascending combination index, since membership
 * in it is decided by binary search. finish_report leaves the page ready beside its path;
 * write_report also puts it in place.
 */
#include "run/report_phase.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "base/atomic_output.h"
#include "base/combinations.h"
#include "report/html_report.h"
#include "report/markup.h"
#include "report/shown_pairs.h"
#include "run/settings_table.h"
#include "search/pair_sample.h"
#include "stats/k2_score.h"
#include "stats/null_model_aic.h"
#include "stats/pair_facts.h"

#ifndef EPIFRONT_VERSION
#define EPIFRONT_VERSION "unknown"
#endif

namespace {

// The local time with its zone, or "unknown" when the conversion fails or the text does not fit
// the buffer, for which strftime returns 0.
std::string local_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64];
    if (!localtime_r(&now, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local) == 0)
        return "unknown";
    return text;
}

// A file that cannot be examined gives no size, and the report goes on without one.
std::optional<int64_t> file_size(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_size);
}

std::optional<int64_t> peak_memory() {
    struct rusage usage;
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // Linux counts kilobytes
}

ReportRun run_facts(const Parameters& params, const GenotypeData& data, double bonferroni_threshold,
                    const RunFacts& facts) {
    ReportRun run;
    run.version = EPIFRONT_VERSION;
    run.date = local_date();
    run.data_path = params.infile;
    run.data_bytes = file_size(params.infile);
    run.loci = data.locus_count;
    // loci_read is 0 unless the caller sets it; the larger value keeps the count read from falling
    // below the count kept, so 0 read and 500 kept gives 500.
    run.loci_read = std::max(facts.loci_read, data.locus_count);
    run.load_lines = facts.load_lines;
    run.samples = data.sample_count;
    run.cases = data.class_totals[1];
    run.controls = data.class_totals[0];
    run.missing_calls = missing_call_count(data);
    run.settings = report_settings(params);
    // A setting that no line set and whose default is nothing: said so, with
    // what that default means.
    for (auto& setting : run.settings) {
        if (!setting.second.empty()) continue;
        const SettingRow* row = setting_row(setting.first);
        // The help text's wording of a default goes before the raw default value. A help_default
        // of "none" gives "not set (default: none)"; with no row or an empty default only "not
        // set" remains.
        const char* fallback = row ? (row->help_default ? row->help_default : row->default_value) : nullptr;
        setting.second = std::string("not set") + (fallback && *fallback ? std::string(" (default: ") + fallback + ")" : "");
    }
    // Every pair of the kept loci: 1000 loci give 499500. The context sample is later spread over
    // this same number.
    run.pairs_scored = binomial_coefficient(data.locus_count, 2);
    run.bonferroni_threshold = bonferroni_threshold;
    run.null_aic = null_model_aic(data.class_totals[1], data.class_totals[0]);
    run.fits_done = facts.fits_done;
    run.fits_skipped = facts.fits_skipped;
    run.threads = facts.threads;
    run.processes = facts.processes;
    run.peak_memory_bytes = peak_memory();
    return run;
}

// The p-value of every pair of the front's loci, in the screen's order;
// `loci` receives those loci.
ReportScreen screen_of(const GenotypeData& data, const std::vector<ScoredPair>& front, double bonferroni_threshold,
                       std::vector<int>& loci) {
    ReportScreen screen;
    loci = front_locus_union(front, data.locus_count);
    for (const int locus : loci) screen.loci.push_back(data.locus_names[locus]);
    screen.locus_indices = loci;
    // The p-values carry no pair with them, so their order is the only link back to the loci;
    // screen_p_value relies on it.
    test_union_pairs(data, loci, [&](int, int, double, double p) { screen.p_values.push_back(p); });
    screen.threshold = bonferroni_threshold;
    return screen;
}

// The screen's p-value of a pair of its loci; `loci` ascending.
double screen_p_value(const ReportScreen& screen, const std::vector<int>& loci, int first, int second) {
    // Both loci must be in the list, with first before second, as nothing here checks it. For loci
    // 3, 7, 9 and 12, the pair 7 and 12 has places a = 1 and b = 3: three pairs start with locus
    // 3, and one more (7 and 9) comes before it, so its p-value is at 3 + 1 = 4.
    const int64_t a = std::lower_bound(loci.begin(), loci.end(), first) - loci.begin();
    const int64_t b = std::lower_bound(loci.begin(), loci.end(), second) - loci.begin();
    return screen.p_values[static_cast<size_t>(first_pair_index(static_cast<int64_t>(loci.size()), a) + (b - a - 1))];
}

}  // namespace

ReportContent gather_report_content(const Parameters& params, const GenotypeData& data,
                                    const LogFactorialTable& log_factorials, const std::vector<ScoredPair>& front,
                                    const std::vector<SignificantPair>& significant, double bonferroni_threshold,
                                    const RunFacts& facts) {
    ReportContent content;
    content.run = run_facts(params, data, bonferroni_threshold, facts);

    std::vector<int64_t> significant_indices;
    for (const SignificantPair& p : significant)
        significant_indices.push_back(pair_index(data.locus_count, p.first, p.second));
    // A sorted copy for the searches; significant_indices itself must keep the order of
    // `significant`, because the shown pairs are looked up in it by their place there.
    std::vector<int64_t> sorted_significant = significant_indices;
    std::sort(sorted_significant.begin(), sorted_significant.end());
    // Only the index is compared, so the zero scores of the searched value play no part.
    auto on_front = [&](int64_t index) {
        return std::binary_search(front.begin(), front.end(), ScoredPair{index, 0.0, 0.0},
                                  [](const ScoredPair& a, const ScoredPair& b) { return a.index < b.index; });
    };

    std::vector<int> screen_loci;
    content.screen = screen_of(data, front, bonferroni_threshold, screen_loci);
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(data.locus_count, member.index);
        const bool passes = std::binary_search(sorted_significant.begin(), sorted_significant.end(), member.index);
        ReportPair shown{data.locus_names[pair.first], data.locus_names[pair.second], member.k2, member.aic, passes};
        shown.p_value = screen_p_value(content.screen, screen_loci, pair.first, pair.second);
        shown.first_locus = pair.first;
        shown.second_locus = pair.second;
        content.front.push_back(shown);
    }

    // The facts of the front pairs the page shows, as the table for
    // programs gives them.
    for (const size_t k : select_shown_front(content.front, MAX_SHOWN_PAIRS)) {
        ReportPair& pair = content.front[k];
        // k is a place in content.front, so the front has to be filled before this loop. Pairs
        // that are not shown get no facts.
        pair.facts = std::make_shared<const PairFacts>(
            pair_facts(data, pair.first_locus, pair.second_locus, facts.aic_missing));
    }

    // Only the pairs the page shows are scored for the drawing.
    std::vector<double> significant_p_values;
    for (const SignificantPair& p : significant) significant_p_values.push_back(p.p_value);
    const std::vector<size_t> shown = select_shown_significant(significant_p_values, MAX_SHOWN_PAIRS);
    // From here s counts the shown pairs and shown[s] is the place in `significant`. If shown
    // holds 0 and 5, s = 1 takes its names and p-value from significant[5] but its scores from
    // significant_scores[1].
    std::vector<int64_t> shown_indices;
    for (const size_t k : shown) shown_indices.push_back(significant_indices[k]);
    const std::vector<ScoredPair> significant_scores =
        score_listed_pairs(data, log_factorials, shown_indices, facts.threads, facts.aic_missing);
    for (size_t s = 0; s < shown.size(); ++s) {
        const SignificantPair& p = significant[shown[s]];
        ReportSignificantPair row{data.locus_names[p.first], data.locus_names[p.second], p.statistic, p.p_value,
                                  significant_scores[s].k2, significant_scores[s].aic, on_front(shown_indices[s])};
        row.first_locus = p.first;
        row.second_locus = p.second;
        content.significant.push_back(row);
    }
    // The count of all significant pairs, which can exceed the rows listed above.
    content.significant_total = static_cast<int64_t>(significant.size());
    content.genome.chromosomes = data.locus_chromosomes;
    content.genome.positions = data.locus_positions;

    std::vector<int64_t> sample = spread_pair_indices(content.run.pairs_scored, REPORT_SAMPLE_PAIRS);
    // Front pairs are dropped before the scoring, as the page has them already; the sample can
    // therefore end up smaller than the number asked for.
    sample.erase(std::remove_if(sample.begin(), sample.end(), on_front), sample.end());
    for (const ScoredPair& p : score_listed_pairs(data, log_factorials, sample, facts.threads, facts.aic_missing))
        content.sample.push_back(ReportPoint{p.k2, p.aic});
    return content;
}

// The steps run in this order and stop at the first that fails, after which the output is
// abandoned. On success the page is not yet at its path: the caller still has to place the output
// or abandon it.
bool finish_report(const std::string& path, const ReportContent& content, AtomicOutput& output) {
    if (open_atomic_output(output, path, "report file") && write_atomic_output(output, render_report(content)) &&
        finish_atomic_output(output))
        return true;
    abandon_atomic_output(output);
    return false;
}

std::string write_report(const std::string& path, const ReportContent& content) {
    AtomicOutput output;
    // An empty string means that the page is in place. A failure of either step leads to the
    // abandon below, and output.error carries the line to print.
    if (finish_report(path, content, output) && place_atomic_output(output)) return std::string();
    abandon_atomic_output(output);
    return output.error;
}
