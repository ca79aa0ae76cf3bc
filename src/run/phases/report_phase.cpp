/*
 * Fills state.page with the report's content from the front, the screen and the follow-ups already
 * in the state, and does nothing when no report path is set. The facts of the run are collected
 * first and handed to the gathering with the data and the results; the interaction table and the
 * wall time are then set on the gathered page. No output is written to disk here.
 */
#include "run/phases/report_phase.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include "base/clock.h"
#include "base/wall_time.h"
#include "report/report_gathering.h"
#include "report/shown_pairs.h"
#include "run/phases/pair_space_phase.h"
#include "run/settings/settings_table.h"

#ifndef EPIFRONT_VERSION
#define EPIFRONT_VERSION "unknown"
#endif

namespace {

std::optional<int64_t> file_size(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_size);
}

// RUSAGE_SELF covers this process alone, so in a job the memory of the other processes is not in
// the figure.
std::optional<int64_t> peak_memory() {
    struct rusage usage;
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // Linux counts kilobytes
}

// What only the run knows of itself; the data set's own facts are added
// when the content is gathered.
ReportRun report_run_of(const RunPlan& plan, const RunState& state) {
    ReportRun run;
    run.version = EPIFRONT_VERSION;
    run.date = wall_time_text(WallZone::local);
    run.data_path = plan.settings.infile;
    run.data_bytes = file_size(plan.settings.infile);
    run.loci_read = state.load_report.loci_read;
    run.load_lines = state.load_report.lines;
    if (state.covariates) run.covariates = covariates_summary(*state.covariates);
    run.settings = report_settings_shown(plan.settings, state.keys_set);
    run.pairs_scored = pairs_of_run(state);
    run.space_description = state.space_description;
    // A pointer into the state, not a copy: the state's space must stay in place for as long as
    // the page uses it.
    run.space = state.space ? &*state.space : nullptr;
    // Set by the results phase as alpha over pairs_of_run: 0.05 over 1000 pairs gives 0.00005.
    run.bonferroni_threshold = state.screen.threshold;
    // The share of fits left out: known for a whole scan in this process.
    if (!state.distributed && !state.resumed) {
        run.fits_done = state.counts.exact_fits;
        run.fits_skipped = state.counts.fits_skipped;
    }
    run.threads = plan.threads;
    run.processes = state.distributed ? state.distributed->processes : 1;
    run.peak_memory_bytes = peak_memory();
    return run;
}

}  // namespace

Failure report_phase(const RunPlan& plan, RunState& state) {
    if (plan.settings.report.empty()) return std::nullopt;
    state.page = gather_report_content(report_run_of(plan, state), state.data, state.log_factorials, state.front,
                                       state.screen, state.report_choice, state.follow_ups, plan.aic_missing);
    if (state.interaction) {
        ReportInteraction interaction;
        // The count takes in every passing pair while the list below stops at MAX_SHOWN_PAIRS, so
        // the page can count more pairs than it lists.
        interaction.passed = static_cast<int64_t>(state.interaction->passed.size());
        interaction.tested = state.interaction->tested;
        interaction.threshold = state.interaction->threshold;
        for (const InteractionPair& pair : state.interaction->passed) {
            if (interaction.shown.size() >= MAX_SHOWN_PAIRS) break;
            interaction.shown.push_back(ReportInteractionPair{state.data.locus_names[pair.first],
                                                              state.data.locus_names[pair.second], pair.statistic,
                                                              pair.p_value});
        }
        state.page->interaction = interaction;
    }
    // Taken last, so that the time covers the gathering above.
    state.page->run.wall_seconds = static_cast<double>(monotonic_milliseconds() - state.start_ms) / 1000.0;
    return std::nullopt;
}
