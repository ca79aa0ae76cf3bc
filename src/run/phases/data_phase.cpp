/*
 * Brings the data set into the state and derives from it what the scan needs. The order carries
 * the phase: loading, cutting the loci, echoing, comparing with the other processes of a job, then
 * counting pairs and making the pair space. Notes on standard error are left to processes that are
 * not job workers.
 */
#include "run/phases/data_phase.h"

#include "base/combinations.h"
#include "run/console/console.h"
#include "run/console/interrupts.h"
#include "run/notes/run_notes.h"
#include "run/phases/pair_space_phase.h"
#include "run/settings/setting_checks.h"

namespace {

// The counts are those of the data file as read; what the reader or the
// filters then left out follows, one line each.
void echo_data_set(const GenotypeData& data, const LoadReport& report) {
    std::cout << std::endl;
    print_line("-------Reading data completed!--------");
    std::cout << "Number of loci: " << report.loci_read << std::endl;
    std::cout << "Number of samples: " << data.sample_count << std::endl;
    for (const std::string& line : report.lines) print_line(line);
}

}  // namespace

Failure data_phase(const RunPlan& plan, RunState& state) {
    print_line("-------------Reading data-------------");
    interrupt_point("loading");
    if (Failure failure = load_genotype_data(plan.settings.infile, plan.data, state.data, state.load_report, &state.trailing))
        return failure;
    // Before the echo, since select_loci adds its line on the loci left out to the report lines
    // that the echo prints.
    if (Failure failure = select_loci(plan, state)) return failure;
    echo_data_set(state.data, state.load_report);
    if (!state.job_worker) {
        std::vector<std::string> load_notes;
        for (const std::string& note : state.load_report.notes) load_notes.push_back("Note: " + note);
        print_to_stderr(load_notes);
        print_to_stderr(data_notes(state.data, plan.settings.infile, state.trailing));
        print_to_stderr(filter_notes(state.data, state.load_report.loci_read, plan.settings));
    }
    if (state.distributed)
        if (Failure not_ready = state.distributed->ready(state.data)) return not_ready;
    // Counted over the loci that are left: 4 kept loci give 6 pairs. make_run_pair_space reads
    // this number, so it has to be set first.
    state.combinations = binomial_coefficient(state.data.locus_count, 2);
    state.log_factorials = make_log_factorial_table(state.data.sample_count + 1);
    return make_run_pair_space(plan, state);
}
