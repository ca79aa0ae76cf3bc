/*
 * Checks the byte form of a checkpoint and the comparison of the scans that two checkpoints stand
 * for. One sample checkpoint feeds the tests: it is encoded and decoded unchanged, cut or altered
 * as bytes, or altered in its fields before encoding, and decode must name the damage, an empty
 * message meaning success. Whether a sound checkpoint belongs to the current run is a separate
 * question, answered by identity_mismatch on two identities.
 */
#include "run/checkpoint/checkpoint_format.h"
#include "support/same_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/failure_text.h"

namespace {

// Five loci make 5 * 4 / 2 = 10 pairs. The ranges {0, 4} and {6, 8} leave out their ends, so pairs
// 4, 5, 8 and 9 are unscored, and the members 1, 3, 6 and 7 all lie in scored ranges. The damage
// cases below rely on these numbers. Negative zero, infinity and NaNs of both signs are there
// because a careless encoding could lose them.
Checkpoint sample_checkpoint() {
    Checkpoint c;
    c.identity.locus_count = 5;
    c.identity.sample_count = 40;
    c.identity.genotypes = 0x0123456789ABCDEFull;
    c.identity.locus_names = 0xFEDCBA9876543210ull;
    c.identity.settings = {{"alpha", "0.05"}};
    c.combinations = 10;
    add_scored(c.scored, {0, 4});
    add_scored(c.scored, {6, 8});
    c.front.members = {{1, 3.5, -0.0}, {6, -std::numeric_limits<double>::infinity(), 2.25}};
    c.front.nan_members = {{3, std::nan(""), 1.0}, {7, 2.0, -std::nan("")}};
    return c;
}

TEST(CheckpointFormat, ReadsBackEveryFieldToTheBit) {
    const Checkpoint c = sample_checkpoint();
    Checkpoint back;
    ASSERT_EQ(failure_message(decode_checkpoint(encode_checkpoint(c), back)), "");
    EXPECT_EQ(back.identity.locus_count, 5);
    EXPECT_EQ(back.identity.sample_count, 40);
    EXPECT_EQ(back.identity.genotypes, c.identity.genotypes);
    EXPECT_EQ(back.identity.locus_names, c.identity.locus_names);
    EXPECT_EQ(back.identity.settings, c.identity.settings);
    EXPECT_EQ(back.combinations, 10);
    ASSERT_EQ(back.scored.ranges.size(), 2u);
    EXPECT_EQ(back.scored.ranges[1].begin, 6);
    EXPECT_EQ(back.scored.ranges[1].end, 8);
    ASSERT_EQ(back.front.members.size(), 2u);
    ASSERT_EQ(back.front.nan_members.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.front.members[i].index, c.front.members[i].index);
        // EXPECT_EQ would fail on the NaNs and let a lost sign of zero pass, so the scores go
        // through same_bits.
        EXPECT_TRUE(same_bits(back.front.members[i].k2, c.front.members[i].k2));
        EXPECT_TRUE(same_bits(back.front.members[i].aic, c.front.members[i].aic));
        EXPECT_EQ(back.front.nan_members[i].index, c.front.nan_members[i].index);
        EXPECT_TRUE(same_bits(back.front.nan_members[i].k2, c.front.nan_members[i].k2));
        EXPECT_TRUE(same_bits(back.front.nan_members[i].aic, c.front.nan_members[i].aic));
    }
}

// Every cut and every changed byte is found: a torn or corrupted file is
// never taken for a checkpoint.
TEST(CheckpointFormat, EveryCutAndEveryChangedByteIsDamage) {
    const std::string bytes = encode_checkpoint(sample_checkpoint());
    Checkpoint out;
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_NE(failure_message(decode_checkpoint(bytes.substr(0, length), out)), "") << "cut at " << length;
    for (size_t at = 0; at < bytes.size(); ++at)
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string changed = bytes;
            // No mask is zero, so each one changes the byte: its lowest bit, its highest bit, or
            // all eight.
            changed[at] = static_cast<char>(changed[at] ^ flip);
            EXPECT_NE(failure_message(decode_checkpoint(changed, out)), "") << "byte " << at << " ^ " << int(flip);
        }
    EXPECT_EQ(failure_message(decode_checkpoint(bytes + "x", out)), "it has bytes after its end");
    EXPECT_EQ(failure_message(decode_checkpoint("", out)), "it is cut short");
    // These eight letters agree with how a checkpoint starts, so they count as cut short, while
    // text or zeros that differ from that start are no checkpoint at all.
    EXPECT_EQ(failure_message(decode_checkpoint("epifront", out)), "it is cut short");
    EXPECT_EQ(failure_message(decode_checkpoint("The nondominated results:\n", out)), "it is not an epifront checkpoint");
    EXPECT_EQ(failure_message(decode_checkpoint(std::string(1000, '\0'), out)), "it is not an epifront checkpoint");
}

// Well-formed bytes that no scan can have written.
TEST(CheckpointFormat, InconsistentContentsAreDamage) {
    struct Case {
        const char* what;
        void (*change)(Checkpoint&);
        std::string damage;
    };
    // With the last range at {6, 8}, end 11 passes the 10 pairs, begin 3 runs into {0, 4}, end 6
    // leaves nothing, and index 5 falls in the gap between the ranges. A locus count of -1 does
    // not fit 10 pairs either, yet the message names the sign, so that check comes first.
    const Case cases[] = {
        {"pairs of other loci", [](Checkpoint& c) { c.combinations = 11; },
         "its number of pairs does not fit its number of loci"},
        {"range past the end", [](Checkpoint& c) { c.scored.ranges.back().end = 11; },
         "its scored pairs are out of order"},
        {"overlapping ranges", [](Checkpoint& c) { c.scored.ranges.back().begin = 3; },
         "its scored pairs are out of order"},
        {"empty range", [](Checkpoint& c) { c.scored.ranges.back().end = 6; }, "its scored pairs are out of order"},
        {"member not scored", [](Checkpoint& c) { c.front.members[0].index = 5; },
         "its front holds a pair that is not scored"},
        {"member twice", [](Checkpoint& c) { c.front.nan_members[0].index = 1; }, "its front holds a pair twice"},
        {"negative count", [](Checkpoint& c) { c.identity.locus_count = -1; }, "its counts are negative"},
    };
    for (const Case& c : cases) {
        Checkpoint checkpoint = sample_checkpoint();
        c.change(checkpoint);
        Checkpoint out;
        // Encoding takes these contents as they are; the refusal comes from decode.
        EXPECT_EQ(failure_message(decode_checkpoint(encode_checkpoint(checkpoint), out)), c.damage) << c.what;
    }
}

TEST(CheckpointFormat, MismatchNamesWhatDiffers) {
    const CheckpointIdentity saved = sample_checkpoint().identity;
    struct Case {
        void (*change)(CheckpointIdentity&);
        std::string mismatch;
    };
    // Flipping one bit is enough to make the genotype or name values differ. Settings are compared
    // both ways: one that only the run has, such as top, is a mismatch, and so is one that only
    // the checkpoint has.
    const Case cases[] = {
        {[](CheckpointIdentity&) {}, ""},
        {[](CheckpointIdentity& i) { i.locus_count = 1234; },
         "is of other data: 5 loci and 40 samples, this data set has 1,234 loci and 40 samples"},
        {[](CheckpointIdentity& i) { i.sample_count = 41; },
         "is of other data: 5 loci and 40 samples, this data set has 5 loci and 41 samples"},
        {[](CheckpointIdentity& i) { i.genotypes ^= 1; }, "is of other data: its genotypes or classes differ"},
        {[](CheckpointIdentity& i) { i.locus_names ^= 1; }, "is of other data: its locus names differ"},
        {[](CheckpointIdentity& i) { i.settings[0].second = "0.01"; },
         "was made with alpha 0.05, this run has alpha 0.01"},
        {[](CheckpointIdentity& i) { i.settings.push_back({"top", "3"}); },
         "was made with no top, this run has top 3"},
        {[](CheckpointIdentity& i) { i.settings.clear(); }, "was made with alpha 0.05, which this run does not know"},
    };
    for (const Case& c : cases) {
        CheckpointIdentity current = saved;
        c.change(current);
        EXPECT_EQ(identity_mismatch(saved, current), c.mismatch);
    }
}

}  // namespace
