/*
 * Cuts a grid of row blocks by column blocks down to a share and numbers the tiles that hold any
 * of its pairs. The constructor finds each tile's first pair and sorts by it; segments then
 * recomputes a tile's pieces on demand, so only block numbers are stored. pairs_before turns a
 * count of finished leading tiles into a gapless prefix of the share. Small accessors hide whether
 * second loci come from a pair space's lists or from the full triangle, which is treated as one
 * list of every locus.
 */
#include "search/share_tiles.h"

#include <algorithm>
#include <cmath>

#include "base/combinations.h"

namespace {

// Limits how much taller than wide a tile may grow.
constexpr int64_t ROWS_PER_COLUMN = 8;

}  // namespace

// Takes the smaller of the cache's and the count's column limits, then adds rows while the share
// still yields enough tiles. For 2560 bytes a locus, a 1 MiB cache and 128 tiles, the cache allows
// 102 columns. A share of 12,800,000 pairs keeps those 102, and its 980 possible rows are capped
// at 816; one of 1,280,000 pairs gets 100 by 100.
TileShape tile_shape(int64_t bytes_per_locus, int64_t level2_bytes, int64_t share_pairs, int64_t min_tiles) {
    const int64_t by_cache = std::max<int64_t>(1, level2_bytes / 4 / std::max<int64_t>(bytes_per_locus, 1));
    // A square tile of side s holds about s * s pairs.
    const int64_t by_count = std::max<int64_t>(
        1, static_cast<int64_t>(std::sqrt(static_cast<double>(share_pairs) / static_cast<double>(min_tiles))));
    const int64_t columns = std::min<int64_t>({by_cache, by_count, int64_t{1} << 20});
    const int64_t rows =
        std::min(ROWS_PER_COLUMN * columns, std::max(columns, share_pairs / (min_tiles * columns)));
    return TileShape{static_cast<int>(rows), static_cast<int>(columns)};
}

ShareTiles::ShareTiles(const std::vector<ScoringRange>& share, int locus_count, const PairSpace* space,
                       TileShape shape)
    : share_(share), locus_count_(locus_count), space_(space),
      shape_{std::max(shape.rows, 1), std::max(shape.columns, 1)} {
    int64_t pairs = 0;
    for (const ScoringRange& r : share_) {
        pairs_before_range_.push_back(pairs);
        pairs += r.end - r.begin;
    }
    // One entry more than there are ranges: the last is the share's total, which pairs_before and
    // share_pairs_below return past the end.
    pairs_before_range_.push_back(pairs);
    if (pairs <= 0) return;
    if (space_) {
        // Rows without a list or without pairs are left out, so the row blocks of a list are
        // filled with rows that have something to score.
        rows_of_list_.resize(space_->lists.size());
        for (int row = 0; row < locus_count_; ++row)
            if (space_->row_list[row] != PairSpace::NO_LIST &&
                space_->row_start[row + 1] > space_->row_start[row])
                rows_of_list_[space_->row_list[row]].push_back(row);
    }
    const int lists = space_ ? static_cast<int>(rows_of_list_.size()) : 1;
    std::vector<TileSegment> scratch;
    std::vector<std::pair<int64_t, Tile>> found;  // with its first pair, to be sorted
    for (int list = 0; list < lists; ++list) {
        // Rounded up, so a last, partly filled block counts; a list that no row reads gets no
        // blocks.
        const int64_t row_blocks = (row_count(list) + shape_.rows - 1) / shape_.rows;
        const int64_t column_blocks = (entries(list) + shape_.columns - 1) / shape_.columns;
        for (int64_t row_block = 0; row_block < row_blocks; ++row_block) {
            // Second loci are above their first, so a row block meets the
            // column blocks from the one of its first row on.
            const int first_row = row_at(list, static_cast<int>(row_block * shape_.rows));
            // A column block is passed over when the next one starts at or below the first row, as
            // its own loci are then all lower still. In the triangle with 4 columns a block and
            // first row 8, the blocks starting at 0 and 4 are skipped and the one at 8 is kept.
            int64_t column_block = 0;
            while (column_block + 1 < column_blocks && entry(list, (column_block + 1) * shape_.columns) <= first_row)
                ++column_block;
            for (; column_block < column_blocks; ++column_block) {
                const Tile tile{list, static_cast<int>(row_block), static_cast<int>(column_block)};
                const int64_t first = first_of(tile, scratch);
                // Tiles that hold nothing of the share are dropped here, so a tile number always
                // stands for some work.
                if (first >= 0) found.emplace_back(first, tile);
            }
        }
    }
    std::sort(found.begin(), found.end(),
              [](const std::pair<int64_t, Tile>& a, const std::pair<int64_t, Tile>& b) { return a.first < b.first; });
    tiles_.reserve(found.size());
    for (const auto& tile : found) tiles_.push_back(tile.second);
    // Sorted by their first pairs, the smallest of tiles t, ... is tile t's.
    prefix_end_.reserve(found.size());
    for (const auto& tile : found) prefix_end_.push_back(tile.first);
}

void ShareTiles::columns_of(const Tile& tile, int& low, int& high) const {
    const int64_t first_entry = static_cast<int64_t>(tile.column_block) * shape_.columns;
    low = entry(tile.list, first_entry);
    // The upper bound is the next block's first locus, not this block's last plus one; no entry of
    // the list lies between them. For the list 3, 7, 9, 20 with 2 columns, the first block is [3,
    // 9) and the second runs from 9 to locus_count_.
    high = first_entry + shape_.columns < entries(tile.list) ? entry(tile.list, first_entry + shape_.columns)
                                                             : locus_count_;
}

int ShareTiles::row_count(int list) const {
    return space_ ? static_cast<int>(rows_of_list_[list].size()) : locus_count_;
}

int ShareTiles::row_at(int list, int k) const { return space_ ? rows_of_list_[list][k] : k; }

int ShareTiles::entry(int list, int64_t k) const { return space_ ? space_->lists[list][k] : static_cast<int>(k); }

int64_t ShareTiles::entries(int list) const {
    return space_ ? static_cast<int64_t>(space_->lists[list].size()) : locus_count_;
}

ScoringRange ShareTiles::row_positions(int row, int low, int high) const {
    if (!space_) {
        // Pairs have their second locus above the row, so a column block that straddles the
        // diagonal is entered at row + 1.
        const int from = std::max(low, row + 1);
        if (from >= high) return ScoringRange{};
        return ScoringRange{pair_index(locus_count_, row, from), pair_index(locus_count_, row, high - 1) + 1};
    }
    if (space_->row_list[row] == PairSpace::NO_LIST) return ScoringRange{};
    const std::vector<int>& list = space_->lists[space_->row_list[row]];
    // The row's pairs begin at this entry of its list, and the entry's distance from here is the
    // pair's offset from row_start.
    const int* const from = list.data() + space_->row_from[row];
    const int* const end = list.data() + list.size();
    const int* const first = std::lower_bound(from, end, low);
    const int* const last = std::lower_bound(first, end, high);
    return ScoringRange{space_->row_start[row] + (first - from), space_->row_start[row] + (last - from)};
}

void ShareTiles::cut(const Tile& tile, std::vector<TileSegment>& segments) const {
    int low = 0, high = 0;
    columns_of(tile, low, high);
    const int rows_begin = tile.row_block * shape_.rows;
    const int rows_end = std::min(row_count(tile.list), rows_begin + shape_.rows);
    for (int k = rows_begin; k < rows_end; ++k) {
        const int row = row_at(tile.list, k);
        const ScoringRange positions = row_positions(row, low, high);
        if (positions.end <= positions.begin) continue;
        // Finds the first share range that ends after the row's positions begin; one ending
        // exactly there holds none of them. Row positions [8, 20) against the share [0, 10), [15,
        // 30) give the segments [8, 10) and [15, 20).
        auto range = std::upper_bound(share_.begin(), share_.end(), positions.begin,
                                      [](int64_t at, const ScoringRange& r) { return at < r.end; });
        for (; range != share_.end() && range->begin < positions.end; ++range)
            segments.push_back(TileSegment{
                row, ScoringRange{std::max(range->begin, positions.begin), std::min(range->end, positions.end)}});
    }
}

int64_t ShareTiles::first_of(const Tile& tile, std::vector<TileSegment>& scratch) const {
    // Positions grow with the row, so the tile's pairs lie between its first
    // row's first and its last row's last; a share range holding all of
    // that (a whole scan's one range) needs no cut row by row.
    int low = 0, high = 0;
    columns_of(tile, low, high);
    const int rows_begin = tile.row_block * shape_.rows;
    const int rows_end = std::min(row_count(tile.list), rows_begin + shape_.rows);
    ScoringRange span{};
    int k = rows_begin;
    // Leaves k one past the first row with positions, so the backward search below stops before
    // reaching that row again.
    for (; k < rows_end && span.end <= span.begin; ++k) span = row_positions(row_at(tile.list, k), low, high);
    if (span.end <= span.begin) return -1;
    for (int last = rows_end - 1; last >= k; --last) {
        const ScoringRange positions = row_positions(row_at(tile.list, last), low, high);
        if (positions.end > positions.begin) {
            span.end = positions.end;
            break;
        }
    }
    const auto range = std::upper_bound(share_.begin(), share_.end(), span.begin,
                                        [](int64_t at, const ScoringRange& r) { return at < r.end; });
    // No share range meets even the outer span, so no row can have a pair in it.
    if (range == share_.end() || range->begin >= span.end) return -1;
    if (range->begin <= span.begin && range->end >= span.end) return span.begin;
    scratch.clear();
    // The span also covers positions of other tiles between this one's rows, so a partial overlap
    // proves nothing and the exact cut has to decide. Rows are cut in ascending order, which makes
    // the front segment the first.
    cut(tile, scratch);
    return scratch.empty() ? -1 : scratch.front().positions.begin;
}

void ShareTiles::segments(int64_t t, std::vector<TileSegment>& segments) const {
    // Cleared first, so a caller can reuse one vector for tile after tile.
    segments.clear();
    cut(tiles_[static_cast<size_t>(t)], segments);
}
int64_t ShareTiles::share_pairs_below(int64_t position) const {
    const size_t k = static_cast<size_t>(
        std::upper_bound(share_.begin(), share_.end(), position,
                         [](int64_t at, const ScoringRange& r) { return at < r.end; }) -
        share_.begin());
    if (k == share_.size()) return pairs_before_range_.back();
    // For the share [0, 10), [15, 30), position 20 gives 10 + 5 = 15; position 12 falls in the
    // gap, where the maximum with 0 keeps the result at 10.
    return pairs_before_range_[k] + std::max<int64_t>(0, position - share_[k].begin);
}

int64_t ShareTiles::pairs_before(int64_t t) const {
    if (t >= count()) return pairs_before_range_.back();
    // Tile t and those after it have no pair below this position, so all share pairs below it
    // belong to earlier tiles.
    return share_pairs_below(prefix_end_[static_cast<size_t>(t)]);
}
