// The run with its console transcript: the phases of run_phases.h in order,
// each followed by the lines that tell the user what it found. Every console
// line of a run is written here (the transcript on standard output; the notes
// on likely mistakes and the closing summary on standard error), and a run
// that stops before its end says why through `end_early`.

#include "run/run_driver.h"

#include <gsl/gsl_errno.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/combinations.h"
#include "base/thread_room.h"
#include "data/load_genotype_data.h"
#include "report/tsv_table.h"
#include "run/checkpoint_file.h"
#include "run/checkpoint_keeper.h"
#include "run/closing_summary.h"
#include "run/failure_echo.h"
#include "run/interrupts.h"
#include "run/live_progress.h"
#include "run/log_of_run.h"
#include "run/run_log.h"
#include "run/run_settings.h"
#include "run/output_paths.h"
#include "run/outputs_in_place.h"
#include "run/progress_lines.h"
#include "run/report_phase.h"
#include "run/run_notes.h"
#include "run/run_review.h"
#include "run/setting_checks.h"
#include "run/tsv_rows.h"
#include "search/nan_aic_front.h"
#include "search/scan_record.h"
#include "search/scored_ranges.h"

namespace {

void print_line(const std::string& line) { std::cout << line << std::endl; }

// Lines for a person, apart from the transcript.
void print_to_stderr(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::cerr << line << '\n';
    std::cerr << std::flush;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

RunSummary summarize(const Parameters& params, int64_t combinations, double bonferroni_threshold,
                     const std::vector<ScoredPair>& front, const ScreenOutcome& screen) {
    RunSummary summary;
    summary.pairs_scored = combinations;
    summary.front_pairs = static_cast<int64_t>(front.size());
    for (const ScoredPair& member : front) summary.front_nan_aic += member.aic != member.aic;
    summary.front_loci = screen.front_loci;
    summary.alpha = params.alpha;
    summary.cutoff = bonferroni_threshold;
    summary.pairs_tested = screen.tested;
    summary.pairs_passed = screen.passed_count;
    summary.results_path = params.outfile;
    summary.tsv_path = params.tsv;
    summary.report_path = params.report;
    return summary;
}

// The one place where a run that ends early says why.
int end_early(const RunFailure& failure) {
    print_line(failure.line);
    const std::string for_errors = failure_line_for_errors(failure.line, output_and_errors_are_one_file());
    if (!for_errors.empty()) print_to_stderr({for_errors});
    return failure.exit_status;
}

void echo_settings(const Parameters& params) {
    print_line("--------Initializing parameters--------");
    std::cout << "Dimension of epistatic iteraction: " << params.dim_epi << std::endl;
    std::cout << "P-value after Bonferroni correction: " << params.alpha << std::endl;
    std::cout << "Input file path: " << params.infile << std::endl;
    std::cout << "Output file path: " << params.outfile << std::endl;
}

// The counts are those of the data file as read; what the reader or the
// filters then left out follows, one line each.
void echo_data_set(const GenotypeData& data, const LoadReport& report) {
    std::cout << std::endl;
    print_line("-------Reading data completed!--------");
    std::cout << "Number of loci: " << report.loci_read << std::endl;
    std::cout << "Number of samples: " << data.sample_count << std::endl;
    for (const std::string& line : report.lines) print_line(line);
}

// The scan of the pairs that the start leaves, with the progress lines, the
// live line and the checkpoint kept; the front of every pair comes back in
// ascending combination index.
std::vector<ScoredPair> scan_phase(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                   const RunPlan& plan, const Checkpoint& start, bool resumed, LiveProgress& live,
                                   const DistributedScan* distributed, ScanCounts* counts) {
    const Parameters& params = plan.settings;
    const int64_t combinations = start.combinations;
    const std::vector<ScoringRange> gaps = unscored_ranges(start.scored, combinations);
    const int64_t already = scored_count(start.scored);
    ProgressLines progress(combinations, params.progress, resumed ? scored_prefix_length(start.scored) : -1);
    const auto on_progress = [&](int64_t scored) {
        const std::string lines = progress.due(index_after_pairs(gaps, scored, combinations));
        if (!lines.empty()) std::cout << lines << std::flush;
        live.set_done(already + scored);
    };
    on_progress(0);
    live.begin("Scoring", "scored", combinations, already);

    ScanRecord record;
    std::unique_ptr<CheckpointKeeper> keeper;
    if (!params.checkpoint.empty()) {
        const auto snapshot = [&] {
            Checkpoint now = start;
            record.copy_into(now.scored, now.front);
            return now;
        };
        keeper = std::make_unique<CheckpointKeeper>(
            params.checkpoint, snapshot, [&](const std::string& line) { live.note(line); }, [&] { live.end(); });
    }
    interrupt_point("scan");
    ScanOptions options{plan.threads, on_progress, plan.aic_missing, keeper ? &record : nullptr,
                        [&](int64_t scored) { live.set_done(already + scored); }};
    // The other processes of a job keep their own counts.
    if (!distributed) options.counts = counts;
    NondominatedFront front = scan_pairs(data, log_factorials, gaps, options, distributed);
    merge_fronts(front, start.front);
    if (keeper) {
        // Whole now, so that a run stopped while it writes the results
        // resumes without scoring anything.
        std::string error;
        const bool saved = keeper->save_now(error);
        if (!saved) live.note(error);
        keeper.reset();
        if (saved)
            on_interrupt_say("Interrupted: the checkpoint \"" + params.checkpoint + "\" holds all " +
                             std::to_string(combinations) + " pairs scored");
    }
    live.end();
    return sorted_members(front);
}

void print_elapsed(int64_t start) {
    const int64_t end = monotonic_milliseconds();
    const double seconds = static_cast<double>(end - start) / 1000.0;
    std::cout << std::endl;
    std::cout << "The total time: " << seconds << " seconds" << std::endl;
}

}  // namespace

int run_epifront(const DistributedScan* distributed, const CommandLine& line,
                 const std::vector<std::string>& command_words) {
    const int64_t run_start = monotonic_milliseconds();
    // SIGINT and SIGTERM end the run alike in every phase.
    watch_interrupts();
    // A p-value is computed for any statistic; GSL must return, not abort.
    gsl_set_error_handler_off();

    // Settings: a missing ./parameters.txt leaves the defaults (or the
    // flags), which the checks refuse.
    RunSettings settings;
    if (const PhaseOutcome failure = read_run_settings(line, settings)) return end_early(*failure);
    const Parameters& params = settings.params;
    if (!settings.unopened_line.empty()) print_line(settings.unopened_line);
    echo_settings(params);
    print_to_stderr(settings.notes);
    print_to_stderr(settings_notes(params, settings.facts, file_exists));
    RunPlan plan;
    if (const PhaseOutcome failure = make_run_plan(params, plan)) return end_early(*failure);
    if (const PhaseOutcome refusal = refuse_filter_values(settings.facts.lines)) return end_early(*refusal);
    if (const PhaseOutcome refusal = refuse_flag_filter_values(line)) return end_early(*refusal);
    if (line.params_named)
        if (const PhaseOutcome clash = check_output_paths(params, plan.data_files, line.params_file))
            return end_early(*clash);
    CheckpointLock checkpoint_lock;
    if (const PhaseOutcome failure = lock_checkpoint(params.checkpoint, checkpoint_lock)) return end_early(*failure);
    remove_on_interrupt(checkpoint_lock.lock.lock_path);
    remove_stale_output_temporaries(params);
    // The log, once its path is known to be usable, gets everything so far.
    if (params.log.empty()) forget_console_copy();
    else if (const PhaseOutcome failure = start_run_log(params, command_words)) return end_early(*failure);

    // The data set, and every other process of a job with the same one.
    print_line("-------------Reading data-------------");
    interrupt_point("loading");
    GenotypeData data;
    std::string error;
    TrailingTextFields trailing;
    LoadReport report;
    if (!load_genotype_data(params.infile, plan.data, data, report, error, &trailing))
        return end_early(RunFailure{error});
    echo_data_set(data, report);
    print_to_stderr(data_notes(data, params.infile, trailing));
    print_to_stderr(filter_notes(data, report.loci_read, params));
    if (distributed) {
        const std::string not_ready = distributed->ready(data);
        if (!not_ready.empty()) return end_early(RunFailure{not_ready});
    }

    // What an earlier run of the same scan has left in the checkpoint.
    const int64_t combinations = binomial_coefficient(data.locus_count, 2);
    Checkpoint start;
    std::string not_resumable;
    const CheckpointLoad loaded = scan_start(params, data, combinations, start, not_resumable);
    if (loaded == CheckpointLoad::REFUSED) return end_early(RunFailure{not_resumable});
    const bool resumed = loaded == CheckpointLoad::RESUME;
    if (resumed) print_line(resume_line(params.checkpoint, start));

    // The scan, with its progress lines.
    std::cout << std::endl;
    print_line("Computing K2 score and AIC score...");
    LiveProgress live(live_progress_wanted());
    before_interrupt_line([&live] { live.end(); });
    ScanCounts counts;
    // One table of log-factorials for every K2 score of the run.
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    std::vector<ScoredPair> front = scan_phase(data, log_factorials, plan, start, resumed, live, distributed, &counts);
    const std::vector<ScoredPair> nan_kept_off = plan.drop_nan_aic ? take_nan_aic_pairs(front) : std::vector<ScoredPair>();
    print_line("Nondominated sorting...");

    // The results file. A file that cannot take the first table is not
    // given the screen; the first write error is the run's last line.
    const double bonferroni_threshold = params.alpha / static_cast<double>(combinations);
    ResultsFile results;
    ScreenOutcome screen;
    if (open_results_file(results, params.outfile)) write_front_table(results, data, front);
    if (results.error.empty()) {
        print_line("Post processing...");
        interrupt_point("post-processing");
        screen = write_screen_table(results, data, front, bonferroni_threshold,
                                    plan.keep_passed,
                                    [&](int64_t tested, int64_t of) {
                                        if (tested == 0) live.begin("Post processing", "tested", of, 0);
                                        live.set_done(tested);
                                    });
        live.end();
    }
    // The rows of the table for programs need the data, the file a complete
    // results file.
    const bool with_tsv = !params.tsv.empty() && results.error.empty();
    const std::vector<TsvRow> tsv_rows =
        with_tsv ? collect_tsv_rows(data, log_factorials, front, screen.passed, plan.aic_missing)
                 : std::vector<TsvRow>();
    // The report's content needs the data too.
    std::optional<ReportContent> page;
    if (!params.report.empty() && results.error.empty()) {
        RunFacts facts;
        facts.threads = plan.threads;
        facts.processes = distributed ? distributed->processes : 1;
        facts.aic_missing = plan.aic_missing;
        facts.loci_read = report.loci_read;
        // The share of fits left out: known for a whole scan in this process.
        if (!distributed && !resumed) {
            facts.fits_done = counts.exact_fits;
            facts.fits_skipped = counts.fits_skipped;
        }
        facts.load_lines = report.lines;
        page = gather_report_content(params, data, log_factorials, front, screen.passed, bonferroni_threshold, facts);
        page->run.wall_seconds = static_cast<double>(monotonic_milliseconds() - run_start) / 1000.0;
    }
    // The files are put in place all or none, before the run says it has
    // ended.
    if (const PhaseOutcome failure = put_outputs_in_place(
            results, with_tsv ? std::optional<TsvOutput>(TsvOutput{params.tsv, &data.locus_names, &tsv_rows}) : std::nullopt,
            page ? std::optional<ReportOutput>(ReportOutput{params.report, &*page}) : std::nullopt,
            1 + !params.tsv.empty() + !params.report.empty()))
        return end_early(*failure);
    const RunReview review = review_run(data, front, nan_kept_off, plan);
    release_genotype_data(data);
    // The results are safe; the checkpoint has done its work.
    std::string kept;
    if (!params.checkpoint.empty() && !remove_checkpoint(params.checkpoint, kept)) print_to_stderr({kept});
    print_elapsed(run_start);
    RunSummary summary = summarize(params, combinations, bonferroni_threshold, front, screen);
    add_review(summary, review);
    print_to_stderr(closing_summary(summary));
    print_to_stderr(review.notes);
    const ThreadShortfall shortfall = thread_shortfall();
    print_to_stderr(thread_notes(shortfall.asked, shortfall.started));
    return 0;
}
