/*
 * Looks up a table of chromosome names and compares the kind returned for each, with the name
 * printed when one differs.
 */
#include "data/chromosome_kind.h"

#include <gtest/gtest.h>

namespace {

// PLINK's codes and names, with or without "chr", in any case; anything
// else is an ordinary chromosome.
TEST(ChromosomeKind, ReadsPlinksCodesAndNamesWithOrWithoutChr) {
    struct Case {
        const char* name;
        ChromosomeKind kind;
    };
    // The near misses fix how names are matched. "230" and "Xp" only begin like a known name, so
    // the whole name has to match, and "chrchrX" shows that just one "chr" is taken off. A bare
    // "chr" and an empty name are accepted as autosomes too.
    const Case cases[] = {
        {"23", ChromosomeKind::x},        {"X", ChromosomeKind::x},         {"chrX", ChromosomeKind::x},
        {"chr23", ChromosomeKind::x},     {"x", ChromosomeKind::x},         {"CHRX", ChromosomeKind::x},
        {"24", ChromosomeKind::y},        {"Y", ChromosomeKind::y},         {"chrY", ChromosomeKind::y},
        {"25", ChromosomeKind::xy},       {"XY", ChromosomeKind::xy},       {"chrXY", ChromosomeKind::xy},
        {"26", ChromosomeKind::mt},       {"MT", ChromosomeKind::mt},       {"chrM", ChromosomeKind::mt},
        {"chrMT", ChromosomeKind::mt},    {"M", ChromosomeKind::mt},        {"1", ChromosomeKind::autosome},
        {"22", ChromosomeKind::autosome}, {"chr1", ChromosomeKind::autosome}, {"0", ChromosomeKind::autosome},
        {"chr", ChromosomeKind::autosome}, {"", ChromosomeKind::autosome},  {"230", ChromosomeKind::autosome},
        {"Xp", ChromosomeKind::autosome}, {"chrchrX", ChromosomeKind::autosome},
    };
    for (const Case& c : cases) EXPECT_EQ(chromosome_kind(c.name), c.kind) << c.name;
}

}  // namespace
