#include "search/scoring_pass.h"

#include <sched.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "search/combinations.h"
#include "search/parallel_for.h"
#include "search/scan_record.h"
#include "stats/aic_score.h"
#include "stats/contingency_table.h"

namespace {

// Pairs are handed to the workers in blocks of consecutive indices; the block
// bounds the latency of progress lines and the work lost to an idle thread.
constexpr int64_t MAX_BLOCK_PAIRS = 512;

struct BlockLedger {
    std::mutex lock;
    std::vector<char> done;
    int64_t next_unreported = 0;  // first block not yet counted in the prefix
};

void score_block(const GenotypeData& data, const LogFactorialTable& log_factorials, AicMissing aic_missing,
                 int64_t first, int64_t count, std::vector<Combination>& pairs, std::vector<double>& aic,
                 NondominatedFront& front) {
    pairs.resize(static_cast<size_t>(count));
    aic.resize(static_cast<size_t>(count));
    LocusPair pair = pair_at(data.locus_count, first);
    for (int64_t k = 0; k < count; ++k) {
        pairs[k] = Combination{{pair.first, pair.second}};
        advance_pair(pair, data.locus_count);
    }
    aic_scores(data, pairs.data(), static_cast<int>(count), aic.data(), aic_missing);
    for (int64_t k = 0; k < count; ++k) {
        const double k2 = k2_score(build_contingency_table(data, pairs[k]), log_factorials);
        offer_to_front(front, ScoredPair{first + k, k2, aic[k]});
    }
}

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
    std::vector<std::vector<Combination>> pairs(static_cast<size_t>(workers));
    std::vector<std::vector<double>> aic(static_cast<size_t>(workers));

    parallel_for(workers, block_count, [&](int worker, int64_t block) {
        const ScoringRange range = blocks.block(block);
        // The block's own front first, so that a record gets the block whole.
        NondominatedFront& block_front = block_fronts[worker];
        block_front.members.clear();
        block_front.nan_members.clear();
        score_block(data, log_factorials, options.aic_missing, range.begin, range.end - range.begin, pairs[worker], aic[worker],
                    block_front);
        merge_fronts(fronts[worker], block_front);
        if (options.record) options.record->add_block(range, block_front);

        std::lock_guard<std::mutex> guard(ledger.lock);
        ledger.done[block] = 1;
        const int64_t before = ledger.next_unreported;
        while (ledger.next_unreported < block_count && ledger.done[ledger.next_unreported]) ++ledger.next_unreported;
        if (ledger.next_unreported != before && on_progress) on_progress(blocks.pairs_before(ledger.next_unreported));
    });

    for (const NondominatedFront& front : fronts) merge_fronts(result, front);
    return result;
}

NondominatedFront score_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                              ScoringRange range, const ScanOptions& options) {
    return score_pairs(data, log_factorials, std::vector<ScoringRange>{range}, options);
}
