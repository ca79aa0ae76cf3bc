/*
 * Finishes each output beside its place, collecting pointers to them in `finished`, and places the
 * whole list in one call at the end. Each failure on the way goes through `fail`, which abandons
 * what was prepared and words the message. An output must therefore be finished before it joins
 * the list, and nothing may be placed ahead of the last call.
 */
#include "run/phases/outputs_in_place.h"

#include "report/html_report.h"
#include "run/console/console_copy.h"
#include "run/console/interrupts.h"
#include "run/phases/output_failure.h"

Failure put_outputs_in_place(ResultsFile& results, const std::optional<TsvOutput>& tsv,
                                  const std::optional<ReportOutput>& report, bool with_log, int outputs_asked) {
    const int outputs = outputs_asked;
    // Declared ahead of `fail`, which abandons all three whichever step went wrong, including
    // those not begun. They must outlive `finished`, which points at them.
    AtomicOutput tsv_output, report_output, log_output;
    std::vector<AtomicOutput*> finished{&results.output};
    const auto fail = [&](const Failure& failure) -> Failure {
        abandon_results_file(results);
        abandon_atomic_output(tsv_output);
        abandon_atomic_output(report_output);
        return nothing_replaced(*failure, outputs);
    };
    if (const Failure failure = finish_results_file(results)) return fail(failure);
    interrupt_point("results");
    if (tsv) {
        if (!finish_tsv_table(tsv->path, *tsv->locus_names, *tsv->rows, tsv_output, tsv->adjusted, tsv->lists)) return fail(tsv_output.failure);
        finished.push_back(&tsv_output);
    }
    if (report) {
        if (!finish_report(report->path, *report->content, report_output)) return fail(report_output.failure);
        finished.push_back(&report_output);
    }
    interrupt_point("report");
    // Last, so that it holds every line up to the moment the outputs go in.
    if (with_log) {
        if (const Failure failure = finish_run_log(log_output)) return fail(failure);
        finished.push_back(&log_output);
    }
    if (const Failure failure = place_atomic_outputs(finished)) return fail(failure);
    return std::nullopt;
}
