#pragma once
// Which pairs the page names. A front or a screen can hold hundreds of
// thousands of pairs; the page draws and lists a bounded number of them (the
// results file and the table for programs hold them all), so that it stays
// small and a browser draws it at once.

#include <cstddef>
#include <vector>

#include "report/report_content.h"
#include "search/screen_record.h"

// Front pairs drawn with their names and listed in the table, and pairs
// that pass the screen listed, at most.
inline constexpr size_t MAX_SHOWN_PAIRS = 500;

// Indices into `front` of the pairs to show, ascending. All of them when
// there are at most `limit`; else `limit` of them, taken in this order: the
// best pair by K2 and the best by AIC; the pairs that pass the screen,
// smallest p-value first; the pairs with both scores finite, spread evenly
// along the staircase (from the smallest K2 to the largest); then the rest,
// smallest p-value first. Ties go to the pair that comes first.
std::vector<size_t> select_shown_front(const std::vector<ReportPair>& front, size_t limit);

// Indices of the pairs that pass the screen to show, ascending: all of them
// when there are at most `limit`, else the `limit` with the smallest
// p-values (ties to the pair that comes first).
std::vector<size_t> select_shown_significant(const std::vector<double>& p_values, size_t limit);

// Indices into `screen.passed` of the pairs that the page lists, ascending
// (select_shown_significant by their p-values); only these need their scores
// for the page.
std::vector<size_t> shown_passed_pairs(const ScreenRecord& screen);
