#include "run/run_driver.h"

#ifdef EPIFRONT_WITH_MPI
#include "run/mpi/mpi_run.h"

int main(int argc, char** argv) { return run_epifront_mpi(argc, argv); }
#else
int main() { return run_epifront(); }
#endif
