#pragma once
// The pairs a run scores when it does not score every pair of the kept
// loci: a pair rule over two locus sets (within set A; A against B; A
// against every locus) and a distance gap on one chromosome.
//
// A pair keeps its combination index of the full triangle of the kept loci
// (base/combinations.h) as its identity: the front's tie rule, the results'
// order and every table read it as without a space. The scan addresses the
// space by its own positions instead: position p is the p-th pair of the
// rule in lexicographic order. Each first locus has one sorted list of
// second loci (every locus, A, B or A and B), so a position is found with
// one binary search over the rows and the next pair is one step along a
// list. Pairs the gap leaves out keep their positions and are stepped over
// while scoring, so that positions need no search through the gap.
//
// Every pair of the kept loci with no rule and no gap is no PairSpace at
// all: the scan then runs as it always did, over combination indices.

#include <cstdint>
#include <string>
#include <vector>

#include "base/combinations.h"

enum class PairRule {
    every,     // every pair (a gap alone)
    within_a,  // both loci in A
    a_by_b,    // one locus in A, the other in B
    a_by_all,  // at least one locus in A
};

// What a space is made of, per kept locus.
struct PairSpaceRequest {
    PairRule rule = PairRule::every;
    std::vector<bool> in_a, in_b;  // per locus; empty when the rule reads none
    // Pairs on one chromosome whose positions differ by less than this many
    // base pairs are left out; 0: none.
    double gap_bp = 0;
    std::vector<std::string> chromosomes;  // per locus, for the gap
    std::vector<int64_t> positions;
};

struct PairSpace {
    int locus_count = 0;
    PairRule rule = PairRule::every;
    std::vector<char> in_a, in_b;
    double gap_bp = 0;
    std::vector<int> chromosome_ids;  // per locus, for the gap
    std::vector<int64_t> positions;

    // The sorted lists of second loci, and per first locus which one it
    // reads (NO_LIST: none) and where in it the loci above it start.
    static constexpr uint8_t NO_LIST = 255;
    std::vector<std::vector<int>> lists;
    std::vector<uint8_t> row_list;
    std::vector<int> row_from;
    std::vector<int64_t> row_start;  // locus_count + 1 positions: first position of each row

    int64_t positions_count = 0;  // pairs of the rule, the gap's included
    int64_t gap_left_out = 0;     // of those, the pairs the gap leaves out
    int64_t pair_count() const { return positions_count - gap_left_out; }
};

PairSpace make_pair_space(int locus_count, const PairSpaceRequest& request);

// The pair (first < second) is one the rule asks for.
inline bool rule_allows(const PairSpace& space, int first, int second) {
    switch (space.rule) {
        case PairRule::every: return true;
        case PairRule::within_a: return space.in_a[first] && space.in_a[second];
        case PairRule::a_by_b:
            return (space.in_a[first] && space.in_b[second]) || (space.in_b[first] && space.in_a[second]);
        case PairRule::a_by_all: return space.in_a[first] || space.in_a[second];
    }
    return false;
}

// The gap leaves the pair out.
inline bool within_gap(const PairSpace& space, int first, int second) {
    if (space.gap_bp <= 0 || space.chromosome_ids[first] != space.chromosome_ids[second]) return false;
    const int64_t apart = space.positions[first] - space.positions[second];
    return static_cast<double>(apart < 0 ? -apart : apart) < space.gap_bp;
}

// The pair is scored: the rule asks for it and the gap keeps it.
inline bool in_pair_space(const PairSpace& space, int first, int second) {
    return rule_allows(space, first, second) && !within_gap(space, first, second);
}

// The position of a pair of the rule, or -1 for a pair the rule does not
// ask for.
int64_t space_position(const PairSpace& space, LocusPair pair);

// Walks the rule's pairs in order from a position.
struct SpaceCursor {
    int first = 0;
    const int* at = nullptr;   // the second locus, in its row's list
    const int* end = nullptr;  // the end of the row's list
};

// The cursor at `position` (0 <= position < positions_count).
SpaceCursor space_cursor_at(const PairSpace& space, int64_t position);

// Steps to the next pair of the rule; past the last one it stays on an
// empty row.
inline void advance_space_cursor(const PairSpace& space, SpaceCursor& cursor) {
    if (++cursor.at != cursor.end) return;
    while (cursor.first + 1 < space.locus_count) {
        ++cursor.first;
        if (space.row_start[cursor.first + 1] == space.row_start[cursor.first]) continue;
        const std::vector<int>& list = space.lists[space.row_list[cursor.first]];
        cursor.at = list.data() + space.row_from[cursor.first];
        cursor.end = list.data() + list.size();
        return;
    }
}
