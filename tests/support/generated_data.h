#pragma once
// A data set of epifront-generate, read in as the program reads it.

#include <gtest/gtest.h>

#include <string>

#include "data/csv_loader.h"
#include "support/run_program.h"
#include "support/failure_text.h"

// The generator's table for `args` (its flags), parsed.
inline GenotypeData generated_data(const std::string& args) {
    ScratchDir dir;
    const ProgramRun run = run_in(dir.path(), EPIFRONT_GENERATE_BIN, args + " > data.csv");
    EXPECT_EQ(run.exit_status, 0) << args;
    GenotypeData data;
    std::string error;
    EXPECT_TRUE(succeeded(parse_genotype_csv(dir.file("data.csv"), data), error)) << args << ": " << error;
    return data;
}
