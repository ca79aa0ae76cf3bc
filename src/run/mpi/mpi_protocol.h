#pragma once
// What rank 0 (the coordinator, which runs the ordinary driver) and the other
// ranks (silent workers) say to each other during one scan.
//
//   worker -> 0   HOST        first, the name of the host it runs on
//   worker -> 0   HEARTBEAT*  while it reads its settings and loads the data
//   worker -> 0   STATUS      exactly once: loaded (with a fingerprint of its
//                             data set), failed (with the cause), or abandoned
//   0 -> worker   ORDER       exactly once: GO, or ABANDON with the exit status
//   0 -> worker   SHARE       after GO: the ranges of pairs it scores, and how
//                             often it hands on what it has completed
//   worker -> 0   PROGRESS*   its scored prefix, also as a heartbeat
//   worker -> 0   SCANNED*    completed ranges and their front, in chunks
//                             (the last chunk marked); at least once, at the end
//   worker -> 0   DONE        after its last SCANNED; or FAILED with the cause
//
// Every message is a byte buffer, probed with any tag so that the messages of
// one sender are taken in the order they were sent. The ranks are assumed to
// share one architecture (a cluster's nodes do), so records go as raw bytes.

#include <mpi.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "data/genotype_data.h"
#include "data/genotype_fingerprint.h"
#include "run/settings/command_line.h"
#include "run/run_driver.h"
#include "search/nondominated_front.h"

namespace mpi_scan {

// BYE answers the FINISH order that ends every scan: a rank that falls
// silent after its share is found out there, before rank 0 writes anything,
// rather than holding the job in MPI_Finalize for ever.
enum Tag : int { HEARTBEAT = 1, STATUS, ORDER, SHARE, PROGRESS, SCANNED, DONE, FAILED, BYE, HOST };

enum StatusKind : int32_t { LOADED = 1, LOAD_FAILED, ABANDONED };
enum OrderKind : int32_t { GO = 1, ABANDON, FINISH };

struct StatusHeader {
    int32_t kind;
    int32_t locus_count;
    int32_t sample_count;
    int32_t error_kind;  // for LOAD_FAILED: the ErrorKind of the failure
    uint64_t fingerprint;
};

// The kind of a rank's failed load; a status without one (it was abandoned)
// is the program's own fault.
inline ErrorKind load_failure_kind(const StatusHeader& header) {
    const int32_t kind = header.error_kind;
    return header.kind == LOAD_FAILED && kind >= 0 && kind <= static_cast<int32_t>(ErrorKind::internal)
               ? static_cast<ErrorKind>(kind)
               : ErrorKind::internal;
}

struct Order {
    int32_t kind;
    int32_t exit_status;  // for ABANDON: the status the worker exits with
};

// Members of a front travel in chunks of at most this many, well below the
// int count that one MPI message can carry.
constexpr int64_t FRONT_CHUNK_MEMBERS = int64_t{1} << 20;

// SHARE: this head, then `range_count` ScoringRange records.
struct ShareHead {
    int64_t handing_interval_ms;  // 0: only once, at the end
    int64_t range_count;
};

// SCANNED: this head, then `range_count` ScoringRange records, then
// `member_count` ScoredPair records. The ranges come with the first chunk
// of a hand-over; it counts only once its last chunk has arrived.
struct ScannedHead {
    int64_t range_count;
    int64_t member_count;
    int32_t last;
    int32_t reserved;
};

// A worker that has not been heard of for the setting mpi_silence (seconds,
// at least this many) is taken as lost: its heartbeats come every second
// whatever it is doing.
constexpr int MIN_SILENCE_SECONDS = 2;
constexpr std::chrono::milliseconds HEARTBEAT_INTERVAL{1000};

using Clock = std::chrono::steady_clock;

// Rank 0 tells that every rank loaded the same data by this fingerprint.
inline uint64_t data_fingerprint(const GenotypeData& data) { return genotype_fingerprint(data); }

template <typename T>
void append_bytes(std::vector<char>& buffer, const T& value) {
    const size_t at = buffer.size();
    buffer.resize(at + sizeof value);
    std::memcpy(buffer.data() + at, &value, sizeof value);
}

template <typename T>
T read_bytes(const std::vector<char>& buffer, size_t offset = 0) {
    T value{};
    if (buffer.size() >= offset + sizeof value) std::memcpy(&value, buffer.data() + offset, sizeof value);
    return value;
}

inline std::string mpi_error_text(int code) {
    char text[MPI_MAX_ERROR_STRING];
    int length = 0;
    if (MPI_Error_string(code, text, &length) != MPI_SUCCESS) return "MPI error " + std::to_string(code);
    return std::string(text, static_cast<size_t>(length));
}

}  // namespace mpi_scan

namespace mpi_scan {

// The two sides of a job, on a communicator whose errors return.
int run_coordinator(MPI_Comm comm, int size, const CommandLine& line, const std::vector<std::string>& command_words,
                    const RunTimings& timings);
int run_worker(MPI_Comm comm, const CommandLine& line);

}  // namespace mpi_scan
