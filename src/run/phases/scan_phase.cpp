/*
 * Scores the positions that the start checkpoint leaves open and puts the front of the whole space
 * into state.front. The checkpoint's ranges give the gaps to scan; while scan_pairs works through
 * them, one callback feeds the console lines, the log and the live line, and a keeper, if a
 * checkpoint path is set, takes snapshots of the record. Afterwards the checkpoint's front is
 * merged in and the members are sorted for the later phases.
 */
#include "run/phases/scan_phase.h"

#include <memory>

#include "run/checkpoint/checkpoint_keeper.h"
#include "base/clock.h"
#include "run/console/console.h"
#include "run/console/console_copy.h"
#include "run/console/interrupts.h"
#include "run/console/log_progress.h"
#include "run/console/progress_lines.h"
#include "run/phases/pair_space_phase.h"
#include "search/nan_aic_front.h"
#include "search/scan_record.h"
#include "search/scored_ranges.h"

Failure scan_phase(const RunPlan& plan, RunState& state) {
    std::cout << std::endl;
    print_line("Computing K2 score and AIC score...");
    state.live = std::make_unique<LiveProgress>(live_progress_wanted());
    LiveProgress& live = *state.live;
    // The handler holds a reference to the live line, which outlasts this function because
    // state.live owns the object.
    before_interrupt_line([&live] { live.end(); });
    const Checkpoint& start = state.start;
    // The scan numbers the pairs of a space by their positions in it.
    const int64_t combinations = scan_positions(state);
    const std::vector<ScoringRange> gaps = unscored_ranges(start.scored, combinations);
    const int64_t already = scored_count(start.scored);
    ProgressLines progress(combinations, plan.settings.progress,
                           state.resumed ? scored_prefix_length(start.scored) : -1);
    // The console's progress lines stay off the log, which has its own:
    // the start, each tenth and the end.
    LogProgress log_progress(combinations, already);
    const int64_t scan_start_ms = monotonic_milliseconds();
    const auto seconds_here = [scan_start_ms] {
        return static_cast<double>(monotonic_milliseconds() - scan_start_ms) / 1000.0;
    };
    copy_to_run_log(log_progress.start_line());
    // The count is of pairs scored in this run only. With 60 of 100 positions done before, a count
    // of 10 shows as 70 in the log and the live line, while the console lines go by the index
    // reached within the gaps.
    const auto on_progress = [&](int64_t scored) {
        const std::string lines = progress.due(index_after_pairs(gaps, scored, combinations));
        if (!lines.empty()) print_to_console_only(lines);
        const std::string tenth = log_progress.due(already + scored, seconds_here());
        if (!tenth.empty()) copy_to_run_log(tenth);
        live.set_done(already + scored);
    };
    on_progress(0);
    live.begin("Scoring", "scored", combinations, already);

    ScanRecord record;
    // Declared after the record, so that on any return the keeper, whose snapshots read the
    // record, is destroyed first.
    std::unique_ptr<CheckpointKeeper> keeper;
    if (!plan.settings.checkpoint.empty()) {
        const auto snapshot = [&] {
            Checkpoint now = start;
            record.copy_into(now.scored, now.front);
            return now;
        };
        keeper = std::make_unique<CheckpointKeeper>(
            plan.settings.checkpoint, state.checkpoint_interval_ms, combinations, snapshot,
            [&](const std::string& line) { live.note(line); }, [&] { live.end(); });
    }
    interrupt_point("scan");
    ScanOptions options{plan.threads, on_progress, plan.aic_missing, keeper ? &record : nullptr,
                        [&](int64_t scored) { live.set_done(already + scored); }};
    // The other processes of a job keep their own counts.
    if (!state.distributed) options.counts = &state.counts;
    if (state.space) options.space = &*state.space;
    options.failed_fits_off = plan.failed_fits_off;
    NondominatedFront front = scan_pairs(state.data, state.log_factorials, gaps, options, state.distributed);
    copy_to_run_log(log_progress.end_line(seconds_here()));
    // The scan saw only the gaps, so a pair of the checkpoint's front may dominate one found here,
    // or the reverse.
    merge_fronts(front, start.front);
    if (keeper) {
        // Whole now, so that a run stopped while it writes the results
        // resumes without scoring anything.
        const Failure unsaved = keeper->save_now();
        // A failed save is noted and the run goes on; the interrupt message is then left unset, as
        // it would promise a complete checkpoint.
        if (unsaved) live.note(unsaved->message);
        keeper.reset();
        if (!unsaved)
            on_interrupt_say("Interrupted: the checkpoint \"" + plan.settings.checkpoint + "\" holds all " +
                             std::to_string(combinations) + " pairs scored");
    }
    live.end();
    state.front = sorted_members(front);
    // Done after the merge, so that members from the checkpoint's front are covered too.
    if (plan.drop_nan_aic || plan.failed_fits_off) state.nan_kept_off = take_nan_aic_pairs(state.front);
    print_line("Nondominated sorting...");
    return std::nullopt;
}
