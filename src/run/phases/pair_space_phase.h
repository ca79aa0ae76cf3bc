#pragma once
// The pairs a run scores, as its settings ask: the loci that extract,
// exclude and chr keep (after the maf and geno filters of the load), then
// the pair rule of set_a and set_b and the gap over them. Both steps run
// within the data phase, on every process of a job alike, so that every
// process scores positions of the same space.
//
// Names of a list that are no (kept) locus are skipped with a note that
// says how many, as PLINK skips them; a space without a pair is refused,
// as are chr and gap for data without a map (a CSV table).

#include "run/run_plan.h"
#include "run/run_state.h"

// Keeps the loci of extract, exclude and chr, with one console line of what
// they left out; nothing without those settings.
Failure select_loci(const RunPlan& plan, RunState& state);

// Sets state.space for a pair rule or a gap; nothing without them.
Failure make_run_pair_space(const RunPlan& plan, RunState& state);

// The pairs of the run: those of the space, or every pair of the kept loci.
inline int64_t pairs_of_run(const RunState& state) {
    return state.space ? state.space->pair_count() : state.combinations;
}

// What the scan's ranges number: the positions of the space, or the
// combination indices of every pair.
inline int64_t scan_positions(const RunState& state) {
    return state.space ? state.space->positions_count : state.combinations;
}
