#include "run/phases/outputs_in_place.h"

#include "report/html_report.h"
#include "run/console/interrupts.h"

namespace {

// The failure of one output: its line, and, when the run has more than
// one, that none of them changed (the results file alone is never replaced
// by a failed run, as the README says).
RunFailure nothing_replaced(const std::string& line, int outputs) {
    return RunFailure{outputs > 1 ? line + "; no output was replaced" : line};
}

}  // namespace

PhaseOutcome put_outputs_in_place(ResultsFile& results, const std::optional<TsvOutput>& tsv,
                                  const std::optional<ReportOutput>& report, int outputs_asked) {
    const int outputs = outputs_asked;
    AtomicOutput tsv_output, report_output;
    std::vector<AtomicOutput*> finished{&results.output};
    const auto fail = [&](const std::string& line) {
        abandon_results_file(results);
        abandon_atomic_output(tsv_output);
        abandon_atomic_output(report_output);
        return nothing_replaced(line, outputs);
    };
    if (!finish_results_file(results)) return fail(results.error);
    interrupt_point("results");
    if (tsv) {
        if (!finish_tsv_table(tsv->path, *tsv->locus_names, *tsv->rows, tsv_output)) return fail(tsv_output.error);
        finished.push_back(&tsv_output);
    }
    if (report) {
        if (!finish_report(report->path, *report->content, report_output)) return fail(report_output.error);
        finished.push_back(&report_output);
    }
    interrupt_point("report");
    std::string error;
    if (!place_atomic_outputs(finished, error)) return fail(error);
    return std::nullopt;
}
