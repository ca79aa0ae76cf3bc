#pragma once
// The files of a run, all or none: each is written whole beside its place
// first, and only once every one of them is on disk are they put in place,
// together, the log with them. A run that fails on a full disk or a write
// error leaves every earlier output as it was, and its line says so
// (output_failure.h).

#include <optional>
#include <string>
#include <vector>

#include "report/report_content.h"
#include "report/results_file.h"
#include "report/tsv_table.h"
#include "base/error.h"

// What the run writes besides the results file, when asked for.
struct TsvOutput {
    std::string path;
    const std::vector<std::string>* locus_names = nullptr;
    const std::vector<TsvRow>* rows = nullptr;
    bool adjusted = false;  // the run has covariates: the adjusted columns follow
    bool lists = false;     // the run has an interaction screen: the column of each row's lists follows
};
struct ReportOutput {
    std::string path;
    const ReportContent* content = nullptr;
};

// Finishes the results file (already written), writes the tsv table and the
// report beside their places, makes sure of the log when `with_log`
// (run/console/console_copy.h: a line that could not be written fails the
// run as any output does), then puts them all in place. On a failure
// nothing is replaced; when the run asked for more than the results file
// (`outputs_asked`), the failure's line says so.
Failure put_outputs_in_place(ResultsFile& results, const std::optional<TsvOutput>& tsv,
                                  const std::optional<ReportOutput>& report, bool with_log, int outputs_asked);
