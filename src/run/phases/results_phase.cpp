#include "run/phases/results_phase.h"

#include "base/combinations.h"
#include "run/console/console.h"
#include "run/console/interrupts.h"
#include "report/report_gathering.h"
#include "run/phases/output_failure.h"
#include "run/phases/pair_space_phase.h"
#include "search/pair_sample.h"

namespace {

void write_front_table(ResultsFile& results, const GenotypeData& data, const std::vector<ScoredPair>& front) {
    write_nondominated_head(results);
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(data.locus_count, member.index);
        write_row(results, data.locus_names[pair.first], data.locus_names[pair.second], member.k2, member.aic);
    }
}

// Every pair of the front's loci tested once: its row written when it
// passes, and kept in the record when the plan asks.
void screen_front_loci(const RunPlan& plan, RunState& state) {
    const GenotypeData& data = state.data;
    ScreenRecord& screen = state.screen;
    LiveProgress& live = *state.live;
    write_final_table_head(state.results);
    screen.loci = front_locus_union(state.front, data.locus_count);
    const PairSpace* space = state.space ? &*state.space : nullptr;
    screen.tested = space ? pairs_in_space(*space, screen.loci)
                          : binomial_coefficient(static_cast<int64_t>(screen.loci.size()), 2);
    screen.threshold = plan.settings.alpha / static_cast<double>(pairs_of_run(state));
    if (plan.keep_passed) screen.tested_pairs.reserve(static_cast<size_t>(screen.tested));
    test_union_pairs_in_space(
        data, screen.loci, space,
        [&](int first, int second, double statistic, double p) {
            const ScreenedPair pair{first, second, statistic, p};
            if (plan.keep_passed) screen.tested_pairs.push_back(pair);
            if (!passes_screen(p, screen.threshold)) return;
            write_row(state.results, data.locus_names[first], data.locus_names[second], statistic, p);
            ++screen.passed_count;
            if (plan.keep_passed) screen.passed.push_back(PassedPair{pair});
        },
        [&](int64_t tested, int64_t of) {
            if (tested == 0) live.begin("Post processing", "tested", of, 0);
            live.set_done(tested);
        });
    live.end();
}

// The interaction screen of the same pairs, its table written after the
// screen's, its pairs scored when the table for programs lists them.
void screen_interactions(const RunPlan& plan, RunState& state) {
    const GenotypeData& data = state.data;
    LiveProgress& live = *state.live;
    if (state.covariates && !state.adjusted_context)
        state.adjusted_context = make_adjusted_fit_context(data, *state.covariates);
    InteractionScreenOptions options;
    options.alpha = *plan.settings.interaction_alpha;
    options.firth = plan.firth;
    options.space = state.space ? &*state.space : nullptr;
    options.adjusted = state.adjusted_context ? &*state.adjusted_context : nullptr;
    options.threads = plan.threads;
    options.on_tested = [&](int64_t tested, int64_t of) {
        if (tested == 0) live.begin("Interaction screen", "tested", of, 0);
        live.set_done(tested);
    };
    state.interaction = interaction_screen(data, state.screen.loci, options);
    live.end();
    write_interaction_table_head(state.results);
    for (const InteractionPair& pair : state.interaction->passed)
        write_row(state.results, data.locus_names[pair.first], data.locus_names[pair.second], pair.statistic,
                  pair.p_value);
    if (plan.settings.tsv.empty()) return;
    std::vector<int64_t> indices;
    for (const InteractionPair& pair : state.interaction->passed)
        indices.push_back(pair_index(data.locus_count, pair.first, pair.second));
    const std::vector<ScoredPair> scores =
        score_listed_pairs(data, state.log_factorials, indices, plan.threads, plan.aic_missing);
    for (size_t k = 0; k < scores.size(); ++k) {
        state.interaction->passed[k].k2 = scores[k].k2;
        state.interaction->passed[k].aic = scores[k].aic;
    }
}

// A write that failed ends the run here, with nothing replaced and the
// results file's temporary removed.
Failure results_file_ending(const RunPlan& plan, ResultsFile& results) {
    const Failure failure = results_file_failure(results);
    if (!failure) return std::nullopt;
    abandon_results_file(results);
    return nothing_replaced(*failure, outputs_asked(plan.settings));
}

}  // namespace

Failure results_phase(const RunPlan& plan, RunState& state) {
    if (!open_results_file(state.results, plan.settings.outfile))
        write_front_table(state.results, state.data, state.front);
    if (Failure failure = results_file_ending(plan, state.results)) return failure;
    print_line("Post processing...");
    interrupt_point("post-processing");
    screen_front_loci(plan, state);
    if (Failure failure = results_file_ending(plan, state.results)) return failure;
    if (plan.settings.interaction_alpha) {
        print_line("Interaction screen...");
        interrupt_point("interaction screen");
        screen_interactions(plan, state);
        if (Failure failure = results_file_ending(plan, state.results)) return failure;
    }
    // The pairs the page shows, chosen once for the scores and the facts
    // that they need and for the page itself.
    if (!plan.settings.report.empty())
        state.report_choice = choose_report_pairs(state.data, state.front, state.screen);
    // Both scores of the pairs that pass, once, for what needs them: all of
    // them for the table for programs, those the page lists for the report.
    std::vector<size_t> wanted;
    if (!plan.settings.tsv.empty()) {
        for (size_t k = 0; k < state.screen.passed.size(); ++k) wanted.push_back(k);
    } else if (!plan.settings.report.empty()) {
        wanted = state.report_choice.shown_passed;
    }
    score_passed_pairs(state.screen, state.data.locus_count, state.front, wanted,
                       [&](const std::vector<int64_t>& indices) {
                           return score_listed_pairs(state.data, state.log_factorials, indices, plan.threads,
                                                     plan.aic_missing);
                       });
    return std::nullopt;
}
