#include "search/scoring_pass.h"

#include <sched.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "base/cache_size.h"
#include "base/parallel_for.h"
#include "search/share_tiles.h"
#include "search/scan_record.h"

namespace {

// Pairs are handed to the workers in tiles (search/share_tiles.h): a tile
// bounds the latency of progress lines and the work lost to an idle thread,
// and at least this many make a share so that a small one still spreads.
// Their shape depends on the share and the machine's cache alone, never on
// the thread count, so that what each tile does is the same on any number
// of threads.
constexpr int64_t MIN_TILES = 128;

// The tiles are scored in waves: first a few spread evenly over the share,
// then the others in order, each wave as large as all before it together.
// A tile leaves out fits against the front of every earlier wave and its
// own, and against nothing that depends on which tiles a worker happened to
// take, so the fits left out are the same on every run and any number of
// threads. The waves' ends cost one tile's time per thread at most.
constexpr int64_t SEED_TILES = 8;

// What a worker writes while it scores, on memory pages of its own. With
// the workers' states side by side (on one page, cache lines apart), four
// threads took 15-35% more CPU time a pair than one thread or four
// processes, most of it on the first load of the queue slot that a pair's
// joint counts were just written to; a page of its own for each brings the
// threads to within a few percent of separate processes.
struct alignas(4096) WorkerState {
    NondominatedFront front;       // of every tile it scored
    NondominatedFront tile_front;  // of the tile at hand
    std::vector<TileSegment> segments;
    BlockWorkspace workspace;
    ScanCounts counts;
};

struct TileLedger {
    std::mutex lock;
    std::vector<char> done;
    int64_t next_unreported = 0;  // first tile not yet counted in the prefix
    int64_t reported = 0;         // the prefix last reported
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

    const int64_t locus_bytes = 2 * static_cast<int64_t>(sizeof(uint64_t)) * data.words_per_locus;
    const ShareTiles tiles(share, data.locus_count, options.space,
                           tile_shape(locus_bytes, level2_cache_bytes(), total, MIN_TILES));
    const int64_t tile_count = tiles.count();
    const int workers = parallel_workers(threads, tile_count);

    TileLedger ledger;
    ledger.done.assign(static_cast<size_t>(tile_count), 0);
    std::vector<WorkerState> states(static_cast<size_t>(workers));
    // The margins serve the joint counts of pruning and the tables of loci
    // without missing calls.
    const LocusMargins margins = make_locus_margins(data);
    // A copy of the planes (as large as they are) in the order that halves
    // the popcounts of every pair (stats/class_planes.h), where there is
    // room for it.
    const ClassPlanes class_planes = options.class_order_copy ? class_planes_if_room(data) : ClassPlanes{};
    const XLogXTable x_log_x = options.prune_fits ? make_x_log_x_table(data.sample_count) : XLogXTable{};
    const BlockScoring scoring{data,    log_factorials,      margins,           class_planes,
                               x_log_x, options.aic_missing, options.prune_fits, options.failed_fits_off};

    // The seed tiles first, then the others in order. Without pruning the
    // whole share is one wave.
    const int64_t seed_count = options.prune_fits ? std::min<int64_t>(SEED_TILES, tile_count / 4) : 0;
    std::vector<int64_t> order;
    order.reserve(static_cast<size_t>(tile_count));
    std::vector<char> is_seed(static_cast<size_t>(tile_count), 0);
    for (int64_t k = 0; k < seed_count; ++k) {
        const int64_t tile = k * tile_count / seed_count;
        is_seed[tile] = 1;
        order.push_back(tile);
    }
    for (int64_t tile = 0; tile < tile_count; ++tile)
        if (!is_seed[tile]) order.push_back(tile);
    NondominatedFront known;  // the front of every earlier wave

    const auto score_one = [&](int worker, int64_t tile, const NondominatedFront& known) {
        WorkerState& state = states[worker];
        std::vector<TileSegment>& pieces = state.segments;
        tiles.segments(tile, pieces);
        // The tile's own front first, so that a record gets the tile whole.
        NondominatedFront& tile_front = state.tile_front;
        tile_front.members.clear();
        tile_front.nan_members.clear();
        // Fits are left out against the earlier waves' front and the
        // tile's own. A tile's front then holds the tile's fitted pairs
        // only, and a pair left out is dominated by one of them or of an
        // earlier wave's, which is complete (and recorded) before the tile
        // starts; so every union of whole waves and of tiles recorded with
        // them, whichever way each was scored, has the front of all its
        // pairs (block_scoring.cpp).
        score_tile(scoring, options.space, pieces, state.workspace, known, tile_front, state.counts);
        merge_fronts(state.front, tile_front);
        if (options.record) options.record->add_tile(pieces, tile_front);

        std::lock_guard<std::mutex> guard(ledger.lock);
        ledger.done[tile] = 1;
        while (ledger.next_unreported < tile_count && ledger.done[ledger.next_unreported]) ++ledger.next_unreported;
        // A tile whose pairs all lie beyond a later tile's first one (in a
        // share cut by a resumed scan) adds nothing to the prefix.
        const int64_t prefix = tiles.pairs_before(ledger.next_unreported);
        if (prefix > ledger.reported && on_progress) on_progress(prefix);
        ledger.reported = std::max(ledger.reported, prefix);
    };
    int64_t wave_begin = 0;
    int64_t wave_size = options.prune_fits ? std::max<int64_t>(seed_count, 1) : tile_count;
    while (wave_begin < tile_count) {
        const int64_t wave_end = std::min(tile_count, wave_begin + wave_size);
        parallel_for(workers, wave_end - wave_begin, [&](int worker, int64_t k) {
            score_one(worker, order[static_cast<size_t>(wave_begin + k)], known);
        });
        if (wave_end < tile_count) {
            known = NondominatedFront{};
            for (const WorkerState& state : states) merge_fronts(known, state.front);
        }
        wave_begin = wave_end;
        wave_size = wave_end;
    }

    for (const WorkerState& state : states) merge_fronts(result, state.front);
    if (options.counts)
        for (const WorkerState& state : states) add_scan_counts(*options.counts, state.counts);
    return result;
}

NondominatedFront score_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                              ScoringRange range, const ScanOptions& options) {
    return score_pairs(data, log_factorials, std::vector<ScoringRange>{range}, options);
}
