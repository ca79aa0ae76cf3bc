/*
 * Ends a run: collects the summary from the state, lets review_run complete it from the data, then
 * frees the data, removes the checkpoint and prints. The elapsed time goes to standard output,
 * while the summary, the notes and the thread note go to standard error in that order. It has no
 * failing path.
 */
#include "run/phases/closing_phase.h"

#include "base/clock.h"
#include "base/thread_room.h"
#include "run/checkpoint/checkpoint_file.h"
#include "run/notes/closing_summary.h"
#include "run/console/console.h"
#include "run/notes/run_notes.h"
#include "run/notes/run_review.h"
#include "run/phases/pair_space_phase.h"

namespace {

RunSummary summarize(const RunPlan& plan, const RunState& state) {
    RunSummary summary;
    summary.pairs_scored = pairs_of_run(state);
    summary.space = state.space_description;
    summary.front_pairs = static_cast<int64_t>(state.front.size());
    // A NaN is the one value that differs from itself, so this adds 1 for each front member with
    // an undefined AIC.
    for (const ScoredPair& member : state.front) summary.front_nan_aic += member.aic != member.aic;
    summary.front_loci = static_cast<int64_t>(state.screen.loci.size());
    summary.alpha = plan.settings.alpha;
    summary.cutoff = state.screen.threshold;
    summary.pairs_tested = state.screen.tested;
    summary.pairs_passed = state.screen.passed_count;
    // Without an interaction screen these fields keep the defaults of RunSummary.
    if (state.interaction) {
        summary.interaction_screened = true;
        summary.interaction_cutoff = state.interaction->threshold;
        summary.interaction_passed = static_cast<int64_t>(state.interaction->passed.size());
    }
    summary.results_path = plan.settings.outfile;
    summary.tsv_path = plan.settings.tsv;
    summary.report_path = plan.settings.report;
    summary.data_lines = state.load_report.summary_lines;
    return summary;
}

// `start` must be a reading of the same monotonic clock: a start of 2000 and a reading of 3500 now
// print 1.5 seconds.
void print_elapsed(int64_t start) {
    const double seconds = static_cast<double>(monotonic_milliseconds() - start) / 1000.0;
    std::cout << std::endl;
    std::cout << "The total time: " << seconds << " seconds" << std::endl;
}

}  // namespace

Failure closing_phase(const RunPlan& plan, RunState& state) {
    RunSummary summary = summarize(plan, state);
    // Worked out while the data set is still loaded.
    const std::vector<std::string> notes = review_run(state.data, state.front, state.nan_kept_off, plan, summary);
    // From here on only the summary, the notes and the settings are used, so anything that reads
    // the genotypes belongs above this line.
    release_genotype_data(state.data);
    // The results are safe; the checkpoint has done its work.
    if (!plan.settings.checkpoint.empty())
        if (const Failure kept = remove_checkpoint(plan.settings.checkpoint)) print_to_stderr({kept->message});
    print_elapsed(state.start_ms);
    print_to_stderr(closing_summary(summary));
    print_to_stderr(notes);
    const ThreadShortfall shortfall = thread_shortfall();
    print_to_stderr(thread_notes(shortfall.asked, shortfall.started));
    return std::nullopt;
}
