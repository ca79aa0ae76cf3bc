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
// Its size depends on the share alone, never on the thread count, so that
// what each block does is the same on any number of threads.
constexpr int64_t MAX_BLOCK_PAIRS = 512;
constexpr int64_t MIN_BLOCKS = 128;

// The blocks are scored in waves: first a few spread evenly over the share,
// then the others in order, each wave as large as all before it together.
// A block leaves out fits against the front of every earlier wave and its
// own, and against nothing that depends on which blocks a worker happened to
// take, so the fits left out are the same on every run and any number of
// threads. The waves' ends cost one block's time per thread at most.
constexpr int64_t SEED_BLOCKS = 8;

// A worker's counts, on a cache line of its own.
struct alignas(64) WorkerCounts {
    ScanCounts counts;
};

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

    const int64_t block_pairs = std::max<int64_t>(1, std::min<int64_t>(MAX_BLOCK_PAIRS, total / MIN_BLOCKS));
    const ShareBlocks blocks(share, block_pairs);
    const int64_t block_count = blocks.count();
    const int workers = parallel_workers(threads, block_count);

    BlockLedger ledger;
    ledger.done.assign(static_cast<size_t>(block_count), 0);
    std::vector<NondominatedFront> fronts(static_cast<size_t>(workers));
    std::vector<NondominatedFront> block_fronts(static_cast<size_t>(workers));
    std::vector<BlockWorkspace> workspaces(static_cast<size_t>(workers));
    std::vector<WorkerCounts> counts(static_cast<size_t>(workers));
    // The margins serve the joint counts of pruning and the tables of loci
    // without missing calls.
    const LocusMargins margins = make_locus_margins(data);
    const XLogXTable x_log_x = options.prune_fits ? make_x_log_x_table(data.sample_count) : XLogXTable{};
    const BlockScoring scoring{data, log_factorials, margins, x_log_x, options.aic_missing, options.prune_fits,
                               options.failed_fits_off};

    // The seed blocks first, then the others in order. Without pruning the
    // whole share is one wave.
    const int64_t seed_count = options.prune_fits ? std::min<int64_t>(SEED_BLOCKS, block_count / 4) : 0;
    std::vector<int64_t> order;
    order.reserve(static_cast<size_t>(block_count));
    std::vector<char> is_seed(static_cast<size_t>(block_count), 0);
    for (int64_t k = 0; k < seed_count; ++k) {
        const int64_t block = k * block_count / seed_count;
        is_seed[block] = 1;
        order.push_back(block);
    }
    for (int64_t block = 0; block < block_count; ++block)
        if (!is_seed[block]) order.push_back(block);
    NondominatedFront known;  // the front of every earlier wave

    const auto score_one = [&](int worker, int64_t block, const NondominatedFront& known) {
        const ScoringRange range = blocks.block(block);
        // The block's own front first, so that a record gets the block whole.
        NondominatedFront& block_front = block_fronts[worker];
        block_front.members.clear();
        block_front.nan_members.clear();
        // Fits are left out against the earlier waves' front and the
        // block's own. A block's front then holds the block's fitted pairs
        // only, and a pair left out is dominated by one of them or of an
        // earlier wave's, which is complete (and recorded) before the block
        // starts; so every union of whole waves and of blocks recorded with
        // them, whichever way each was scored, has the front of all its
        // pairs (block_scoring.cpp).
        if (options.space)
            score_space_block(scoring, *options.space, range.begin, range.end - range.begin, workspaces[worker],
                              known, block_front, counts[worker].counts);
        else
            score_block(scoring, range.begin, range.end - range.begin, workspaces[worker], known, block_front,
                        counts[worker].counts);
        merge_fronts(fronts[worker], block_front);
        if (options.record) options.record->add_block(range, block_front);

        std::lock_guard<std::mutex> guard(ledger.lock);
        ledger.done[block] = 1;
        const int64_t before = ledger.next_unreported;
        while (ledger.next_unreported < block_count && ledger.done[ledger.next_unreported]) ++ledger.next_unreported;
        if (ledger.next_unreported != before && on_progress) on_progress(blocks.pairs_before(ledger.next_unreported));
    };
    int64_t wave_begin = 0;
    int64_t wave_size = options.prune_fits ? std::max<int64_t>(seed_count, 1) : block_count;
    while (wave_begin < block_count) {
        const int64_t wave_end = std::min(block_count, wave_begin + wave_size);
        parallel_for(workers, wave_end - wave_begin, [&](int worker, int64_t k) {
            score_one(worker, order[static_cast<size_t>(wave_begin + k)], known);
        });
        if (wave_end < block_count) {
            known = NondominatedFront{};
            for (const NondominatedFront& front : fronts) merge_fronts(known, front);
        }
        wave_begin = wave_end;
        wave_size = wave_end;
    }

    for (const NondominatedFront& front : fronts) merge_fronts(result, front);
    if (options.counts)
        for (const WorkerCounts& part : counts) add_scan_counts(*options.counts, part.counts);
    return result;
}

NondominatedFront score_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                              ScoringRange range, const ScanOptions& options) {
    return score_pairs(data, log_factorials, std::vector<ScoringRange>{range}, options);
}
