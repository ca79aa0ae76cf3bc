/*
 * Gathers pairs from the front, the chi-square screen and, when given, the interaction screen, in
 * that order, with one row for a pair that several of them hold. One function builds full rows,
 * sorts them by pair and attaches the known facts; the other returns just the pairs, in the order
 * they were gathered. Both apply the same rules for leaving out repeats, so a change to which
 * pairs are included belongs in both.
 */
#include "report/tsv_rows.h"

#include <algorithm>

#include "base/combinations.h"
#include "search/chi_square_screen.h"

namespace {

// Orders by first locus, then by second: (2, 9) comes before (3, 4).
bool before(const TsvRow& a, const TsvRow& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

}  // namespace

std::vector<TsvRow> tsv_rows(int locus_count, const std::vector<ScoredPair>& front, const ScreenRecord& screen,
                             const std::vector<PairFollowUp>& facts, const InteractionScreen* interaction) {
    std::vector<TsvRow> rows;
    rows.reserve(front.size() + screen.passed.size());
    // The screen tests every pair of the front's loci, the front's own pairs
    // among them.
    for (const ScoredPair& member : front) {
        // A front member stores only its position among all pairs of `locus_count` loci, so the
        // count must be the one the scan used.
        const LocusPair pair = pair_at(locus_count, member.index);
        // The result is dereferenced directly, so `screen` must be the screen of this same front.
        const ScreenedPair* tested = screened_pair(screen, pair.first, pair.second);
        const bool significant = passes_screen(tested->p_value, screen.threshold);
        rows.push_back(TsvRow{pair.first, pair.second, member.k2, member.aic, true, tested->statistic,
                              tested->p_value, significant});
    }
    // Front pairs that passed already have their row, marked significant above.
    for (const PassedPair& passed : screen.passed)
        if (!passed.on_front)
            rows.push_back(TsvRow{passed.pair.first, passed.pair.second, passed.k2, passed.aic, false,
                                  passed.pair.statistic, passed.pair.p_value, true});
    if (interaction) {
        // Looked up by pair: the screen may pass hundreds of thousands.
        std::vector<std::pair<int, int>> listed;
        listed.reserve(rows.size());
        for (const TsvRow& row : rows) listed.emplace_back(row.first, row.second);
        // Sorted for the binary search. The list is not extended in the loop, so it relies on
        // interaction->passed naming each pair once.
        std::sort(listed.begin(), listed.end());
        for (const InteractionPair& pair : interaction->passed) {
            if (std::binary_search(listed.begin(), listed.end(), std::make_pair(pair.first, pair.second))) continue;
            const ScreenedPair* tested = screened_pair(screen, pair.first, pair.second);
            // Not significant by the chi-square screen: a pair that passed it would be in `listed`
            // and have been skipped.
            rows.push_back(TsvRow{pair.first, pair.second, pair.k2, pair.aic, false, tested->statistic,
                                  tested->p_value, false});
        }
        // Pair order is what the binary search below needs.
        const std::vector<std::pair<int, int>> interacting_pairs = interaction_passed_in_pair_order(*interaction);
        for (TsvRow& row : rows) {
            const bool interacting = std::binary_search(interacting_pairs.begin(), interacting_pairs.end(),
                                                        std::make_pair(row.first, row.second));
            // Names joined by commas in this fixed order: a front pair that passes only the
            // interaction screen gets "front,interaction". Without an interaction screen `lists`
            // is not filled in.
            for (const auto& list : {std::make_pair(row.on_front, "front"), std::make_pair(row.significant, "screen"),
                                     std::make_pair(interacting, "interaction")})
                if (list.first) row.lists += (row.lists.empty() ? "" : ",") + std::string(list.second);
        }
    }
    // Sorted only once every source has added its rows, as each appends at the end.
    std::sort(rows.begin(), rows.end(), before);
    // What drives each pair, its logistic models with the scan's treatment
    // of missing calls.
    for (TsvRow& row : rows)
        if (const PairFollowUp* known = find_follow_up(facts, row.first, row.second)) row.facts = *known;
    return rows;
}

std::vector<std::pair<int, int>> tsv_row_pairs(int locus_count, const std::vector<ScoredPair>& front,
                                               const ScreenRecord& screen, const InteractionScreen* interaction) {
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(front.size() + screen.passed.size());
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(locus_count, member.index);
        pairs.emplace_back(pair.first, pair.second);
    }
    for (const PassedPair& passed : screen.passed)
        if (!passed.on_front) pairs.emplace_back(passed.pair.first, passed.pair.second);
    if (interaction) {
        // A sorted copy serves the search, so `pairs` itself keeps the order of gathering.
        std::vector<std::pair<int, int>> listed = pairs;
        std::sort(listed.begin(), listed.end());
        for (const InteractionPair& pair : interaction->passed)
            if (!std::binary_search(listed.begin(), listed.end(), std::make_pair(pair.first, pair.second)))
                pairs.emplace_back(pair.first, pair.second);
    }
    return pairs;
}
