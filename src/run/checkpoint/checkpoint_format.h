#pragma once
// The checkpoint of a scan: what it belongs to (a fingerprint of the data set
// and the settings that shape the results), which pairs are scored, and the
// nondominated front of exactly those pairs. Because dominance is transitive,
// the front of all pairs is the front of that front and the pairs still to
// score, so a resumed scan ends with the very front of an uninterrupted one.
//
// The file, all integers little-endian:
//   "epifront checkpoint\n"          20 bytes
//   format version                   u32 (1)
//   length of the body               u64
//   body:
//     locus count, sample count      i32, i32
//     genotype, locus-name prints    u64, u64
//     settings                       u32 count, then per setting: u32 length,
//                                    name, u32 length, value (exact text)
//     combinations                   i64
//     scored ranges                  u64 count, then i64 begin, i64 end each
//     front                          u64 count, then i64 index, the IEEE bits
//                                    of the K2 score and of the AIC each
//   checksum of the body             u64

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "search/nondominated_front.h"
#include "search/scored_ranges.h"

struct CheckpointIdentity {
    int32_t locus_count = 0;
    int32_t sample_count = 0;
    uint64_t genotypes = 0;    // genotype_fingerprint
    uint64_t locus_names = 0;  // locus_names_fingerprint
    // Every setting that changes the results file, by name, its value as
    // exact text.
    std::vector<std::pair<std::string, std::string>> settings;
};

struct Checkpoint {
    CheckpointIdentity identity;
    int64_t combinations = 0;
    ScoredRanges scored;
    NondominatedFront front;  // the front of exactly the scored pairs
};

std::string encode_checkpoint(const Checkpoint& checkpoint);

// The checksum that closes a checkpoint file, over the bytes of its body.
uint64_t checkpoint_body_checksum(const char* body, size_t size);

// Reads a checkpoint; on failure returns it, malformed input, its message
// what is wrong with the bytes as a phrase that completes "The checkpoint
// ... is damaged: ", and leaves `out` unspecified.
Failure decode_checkpoint(const std::string& bytes, Checkpoint& out);

// What in `saved` does not match `current`, as a phrase that completes
// "The checkpoint ... ": empty when they match.
std::string identity_mismatch(const CheckpointIdentity& saved, const CheckpointIdentity& current);
