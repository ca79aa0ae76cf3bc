/*
 * Looks up recorded pair tests and completes the scores of passed pairs. Both jobs use binary
 * search, so the tested pairs must stay sorted by (first, second) and the front by index. Scores
 * come from the front where possible, and the rest are requested in a single call.
 */
#include "search/screen_record.h"

#include <algorithm>

#include "base/combinations.h"

namespace {

bool before(const ScreenedPair& a, int first, int second) {
    return a.first != first ? a.first < first : a.second < second;
}

}  // namespace

const ScreenedPair* screened_pair(const ScreenRecord& record, int first, int second) {
    // The searched value 0 is a placeholder; the comparison uses the captured first and second.
    const auto at = std::lower_bound(
        record.tested_pairs.begin(), record.tested_pairs.end(), 0,
        [&](const ScreenedPair& pair, int) { return before(pair, first, second); });
    if (at == record.tested_pairs.end() || at->first != first || at->second != second) return nullptr;
    return &*at;
}

void score_passed_pairs(ScreenRecord& record, int locus_count, const std::vector<ScoredPair>& front,
                        const std::vector<size_t>& which,
                        const std::function<std::vector<ScoredPair>(const std::vector<int64_t>&)>& score_off_front) {
    std::vector<int64_t> off_front;
    std::vector<size_t> off_front_at;
    for (const size_t k : which) {
        PassedPair& passed = record.passed[k];
        // Repeated entries or calls do not overwrite scores already filled in.
        if (passed.scored) continue;
        const int64_t index = pair_index(locus_count, passed.pair.first, passed.pair.second);
        const auto member = std::lower_bound(front.begin(), front.end(), index,
                                             [](const ScoredPair& m, int64_t i) { return m.index < i; });
        if (member != front.end() && member->index == index) {
            passed.k2 = member->k2;
            passed.aic = member->aic;
            passed.on_front = true;
            passed.scored = true;
        } else {
            off_front.push_back(index);
            // Remembers the slot in record.passed, so that the k-th returned score finds its pair
            // again.
            off_front_at.push_back(k);
        }
    }
    // The scorer is never called with an empty list.
    if (off_front.empty()) return;
    const std::vector<ScoredPair> scores = score_off_front(off_front);
    // Relies on one score for each index sent, in the same order; on_front keeps its value.
    for (size_t k = 0; k < off_front.size(); ++k) {
        record.passed[off_front_at[k]].k2 = scores[k].k2;
        record.passed[off_front_at[k]].aic = scores[k].aic;
        record.passed[off_front_at[k]].scored = true;
    }
}
