#include "run/phases/checkpoint_start_phase.h"

#include "run/checkpoint/checkpoint_file.h"
#include "run/console/console.h"

PhaseOutcome checkpoint_start_phase(const RunPlan& plan, RunState& state) {
    std::string not_resumable;
    const CheckpointLoad loaded = scan_start(plan.settings, state.data, state.combinations, state.start, not_resumable);
    if (loaded == CheckpointLoad::REFUSED) return RunFailure{not_resumable};
    state.resumed = loaded == CheckpointLoad::RESUME;
    if (state.resumed) print_line(resume_line(plan.settings.checkpoint, state.start));
    return std::nullopt;
}
