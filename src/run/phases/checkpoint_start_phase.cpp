/*
 * Settles where the scan starts by handing state.start and state.resumed to the scan start that
 * fits the run: one that knows the pair space when state.space is set, one for plain combinations
 * when it is not. A refusal is returned before any line is printed, and the console line appears
 * only after a resume.
 */
#include "run/phases/checkpoint_start_phase.h"

#include "run/checkpoint/checkpoint_file.h"
#include "run/checkpoint/space_identity.h"
#include "run/console/console.h"

Failure checkpoint_start_phase(const RunPlan& plan, RunState& state) {
    if (Failure refusal = state.space ? scan_start_in_space(plan.settings, state.data, state.combinations, *state.space,
                                                            state.start, state.resumed)
                                      : scan_start(plan.settings, state.data, state.combinations, state.start,
                                                   state.resumed))
        return refusal;
    if (state.resumed)
        print_line(state.space ? space_resume_line(plan.settings.checkpoint, state.start, *state.space)
                               : resume_line(plan.settings.checkpoint, state.start));
    return std::nullopt;
}
