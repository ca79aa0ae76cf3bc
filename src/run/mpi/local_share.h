#pragma once
// This rank's own share of the pairs, scored on threads of its own so that
// the calling thread stays free to talk to the other ranks (only it calls
// MPI) while the share is scored.

#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "search/scoring_pass.h"

namespace mpi_scan {

class LocalShare {
public:
    // `share`, `record` and `space` (which may be null) must outlive the
    // object; with a space, the share is positions of it.
    LocalShare(const GenotypeData& data, const LogFactorialTable& log_factorials,
               const std::vector<ScoringRange>& share, int threads, AicMissing aic_missing, ScanRecord* record,
               const PairSpace* space = nullptr, bool failed_fits_off = false)
        : thread_([this, &data, &log_factorials, &share, threads, aic_missing, record, space, failed_fits_off] {
              try {
                  ScanOptions options{threads, [this](int64_t scored) { scored_.store(scored); }, aic_missing, record};
                  options.space = space;
                  options.failed_fits_off = failed_fits_off;
                  front_ = score_pairs(data, log_factorials, share, options);
              } catch (const std::bad_alloc&) {
                  failure_ = Error{ErrorKind::out_of_memory, "Out of memory while scoring"};
              } catch (const std::exception& error) {
                  failure_ = Error{ErrorKind::internal, error.what()};
              }
              finished_.store(true);
          }) {}
    LocalShare(const LocalShare&) = delete;
    LocalShare& operator=(const LocalShare&) = delete;
    ~LocalShare() {
        if (thread_.joinable()) thread_.join();
    }

    bool finished() const { return finished_.load(); }
    // Pairs of the share scored from its first without a gap.
    int64_t scored() const { return scored_.load(); }

    // Waits for the share. Returns its failure, or nothing with its front in
    // `front`.
    Failure join(NondominatedFront& front) {
        thread_.join();
        if (!failure_) front = std::move(front_);
        return failure_;
    }

private:
    NondominatedFront front_;
    Failure failure_;
    std::atomic<int64_t> scored_{0};
    std::atomic<bool> finished_{false};
    std::thread thread_;  // last: starts once every other member is made
};

}  // namespace mpi_scan
