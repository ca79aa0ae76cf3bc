/*
 * Collects the facts of a run in a LogHead, renders them as text and opens the log with it,
 * handing back the result of open_run_log.
 */
#include "run/console/log_file.h"

#include "base/wall_time.h"
#include "run/console/log_head.h"
#include "run/console/console_copy.h"
#include "run/settings/run_settings.h"
#include "run/settings/usage.h"

Failure start_run_log(const RunPlan& plan, const std::vector<std::string>& command_words) {
    const Parameters& params = plan.settings;
    LogHead head;
    head.program = program_identity();
    head.command_line = command_words;
    head.folder = working_folder();
    head.start_time = wall_time_text(WallZone::utc);
    // The thread count is appended after these as a # line, which keeps it a comment among the
    // settings.
    head.settings = settings_lines(params);
    // What "threads 0" came to on this machine.
    head.settings.push_back("# threads at work: " + std::to_string(plan.threads));
    return open_run_log(params.log, log_head_text(head));
}
