#pragma once
// A scan of a pair space numbers its pairs by their positions in the space,
// so its checkpoint belongs to that space alone: its identity holds a print
// of the space (the rule, the loci of its sets, the gap), which a list file
// edited in place changes as much as another file named. A scan of every
// pair has no such entry, so that its checkpoints read as they always did.

#include <string>
#include <utility>

#include "run/checkpoint/checkpoint_file.h"
#include "search/pair_space.h"

// The identity's entry: ("pair space", text of the print).
std::pair<std::string, std::string> space_identity_setting(const PairSpace& space);

// scan_start for a scan of `space`: the checkpoint's positions are those of
// the space, and its identity must hold the space's print.
Failure scan_start_in_space(const Parameters& params, const GenotypeData& data, int64_t combinations,
                            const PairSpace& space, Checkpoint& start, bool& resumed);

// resume_line with the space's positions in place of all pairs.
std::string space_resume_line(const std::string& path, const Checkpoint& start, const PairSpace& space);
