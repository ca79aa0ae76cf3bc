#pragma once
// The rows of the table for programs: every pair on the front with its
// chi-square statistic and p-value, and every pair that passes the screen
// without being on the front with its K2 score and AIC, in ascending pair
// order. All of it comes from the scan's front and the screen's record.

#include <vector>

#include "report/follow_up_table.h"
#include "report/tsv_table.h"
#include "search/interaction_screen.h"
#include "search/nondominated_front.h"
#include "search/screen_record.h"

// `front` in ascending combination index; `screen` with its tested pairs
// and scored passed pairs kept; `facts` holding those of every row's pair
// (tsv_row_pairs). With `interaction` (its passed pairs scored), its pairs
// are rows too, and every row says the lists it is on.
std::vector<TsvRow> tsv_rows(int locus_count, const std::vector<ScoredPair>& front, const ScreenRecord& screen,
                             const std::vector<PairFollowUp>& facts, const InteractionScreen* interaction = nullptr);

// The pairs that the rows hold, for their facts: the front's, the passed
// pairs off it, and those of the interaction screen off both.
std::vector<std::pair<int, int>> tsv_row_pairs(int locus_count, const std::vector<ScoredPair>& front,
                                               const ScreenRecord& screen,
                                               const InteractionScreen* interaction = nullptr);
