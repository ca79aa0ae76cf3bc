#include "run/phases/report_phase.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/atomic_output.h"
#include "base/clock.h"
#include "base/combinations.h"
#include "base/wall_time.h"
#include "report/html_report.h"
#include "report/markup.h"
#include "report/shown_pairs.h"
#include "run/settings/settings_table.h"
#include "search/pair_sample.h"
#include "stats/k2_score.h"
#include "stats/null_model_aic.h"
#include "stats/pair_follow_up.h"

#ifndef EPIFRONT_VERSION
#define EPIFRONT_VERSION "unknown"
#endif

namespace {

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

ReportRun report_run_of(const Parameters& params, const GenotypeData& data, double bonferroni_threshold,
                    const RunFacts& facts) {
    ReportRun run;
    run.version = EPIFRONT_VERSION;
    run.date = wall_time_text(WallZone::local);
    run.data_path = params.infile;
    run.data_bytes = file_size(params.infile);
    run.loci = data.locus_count;
    run.loci_read = std::max(facts.loci_read, data.locus_count);
    run.load_lines = facts.load_lines;
    run.samples = data.sample_count;
    run.cases = data.class_totals[1];
    run.controls = data.class_totals[0];
    run.missing_calls = missing_call_count(data);
    run.settings = report_settings(params);
    // A setting that no line or flag set and that holds its default: said
    // so, with what that default means.
    const std::vector<std::pair<std::string, std::string>> defaults = report_settings(Parameters());
    for (size_t k = 0; k < run.settings.size(); ++k) {
        auto& setting = run.settings[k];
        const bool named = std::find(facts.keys_set.begin(), facts.keys_set.end(), setting.first) != facts.keys_set.end();
        if (!setting.second.empty() && (named || setting.second != defaults[k].second)) continue;
        // The default as the value would show, or, for an empty one, as --help names it.
        const SettingRow* row = setting_row(setting.first);
        const char* named_default = row ? (row->help_default ? row->help_default : row->default_value) : nullptr;
        const std::string fallback = !setting.second.empty() ? setting.second : named_default ? named_default : "";
        setting.second = "not set" + (fallback.empty() ? std::string() : " (default: " + fallback + ")");
    }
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

// The p-value of every pair of the front's loci, in the screen's order.
ReportScreen screen_of(const GenotypeData& data, const ScreenRecord& record) {
    ReportScreen screen;
    for (const int locus : record.loci) screen.loci.push_back(data.locus_names[locus]);
    for (const ScreenedPair& pair : record.tested_pairs) screen.p_values.push_back(pair.p_value);
    screen.locus_indices = record.loci;
    screen.threshold = record.threshold;
    return screen;
}

}  // namespace

std::vector<size_t> shown_passed_pairs(const ScreenRecord& screen) {
    std::vector<double> p_values;
    for (const PassedPair& passed : screen.passed) p_values.push_back(passed.pair.p_value);
    return select_shown_significant(p_values, MAX_SHOWN_PAIRS);
}

ReportContent gather_report_content(const Parameters& params, const GenotypeData& data,
                                    const LogFactorialTable& log_factorials, const std::vector<ScoredPair>& front,
                                    const ScreenRecord& screen, const RunFacts& facts,
                                    const std::function<PairFollowUp(int first, int second)>& facts_of) {
    ReportContent content;
    content.run = report_run_of(params, data, screen.threshold, facts);
    auto on_front = [&](int64_t index) {
        return std::binary_search(front.begin(), front.end(), ScoredPair{index, 0.0, 0.0},
                                  [](const ScoredPair& a, const ScoredPair& b) { return a.index < b.index; });
    };

    content.screen = screen_of(data, screen);
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(data.locus_count, member.index);
        const ScreenedPair* tested = screened_pair(screen, pair.first, pair.second);
        const bool passes = tested && screen.threshold > tested->p_value;
        ReportPair shown{data.locus_names[pair.first], data.locus_names[pair.second], member.k2, member.aic, passes};
        if (tested) shown.p_value = tested->p_value;
        shown.first_locus = pair.first;
        shown.second_locus = pair.second;
        content.front.push_back(shown);
    }

    // The facts of the front pairs the page shows, as the table for
    // programs gives them.
    for (const size_t k : select_shown_front(content.front, MAX_SHOWN_PAIRS)) {
        ReportPair& pair = content.front[k];
        pair.facts = std::make_shared<const PairFollowUp>(facts_of(pair.first_locus, pair.second_locus));
    }

    // The passed pairs that the page shows, scored by the results phase.
    for (const size_t k : shown_passed_pairs(screen)) {
        const PassedPair& passed = screen.passed[k];
        const ScreenedPair& p = passed.pair;
        ReportSignificantPair row{data.locus_names[p.first], data.locus_names[p.second], p.statistic, p.p_value,
                                  passed.k2, passed.aic, passed.on_front};
        row.first_locus = p.first;
        row.second_locus = p.second;
        content.significant.push_back(row);
    }
    content.significant_total = static_cast<int64_t>(screen.passed.size());
    content.genome.chromosomes = data.locus_chromosomes;
    content.genome.positions = data.locus_positions;

    // Other pairs for context: the one thing here that the scan did not keep.
    std::vector<int64_t> sample = spread_pair_indices(content.run.pairs_scored, REPORT_SAMPLE_PAIRS);
    sample.erase(std::remove_if(sample.begin(), sample.end(), on_front), sample.end());
    for (const ScoredPair& p : score_listed_pairs(data, log_factorials, sample, facts.threads, facts.aic_missing))
        content.sample.push_back(ReportPoint{p.k2, p.aic});
    return content;
}

PhaseOutcome report_phase(const RunPlan& plan, RunState& state) {
    if (plan.settings.report.empty() || !state.results.error.empty()) return std::nullopt;
    RunFacts facts;
    facts.threads = plan.threads;
    facts.processes = state.distributed ? state.distributed->processes : 1;
    facts.aic_missing = plan.aic_missing;
    facts.loci_read = state.load_report.loci_read;
    // The share of fits left out: known for a whole scan in this process.
    if (!state.distributed && !state.resumed) {
        facts.fits_done = state.counts.exact_fits;
        facts.fits_skipped = state.counts.fits_skipped;
    }
    facts.load_lines = state.load_report.lines;
    for (const std::string& line : state.parameter_file.lines)
        if (const SettingRow* row = setting_row_of_line(line)) facts.keys_set.push_back(row->key);
    if (state.command_line)
        for (const SettingFlag& flag : state.command_line->settings) facts.keys_set.push_back(flag.key);
    // A pair's facts from the table for programs when it has them.
    const auto facts_of = [&](int first, int second) {
        const auto row = std::lower_bound(state.tsv_rows.begin(), state.tsv_rows.end(), std::make_pair(first, second),
                                          [](const TsvRow& r, const std::pair<int, int>& key) {
                                              return std::make_pair(r.first, r.second) < key;
                                          });
        if (row != state.tsv_rows.end() && row->first == first && row->second == second) return row->facts;
        return pair_follow_up(state.data, first, second, plan.aic_missing, plan.firth);
    };
    state.page = gather_report_content(plan.settings, state.data, state.log_factorials, state.front, state.screen,
                                       facts, facts_of);
    state.page->run.wall_seconds = static_cast<double>(monotonic_milliseconds() - state.start_ms) / 1000.0;
    return std::nullopt;
}

bool finish_report(const std::string& path, const ReportContent& content, AtomicOutput& output) {
    if (open_atomic_output(output, path, "report file") && write_atomic_output(output, render_report(content)) &&
        finish_atomic_output(output))
        return true;
    abandon_atomic_output(output);
    return false;
}

std::string write_report(const std::string& path, const ReportContent& content) {
    AtomicOutput output;
    if (finish_report(path, content, output) && place_atomic_output(output)) return std::string();
    abandon_atomic_output(output);
    return output.error;
}
