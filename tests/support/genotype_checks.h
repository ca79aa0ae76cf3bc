#pragma once
// Checks on a loaded data set shared by the tests of both readers.

#include <gtest/gtest.h>

#include "data/genotype_data.h"

// Padding past the last sample must read as missing (0 in both planes) and
// as class 0, or it would enter the counts.
inline void expect_padding_clear(const GenotypeData& data) {
    if (data.sample_count % 64 == 0) return;
    const uint64_t padding = ~uint64_t{0} << (data.sample_count % 64);
    for (int c = 0; c < data.locus_count; ++c)
        for (int bit = 0; bit < 2; ++bit)
            EXPECT_EQ(locus_plane(data, c, bit)[data.words_per_locus - 1] & padding, 0u)
                << "locus " << c << ", plane " << bit;
    EXPECT_EQ(data.class_plane.back() & padding, 0u);
}

// What a refused file leaves: nothing at all.
inline void expect_empty(const GenotypeData& data) {
    EXPECT_EQ(data.sample_count, 0);
    EXPECT_EQ(data.locus_count, 0);
    EXPECT_EQ(data.column_count, 0);
    EXPECT_EQ(data.words_per_locus, 0);
    EXPECT_TRUE(data.planes.empty());
    EXPECT_TRUE(data.class_plane.empty());
    EXPECT_TRUE(data.classes.empty());
    EXPECT_TRUE(data.locus_names.empty());
    EXPECT_EQ(data.class_totals[0], 0);
    EXPECT_EQ(data.class_totals[1], 0);
}
