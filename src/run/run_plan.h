#pragma once
// What the settings ask of a run, worked out once before anything is loaded:
// every phase reads the plan instead of the raw settings where a setting
// needs resolving (the thread count, the AIC's mode) or checking (the output
// paths).

#include <optional>
#include <string>
#include <vector>

#include "data/load_genotype_data.h"
#include "run/settings/parameters.h"
#include "run/settings/setting_places.h"
#include "base/error.h"
#include "stats/aic_score.h"
#include "stats/interaction_lrt.h"

struct RunPlan {
    Parameters settings;                        // as parameters.txt gave them
    int threads = 1;                            // the threads setting with 0 resolved
    AicMissing aic_missing = AicMissing::keep;  // how the AIC meets a missing call
    bool drop_nan_aic = false;                  // pairs whose AIC is not a number leave the front
    bool failed_fits_off = false;               // pairs whose fit failed leave the front (failed_fits drop)
    FirthUse firth = FirthUse::fallback;        // when the follow-up tests take Firth's fits
    std::vector<std::string> data_files;        // infile, a fileset's .bim and .fam, the phenotype and covariate files
    DataSettings data;                          // what the loader is asked beyond the path
    // The table for programs and the report need every pair that passes the
    // screen, not just its row in the results file.
    bool keep_passed = false;
    // A run that its settings end before anything is loaded, with no error
    // and exit status 0: the line it ends with (an order other than 2).
    std::optional<std::string> settled_end;
};

// Only pairs of loci are searched.
inline bool supported_order(const Parameters& settings) { return settings.dim_epi == 2; }

// The plan of a run with `settings`, or the failure that ends it before
// loading: an unknown aic_missing, aic_nan or firth value, an output path
// that cannot be used (run/settings/output_paths.h). For an order other
// than 2 the plan is only its `settled_end`. `places` tells where each
// setting came from, for the messages to name (by default: the method's
// run, parameters.txt alone); a run with arguments that names no data or
// results file is refused here too (run/settings/named_inputs.h).
Failure make_run_plan(const Parameters& settings, RunPlan& plan, const SettingPlaces& places = SettingPlaces());

// The same without the output paths, for a process that only scores a share
// of the pairs (run/mpi/) and writes nothing.
Failure make_scan_plan(const Parameters& settings, RunPlan& plan, const SettingPlaces& places = SettingPlaces());
