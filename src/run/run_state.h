#pragma once
// What one run holds from the phase that makes each part to the end of the
// run. Every phase (run/*_phase.h) reads the plan and this state and adds
// its own part; nothing in it is computed twice.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/covariate_file.h"
#include "data/csv_loader.h"
#include "data/genotype_data.h"
#include "data/load_genotype_data.h"
#include "report/follow_up_table.h"
#include "report/report_content.h"
#include "report/report_gathering.h"
#include "report/results_file.h"
#include "report/tsv_table.h"
#include "run/checkpoint/checkpoint_file.h"
#include "run/settings/command_line.h"
#include "run/console/live_progress.h"
#include "run/phases/output_locks.h"
#include "run/settings/parameters.h"
#include "run/run_phases.h"
#include "search/interaction_screen.h"
#include "search/screen_record.h"
#include "search/block_scoring.h"
#include "search/pair_space.h"
#include "stats/k2_score.h"

struct RunState {
    int64_t start_ms = 0;                        // the clock when the run began
    const DistributedScan* distributed = nullptr;  // the job's scan, for rank 0 of an MPI job
    int64_t checkpoint_interval_ms = 0;          // between two saves of the checkpoint
    // A rank of an MPI job other than 0: it only scores a share of the pairs
    // (run/mpi/mpi_worker.cpp), rank 0 speaks and writes for it.
    bool job_worker = false;

    // settings
    const CommandLine* command_line = nullptr;  // the flags over parameters.txt
    std::vector<std::string> command_words;     // argv, for the log's head
    std::vector<std::string> keys_set;          // by a line of the parameter file or a flag
    CheckpointLock checkpoint_lock;  // held to the end of the run
    OutputLocks output_locks;        // the same

    // data
    GenotypeData data;
    LoadReport load_report;
    TrailingTextFields trailing;
    LogFactorialTable log_factorials;  // for every K2 score of the run
    int64_t combinations = 0;          // all pairs of loci, the one count of them
    // The pairs the settings ask for, when not every pair of the kept loci
    // (run/phases/pair_space_phase.h), and how the summary says them.
    std::optional<PairSpace> space;
    std::string space_description;

    // covariates, when the run has them
    std::optional<SampleCovariates> covariates;

    // checkpoint start
    Checkpoint start;      // what the scan starts from: nothing scored, or a checkpoint
    bool resumed = false;

    // scan
    std::unique_ptr<LiveProgress> live;  // the line on standard error, when wanted
    ScanCounts counts;                   // fits done and left out, for the report
    std::vector<ScoredPair> front;       // ascending combination index
    std::vector<ScoredPair> nan_kept_off;  // what aic_nan drop took off the front

    // results and screen
    ResultsFile results;
    ScreenRecord screen;
    // The interaction screen, when interaction_alpha asks for it, and the
    // covariates' fits that it and the follow-ups share.
    std::optional<InteractionScreen> interaction;
    std::optional<AdjustedFitContext> adjusted_context;
    ReportChoice report_choice;  // the pairs the page shows, when a report is asked for

    // the facts of every pair an output shows
    std::vector<PairFollowUp> follow_ups;

    // table for programs, report
    std::vector<TsvRow> tsv_rows;
    std::optional<ReportContent> page;
};
