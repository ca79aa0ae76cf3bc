#include "search/scoring_pass.h"

#include <sched.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "search/parallel_for.h"

namespace {

// Pairs are handed to the workers in blocks of consecutive indices; the block
// bounds the latency of progress lines and the work lost to an idle thread.
constexpr int64_t MAX_BLOCK_PAIRS = 512;

struct BlockLedger {
    std::mutex lock;
    std::vector<char> done;
    int64_t next_unreported = 0;  // first block not yet counted in the prefix
};

}  // namespace

int resolve_thread_count(int configured) {
    // More threads than this only cost memory and start-up time.
    constexpr int MAX_THREADS = 1024;
    if (configured > 0) return std::min(configured, MAX_THREADS);
    // The processors this process may run on, which a container or taskset
    // may hold below the machine's count.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) return CPU_COUNT(&allowed);
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

NondominatedFront score_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                              ScoringRange range, const ScanOptions& options) {
    const int threads = std::max(options.threads, 1);
    const ScoredPrefixCallback& on_progress = options.on_progress;
    const int64_t total = range.end - range.begin;
    NondominatedFront result;
    if (total <= 0) return result;

    const int64_t block_pairs =
        std::max<int64_t>(1, std::min<int64_t>(MAX_BLOCK_PAIRS, total / (int64_t{threads} * 8)));
    const int64_t block_count = (total + block_pairs - 1) / block_pairs;
    const int workers = parallel_workers(threads, block_count);

    BlockLedger ledger;
    ledger.done.assign(static_cast<size_t>(block_count), 0);
    std::vector<NondominatedFront> fronts(static_cast<size_t>(workers));
    std::vector<BlockWorkspace> workspaces(static_cast<size_t>(workers));
    std::vector<ScanCounts> counts(static_cast<size_t>(workers));
    const LocusMargins margins = options.prune_fits ? make_locus_margins(data) : LocusMargins{};
    const XLogXTable x_log_x = options.prune_fits ? make_x_log_x_table(data.sample_count) : XLogXTable{};
    const BlockScoring scoring{data, log_factorials, margins, x_log_x, options.aic_missing, options.prune_fits};

    parallel_for(workers, block_count, [&](int worker, int64_t block) {
        const int64_t first = range.begin + block * block_pairs;
        const int64_t count = std::min(block_pairs, range.end - first);
        score_block(scoring, first, count, workspaces[worker], fronts[worker], counts[worker]);

        std::lock_guard<std::mutex> guard(ledger.lock);
        ledger.done[block] = 1;
        const int64_t before = ledger.next_unreported;
        while (ledger.next_unreported < block_count && ledger.done[ledger.next_unreported]) ++ledger.next_unreported;
        if (ledger.next_unreported != before && on_progress)
            on_progress(std::min(total, ledger.next_unreported * block_pairs));
    });

    for (const NondominatedFront& front : fronts) merge_fronts(result, front);
    if (options.counts)
        for (const ScanCounts& part : counts) add_scan_counts(*options.counts, part);
    return result;
}
