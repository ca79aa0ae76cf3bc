/*
 * Turns the scan's front and the screen's record into the page's content, in two stages. The first
 * builds a page row for every front pair and picks, as indices, the front pairs and passed pairs
 * to show; the loci of the picked front pairs can then be listed so that their facts are worked
 * out. The second stage joins the choice, the facts, the record and the run's figures, and scores
 * a sample of other pairs. The indices tie the stages together, so both need the same record with
 * its passed pairs in the same order.
 */
#include "report/report_gathering.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/combinations.h"
#include "report/shown_pairs.h"
#include "search/pair_sample.h"
#include "search/chi_square_screen.h"
#include "stats/null_model_aic.h"

namespace {

// What the data set tells of the run.
void add_data_facts(const GenotypeData& data, ReportRun& run) {
    run.loci = data.locus_count;
    // Never below the number scanned, so a caller that left loci_read at 0 gets the scanned count.
    run.loci_read = std::max(run.loci_read, data.locus_count);
    run.samples = data.sample_count;
    run.cases = data.class_totals[1];
    run.controls = data.class_totals[0];
    run.missing_calls = missing_call_count(data);
    run.null_aic = null_model_aic(data.class_totals[1], data.class_totals[0]);
}

// The p-value of every pair of the front's loci, in the screen's order.
ReportScreen screen_of(const GenotypeData& data, const ScreenRecord& record) {
    ReportScreen screen;
    for (const int locus : record.loci) screen.loci.push_back(data.locus_names[locus]);
    // Every pair of the loci has its place, in the screen's order; a pair
    // outside the run's pair space was not tested and has none.
    const size_t u = record.loci.size();
    // Four loci make 4 * 3 / 2 = 6 pairs; when the record holds that many tested pairs, its
    // p-values are copied in order without a lookup for each.
    if (record.tested_pairs.size() == (u < 2 ? 0 : u * (u - 1) / 2)) {
        for (const ScreenedPair& pair : record.tested_pairs) screen.p_values.push_back(pair.p_value);
    } else {
        for (size_t i = 0; i + 1 < u; ++i)
            for (size_t j = i + 1; j < u; ++j) {
                const ScreenedPair* tested = screened_pair(record, record.loci[i], record.loci[j]);
                // NaN holds the place of an untested pair. Leaving it out would shift every later
                // p-value onto the wrong pair, since a p-value is known only by its position.
                screen.p_values.push_back(tested ? tested->p_value : NAN);
            }
    }
    screen.locus_indices = record.loci;
    screen.threshold = record.threshold;
    return screen;
}

}  // namespace

ReportChoice choose_report_pairs(const GenotypeData& data, const std::vector<ScoredPair>& front,
                                 const ScreenRecord& screen) {
    ReportChoice chosen;
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(data.locus_count, member.index);
        // Null for a pair that the record does not hold as tested: the row then counts as not
        // passing and its p_value stays NaN.
        const ScreenedPair* tested = screened_pair(screen, pair.first, pair.second);
        const bool passes = tested && passes_screen(tested->p_value, screen.threshold);
        ReportPair shown{data.locus_names[pair.first], data.locus_names[pair.second], member.k2, member.aic, passes};
        if (tested) shown.p_value = tested->p_value;
        shown.first_locus = pair.first;
        shown.second_locus = pair.second;
        chosen.front.push_back(shown);
    }
    // Picks from the finished rows, so it follows the loop; a chosen index k is also the position
    // of the pair in the scan's front.
    chosen.shown_front = select_shown_front(chosen.front, MAX_SHOWN_PAIRS);
    chosen.shown_passed = shown_passed_pairs(screen);
    return chosen;
}

std::vector<std::pair<int, int>> shown_front_pairs(const ReportChoice& chosen) {
    std::vector<std::pair<int, int>> pairs;
    for (const size_t k : chosen.shown_front)
        pairs.emplace_back(chosen.front[k].first_locus, chosen.front[k].second_locus);
    return pairs;
}

ReportContent gather_report_content(const ReportRun& run, const GenotypeData& data,
                                    const LogFactorialTable& log_factorials, const std::vector<ScoredPair>& front,
                                    const ScreenRecord& screen, const ReportChoice& chosen,
                                    const std::vector<PairFollowUp>& facts, AicMissing aic_missing) {
    ReportContent content;
    // The copy shares the caller's pair space through a plain pointer, so that space has to
    // outlive any use of it through the content.
    content.run = run;
    // Follows the copy of the run, which would otherwise overwrite the counts taken from the data
    // set.
    add_data_facts(data, content.run);
    // Compares by index alone, so the zero scores of the probe play no part. The front has to be
    // in ascending index order for the search to work.
    auto on_front = [&](int64_t index) {
        return std::binary_search(front.begin(), front.end(), ScoredPair{index, 0.0, 0.0},
                                  [](const ScoredPair& a, const ScoredPair& b) { return a.index < b.index; });
    };

    content.screen = screen_of(data, screen);
    content.front = chosen.front;

    // The facts of the front pairs the page shows, as the table for
    // programs gives them.
    for (const size_t k : chosen.shown_front) {
        // Facts are attached to the content's own copy of the front, and the choice stays without
        // them. Each is copied into shared storage, so the content does not depend on the lifetime
        // of the caller's table; a pair not found there keeps null facts.
        ReportPair& pair = content.front[k];
        if (const PairFollowUp* known = find_follow_up(facts, pair.first_locus, pair.second_locus))
            pair.facts = std::make_shared<const PairFollowUp>(*known);
    }

    // The passed pairs that the page shows, scored by the results phase.
    for (const size_t k : chosen.shown_passed) {
        const PassedPair& passed = screen.passed[k];
        const ScreenedPair& p = passed.pair;
        ReportSignificantPair row{data.locus_names[p.first], data.locus_names[p.second], p.statistic, p.p_value,
                                  passed.k2, passed.aic, passed.on_front};
        row.first_locus = p.first;
        row.second_locus = p.second;
        content.significant.push_back(row);
    }
    // Counts every passed pair, not just the rows above, so that the page can tell when its list
    // is shortened.
    content.significant_total = static_cast<int64_t>(screen.passed.size());
    content.genome.chromosomes = data.locus_chromosomes;
    content.genome.positions = data.locus_positions;

    // Other pairs for context: the one thing here that the scan did not keep.
    std::vector<int64_t> sample;
    if (run.space) {
        // Spread over the space's positions, each as its combination index.
        for (const int64_t position : spread_pair_indices(run.space->positions_count, REPORT_SAMPLE_PAIRS)) {
            const SpaceCursor at = space_cursor_at(*run.space, position);
            // Positions that the gap rule excludes are dropped and not replaced, so the sample can
            // come out smaller than the number asked for.
            if (!within_gap(*run.space, at.first, *at.at)) sample.push_back(pair_index(data.locus_count, at.first, *at.at));
        }
    } else {
        // Without a space every pair was scored, so the number scored is also the number of
        // combination indices to spread over.
        sample = spread_pair_indices(content.run.pairs_scored, REPORT_SAMPLE_PAIRS);
    }
    // Front pairs are taken out before the scoring, which saves that work and keeps them from
    // appearing again among the other pairs.
    sample.erase(std::remove_if(sample.begin(), sample.end(), on_front), sample.end());
    for (const ScoredPair& p : score_listed_pairs(data, log_factorials, sample, run.threads, aic_missing))
        content.sample.push_back(ReportPoint{p.k2, p.aic});
    return content;
}
