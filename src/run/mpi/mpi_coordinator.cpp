// Rank 0: the ordinary run, whose scan is shared with every other rank. Rank
// 0 alone prints and alone writes the results file, which it opens only once
// every rank's front has arrived, so a job that fails leaves it untouched.

#include <algorithm>
#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "run/console/interrupts.h"
#include "run/mpi/job_end.h"
#include "run/mpi/local_share.h"
#include "run/mpi/mpi_protocol.h"
#include "run/mpi/mpi_run.h"
#include "run/run_driver.h"
#include "run/checkpoint/checkpoint_keeper.h"
#include "run/settings/run_settings.h"
#include "search/pair_partition.h"
#include "search/scan_record.h"
#include "search/scored_ranges.h"

namespace mpi_scan {
namespace {

constexpr std::chrono::milliseconds IDLE_WAIT{2};
constexpr int MAX_MESSAGES_PER_ROUND = 256;

// The job cannot go on: one line for the user, the checkpoint saved, then
// every rank is ended.
[[noreturn]] void end_job(const std::string& line) { end_job_with_line(line); }

std::string rank_line(int rank, const std::string& cause) { return "Rank " + std::to_string(rank) + ": " + cause; }

// The seconds of silence after which a rank is lost: rank 0's own setting.
int silence_seconds(const CommandLine& line) {
    RunSettings settings;
    read_run_settings(line, settings);
    return std::max(MIN_SILENCE_SECONDS, settings.params.mpi_silence);
}

struct Message {
    int source = 0;
    int tag = 0;
    std::vector<char> bytes;
};

class Coordinator {
public:
    Coordinator(MPI_Comm comm, int size, int64_t checkpoint_interval_ms, int silence_seconds)
        : comm_(comm),
          size_(size),
          checkpoint_interval_ms_(checkpoint_interval_ms),
          silence_seconds_(silence_seconds),
          last_heard_(static_cast<size_t>(size)),
          statuses_(static_cast<size_t>(size)),
          hosts_(static_cast<size_t>(size)),
          scan_heard_ms_(static_cast<size_t>(size)) {
        for (std::atomic<int64_t>& heard : scan_heard_ms_) heard.store(NOT_SCANNING);
    }

    // The line that ends the run when another rank cannot scan the same
    // data set, or "" once every rank has been told to scan.
    Failure ready(const GenotypeData& data);
    NondominatedFront scan(const GenotypeData& data, const LogFactorialTable& log_factorials,
                           const std::vector<ScoringRange>& gaps, const ScanOptions& options);
    // For a run that ended before its scan: the workers are sent away with
    // the run's exit status once each has answered.
    void release(int exit_status);

private:
    bool poll(Message& message);
    void receive_from(int source, int tag, std::vector<char>& bytes);
    void start_silence_clocks();
    void check_silence(const std::vector<char>& expecting);
    void await_every_rank(int tag, std::vector<std::vector<char>>* kept);
    void collect_statuses();
    void finish_scan();
    void send_orders(int32_t kind, int exit_status);
    void send_share(int rank, const std::vector<ScoringRange>& share, int64_t handing_interval_ms);
    Failure status_failure(int rank, const GenotypeData& data, uint64_t fingerprint) const;
    // "Rank 2 (node07): Lost: ...": a rank that is gone, named with its host.
    std::string lost_line(int rank, const std::string& what) const;
    // For a signal during the scan: the rank whose messages stopped, when
    // one has, as the cause.
    std::string silent_rank_line() const;

    MPI_Comm comm_;
    int size_;
    int64_t checkpoint_interval_ms_;
    int silence_seconds_;
    std::vector<Clock::time_point> last_heard_;
    std::vector<std::vector<char>> statuses_;
    std::vector<std::string> hosts_;  // as each rank named its host; "" until then
    // While a rank scores its share: when it was last heard of (ms of the
    // monotonic clock), read by the interrupt's thread.
    static constexpr int64_t NOT_SCANNING = -1;
    std::vector<std::atomic<int64_t>> scan_heard_ms_;
    bool statuses_collected_ = false;
    bool orders_sent_ = false;
};

bool Coordinator::poll(Message& message) {
    int flag = 0;
    MPI_Status status;
    const int probed = MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, comm_, &flag, &status);
    if (probed != MPI_SUCCESS) end_job(rank_line(0, "Lost contact with the job: " + mpi_error_text(probed)));
    if (!flag) return false;
    receive_from(status.MPI_SOURCE, status.MPI_TAG, message.bytes);
    message.source = status.MPI_SOURCE;
    message.tag = status.MPI_TAG;
    if (message.tag == HOST) hosts_[static_cast<size_t>(message.source)].assign(message.bytes.begin(), message.bytes.end());
    return true;
}

std::string Coordinator::lost_line(int rank, const std::string& what) const {
    const std::string& host = hosts_[static_cast<size_t>(rank)];
    return "Rank " + std::to_string(rank) + (host.empty() ? "" : " (" + host + ")") + ": Lost: " + what;
}

void Coordinator::receive_from(int source, int tag, std::vector<char>& bytes) {
    MPI_Status status;
    int code = MPI_Probe(source, tag, comm_, &status);
    int count = 0;
    if (code == MPI_SUCCESS) code = MPI_Get_count(&status, MPI_BYTE, &count);
    if (code == MPI_SUCCESS) {
        bytes.resize(static_cast<size_t>(count));
        code = MPI_Recv(bytes.data(), count, MPI_BYTE, source, tag, comm_, MPI_STATUS_IGNORE);
    }
    if (code != MPI_SUCCESS) end_job(lost_line(source, mpi_error_text(code)));
    last_heard_[static_cast<size_t>(source)] = Clock::now();
    std::atomic<int64_t>& heard = scan_heard_ms_[static_cast<size_t>(source)];
    if (heard.load() != NOT_SCANNING) heard.store(monotonic_milliseconds());
}

// mpirun ends the job with a signal when a process of it dies, before rank 0
// can tell: a rank that scores sends word ten times a second, so one
// silent for a while beside the others is the one that died.
std::string Coordinator::silent_rank_line() const {
    constexpr int64_t DEAD_AFTER_MS = 500;
    const int64_t now = monotonic_milliseconds();
    int silent = -1;
    int64_t oldest = now - DEAD_AFTER_MS;
    for (int r = 1; r < size_; ++r) {
        const int64_t heard = scan_heard_ms_[static_cast<size_t>(r)].load();
        if (heard != NOT_SCANNING && heard < oldest) {
            oldest = heard;
            silent = r;
        }
    }
    if (silent < 0) return std::string();
    return lost_line(silent, "it fell silent and mpirun ended the job (a process of it died)");
}

// Messages that arrived while this rank was busy loading count from now on,
// so the clocks start when it begins to listen.
void Coordinator::start_silence_clocks() {
    const Clock::time_point now = Clock::now();
    for (Clock::time_point& heard : last_heard_) heard = now;
}

void Coordinator::check_silence(const std::vector<char>& expecting) {
    const Clock::time_point now = Clock::now();
    for (int r = 1; r < size_; ++r)
        if (expecting[static_cast<size_t>(r)] &&
            now - last_heard_[static_cast<size_t>(r)] > std::chrono::seconds(silence_seconds_))
            end_job(lost_line(r, "nothing heard from it for " + std::to_string(silence_seconds_) + " seconds"));
}

// Returns once every other rank has sent a message with `tag`, each rank's
// first one counted; a rank that falls silent meanwhile ends the job. Where
// `kept` is given, each rank's message is kept in it at the rank's index.
void Coordinator::await_every_rank(int tag, std::vector<std::vector<char>>* kept) {
    std::vector<char> expecting(static_cast<size_t>(size_), 1);
    expecting[0] = 0;
    int missing = size_ - 1;
    start_silence_clocks();
    Message message;
    while (missing > 0) {
        if (!poll(message)) {
            check_silence(expecting);
            std::this_thread::sleep_for(IDLE_WAIT);
            continue;
        }
        if (message.tag != tag || !expecting[static_cast<size_t>(message.source)]) continue;
        if (kept) (*kept)[static_cast<size_t>(message.source)] = std::move(message.bytes);
        expecting[static_cast<size_t>(message.source)] = 0;
        --missing;
    }
}

void Coordinator::collect_statuses() {
    if (statuses_collected_) return;
    statuses_collected_ = true;
    await_every_rank(STATUS, &statuses_);
}

// Every other rank has handed on its share; each must still answer before
// the job goes on, so that one that fell silent since is found out by the
// same clock as during the scan.
void Coordinator::finish_scan() {
    if (size_ == 1) return;
    send_orders(FINISH, 0);
    await_every_rank(BYE, nullptr);
}

void Coordinator::send_orders(int32_t kind, int exit_status) {
    orders_sent_ = true;
    const Order order{kind, exit_status};
    for (int r = 1; r < size_; ++r) {
        const int code = MPI_Send(&order, sizeof order, MPI_BYTE, r, ORDER, comm_);
        if (code != MPI_SUCCESS) end_job(lost_line(r, mpi_error_text(code)));
    }
}

void Coordinator::send_share(int rank, const std::vector<ScoringRange>& share, int64_t handing_interval_ms) {
    std::vector<char> bytes;
    append_bytes(bytes, ShareHead{handing_interval_ms, static_cast<int64_t>(share.size())});
    for (const ScoringRange& range : share) append_bytes(bytes, range);
    const int code = MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, rank, SHARE, comm_);
    if (code != MPI_SUCCESS) end_job(lost_line(rank, mpi_error_text(code)));
}

Failure Coordinator::status_failure(int rank, const GenotypeData& data, uint64_t fingerprint) const {
    const std::vector<char>& bytes = statuses_[static_cast<size_t>(rank)];
    const StatusHeader header = read_bytes<StatusHeader>(bytes);
    if (header.kind != LOADED) {
        const std::string cause =
            bytes.size() > sizeof header ? std::string(bytes.begin() + sizeof header, bytes.end()) : "Failed";
        return Error{load_failure_kind(header), rank_line(rank, cause)};
    }
    if (header.locus_count != data.locus_count || header.sample_count != data.sample_count)
        return Error{ErrorKind::inconsistent_input,
                     rank_line(rank, "Its data set has " + std::to_string(header.locus_count) + " loci and " +
                                         std::to_string(header.sample_count) + " samples, rank 0's has " +
                                         std::to_string(data.locus_count) + " loci and " +
                                         std::to_string(data.sample_count) + " samples")};
    if (header.fingerprint != fingerprint)
        return Error{ErrorKind::inconsistent_input, rank_line(rank, "Its data set differs from rank 0's")};
    return std::nullopt;
}

Failure Coordinator::ready(const GenotypeData& data) {
    if (size_ == 1) return std::nullopt;
    collect_statuses();
    const uint64_t fingerprint = data_fingerprint(data);
    for (int r = 1; r < size_; ++r) {
        Failure failure = status_failure(r, data, fingerprint);
        if (!failure) continue;
        send_orders(ABANDON, exit_status(failure->kind));
        return failure;
    }
    // The order to go comes with the shares, once the run knows which pairs
    // are left to score.
    return std::nullopt;
}

void Coordinator::release(int exit_status) {
    if (size_ == 1 || orders_sent_) return;
    send_orders(ABANDON, exit_status);
    collect_statuses();
}

// A hand-over of one rank, gathered chunk by chunk: it counts only whole.
struct HandOver {
    ScoredRanges scored;
    NondominatedFront front;
};

// Adds a SCANNED chunk to `pending`; true once its last chunk is in.
bool read_scanned_chunk(const std::vector<char>& bytes, HandOver& pending) {
    const ScannedHead head = read_bytes<ScannedHead>(bytes);
    const size_t expected = sizeof head + static_cast<size_t>(head.range_count) * sizeof(ScoringRange) +
                            static_cast<size_t>(head.member_count) * sizeof(ScoredPair);
    if (head.range_count < 0 || head.member_count < 0 || bytes.size() != expected) return false;
    size_t at = sizeof head;
    for (int64_t r = 0; r < head.range_count; ++r, at += sizeof(ScoringRange))
        add_scored(pending.scored, read_bytes<ScoringRange>(bytes, at));
    for (int64_t m = 0; m < head.member_count; ++m, at += sizeof(ScoredPair)) {
        const ScoredPair member = read_bytes<ScoredPair>(bytes, at);
        offer_to_front(pending.front, member);
    }
    return true;
}

NondominatedFront Coordinator::scan(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                    const std::vector<ScoringRange>& gaps, const ScanOptions& options) {
    // The gaps' pairs in order, cut into one contiguous share per rank;
    // `positions` are the shares' places in that order.
    const int64_t total = pair_count(gaps);
    std::vector<ScoringRange> positions;
    std::vector<std::vector<ScoringRange>> shares;
    for (int r = 0; r < size_; ++r) {
        positions.push_back(partition_range(total, size_, r));
        shares.push_back(share_of(gaps, size_, r));
    }
    // With a checkpoint to keep, the others hand on what they complete twice
    // per save, so that a save holds all but the last moments of the scan.
    const int64_t handing_interval_ms = options.record ? std::max<int64_t>(1, checkpoint_interval_ms_ / 2) : 0;
    if (size_ > 1) send_orders(GO, 0);
    for (int r = 1; r < size_; ++r) send_share(r, shares[static_cast<size_t>(r)], handing_interval_ms);

    // This thread listens to the others and prints progress as it comes.
    NondominatedFront front;
    LocalShare own(data, log_factorials, shares[0], options.threads, options.aic_missing, options.record,
                   options.space, options.failed_fits_off);

    std::vector<int64_t> scored(static_cast<size_t>(size_), 0);
    std::vector<char> expecting(static_cast<size_t>(size_), 1);
    expecting[0] = 0;
    int remaining = size_ - 1;
    NondominatedFront others;
    std::vector<HandOver> pending(static_cast<size_t>(size_));
    int64_t reported = 0, reported_anywhere = 0;
    bool own_done = false;
    start_silence_clocks();
    for (int r = 1; r < size_; ++r) scan_heard_ms_[static_cast<size_t>(r)].store(monotonic_milliseconds());
    name_cause_of_interrupt([this] { return silent_rank_line(); });
    Message message;
    for (;;) {
        bool heard = false;
        // A bounded batch, so that a stream of messages cannot hold back
        // the progress lines.
        for (int batch = 0; batch < MAX_MESSAGES_PER_ROUND && poll(message); ++batch) {
            heard = true;
            const int source = message.source;
            const size_t r = static_cast<size_t>(source);
            if (!expecting[r]) continue;
            if (message.tag == PROGRESS) {
                scored[r] = std::max(scored[r], read_bytes<int64_t>(message.bytes));
            } else if (message.tag == FAILED) {
                end_job(rank_line(source, std::string(message.bytes.begin(), message.bytes.end())));
            } else if (message.tag == SCANNED) {
                if (!read_scanned_chunk(message.bytes, pending[r])) end_job(rank_line(source, "Sent a broken front"));
                if (read_bytes<ScannedHead>(message.bytes).last) {
                    merge_fronts(others, pending[r].front);
                    if (options.record) options.record->add_scanned(pending[r].scored, pending[r].front);
                    pending[r] = HandOver{};
                }
            } else if (message.tag == DONE) {
                scored[r] = positions[r].end - positions[r].begin;
                expecting[r] = 0;
                scan_heard_ms_[r].store(NOT_SCANNING);
                --remaining;
            }
        }
        if (!own_done && own.finished()) {
            if (const Failure own_failure = own.join(front)) end_job(rank_line(0, own_failure->message));
            own_done = true;
            scored[0] = positions[0].end - positions[0].begin;
        } else if (!own_done) {
            scored[0] = own.scored();
        }

        const int64_t prefix = scored_prefix(positions, scored);
        if (prefix > reported) {
            reported = prefix;
            if (options.on_progress) options.on_progress(prefix);
        }
        int64_t anywhere = 0;
        for (int64_t count : scored) anywhere += count;
        if (anywhere > reported_anywhere) {
            reported_anywhere = anywhere;
            if (options.on_scored_anywhere) options.on_scored_anywhere(anywhere);
        }
        if (own_done && remaining == 0) break;
        if (!heard) {
            check_silence(expecting);
            std::this_thread::sleep_for(IDLE_WAIT);
        }
    }
    name_cause_of_interrupt(nullptr);
    finish_scan();
    merge_fronts(front, others);
    return front;
}

}  // namespace

int run_coordinator(MPI_Comm comm, int size, const CommandLine& line, const std::vector<std::string>& command_words,
                    const RunTimings& timings) {
    Coordinator coordinator(comm, size, timings.checkpoint_interval_ms, silence_seconds(line));
    DistributedScan distributed;
    distributed.processes = size;
    distributed.ready = [&](const GenotypeData& data) { return coordinator.ready(data); };
    distributed.scan = [&](const GenotypeData& data, const LogFactorialTable& log_factorials,
                           const std::vector<ScoringRange>& gaps, const ScanOptions& options) {
        return coordinator.scan(data, log_factorials, gaps, options);
    };
    const int status = run_epifront(&distributed, line, command_words, timings);
    coordinator.release(status);
    return status;
}

}  // namespace mpi_scan
