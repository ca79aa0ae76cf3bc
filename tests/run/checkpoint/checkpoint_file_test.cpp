// What a run makes of the checkpoint it is given: none is no failure, one of
// this scan is resumed, and the refusals say by their kind whether the file
// could not be read, is damaged or is of another scan.
#include "run/checkpoint/checkpoint_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/failure_text.h"
#include "support/run_program.h"

namespace {

// Three loci make 3 * 2 / 2 = 3 pairs. Ranges leave out their end, so {0, 2} marks pairs 0 and 1
// as scored and pair 2 as still to do; the front member has index 1, as it must be a scored pair
// for the checkpoint to load.
Checkpoint scan_of_three_loci() {
    Checkpoint c;
    c.identity.locus_count = 3;
    c.identity.sample_count = 8;
    c.identity.settings = {{"alpha", "0.05"}};
    c.combinations = 3;
    add_scored(c.scored, {0, 2});
    c.front.members = {{1, 2.5, 7.0}};
    return c;
}

TEST(CheckpointFile, RefusalsHaveTheKindOfTheirCause) {
    ScratchDir dir;
    const Checkpoint saved = scan_of_three_loci();
    CheckpointIdentity other = saved.identity;
    other.settings = {{"alpha", "0.01"}};
    dir.write("junk.ckpt", "not a checkpoint\n");
    ASSERT_TRUE(ok(save_checkpoint(dir.file("scan.ckpt"), saved)));
    struct Case {
        const char* what;
        std::string path;
        CheckpointIdentity identity;
        ErrorKind kind;
    };
    // The junk file can be read, so it is malformed and not an io failure; the last file is intact
    // and differs from the run only in its alpha.
    const Case cases[] = {
        {"a folder", dir.path(), saved.identity, ErrorKind::io},
        {"bytes of no checkpoint", dir.file("junk.ckpt"), saved.identity, ErrorKind::malformed_input},
        {"a checkpoint of other settings", dir.file("scan.ckpt"), other, ErrorKind::inconsistent_input},
    };
    for (const Case& c : cases) {
        Checkpoint out;
        // Starts as true so that the check below proves a refusal sets it to false.
        bool found = true;
        const Failure refusal = load_checkpoint(c.path, c.identity, saved.combinations, out, found);
        ASSERT_TRUE(refusal) << c.what;
        // Kinds are compared by name so that a mismatch prints words.
        EXPECT_EQ(error_kind_name(refusal->kind), std::string(error_kind_name(c.kind))) << c.what << ": " << refusal->message;
        EXPECT_FALSE(found) << c.what;
    }
}

TEST(CheckpointFile, NoneIsNoFailureAndOneOfThisScanIsFound) {
    ScratchDir dir;
    const Checkpoint saved = scan_of_three_loci();
    Checkpoint out;
    // A missing file must also clear found, which is what tells a fresh start from a resume, as
    // both return no failure.
    bool found = true;
    EXPECT_TRUE(ok(load_checkpoint(dir.file("none.ckpt"), saved.identity, saved.combinations, out, found)));
    EXPECT_FALSE(found);
    ASSERT_TRUE(ok(save_checkpoint(dir.file("scan.ckpt"), saved)));
    EXPECT_TRUE(ok(load_checkpoint(dir.file("scan.ckpt"), saved.identity, saved.combinations, out, found)));
    EXPECT_TRUE(found);
    EXPECT_EQ(out.front.members.size(), 1u);
    ASSERT_TRUE(ok(remove_checkpoint(dir.file("scan.ckpt"))));
    EXPECT_FALSE(dir.exists("scan.ckpt"));
}

}  // namespace
