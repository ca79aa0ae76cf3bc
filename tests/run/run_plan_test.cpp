// The plan of a run: where the settings end a run with no error, and where
// they refuse it.
#include "run/run_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "support/failure_text.h"

namespace {

// An order other than 2 is no failure: the plan ends the run with its line
// (the driver leaves with status 0), before the other settings are looked at.
TEST(RunPlan, AnOrderOtherThanTwoIsThePlansOwnEnd) {
    Parameters settings;
    settings.dim_epi = 3;
    settings.aic_missing = "bogus";  // not looked at
    RunPlan plan;
    EXPECT_TRUE(ok(make_run_plan(settings, plan)));
    ASSERT_TRUE(plan.settled_end);
    EXPECT_EQ(*plan.settled_end, "\nSorry...this version is only for 2-loci epistasis");
}

TEST(RunPlan, AnOrderOfTwoHasNoSettledEndAndItsModesAreRead) {
    Parameters settings;
    settings.aic_missing = "drop";
    settings.aic_nan = "drop";
    RunPlan plan;
    EXPECT_TRUE(ok(make_scan_plan(settings, plan)));
    EXPECT_FALSE(plan.settled_end);
    EXPECT_EQ(plan.aic_missing, AicMissing::drop);
    EXPECT_TRUE(plan.drop_nan_aic);
    settings.aic_nan = "never";
    const Failure refusal = make_scan_plan(settings, plan);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, ErrorKind::malformed_input);
}

}  // namespace
