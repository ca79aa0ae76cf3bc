/*
 * Checks the HTML that render_interaction_table builds from a ReportInteraction. Each case pairs
 * an input with the caption text, row count and empty-table notice it must yield, and one loop
 * renders it and searches the markup as plain text.
 */
#include "report/interaction_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(InteractionTable, RowsInTheirOrderWithTheCountsAndTheThreshold) {
    const struct {
        const char* what;
        ReportInteraction interaction;
        std::string caption_part;
        size_t rows;
        bool says_none;
    } cases[] = {
        {"two of three listed",
         {{{"rs1", "rs9", 12.5, 4e-4}, {"a<b", "rs2", 7.25, 7e-3}}, 3, 1500, 0.05 / 1500},
         "3 of the 1,500 pairs of the front's loci tested have an interaction p-value below 3.33333e-05 "
         "(interaction_alpha / the pairs tested), by p-value; the 2 with the smallest are listed",
         2, false},
        {"one of one", {{{"x", "y", 20, 1e-5}}, 1, 1, 0.05}, "1 of the 1 pair of the front", 1, false},
        {"none", {{}, 0, 10, 0.005}, "0 of the 10 pairs", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string html = render_interaction_table(c.interaction);
        EXPECT_NE(html.find(c.caption_part), std::string::npos) << html;
        // The notice for an empty table is itself a row, so the "none" case expects 0 + 1 matches.
        EXPECT_EQ(count_of(html, "<tr><td"), c.rows + (c.says_none ? 1 : 0)) << html;
        EXPECT_EQ(html.find("No pair lies below the threshold.") != std::string::npos, c.says_none);
        size_t at = 0;
        for (const ReportInteractionPair& p : c.interaction.shown) {
            // Searching on from the previous match checks the order: if rs1 came after a<b in the
            // page, the search for a<b would fail.
            const size_t next = html.find(">" + (p.first == "a<b" ? std::string("a&lt;b") : p.first) + "<", at);
            ASSERT_NE(next, std::string::npos) << p.first;
            at = next;
        }
    }
}

}  // namespace
