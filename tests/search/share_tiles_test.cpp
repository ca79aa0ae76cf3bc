// The tiles of a share: together they hold every pair of the share once, a
// tile's segments are runs of one row, of at most its shape's rows by its
// columns (for the triangle, inside one block of rows by one block of
// columns; for a space, rows reading one list), and the pairs scored without a gap after the first t tiles are
// what counting them out pair by pair gives.
#include "search/share_tiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/combinations.h"

namespace {

// The second locus at a position of a row.
int second_locus(int locus_count, const PairSpace* space, int row, int64_t position) {
    if (!space) return pair_at(locus_count, position).second;
    const std::vector<int>& list = space->lists[space->row_list[row]];
    return list[static_cast<size_t>(space->row_from[row] + (position - space->row_start[row]))];
}

int first_locus(int locus_count, const PairSpace* space, int64_t position) {
    if (!space) return pair_at(locus_count, position).first;
    int row = 0;
    while (space->row_start[row + 1] <= position) ++row;
    return row;
}

void expect_tiles_cover_the_share(const std::vector<ScoringRange>& share, int locus_count, const PairSpace* space,
                                  TileShape shape, const std::string& what) {
    const ShareTiles tiles(share, locus_count, space, shape);
    int64_t end = 0;
    for (const ScoringRange& r : share) end = std::max(end, r.end);
    std::vector<int> in_share(static_cast<size_t>(end), 0), taken(static_cast<size_t>(end), 0);
    for (const ScoringRange& r : share)
        for (int64_t p = r.begin; p < r.end; ++p) in_share[static_cast<size_t>(p)] = 1;
    int64_t share_pairs = 0;
    for (int flag : in_share) share_pairs += flag;

    std::vector<TileSegment> segments;
    EXPECT_EQ(tiles.pairs_before(0), 0) << what;
    for (int64_t t = 0; t < tiles.count(); ++t) {
        tiles.segments(t, segments);
        ASSERT_FALSE(segments.empty()) << what << ", tile " << t;
        const int row_block = segments.front().row / shape.rows;
        const int column_block = second_locus(locus_count, space, segments.front().row,
                                              segments.front().positions.begin) / shape.columns;
        std::set<int> rows, seconds;
        for (size_t k = 0; k < segments.size(); ++k) {
            const TileSegment& s = segments[k];
            ASSERT_LT(s.positions.begin, s.positions.end) << what;
            if (k > 0) {
                EXPECT_GE(s.row, segments[k - 1].row) << what << ": rows ascending";
            }
            rows.insert(s.row);
            // The triangle's blocks are runs of loci; a space's are runs of
            // the rows and the second loci of one list.
            if (!space) {
                EXPECT_EQ(s.row / shape.rows, row_block) << what << ", tile " << t;
            }
            if (space) {
                EXPECT_EQ(space->row_list[s.row], space->row_list[segments.front().row]) << what;
            }
            EXPECT_EQ(first_locus(locus_count, space, s.positions.begin), s.row) << what;
            EXPECT_EQ(first_locus(locus_count, space, s.positions.end - 1), s.row) << what;
            for (int64_t p = s.positions.begin; p < s.positions.end; ++p) {
                const int second = second_locus(locus_count, space, s.row, p);
                seconds.insert(second);
                if (!space) {
                    EXPECT_EQ(second / shape.columns, column_block) << what;
                }
                EXPECT_TRUE(in_share[static_cast<size_t>(p)]) << what << ": position " << p;
                EXPECT_EQ(taken[static_cast<size_t>(p)]++, 0) << what << ": position " << p << " twice";
            }
        }
        EXPECT_LE(rows.size(), static_cast<size_t>(shape.rows)) << what << ", tile " << t;
        EXPECT_LE(seconds.size(), static_cast<size_t>(shape.columns)) << what << ", tile " << t;
        // With tiles 0, ..., t done, the share's pairs counted in order
        // up to the first one not done.
        int64_t prefix = 0;
        for (int64_t p = 0; p < end; ++p) {
            if (!in_share[static_cast<size_t>(p)]) continue;
            if (!taken[static_cast<size_t>(p)]) break;
            ++prefix;
        }
        EXPECT_EQ(tiles.pairs_before(t + 1), prefix) << what << ", after tile " << t;
    }
    for (int64_t p = 0; p < end; ++p)
        if (in_share[static_cast<size_t>(p)]) {
            EXPECT_TRUE(taken[static_cast<size_t>(p)]) << what << ": " << p;
        }
    EXPECT_EQ(tiles.pairs_before(tiles.count()), share_pairs) << what;
}

TEST(ShareTiles, EveryPairOfAShareOnceInTilesOfRowsByColumns) {
    const int n = 23;
    const int64_t all = binomial_coefficient(n, 2);
    const std::vector<std::vector<ScoringRange>> shares = {
        {{0, all}},
        {{0, 1}},
        {{all - 1, all}},
        // The gaps a resumed scan leaves, and one process's part of them.
        {{3, 17}, {40, 41}, {60, 140}, {200, all}},
        {{100, 160}},
    };
    for (size_t s = 0; s < shares.size(); ++s)
        for (const TileShape shape : {TileShape{1, 1}, TileShape{4, 4}, TileShape{7, 3}, TileShape{2, 5},
                                      TileShape{n, n}, TileShape{50, 50}})
            expect_tiles_cover_the_share(shares[s], n, nullptr, shape,
                                         "triangle, share " + std::to_string(s) + ", tiles " +
                                             std::to_string(shape.rows) + " x " + std::to_string(shape.columns));
}

TEST(ShareTiles, EveryPairOfASpaceOnceInTilesOfRowsByColumns) {
    const int n = 26;
    PairSpaceRequest request;
    request.in_a.assign(n, false);
    request.in_b.assign(n, false);
    for (int locus : {0, 3, 4, 11, 19, 25}) request.in_a[locus] = true;
    for (int locus : {4, 5, 12, 13, 14, 20}) request.in_b[locus] = true;
    for (const PairRule rule : {PairRule::within_a, PairRule::a_by_b, PairRule::a_by_all, PairRule::every}) {
        request.rule = rule;
        const PairSpace space = make_pair_space(n, request);
        const int64_t p = space.positions_count;
        ASSERT_GT(p, 4);
        const std::vector<std::vector<ScoringRange>> shares = {{{0, p}}, {{1, p / 2}, {p / 2 + 2, p}}};
        for (size_t s = 0; s < shares.size(); ++s)
            for (const TileShape shape : {TileShape{1, 1}, TileShape{3, 3}, TileShape{8, 2}, TileShape{n, n}})
                expect_tiles_cover_the_share(shares[s], n, &space, shape,
                                             "rule " + std::to_string(static_cast<int>(rule)) + ", share " +
                                                 std::to_string(s) + ", tiles " + std::to_string(shape.rows) +
                                                 " x " + std::to_string(shape.columns));
    }
}

TEST(ShareTiles, TheSecondLociFillAQuarterOfTheCacheAndAShareHasEnoughTiles) {
    struct Case {
        int64_t bytes_per_locus, level2_bytes, share_pairs;
        int rows, columns;
    };
    const Case cases[] = {
        {2512, 1 << 20, 800000000, 832, 104},   // 10,000 samples, 1 MiB: 104 loci in 256 KiB
        {512, 1 << 20, 5000000000, 4096, 512},  // 2,000 samples
        {2512, 1 << 20, 128 * 50 * 50, 50, 50},  // a small share: 128 tiles of 50 x 50
        {2512, 1 << 20, 128 * 104 * 300, 300, 104},  // taller tiles as far as 128 of them remain
        {2512, 1 << 20, 100, 1, 1},
        {1 << 22, 1 << 20, 800000000, 8, 1},  // a locus larger than the cache
    };
    for (const Case& c : cases) {
        const TileShape shape = tile_shape(c.bytes_per_locus, c.level2_bytes, c.share_pairs, 128);
        EXPECT_EQ(shape.rows, c.rows) << c.bytes_per_locus << " bytes a locus, " << c.share_pairs << " pairs";
        EXPECT_EQ(shape.columns, c.columns) << c.bytes_per_locus << " bytes a locus, " << c.share_pairs << " pairs";
    }
}

}  // namespace
