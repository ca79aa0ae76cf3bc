#include "run/run_driver.h"

int main() { return run_epifront(); }
