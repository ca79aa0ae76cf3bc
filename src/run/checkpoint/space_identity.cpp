/*
 * Ties a checkpoint to one pair space and works out whether a scan of that space starts afresh or
 * resumes. The print of the space joins the identity before the saved file is loaded, so the
 * loader compares it along with the data and the settings. What loads is then checked against the
 * space, because its ranges count positions in the space while its front members carry indices
 * among all pairs. The saved state reaches the caller only after every check has passed.
 */
#include "run/checkpoint/space_identity.h"

#include <algorithm>
#include <cstdio>

#include "base/combinations.h"

#include "base/text.h"

namespace {

// FNV-1a, 64 bits, over the bytes given.
struct Print {
    uint64_t value = 14695981039346656037ull;
    // Only the low byte of the argument counts, so values must stay under 256 to be told apart.
    // The product wraps modulo 2^64, as unsigned arithmetic defines.
    void add(uint64_t byte) {
        value ^= byte & 0xff;
        value *= 1099511628211ull;
    }
};

// These words become part of the identity's entry, so rewording one would make earlier checkpoints
// of that rule differ from a new scan's.
const char* rule_name(PairRule rule) {
    switch (rule) {
        case PairRule::every: return "every pair";
        case PairRule::within_a: return "within set_a";
        case PairRule::a_by_b: return "set_a x set_b";
        case PairRule::a_by_all: return "set_a x all";
    }
    return "";
}

}  // namespace

std::pair<std::string, std::string> space_identity_setting(const PairSpace& space) {
    Print print;
    print.add(static_cast<uint64_t>(space.rule));
    // Each locus adds one byte, in locus order. With flags of 0 or 1, a locus in set_a alone gives
    // 1, in set_b alone 2, in both 3 and in neither 0, since the shift binds before the or.
    for (int i = 0; i < space.locus_count; ++i) print.add(static_cast<uint64_t>(space.in_a[i] | space.in_b[i] << 1));
    // Room for 16 digits, zero-padded, and the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(print.value));
    std::string text = std::string(rule_name(space.rule)) + " (loci " + hex + ")";
    // The gap is not hashed, so two gaps differ only through this text. A gap of 0 adds nothing.
    if (space.gap_bp > 0) text += ", gap " + exact_number_text(space.gap_bp) + " bp";
    return {"pair space", text};
}

Failure scan_start_in_space(const Parameters& params, const GenotypeData& data, int64_t combinations,
                            const PairSpace& space, Checkpoint& start, bool& resumed) {
    resumed = false;
    start = Checkpoint{};
    start.identity = checkpoint_identity(data, params);
    // Must come before the load, which compares this identity with the saved one.
    start.identity.settings.push_back(space_identity_setting(space));
    start.combinations = combinations;
    if (params.checkpoint.empty()) return std::nullopt;
    Checkpoint saved;
    bool found = false;
    if (Failure refusal = load_checkpoint(params.checkpoint, start.identity, combinations, saved, found)) return refusal;
    if (!found) return std::nullopt;
    // Positions of this very space, so none lies beyond its last, and each
    // member of the front is a pair of the space at a scored position.
    const std::string damaged = "The checkpoint " + quoted(params.checkpoint) + " is damaged: ";
    const std::vector<ScoringRange>& ranges = saved.scored.ranges;
    // An end is exclusive: in a space of 10 positions, 10 passes and 11 is refused. Looking at the
    // last range alone relies on ascending ranges, as does the search below.
    if (!ranges.empty() && ranges.back().end > space.positions_count)
        return Error{ErrorKind::malformed_input, damaged + "its scored pairs lie beyond its pair space"};
    for (const auto* members : {&saved.front.members, &saved.front.nan_members})
        for (const ScoredPair& member : *members) {
            // The index is bounded first, so that pair_at is never asked for a pair outside the
            // scan; -1 is refused below.
            const int64_t position = member.index >= 0 && member.index < combinations
                                         ? space_position(space, pair_at(space.locus_count, member.index))
                                         : -1;
            // Finds the first range that ends beyond the position, which must also begin at or
            // before it. With ranges 0 to 5 and 8 to 12, position 6 finds the second and is
            // refused because 6 < 8; position 12 finds none.
            const auto it = std::upper_bound(ranges.begin(), ranges.end(), position,
                                             [](int64_t p, const ScoringRange& r) { return p < r.end; });
            if (position < 0 || it == ranges.end() || position < it->begin)
                return Error{ErrorKind::malformed_input, damaged + "its front holds a pair that is not scored"};
        }
    start = std::move(saved);
    resumed = true;
    return std::nullopt;
}

std::string space_resume_line(const std::string& path, const Checkpoint& start, const PairSpace& space) {
    return "Resuming from the checkpoint " + quoted(path) + ": " + std::to_string(scored_count(start.scored)) + " of " +
           std::to_string(space.positions_count) + " pairs already scored";
}
