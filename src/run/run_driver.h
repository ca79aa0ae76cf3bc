#pragma once

// One whole run in the working directory: settings, loading, the search, the
// results file. Returns the process exit status.
int run_epifront();
