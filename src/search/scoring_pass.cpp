#include "search/scoring_pass.h"

#include <sched.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "base/parallel_for.h"
#include "search/scan_record.h"

namespace {

// Pairs are handed to the workers in blocks of consecutive indices; the block
// bounds the latency of progress lines and the work lost to an idle thread.
constexpr int64_t MAX_BLOCK_PAIRS = 512;

struct BlockLedger {
    std::mutex lock;
    std::vector<char> done;
    int64_t next_unreported = 0;  // first block not yet counted in the prefix
};

// The blocks of a share: each range of it is cut into blocks of
// `block_pairs` (its last block shorter), numbered through the share.
class ShareBlocks {
public:
    ShareBlocks(const std::vector<ScoringRange>& share, int64_t block_pairs) : share_(share), block_pairs_(block_pairs) {
        for (const ScoringRange& r : share_) {
            first_block_.push_back(count_);
            pairs_before_.push_back(pairs_);
            count_ += (r.end - r.begin + block_pairs - 1) / block_pairs;
            pairs_ += r.end - r.begin;
        }
    }
    int64_t count() const { return count_; }
    ScoringRange block(int64_t b) const {
        const size_t r = range_of(b);
        const int64_t first = share_[r].begin + (b - first_block_[r]) * block_pairs_;
        return ScoringRange{first, std::min(first + block_pairs_, share_[r].end)};
    }
    // Pairs of the share before block b (all of them for b = count()).
    int64_t pairs_before(int64_t b) const {
        if (b >= count_) return pairs_;
        const size_t r = range_of(b);
        return pairs_before_[r] + (b - first_block_[r]) * block_pairs_;
    }

private:
    size_t range_of(int64_t b) const {
        return static_cast<size_t>(std::upper_bound(first_block_.begin(), first_block_.end(), b) -
                                   first_block_.begin() - 1);
    }
    const std::vector<ScoringRange>& share_;
    int64_t block_pairs_;
    std::vector<int64_t> first_block_, pairs_before_;
    int64_t count_ = 0, pairs_ = 0;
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
                              const std::vector<ScoringRange>& share, const ScanOptions& options) {
    const int threads = std::max(options.threads, 1);
    const ScoredPrefixCallback& on_progress = options.on_progress;
    int64_t total = 0;
    for (const ScoringRange& r : share) total += std::max<int64_t>(0, r.end - r.begin);
    NondominatedFront result;
    if (total <= 0) return result;

    const int64_t block_pairs =
        std::max<int64_t>(1, std::min<int64_t>(MAX_BLOCK_PAIRS, total / (int64_t{threads} * 8)));
    const ShareBlocks blocks(share, block_pairs);
    const int64_t block_count = blocks.count();
    const int workers = parallel_workers(threads, block_count);

    BlockLedger ledger;
    ledger.done.assign(static_cast<size_t>(block_count), 0);
    std::vector<NondominatedFront> fronts(static_cast<size_t>(workers));
    std::vector<NondominatedFront> block_fronts(static_cast<size_t>(workers));
    std::vector<BlockWorkspace> workspaces(static_cast<size_t>(workers));
    std::vector<ScanCounts> counts(static_cast<size_t>(workers));
    const LocusMargins margins = options.prune_fits ? make_locus_margins(data) : LocusMargins{};
    const XLogXTable x_log_x = options.prune_fits ? make_x_log_x_table(data.sample_count) : XLogXTable{};
    const BlockScoring scoring{data, log_factorials, margins, x_log_x, options.aic_missing, options.prune_fits};

    parallel_for(workers, block_count, [&](int worker, int64_t block) {
        const ScoringRange range = blocks.block(block);
        // The block's own front first, so that a record gets the block whole.
        NondominatedFront& block_front = block_fronts[worker];
        block_front.members.clear();
        block_front.nan_members.clear();
        // Fits are left out against the worker's front and the block's own.
        // A block's front then holds the block's fitted pairs only, and a
        // pair left out is dominated by one of them or of the worker's
        // earlier blocks; any union of blocks, whichever way each was scored,
        // has the front of all its pairs (block_scoring.cpp).
        score_block(scoring, range.begin, range.end - range.begin, workspaces[worker], fronts[worker], block_front,
                    counts[worker]);
        merge_fronts(fronts[worker], block_front);
        if (options.record) options.record->add_block(range, block_front);

        std::lock_guard<std::mutex> guard(ledger.lock);
        ledger.done[block] = 1;
        const int64_t before = ledger.next_unreported;
        while (ledger.next_unreported < block_count && ledger.done[ledger.next_unreported]) ++ledger.next_unreported;
        if (ledger.next_unreported != before && on_progress) on_progress(blocks.pairs_before(ledger.next_unreported));
    });

    for (const NondominatedFront& front : fronts) merge_fronts(result, front);
    if (options.counts)
        for (const ScanCounts& part : counts) add_scan_counts(*options.counts, part);
    return result;
}

NondominatedFront score_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                              ScoringRange range, const ScanOptions& options) {
    return score_pairs(data, log_factorials, std::vector<ScoringRange>{range}, options);
}
