#include "search/share_tiles.h"

#include <algorithm>
#include <cmath>

#include "base/combinations.h"

int tile_side(int64_t bytes_per_locus, int64_t level2_bytes, int64_t share_pairs, int64_t min_tiles) {
    const int64_t by_cache = std::max<int64_t>(1, level2_bytes / 2 / (2 * std::max<int64_t>(bytes_per_locus, 1)));
    // A tile of side s holds about s * s pairs.
    const int64_t by_count = std::max<int64_t>(
        1, static_cast<int64_t>(std::sqrt(static_cast<double>(share_pairs) / static_cast<double>(min_tiles))));
    return static_cast<int>(std::min<int64_t>({by_cache, by_count, int64_t{1} << 20}));
}

ShareTiles::ShareTiles(const std::vector<ScoringRange>& share, int locus_count, const PairSpace* space, int side)
    : share_(share), locus_count_(locus_count), space_(space), side_(std::max(side, 1)) {
    int64_t pairs = 0;
    for (const ScoringRange& r : share_) {
        pairs_before_range_.push_back(pairs);
        pairs += r.end - r.begin;
    }
    pairs_before_range_.push_back(pairs);
    if (pairs <= 0) return;
    const int blocks = (locus_count_ + side_ - 1) / side_;
    std::vector<TileSegment> scratch;
    // Second loci are above their first, so a row block meets the column
    // blocks from its own on.
    for (int row_block = 0; row_block < blocks; ++row_block)
        for (int column_block = row_block; column_block < blocks; ++column_block) add_tile(row_block, column_block, scratch);
    prefix_end_.assign(tiles_.size() + 1, share_.back().end);
    for (size_t t = tiles_.size(); t-- > 0;) prefix_end_[t] = std::min(prefix_end_[t + 1], first_position_[t]);
}

ScoringRange ShareTiles::row_positions(int row, int low, int high) const {
    if (!space_) {
        const int from = std::max(low, row + 1);
        if (from >= high) return ScoringRange{};
        return ScoringRange{pair_index(locus_count_, row, from), pair_index(locus_count_, row, high - 1) + 1};
    }
    if (space_->row_list[row] == PairSpace::NO_LIST) return ScoringRange{};
    const std::vector<int>& list = space_->lists[space_->row_list[row]];
    const int* const from = list.data() + space_->row_from[row];
    const int* const end = list.data() + list.size();
    const int* const first = std::lower_bound(from, end, low);
    const int* const last = std::lower_bound(first, end, high);
    return ScoringRange{space_->row_start[row] + (first - from), space_->row_start[row] + (last - from)};
}

void ShareTiles::cut(int row_block, int column_block, std::vector<TileSegment>& segments) const {
    const int low = column_block * side_, high = std::min(locus_count_, low + side_);
    const int rows_end = std::min(locus_count_, (row_block + 1) * side_);
    for (int row = row_block * side_; row < rows_end; ++row) {
        const ScoringRange positions = row_positions(row, low, high);
        if (positions.end <= positions.begin) continue;
        auto range = std::upper_bound(share_.begin(), share_.end(), positions.begin,
                                      [](int64_t at, const ScoringRange& r) { return at < r.end; });
        for (; range != share_.end() && range->begin < positions.end; ++range)
            segments.push_back(TileSegment{
                row, ScoringRange{std::max(range->begin, positions.begin), std::min(range->end, positions.end)}});
    }
}

void ShareTiles::add_tile(int row_block, int column_block, std::vector<TileSegment>& scratch) {
    // Positions grow with the row, so the tile's pairs lie between its first
    // row's first and its last row's last; a share range holding all of
    // that (a whole scan's one range) needs no cut row by row.
    const int low = column_block * side_, high = std::min(locus_count_, low + side_);
    const int rows_begin = row_block * side_, rows_end = std::min(locus_count_, rows_begin + side_);
    ScoringRange span{};
    int row = rows_begin;
    for (; row < rows_end && span.end <= span.begin; ++row) span = row_positions(row, low, high);
    if (span.end <= span.begin) return;
    for (int last = rows_end - 1; last >= row; --last) {
        const ScoringRange positions = row_positions(last, low, high);
        if (positions.end > positions.begin) {
            span.end = positions.end;
            break;
        }
    }
    const auto range = std::upper_bound(share_.begin(), share_.end(), span.begin,
                                        [](int64_t at, const ScoringRange& r) { return at < r.end; });
    if (range == share_.end() || range->begin >= span.end) return;
    int64_t first = span.begin;
    if (range->begin > span.begin || range->end < span.end) {
        scratch.clear();
        cut(row_block, column_block, scratch);
        if (scratch.empty()) return;
        first = scratch.front().positions.begin;
    }
    tiles_.push_back(Tile{row_block, column_block});
    first_position_.push_back(first);
}

void ShareTiles::segments(int64_t t, std::vector<TileSegment>& segments) const {
    segments.clear();
    const Tile& tile = tiles_[static_cast<size_t>(t)];
    cut(tile.row_block, tile.column_block, segments);
}

int64_t ShareTiles::share_pairs_below(int64_t position) const {
    const size_t k = static_cast<size_t>(
        std::upper_bound(share_.begin(), share_.end(), position,
                         [](int64_t at, const ScoringRange& r) { return at < r.end; }) -
        share_.begin());
    if (k == share_.size()) return pairs_before_range_.back();
    return pairs_before_range_[k] + std::max<int64_t>(0, position - share_[k].begin);
}

int64_t ShareTiles::pairs_before(int64_t t) const {
    if (t >= count()) return pairs_before_range_.back();
    return share_pairs_below(prefix_end_[static_cast<size_t>(t)]);
}
