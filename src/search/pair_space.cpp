/*
 * Builds the addressing of a restricted set of pairs and converts between positions and pairs.
 * Each first locus is given one of a few shared sorted lists, an offset into it and a running
 * start position, so memory grows with the loci and not with the pairs. A position is turned into
 * a cursor by searching the row starts, and a pair into its position by searching its row's list.
 * The distance gap affects only a count here: its pairs keep their positions.
 */
#include "search/pair_space.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace {

// The values index PairSpace::lists, which is sized to match; NO_LIST lies outside them and must
// be checked before a lookup.
enum ListId : uint8_t { EVERY = 0, SET_A = 1, SET_B = 2, SET_A_OR_B = 3 };

// The result ascends, which the binary searches over the lists rely on.
std::vector<int> loci_where(int n, const std::vector<char>& marked) {
    std::vector<int> loci;
    for (int i = 0; i < n; ++i)
        if (marked[i]) loci.push_back(i);
    return loci;
}

// The list of second loci of a first locus under the rule.
uint8_t row_list_of(const PairSpace& space, int first) {
    switch (space.rule) {
        case PairRule::every: return EVERY;
        case PairRule::within_a: return space.in_a[first] ? static_cast<uint8_t>(SET_A) : PairSpace::NO_LIST;
        // A first locus in both sets may pair with either set; one in a single set needs its
        // partner from the other.
        case PairRule::a_by_b:
            if (space.in_a[first] && space.in_b[first]) return SET_A_OR_B;
            if (space.in_a[first]) return SET_B;
            if (space.in_b[first]) return SET_A;
            return PairSpace::NO_LIST;
        // A first locus outside A still has a row, because the pair counts when its second locus
        // is in A.
        case PairRule::a_by_all: return space.in_a[first] ? EVERY : SET_A;
    }
    return PairSpace::NO_LIST;
}

// The pairs of the rule that the gap leaves out: per chromosome, each
// locus against the loci of a higher index within the gap of it, found in
// the chromosome's loci sorted by position, so that the work is that of
// the pairs near each other and not of all pairs.
int64_t count_gap_left_out(const PairSpace& space) {
    std::map<int, std::vector<int>> by_chromosome;
    for (int i = 0; i < space.locus_count; ++i) by_chromosome[space.chromosome_ids[i]].push_back(i);
    int64_t left_out = 0;
    for (auto& entry : by_chromosome) {
        std::vector<int>& loci = entry.second;
        std::stable_sort(loci.begin(), loci.end(),
                         [&](int a, int b) { return space.positions[a] < space.positions[b]; });
        // The low end of the window only moves up, as the positions ascend. It stops at the locus
        // itself at the latest, being 0 apart from itself with a gap above 0.
        size_t low = 0;
        for (size_t k = 0; k < loci.size(); ++k) {
            const int i = loci[k];
            while (!within_gap(space, loci[low], i)) ++low;
            for (size_t m = low; m < loci.size(); ++m) {
                const int j = loci[m];
                // Past k the distances only grow, so the first locus outside the gap ends the
                // window.
                if (m > k && !within_gap(space, i, j)) break;
                // The window reaches both ways and meets a near pair from either side; j > i
                // counts it once. At positions 100, 150 and 400 with a gap of 100, one pair is
                // left out. Pairs the rule refuses have no position and must not be subtracted.
                if (j > i && rule_allows(space, i, j)) ++left_out;
            }
        }
    }
    return left_out;
}

}  // namespace

PairSpace make_pair_space(int locus_count, const PairSpaceRequest& request) {
    PairSpace space;
    const int n = locus_count;
    space.locus_count = n;
    space.rule = request.rule;
    space.in_a.assign(static_cast<size_t>(n), 0);
    space.in_b.assign(static_cast<size_t>(n), 0);
    // Loci beyond the end of a request's set count as outside it, so an empty set is accepted.
    for (int i = 0; i < n; ++i) {
        if (i < static_cast<int>(request.in_a.size())) space.in_a[i] = request.in_a[i];
        if (i < static_cast<int>(request.in_b.size())) space.in_b[i] = request.in_b[i];
    }
    space.gap_bp = request.gap_bp;
    if (space.gap_bp > 0) {
        // A repeated name finds its first entry again, so equal names share an id: "1", "1", "2"
        // become 0, 0, 1.
        std::map<std::string, int> ids;
        for (const std::string& chromosome : request.chromosomes)
            space.chromosome_ids.push_back(ids.emplace(chromosome, static_cast<int>(ids.size())).first->second);
        space.positions = request.positions;
    }

    space.lists.resize(4);
    std::vector<char> either(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) either[i] = space.in_a[i] || space.in_b[i];
    if (space.rule == PairRule::every || space.rule == PairRule::a_by_all) {
        space.lists[EVERY].resize(static_cast<size_t>(n));
        std::iota(space.lists[EVERY].begin(), space.lists[EVERY].end(), 0);
    }
    if (space.rule != PairRule::every) space.lists[SET_A] = loci_where(n, space.in_a);
    if (space.rule == PairRule::a_by_b) {
        space.lists[SET_B] = loci_where(n, space.in_b);
        space.lists[SET_A_OR_B] = loci_where(n, either);
    }

    space.row_list.resize(static_cast<size_t>(n));
    space.row_from.resize(static_cast<size_t>(n));
    space.row_start.assign(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const uint8_t list = row_list_of(space, i);
        space.row_list[i] = list;
        int64_t length = 0;
        if (list != PairSpace::NO_LIST) {
            const std::vector<int>& loci = space.lists[list];
            // Starting just above i gives each pair one row, that of its lower locus.
            space.row_from[i] = static_cast<int>(std::upper_bound(loci.begin(), loci.end(), i) - loci.begin());
            length = static_cast<int64_t>(loci.size()) - space.row_from[i];
        }
        // Running sum of the row lengths. For within_a with 5 loci and A = {1, 3, 4} the starts
        // are 0, 0, 2, 2, 3, 3, so there are 3 positions.
        space.row_start[i + 1] = space.row_start[i] + length;
    }
    space.positions_count = space.row_start[n];
    // Must come after the rule, the sets, the chromosome ids and the positions are in place, as
    // the count reads them all.
    if (space.gap_bp > 0) space.gap_left_out = count_gap_left_out(space);
    return space;
}

SpaceCursor space_cursor_at(const PairSpace& space, int64_t position) {
    // The last row starting at or before the position; empty rows share their start with the next
    // row and are passed over. In the example of A = {1, 3, 4}, position 2 gives row 3 and the
    // pair (3, 4).
    const int first =
        static_cast<int>(std::upper_bound(space.row_start.begin(), space.row_start.end(), position) -
                         space.row_start.begin() - 1);
    const std::vector<int>& list = space.lists[space.row_list[first]];
    SpaceCursor cursor;
    cursor.first = first;
    // The cursor points into the space's own lists, so the space must outlive it unchanged.
    cursor.at = list.data() + space.row_from[first] + (position - space.row_start[first]);
    cursor.end = list.data() + list.size();
    return cursor;
}

int64_t space_position(const PairSpace& space, LocusPair pair) {
    // A reversed or equal pair is refused too: rows hold only second loci above the first.
    if (pair.first < 0 || pair.second <= pair.first || pair.second >= space.locus_count) return -1;
    if (space.row_list[pair.first] == PairSpace::NO_LIST) return -1;
    const std::vector<int>& list = space.lists[space.row_list[pair.first]];
    const auto from = list.begin() + space.row_from[pair.first];
    // The search begins at the row's offset, so the distance from there is the place in the row. A
    // pair within the gap still gets its position.
    const auto at = std::lower_bound(from, list.end(), pair.second);
    if (at == list.end() || *at != pair.second) return -1;
    return space.row_start[pair.first] + (at - from);
}
