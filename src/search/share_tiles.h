#pragma once
// The order in which a scan scores its share: in tiles of a block of first
// loci by a block of second loci, so that the second loci's planes, read
// again for every first locus of the tile, stay in the core's level-2 cache
// instead of streaming from memory for every pair. (Asking for the next
// second locus's planes ahead of time does as well on one core, 352 ns a
// pair against 323 at 40,000 loci x 10,000 samples, where the plain order
// took 997; but every pair's planes still come from memory, about 80 GB/s
// for 15 cores, while a tile reads a second locus once for all its rows.)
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

// Loci per block of a tile. The second loci, read again for every first
// locus, fill at most a quarter of `level2_bytes`; a first locus is read once
// for the whole run of its pairs in the tile, so the block of first loci is
// taller, which keeps the list of tiles short (a million loci make about 6
// million tiles) at no cost in reads. A share of `share_pairs` pairs has at
// least `min_tiles` tiles when it can (a small share still spreads over
// threads), in square tiles.
struct TileShape {
    int rows = 1;     // first loci
    int columns = 1;  // second loci
};
TileShape tile_shape(int64_t bytes_per_locus, int64_t level2_bytes, int64_t share_pairs, int64_t min_tiles);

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
    ShareTiles(const std::vector<ScoringRange>& share, int locus_count, const PairSpace* space, TileShape shape);

    int64_t count() const { return static_cast<int64_t>(tiles_.size()); }
    // Tile t's segments of the share, rows ascending, into `segments`.
    void segments(int64_t t, std::vector<TileSegment>& segments) const;
    // Pairs of the share scored from its first without a gap once tiles
    // 0, ..., t - 1 are (all of them for t = count()).
    int64_t pairs_before(int64_t t) const;

private:
    struct Tile {
        int list = 0, row_block = 0, column_block = 0;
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
    // The tile's first pair of the share, or -1 when it has none.
    int64_t first_of(const Tile& tile, std::vector<TileSegment>& scratch) const;
    // The loci of the tile's column block: [low, high).
    void columns_of(const Tile& tile, int& low, int& high) const;

    const std::vector<ScoringRange>& share_;
    int locus_count_;
    const PairSpace* space_;
    TileShape shape_;
    std::vector<int64_t> pairs_before_range_;  // per share range, for share_pairs_below
    // Per list, the rows that read it, ascending (the triangle: every row
    // reads the one list of every locus, and the rows are not written out).
    std::vector<std::vector<int>> rows_of_list_;
    std::vector<Tile> tiles_;
    std::vector<int64_t> prefix_end_;  // per tile t: the smallest first position of tiles >= t
};
