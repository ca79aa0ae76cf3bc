#pragma once
// The order in which a scan scores its share: in tiles of a block of first
// loci by a block of second loci, so that the second loci's planes, read
// again for every first locus of the tile, stay in the core's level-2 cache
// instead of streaming from memory for every pair.
//
// A tile's pairs in one first locus are consecutive positions (combination
// indices, or positions of a pair space, whose rows are sorted lists of
// second loci), so a tile is a list of row segments, each a range of
// positions: what is recorded for a checkpoint and resumed stays ranges of
// positions, and a share of any shape (the gaps of a resumed scan, one
// process's part) is tiled by cutting the tiles of the whole grid to it.
// A space's rows are grouped by the list of second loci they read: a row
// block is that many rows of one list, a column block that many loci of the
// list, so that a candidate set against every locus reuses a block of the
// set's loci for a block of other rows just as the full triangle does. The
// tiles are taken in the order of their first pairs (for the triangle: row
// block by row block, each row block's column blocks ascending), so the
// pairs scored from the first without a gap grow with the tiles taken in
// order.

#include <cstdint>
#include <vector>

#include "search/pair_space.h"
#include "search/scoring_range.h"

// Loci per side of a tile: both blocks of a tile's planes fill at most half
// of `level2_bytes`, and a share of `share_pairs` pairs has at least
// `min_tiles` tiles when it can (a small share still spreads over threads).
int tile_side(int64_t bytes_per_locus, int64_t level2_bytes, int64_t share_pairs, int64_t min_tiles);

// The pairs of one first locus in a tile.
struct TileSegment {
    int row = 0;              // the first locus
    ScoringRange positions;   // consecutive positions in its row
};

class ShareTiles {
public:
    // `share`: ascending disjoint ranges of positions of `space` (of
    // combination indices of `locus_count` loci when it is null); both must
    // outlive the object.
    ShareTiles(const std::vector<ScoringRange>& share, int locus_count, const PairSpace* space, int side);

    int64_t count() const { return static_cast<int64_t>(tiles_.size()); }
    // Tile t's segments of the share, rows ascending, into `segments`.
    void segments(int64_t t, std::vector<TileSegment>& segments) const;
    // Pairs of the share scored from its first without a gap once tiles
    // 0, ..., t - 1 are (all of them for t = count()).
    int64_t pairs_before(int64_t t) const;

private:
    struct Tile {
        int list = 0, row_block = 0, column_block = 0;
        int64_t first = 0;  // its first pair of the share
    };
    // The second loci of list `list`: entry k, and how many.
    int entry(int list, int64_t k) const;
    int64_t entries(int list) const;
    int row_count(int list) const;
    int row_at(int list, int k) const;
    // Positions of row `row` whose second locus is in [low, high).
    ScoringRange row_positions(int row, int low, int high) const;
    // The share's pairs at positions below `position`.
    int64_t share_pairs_below(int64_t position) const;
    // Appends the row segments of the tile at these blocks to `segments`.
    void cut(const Tile& tile, std::vector<TileSegment>& segments) const;
    void add_tile(Tile tile, std::vector<TileSegment>& scratch);

    const std::vector<ScoringRange>& share_;
    int locus_count_;
    const PairSpace* space_;
    int side_;
    std::vector<int64_t> pairs_before_range_;  // per share range, for share_pairs_below
    // Per list, the rows that read it, ascending (the triangle: every row
    // reads the one list of every locus, and the rows are not written out).
    std::vector<std::vector<int>> rows_of_list_;
    std::vector<Tile> tiles_;
    std::vector<int64_t> prefix_end_;  // per tile t: the smallest first position of tiles >= t
};
