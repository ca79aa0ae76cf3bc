#include "run/phases/checkpoint_start_phase.h"

#include "run/checkpoint/checkpoint_file.h"
#include "run/console/console.h"

Failure checkpoint_start_phase(const RunPlan& plan, RunState& state) {
    if (Failure refusal = scan_start(plan.settings, state.data, state.combinations, state.start, state.resumed))
        return refusal;
    if (state.resumed) print_line(resume_line(plan.settings.checkpoint, state.start));
    return std::nullopt;
}
