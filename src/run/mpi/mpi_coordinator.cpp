// Rank 0: the ordinary run, whose scan is shared with every other rank. Rank
// 0 alone prints and alone writes the results file, which it opens only once
// every rank's front has arrived, so a job that fails leaves it untouched.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "run/mpi/local_share.h"
#include "run/mpi/mpi_protocol.h"
#include "run/run_driver.h"
#include "search/pair_partition.h"

namespace mpi_scan {
namespace {

constexpr std::chrono::milliseconds IDLE_WAIT{2};
constexpr int MAX_MESSAGES_PER_ROUND = 256;

// The job cannot go on: one line for the user, then every rank is ended.
[[noreturn]] void end_job(const std::string& line) {
    std::cout << line << std::endl;
    MPI_Abort(MPI_COMM_WORLD, 1);
    std::_Exit(1);
}

std::string rank_line(int rank, const std::string& cause) { return "Rank " + std::to_string(rank) + ": " + cause; }

struct Message {
    int source = 0;
    int tag = 0;
    std::vector<char> bytes;
};

class Coordinator {
public:
    Coordinator(MPI_Comm comm, int size)
        : comm_(comm), size_(size), last_heard_(static_cast<size_t>(size)), statuses_(static_cast<size_t>(size)) {}

    // The line that ends the run when another rank cannot scan the same
    // data set, or "" once every rank has been told to scan.
    std::string ready(const GenotypeData& data);
    NondominatedFront scan(const GenotypeData& data, const LogFactorialTable& log_factorials, int64_t combinations,
                           const ScanOptions& options);
    // For a run that ended before its scan: the workers are sent away with
    // the run's exit status once each has answered.
    void release(int exit_status);

private:
    bool poll(Message& message);
    void receive_from(int source, int tag, std::vector<char>& bytes);
    void start_silence_clocks();
    void check_silence(const std::vector<char>& expecting);
    void collect_statuses();
    void send_orders(int32_t kind, int exit_status);
    std::string status_failure(int rank, const GenotypeData& data, uint64_t fingerprint) const;

    MPI_Comm comm_;
    int size_;
    std::vector<Clock::time_point> last_heard_;
    std::vector<std::vector<char>> statuses_;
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
    return true;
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
    if (code != MPI_SUCCESS) end_job(rank_line(source, "Lost: " + mpi_error_text(code)));
    last_heard_[static_cast<size_t>(source)] = Clock::now();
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
            now - last_heard_[static_cast<size_t>(r)] > std::chrono::seconds(SILENCE_LIMIT_SECONDS))
            end_job(rank_line(r, "Lost: nothing heard from it for " + std::to_string(SILENCE_LIMIT_SECONDS) +
                                     " seconds"));
}

void Coordinator::collect_statuses() {
    if (statuses_collected_) return;
    statuses_collected_ = true;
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
        if (message.tag != STATUS || !expecting[static_cast<size_t>(message.source)]) continue;
        statuses_[static_cast<size_t>(message.source)] = std::move(message.bytes);
        expecting[static_cast<size_t>(message.source)] = 0;
        --missing;
    }
}

void Coordinator::send_orders(int32_t kind, int exit_status) {
    orders_sent_ = true;
    const Order order{kind, exit_status};
    for (int r = 1; r < size_; ++r) {
        const int code = MPI_Send(&order, sizeof order, MPI_BYTE, r, ORDER, comm_);
        if (code != MPI_SUCCESS) end_job(rank_line(r, "Lost: " + mpi_error_text(code)));
    }
}

std::string Coordinator::status_failure(int rank, const GenotypeData& data, uint64_t fingerprint) const {
    const std::vector<char>& bytes = statuses_[static_cast<size_t>(rank)];
    const StatusHeader header = read_bytes<StatusHeader>(bytes);
    if (header.kind != LOADED) {
        const std::string cause =
            bytes.size() > sizeof header ? std::string(bytes.begin() + sizeof header, bytes.end()) : "Failed";
        return rank_line(rank, cause);
    }
    if (header.locus_count != data.locus_count || header.sample_count != data.sample_count)
        return rank_line(rank, "Its data set has " + std::to_string(header.locus_count) + " loci and " +
                                   std::to_string(header.sample_count) + " samples, rank 0's has " +
                                   std::to_string(data.locus_count) + " loci and " +
                                   std::to_string(data.sample_count) + " samples");
    if (header.fingerprint != fingerprint) return rank_line(rank, "Its data set differs from rank 0's");
    return std::string();
}

std::string Coordinator::ready(const GenotypeData& data) {
    if (size_ == 1) return std::string();
    collect_statuses();
    const uint64_t fingerprint = data_fingerprint(data);
    for (int r = 1; r < size_; ++r) {
        const std::string failure = status_failure(r, data, fingerprint);
        if (failure.empty()) continue;
        send_orders(ABANDON, 1);
        return failure;
    }
    send_orders(GO, 0);
    return std::string();
}

void Coordinator::release(int exit_status) {
    if (size_ == 1 || orders_sent_) return;
    send_orders(ABANDON, exit_status);
    collect_statuses();
}

NondominatedFront Coordinator::scan(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                    int64_t combinations, const ScanOptions& options) {
    std::vector<ScoringRange> ranges;
    for (int r = 0; r < size_; ++r) ranges.push_back(partition_range(combinations, size_, r));

    // This thread listens to the others and prints progress as it comes.
    NondominatedFront front;
    LocalShare own(data, log_factorials, ranges[0], options.threads, options.aic_missing);

    std::vector<int64_t> scored(static_cast<size_t>(size_), 0);
    std::vector<char> expecting(static_cast<size_t>(size_), 1);
    expecting[0] = 0;
    int remaining = size_ - 1;
    NondominatedFront others;
    std::vector<ScoredPair> chunk;
    int64_t reported = 0;
    bool own_done = false;
    start_silence_clocks();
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
            } else if (message.tag == DONE) {
                int64_t members = read_bytes<int64_t>(message.bytes);
                while (members > 0) {
                    receive_from(source, FRONT, message.bytes);
                    chunk.resize(message.bytes.size() / sizeof(ScoredPair));
                    std::memcpy(chunk.data(), message.bytes.data(), chunk.size() * sizeof(ScoredPair));
                    for (const ScoredPair& member : chunk) offer_to_front(others, member);
                    members -= static_cast<int64_t>(chunk.size());
                    if (chunk.empty()) end_job(rank_line(source, "Sent a broken front"));
                }
                scored[r] = ranges[r].end - ranges[r].begin;
                expecting[r] = 0;
                --remaining;
            }
        }
        if (!own_done && own.finished()) {
            const std::string own_failure = own.join(front);
            if (!own_failure.empty()) end_job(rank_line(0, own_failure));
            own_done = true;
            scored[0] = ranges[0].end - ranges[0].begin;
        } else if (!own_done) {
            scored[0] = own.scored();
        }

        const int64_t prefix = scored_prefix(ranges, scored);
        if (prefix > reported) {
            reported = prefix;
            if (options.on_progress) options.on_progress(prefix);
        }
        if (own_done && remaining == 0) break;
        if (!heard) {
            check_silence(expecting);
            std::this_thread::sleep_for(IDLE_WAIT);
        }
    }
    merge_fronts(front, others);
    return front;
}

}  // namespace

int run_coordinator(MPI_Comm comm, int size, const std::vector<std::string>& arguments) {
    Coordinator coordinator(comm, size);
    DistributedScan distributed;
    distributed.ready = [&](const GenotypeData& data) { return coordinator.ready(data); };
    distributed.scan = [&](const GenotypeData& data, const LogFactorialTable& log_factorials, int64_t combinations,
                           const ScanOptions& options) {
        return coordinator.scan(data, log_factorials, combinations, options);
    };
    const int status = run_epifront(&distributed, arguments);
    coordinator.release(status);
    return status;
}

}  // namespace mpi_scan
