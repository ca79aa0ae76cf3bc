/*
 * Counts the outputs a run asks for and lengthens a failure's message when there are several.
 */
#include "run/phases/output_failure.h"

int outputs_asked(const Parameters& settings) {
    // With tsv and log set and no report this is 1 + 1 + 0 + 1 = 3.
    return 1 + !settings.tsv.empty() + !settings.report.empty() + !settings.log.empty();
}

Error nothing_replaced(const Error& failure, int outputs_asked) {
    return Error{failure.kind, outputs_asked > 1 ? failure.message + "; no output was replaced" : failure.message};
}
