// Every rank but 0: the phases of the run that it shares with rank 0 (the
// settings and the data set, run_phases.h), then, in place of the scan
// phase, a scan of its share of the pairs that hands on what it completes.
// It prints nothing; what would have been its error line goes to rank 0,
// which names the rank in front of it.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "run/phases/data_phase.h"
#include "run/console/interrupts.h"
#include "run/mpi/local_share.h"
#include "run/mpi/mpi_protocol.h"
#include "run/mpi/mpi_run.h"
#include "run/console/console_copy.h"
#include "run/phases/settings_phase.h"
#include "search/scan_record.h"
#include "search/scored_ranges.h"

namespace mpi_scan {
namespace {

constexpr std::chrono::milliseconds POLL_WAIT{5};
// Progress goes out at most this often; unchanged progress still goes out
// once per heartbeat interval.
constexpr std::chrono::milliseconds PROGRESS_INTERVAL_TIME{25};
// While it scores, word goes out at least this often, so that rank 0 can
// tell the rank of a job that mpirun ends because it died (a rank that
// stopped is silent beside ones that are not).
constexpr std::chrono::milliseconds SCAN_HEARTBEAT_INTERVAL{100};
// A cause longer than this is cut, so that every status fits in one small
// message.
constexpr size_t MAX_CAUSE_LENGTH = 2000;

static_assert(sizeof(ScoredPair) == 24, "front members travel as raw records");

// Nothing this rank can say reaches the user, so a broken link only ends it;
// rank 0 notices the loss.
void send_or_end(MPI_Comm comm, const void* data, size_t bytes, int tag) {
    if (MPI_Send(data, static_cast<int>(bytes), MPI_BYTE, 0, tag, comm) != MPI_SUCCESS) abort_mpi_job(1);
}

std::vector<char> status_message(int32_t kind, const GenotypeData* data, const Failure& cause) {
    StatusHeader header{kind, 0, 0, cause ? static_cast<int32_t>(cause->kind) : 0, 0};
    if (data) {
        header.locus_count = data->locus_count;
        header.sample_count = data->sample_count;
        header.fingerprint = data_fingerprint(*data);
    }
    std::vector<char> bytes;
    append_bytes(bytes, header);
    const std::string text = cause ? cause->message.substr(0, MAX_CAUSE_LENGTH) : std::string();
    bytes.resize(sizeof header + text.size());
    std::memcpy(bytes.data() + sizeof header, text.data(), text.size());
    return bytes;
}

// The settings and the data set, through the phases that rank 0 runs too,
// as a status for rank 0 to check.
std::vector<char> load(RunPlan& plan, RunState& state) {
    try {
        if (const Failure failure = settings_phase(plan, state)) return status_message(LOAD_FAILED, nullptr, failure);
        if (const Failure failure = data_phase(plan, state)) return status_message(LOAD_FAILED, nullptr, failure);
    } catch (const std::bad_alloc&) {
        return status_message(LOAD_FAILED, nullptr,
                              Error{ErrorKind::out_of_memory, "Out of memory while loading \"" + plan.settings.infile + "\""});
    }
    return status_message(LOADED, &state.data, std::nullopt);
}

// What nobody will read goes nowhere.
void silence_console() {
    std::fflush(stdout);
    const int null_output = open("/dev/null", O_WRONLY);
    if (null_output >= 0) {
        dup2(null_output, STDOUT_FILENO);
        close(null_output);
    }
}

// Loads beside heartbeats and sends rank 0 the status. An order that comes
// before the status can only be ABANDON: rank 0 stopped before its scan and
// waits for no data, so the process ends there with the order's status.
void load_and_report(MPI_Comm comm, RunPlan& plan, RunState& state) {
    std::vector<char> status;
    std::atomic<bool> loaded{false};
    std::thread loader([&] {
        status = load(plan, state);
        loaded.store(true);
    });
    Clock::time_point last_sent = Clock::now();
    while (!loaded.load()) {
        int flag = 0;
        MPI_Iprobe(0, ORDER, comm, &flag, MPI_STATUS_IGNORE);
        if (flag) {
            Order order{};
            MPI_Recv(&order, sizeof order, MPI_BYTE, 0, ORDER, comm, MPI_STATUS_IGNORE);
            const std::vector<char> abandoned = status_message(ABANDONED, nullptr, std::nullopt);
            send_or_end(comm, abandoned.data(), abandoned.size(), STATUS);
            // The loader cannot be interrupted, and waiting for it would hold
            // up the end of the whole job.
            leave_mpi_job_under_loader(comm, order.exit_status);
        }
        if (Clock::now() - last_sent >= HEARTBEAT_INTERVAL) {
            send_or_end(comm, nullptr, 0, HEARTBEAT);
            last_sent = Clock::now();
        }
        std::this_thread::sleep_for(POLL_WAIT);
    }
    loader.join();
    send_or_end(comm, status.data(), status.size(), STATUS);
}

// Waits for a message of rank 0 without spinning on a core (a blocking
// receive polls at full speed): rank 0 may still be loading.
std::vector<char> receive_from_rank_0(MPI_Comm comm, int tag) {
    MPI_Status status;
    for (int flag = 0; !flag;) {
        if (MPI_Iprobe(0, tag, comm, &flag, &status) != MPI_SUCCESS) abort_mpi_job(1);
        if (!flag) std::this_thread::sleep_for(POLL_WAIT);
    }
    int count = 0;
    MPI_Get_count(&status, MPI_BYTE, &count);
    std::vector<char> bytes(static_cast<size_t>(count));
    if (MPI_Recv(bytes.data(), count, MPI_BYTE, 0, tag, comm, MPI_STATUS_IGNORE) != MPI_SUCCESS) abort_mpi_job(1);
    return bytes;
}

Order wait_for_order(MPI_Comm comm) { return read_bytes<Order>(receive_from_rank_0(comm, ORDER)); }

// The pairs this rank scores, and how often it hands on its completed ones.
std::vector<ScoringRange> receive_share(MPI_Comm comm, int64_t& handing_interval_ms) {
    const std::vector<char> bytes = receive_from_rank_0(comm, SHARE);
    const ShareHead head = read_bytes<ShareHead>(bytes);
    handing_interval_ms = head.handing_interval_ms;
    std::vector<ScoringRange> share(static_cast<size_t>(std::max<int64_t>(0, head.range_count)));
    if (bytes.size() != sizeof head + share.size() * sizeof(ScoringRange)) abort_mpi_job(1);
    std::memcpy(share.data(), bytes.data() + sizeof head, share.size() * sizeof(ScoringRange));
    return share;
}

// Sends rank 0 the blocks completed since the last time, with their front,
// in chunks; the ranges go with the first, the last one is marked.
void hand_on(MPI_Comm comm, ScanRecord& record) {
    ScoredRanges scored;
    NondominatedFront front;
    record.take_into(scored, front);
    std::vector<ScoredPair> members = front.members;
    members.insert(members.end(), front.nan_members.begin(), front.nan_members.end());
    const int64_t count = static_cast<int64_t>(members.size());
    int64_t first = 0;
    std::vector<char> bytes;
    do {
        const int64_t chunk = std::min(FRONT_CHUNK_MEMBERS, count - first);
        const std::vector<ScoringRange>& ranges = scored.ranges;
        const int64_t range_count = first == 0 ? static_cast<int64_t>(ranges.size()) : 0;
        const ScannedHead head{range_count, chunk, first + chunk == count ? 1 : 0, 0};
        bytes.clear();
        append_bytes(bytes, head);
        const size_t at = bytes.size();
        bytes.resize(at + static_cast<size_t>(range_count) * sizeof(ScoringRange) +
                     static_cast<size_t>(chunk) * sizeof(ScoredPair));
        if (range_count > 0) std::memcpy(bytes.data() + at, ranges.data(), ranges.size() * sizeof(ScoringRange));
        if (chunk > 0)
            std::memcpy(bytes.data() + at + static_cast<size_t>(range_count) * sizeof(ScoringRange),
                        members.data() + first, static_cast<size_t>(chunk) * sizeof(ScoredPair));
        send_or_end(comm, bytes.data(), bytes.size(), SCANNED);
        first += chunk;
    } while (first < count);
}

// Scores `share` and tells rank 0 how far it has come, also as a heartbeat,
// handing on the completed blocks every `handing_interval_ms` (0: only at
// the end). Returns its failure, or nothing once all is handed on.
Failure scan_share(MPI_Comm comm, const RunPlan& plan, const RunState& state,
                   const std::vector<ScoringRange>& share, int64_t handing_interval_ms) {
    ScanRecord record;
    LocalShare local(state.data, state.log_factorials, share, plan.threads, plan.aic_missing, &record,
                     state.space ? &*state.space : nullptr, plan.failed_fits_off);
    int64_t sent = 0;
    Clock::time_point last_sent = Clock::now(), last_handed = Clock::now();
    while (!local.finished()) {
        const int64_t now_scored = local.scored();
        const Clock::duration since = Clock::now() - last_sent;
        if ((now_scored != sent && since >= PROGRESS_INTERVAL_TIME) || since >= SCAN_HEARTBEAT_INTERVAL) {
            send_or_end(comm, &now_scored, sizeof now_scored, PROGRESS);
            sent = now_scored;
            last_sent = Clock::now();
        }
        if (handing_interval_ms > 0 && Clock::now() - last_handed >= std::chrono::milliseconds(handing_interval_ms)) {
            hand_on(comm, record);
            last_handed = Clock::now();
        }
        std::this_thread::sleep_for(POLL_WAIT);
    }
    NondominatedFront front;
    if (Failure failure = local.join(front)) return failure;
    hand_on(comm, record);
    return std::nullopt;
}

// In place of the scan phase: this rank's share of the pairs, as rank 0
// hands it out; what it completes goes to rank 0, which keeps the
// checkpoint and writes the results.
int share_scan_phase(MPI_Comm comm, const RunPlan& plan, RunState& state) {
    int64_t handing_interval_ms = 0;
    const std::vector<ScoringRange> share = receive_share(comm, handing_interval_ms);
    if (const Failure failure = scan_share(comm, plan, state, share, handing_interval_ms)) {
        // Rank 0 ends the job when it reads this.
        const std::string& cause = failure->message;
        send_or_end(comm, cause.data(), std::min(cause.size(), MAX_CAUSE_LENGTH), FAILED);
        return exit_status(failure->kind);
    }
    send_or_end(comm, nullptr, 0, DONE);
    release_genotype_data(state.data);
    // Rank 0 hears from every rank once more before it goes on.
    if (wait_for_order(comm).kind == FINISH) send_or_end(comm, nullptr, 0, BYE);
    return 0;
}

}  // namespace

int run_worker(MPI_Comm comm, const CommandLine& line) {
    // A signal that mpirun hands on to every rank: rank 0 saves the
    // checkpoint and speaks for the job, this one waits to be ended.
    watch_interrupts(true);
    silence_console();
    // Rank 0 alone keeps a log.
    forget_console_copy();
    RunPlan plan;
    RunState state;
    state.job_worker = true;
    state.command_line = &line;
    // Rank 0 names this host when it loses this rank.
    char host[MPI_MAX_PROCESSOR_NAME] = {};
    int host_length = 0;
    MPI_Get_processor_name(host, &host_length);
    send_or_end(comm, host, static_cast<size_t>(host_length), HOST);
    // The settings and the data set, beside heartbeats, checked by rank 0
    // against its own.
    load_and_report(comm, plan, state);
    const Order order = wait_for_order(comm);
    if (order.kind != GO) return order.exit_status;
    // The scan of this rank's share.
    return share_scan_phase(comm, plan, state);
}

}  // namespace mpi_scan
