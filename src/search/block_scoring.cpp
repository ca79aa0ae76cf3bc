#include "search/block_scoring.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/combinations.h"
#include "stats/aic_bound.h"
#include "stats/aic_finite_lanes.h"
#include "stats/aic_score.h"
#include "stats/contingency_complete.h"
#include "stats/pair_count_scores.h"

namespace {

// Pairs fitted side by side: enough to fill the fit's lockstep slots, few
// enough that the front the next pairs are pruned against is recent.
constexpr size_t FIT_BATCH = 16;

// The smallest AIC among the comparable members whose K2 is at most `k2`;
// +inf when there is none.
//
// The decision. A member m with m.k2 <= k2 (that is m.k2 < k2 or m.k2 == k2,
// signed zeros comparing equal in both the front and here) and m.aic < B,
// where B is a lower bound of the pair's exact AIC that is certainly not NaN
// (aic_bound.h; the margins of B, every rounding of the per-sample fit
// included, and why they hold are argued step by step in aic_bound.cpp),
// has m.aic < aic: with m.k2 < k2 that is domination by the
// first rule, with m.k2 == k2 by the second; the strict m.aic < B keeps the
// tie rule out of it, since an exact tie (m.aic == aic) is then impossible.
// NaN members are never compared and never dominate; a pair whose AIC could
// be NaN is never certified, so it is fitted and kept as it would be. A
// dominated pair can be dropped unscored: the front of a set of pairs is
// unchanged by leaving out a pair that one of its members dominates, since
// domination is transitive (nondominated_front.h) and the member, or a pair
// that dominates it, stays to dominate whatever the dropped pair would have.
//
// A pair whose question of a NaN waits in a batch is decided against the
// threshold of the moment it was queued. That is still sound when the batch
// is answered: the member that gave the threshold was scored, and whether it
// stayed on the front or was dropped for a pair that dominates it, it
// dominates the pair, so leaving the pair out changes no front. The
// threshold itself can only have fallen since, as members are added and a
// member is dropped only for one that has a K2 no larger and an AIC no
// larger, so the pair would be certified against the newer one as well.
double smallest_aic_at_or_below(const NondominatedFront& front, double k2) {
    double smallest = std::numeric_limits<double>::infinity();
    for (const ScoredPair& member : front.members)
        if (member.k2 <= k2 && member.aic < smallest) smallest = member.aic;
    return smallest;
}

void fit_waiting_pairs(const BlockScoring& scoring, BlockWorkspace& workspace, NondominatedFront& front,
                       ScanCounts& counts) {
    const size_t waiting = workspace.pairs.size();
    if (waiting == 0) return;
    workspace.aic.resize(waiting);
    if (scoring.failed_fits_off) {
        workspace.endings.resize(waiting);
        aic_scores_with_endings(scoring.data, workspace.pairs.data(), static_cast<int>(waiting), workspace.aic.data(),
                                workspace.endings.data(), scoring.aic_missing);
        for (size_t k = 0; k < waiting; ++k)
            if (fit_failed(workspace.endings[k])) workspace.aic[k] = std::numeric_limits<double>::quiet_NaN();
    } else {
        aic_scores(scoring.data, workspace.pairs.data(), static_cast<int>(waiting), workspace.aic.data(),
                   scoring.aic_missing);
    }
    for (size_t k = 0; k < waiting; ++k)
        offer_to_front(front, ScoredPair{workspace.indices[k], workspace.k2[k], workspace.aic[k]});
    counts.exact_fits += static_cast<int64_t>(waiting);
    workspace.pairs.clear();
    workspace.indices.clear();
    workspace.k2.clear();
}

void wait_for_fit(const BlockScoring& scoring, BlockWorkspace& workspace, Combination pair, int64_t index, double k2,
                  NondominatedFront& front, ScanCounts& counts) {
    workspace.pairs.push_back(pair);
    workspace.indices.push_back(index);
    workspace.k2.push_back(k2);
    if (workspace.pairs.size() >= FIT_BATCH) fit_waiting_pairs(scoring, workspace, front, counts);
}

// Answers the question of a NaN for the queued pairs: where the trajectory
// rules one out, with the cheap first pass or the fit's own, the pair is
// left out; otherwise it waits for its fit.
void answer_finiteness(const BlockScoring& scoring, BlockWorkspace& workspace, NondominatedFront& front,
                       ScanCounts& counts) {
    CertificateQueue& queue = workspace.finiteness;
    if (queue.waiting == 0) return;
    aic_trajectories_finite(queue.counts, queue.waiting, queue.answers);
    for (int k = 0; k < queue.waiting; ++k) {
        if (queue.answers[k] || aic_trajectory_is_finite(queue.counts[k], true)) {
            counts.fits_skipped += 1;
            continue;
        }
        wait_for_fit(scoring, workspace, queue.pairs[k], queue.indices[k], queue.k2[k], front, counts);
    }
    queue.waiting = 0;
}

// Answers the question of a threshold for the queued pairs where the
// saturated bound does not decide: where the first pass bounds the AIC
// above the threshold, or else the passes after it do, the pair is left
// out; otherwise it waits for its fit. The same soundness as for the
// question of a NaN: each pair is decided against its own threshold, that
// of the moment it was queued.
void answer_bounds(const BlockScoring& scoring, BlockWorkspace& workspace, NondominatedFront& front,
                   ScanCounts& counts) {
    CertificateQueue& queue = workspace.bounds;
    if (queue.waiting == 0) return;
    aic_first_pass_bounds_exceed(queue.counts, queue.thresholds, queue.waiting, queue.answers);
    for (int k = 0; k < queue.waiting; ++k) {
        if (queue.answers[k] || aic_deviance_bound_exceeds(queue.counts[k], queue.thresholds[k])) {
            counts.fits_skipped += 1;
            continue;
        }
        wait_for_fit(scoring, workspace, queue.pairs[k], queue.indices[k], queue.k2[k], front, counts);
    }
    queue.waiting = 0;
}

// Queues a pair of the walk; `answer` empties the queue once it is full.
template <class Answer>
void queue_pair(CertificateQueue& queue, Combination pair, int64_t index, double k2, double threshold,
                const uint32_t* joint, Answer answer) {
    const int slot = queue.waiting;
    queue.pairs[slot] = pair;
    queue.indices[slot] = index;
    queue.k2[slot] = k2;
    queue.thresholds[slot] = threshold;
    if (queue.counts[slot] != joint) std::memcpy(queue.counts[slot], joint, sizeof queue.counts[slot]);
    if (++queue.waiting == AIC_FINITE_BATCH) answer();
}

// The pairs of a tile's row segments in order, on the full triangle:
// position and combination index are one.
struct TriangleTilePairs {
    const TileSegment* segment;
    const TileSegment* end;
    int locus_count;
    LocusPair at{};
    int64_t index = 0;
    int64_t left = 0;  // pairs of the segment from `at` on

    TriangleTilePairs(const TileSegment* segments, const TileSegment* segments_end, int n)
        : segment(segments), end(segments_end), locus_count(n) {
        if (segment != end) start();
    }
    void start() {
        index = segment->positions.begin;
        at.first = segment->row;
        at.second = static_cast<int>(index - first_pair_index(locus_count, at.first)) + at.first + 1;
        left = segment->positions.end - segment->positions.begin;
    }
    Combination pair() const { return Combination{{at.first, at.second}}; }
    static constexpr bool left_out() { return false; }
    void next() {
        ++index;
        ++at.second;
        if (--left == 0 && ++segment != end) start();
    }
};

// The same along the positions of a pair space.
struct SpaceTilePairs {
    const PairSpace& space;
    const TileSegment* segment;
    const TileSegment* end;
    SpaceCursor cursor{};
    int64_t left = 0;

    SpaceTilePairs(const PairSpace& s, const TileSegment* segments, const TileSegment* segments_end)
        : space(s), segment(segments), end(segments_end) {
        if (segment != end) start();
    }
    void start() {
        const int row = segment->row;
        const std::vector<int>& list = space.lists[space.row_list[row]];
        cursor.first = row;
        cursor.at = list.data() + space.row_from[row] + (segment->positions.begin - space.row_start[row]);
        cursor.end = list.data() + list.size();
        left = segment->positions.end - segment->positions.begin;
    }
    Combination pair() const { return Combination{{cursor.first, *cursor.at}}; }
    int64_t index() const { return pair_index(space.locus_count, cursor.first, *cursor.at); }
    bool left_out() const { return within_gap(space, cursor.first, *cursor.at); }
    void next() {
        ++cursor.at;
        if (--left == 0 && ++segment != end) start();
    }
};

inline int64_t index_of(const TriangleTilePairs& walk) { return walk.index; }
inline int64_t index_of(const SpaceTilePairs& walk) { return walk.index(); }

// Both scores of `count` pairs of the walk: one loop for the triangle and
// for a space, made twice by the compiler, so that the triangle's loop
// pays nothing for what a space needs. Inlined into each caller, so that
// the triangle's walk lives in registers as the loop's own variables did
// (as a function of its own it was passed in memory, 3-4% slower).
template <class Walk>
[[gnu::always_inline]] inline void score_walk(const BlockScoring& scoring, Walk walk, int64_t count, BlockWorkspace& workspace,
                const NondominatedFront& known, NondominatedFront& front, ScanCounts& total) {
    // Counted here and added once: the workers' totals sit side by side.
    ScanCounts counts;
    const GenotypeData& data = scoring.data;
    const PairCountTables count_tables{data, scoring.margins, scoring.log_factorials, scoring.x_log_x,
                                       scoring.aic_missing};
    for (int64_t k = 0; k < count; ++k, walk.next()) {
        if (walk.left_out()) continue;
        const Combination pair = walk.pair();
        const int64_t index = index_of(walk);
        const CellCounts cells =
            scoring.class_planes.planes.empty()
                ? count_pair_cells(data, scoring.margins, pair)
                : count_pair_cells(data, scoring.margins, scoring.class_planes, workspace.first_locus, pair);
        counts.pairs_scored += 1;
        if (!scoring.prune) {
            wait_for_fit(scoring, workspace, pair, index, k2_score(cells, scoring.log_factorials), front, counts);
            continue;
        }
        CertificateQueue& queue = workspace.finiteness;
        // The joint counts are built in the queue's next slot, which is
        // only taken if the pair is queued. The complete-case fit is the
        // same fit over the called samples alone, so with `drop` they
        // and the bound are those of their counts. The bound is taken
        // with K2, before the threshold is known: a pair without a
        // threshold, that needs none, is rare.
        uint32_t* joint = queue.counts[queue.waiting];
        const PairCountScores scores = score_pair_counts(count_tables, pair, cells, joint);
        const double k2 = scores.k2;
        const double threshold =
            std::min(smallest_aic_at_or_below(known, k2), smallest_aic_at_or_below(front, k2));
        if (threshold < std::numeric_limits<double>::infinity()) {
            // Where the saturated bound is above the threshold, only a
            // NaN is left to rule out, and that is asked for a batch.
            if (scores.bounded && scores.saturated_bound > threshold) {
                queue_pair(queue, pair, index, k2, threshold, joint,
                           [&] { answer_finiteness(scoring, workspace, front, counts); });
                continue;
            }
            // Otherwise the bound of the trajectory decides, also asked for
            // a batch.
            queue_pair(workspace.bounds, pair, index, k2, threshold, joint,
                       [&] { answer_bounds(scoring, workspace, front, counts); });
            continue;
        }
        wait_for_fit(scoring, workspace, pair, index, k2, front, counts);
    }
    answer_finiteness(scoring, workspace, front, counts);
    answer_bounds(scoring, workspace, front, counts);
    fit_waiting_pairs(scoring, workspace, front, counts);
    add_scan_counts(total, counts);
}

}  // namespace

void score_tile(const BlockScoring& scoring, const PairSpace* space, const std::vector<TileSegment>& segments,
                BlockWorkspace& workspace, const NondominatedFront& known, NondominatedFront& front,
                ScanCounts& total) {
    int64_t count = 0;
    for (const TileSegment& segment : segments) count += segment.positions.end - segment.positions.begin;
    if (count <= 0) return;
    const TileSegment* const first = segments.data();
    const TileSegment* const end = first + segments.size();
    if (space)
        score_walk(scoring, SpaceTilePairs{*space, first, end}, count, workspace, known, front, total);
    else
        score_walk(scoring, TriangleTilePairs{first, end, scoring.data.locus_count}, count, workspace, known, front,
                   total);
}
